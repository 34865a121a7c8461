#include "ZRK_StaticTexts.h"

#include <atomic>
#include <cstdint>
#include <link.h>
#include <mutex>

namespace
{

struct Range {
    uintptr_t begin;
    uintptr_t end;
};

// A few libraries with a few segments each; written under the lock, each
// range before the count that makes it visible.
constexpr size_t kRoom = 32;
Range g_ranges[kRoom];
std::atomic<size_t> g_count{0};
std::mutex g_lock;

// Adds the segments without write access of the file that holds the
// address (a segment with write access may change: data, relocated tables).
int AddFileOf(dl_phdr_info* info, size_t, void* data)
{
    const uintptr_t address = *static_cast<const uintptr_t*>(data);
    bool holds = false;
    for (int i = 0; i < info->dlpi_phnum && !holds; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        const uintptr_t begin = info->dlpi_addr + segment.p_vaddr;
        holds = segment.p_type == PT_LOAD && address >= begin && address < begin + segment.p_memsz;
    }
    if (!holds) return 0;
    size_t count = g_count.load(std::memory_order_relaxed);
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_LOAD || (segment.p_flags & PF_W) || count == kRoom) continue;
        const uintptr_t begin = info->dlpi_addr + segment.p_vaddr;
        bool known = false;
        for (size_t k = 0; k < count && !known; ++k)
            known = g_ranges[k].begin == begin;
        if (!known) g_ranges[count++] = {begin, begin + segment.p_memsz};
    }
    g_count.store(count, std::memory_order_release);
    return 1; // the file is found: the walk ends
}

} // namespace

void ZRK_StaticTexts::Trust(const void* address)
{
    std::lock_guard<std::mutex> guard(g_lock);
    if (Holds(address)) return;
    uintptr_t at = reinterpret_cast<uintptr_t>(address);
    dl_iterate_phdr(AddFileOf, &at);
}

bool ZRK_StaticTexts::Holds(const void* text)
{
    const uintptr_t at = reinterpret_cast<uintptr_t>(text);
    const size_t count = g_count.load(std::memory_order_acquire);
    for (size_t i = 0; i < count; ++i)
        if (at >= g_ranges[i].begin && at < g_ranges[i].end) return true;
    return false;
}
