#include "ZRK_LiveCategories.h"

#include "analysis/ZRK_ClsClassifier.h"

#include <new>

namespace
{

// A run's serial numbers: never the same twice in the process, so that a
// thread's remembered slot is never taken for one of another run or window.
std::atomic<uint64_t> g_runs{0};

} // namespace

ZRK_LiveCategories::ZRK_LiveCategories(ZRK_ClsClassifier* classifier) : m_classifier(classifier)
{
    m_valid = m_lock.IsValidObject() ? 1 : 0;
    // Made unsignalled; from now on it is free.
    if (m_valid) m_lock.Set();
}

ZRK_LiveCategories::~ZRK_LiveCategories() = default;

void ZRK_LiveCategories::Start(uint32_t mode)
{
    Reset();
    m_classifier->StartLive(mode);
    m_run = ++g_runs;
}

void ZRK_LiveCategories::Reset()
{
    if (!m_valid) return;
    m_lock.Wait(0xFFFFFFFF);
    m_slots.clear();
    m_lock.Set();
}

ZRK_LiveCategories::Slot* ZRK_LiveCategories::SlotOfThisThread()
{
    thread_local struct {
        uint64_t run = 0;
        Slot* slot = nullptr;
    } mine;
    const uint64_t run = m_run.load();
    if (mine.run == run && mine.slot) return mine.slot;
    auto slot = std::unique_ptr<Slot>(new (std::nothrow) Slot);
    if (!slot || !m_valid) return nullptr;
    m_lock.Wait(0xFFFFFFFF);
    try {
        m_slots.push_back(std::move(slot));
    } catch (const std::bad_alloc&) {
        m_lock.Set();
        return nullptr;
    }
    mine = {run, m_slots.back().get()};
    m_lock.Set();
    return mine.slot;
}

int ZRK_LiveCategories::GatherFile(ZRK_FileTask* task)
{
    Slot* slot = SlotOfThisThread();
    if (!slot) return 0;
    ZRK_StdLock hold(slot->lock);
    return m_classifier->GatherFile(task, &slot->counts);
}

int ZRK_LiveCategories::Collect()
{
    if (!m_valid) return 0;
    int ok = 1;
    m_lock.Wait(0xFFFFFFFF);
    for (const std::unique_ptr<Slot>& slot : m_slots) {
        ZRK_StdLock hold(slot->lock);
        if (!m_classifier->AddCounts(&slot->counts)) ok = 0;
    }
    m_lock.Set();
    return ok;
}
