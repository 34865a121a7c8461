#include "scan/WPQ_ScanProgress.h"

#include "commands/ZRK_ExcludeDirs.h"

#include <algorithm>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>

namespace
{

// Whether path lies strictly below folder (both without a trailing '/').
bool IsBelow(const std::string& path, const std::string& folder)
{
    if (folder == "/") return path.size() > 1 && path[0] == '/';
    return path.size() > folder.size() + 1 && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

// Whether the walk of the input reaches the mount point: no folder on the
// way down (the mount point included) is excluded or, when the walk leaves
// hidden names out, hidden.
bool Reached(const std::string& input, const std::string& mountPoint, const WPQ_ScanProgress::Walk& walk)
{
    size_t from = input == "/" ? 1 : input.size() + 1;
    while (from <= mountPoint.size()) {
        size_t end = mountPoint.find('/', from);
        if (end == std::string::npos) end = mountPoint.size();
        if (!walk.options.scanHidden && mountPoint[from] == '.') return false;
        if (walk.exclusions && walk.exclusions->GetCount() && walk.exclusions->IsExcluded(mountPoint.c_str(), end))
            return false;
        from = end + 1;
    }
    return true;
}

uint64_t DeviceOf(dev_t dev)
{
    return WPQ_MountTable::Device(major(dev), minor(dev));
}

} // namespace

void WPQ_ScanProgress::Clear()
{
    m_devices.clear();
    m_measure = Measure::None;
}

void WPQ_ScanProgress::Plan(const Walk& walk)
{
    Clear();
    if (!walk.inputs) return;
    for (size_t i = 0; i < walk.inputs->size(); ++i) {
        // A share keeps no figures that a walk could be measured against.
        if (walk.network && i < walk.network->size() && (*walk.network)[i]) return;
        std::string input = (*walk.inputs)[i];
        while (input.size() > 1 && input.back() == '/')
            input.pop_back();
        struct stat st;
        // A single file is no walk to measure; an input that cannot be read fails the walk itself.
        if (stat(input.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
        if (!PlanFileSystem(input, DeviceOf(st.st_dev))) return;
        if (walk.options.stayOnFileSystem || !walk.mounts) continue;
        for (const WPQ_Mount& m : *walk.mounts) {
            if (!IsBelow(m.mountPoint, input) || WPQ_MountTable::IsPseudoFsType(m.fsType.c_str()) ||
                !Reached(input, m.mountPoint, walk))
                continue;
            // Only the mount seen at that place: one mounted over it hides it.
            const uint64_t device = WPQ_MountTable::Device(m.major, m.minor);
            struct stat at;
            if (lstat(m.mountPoint.c_str(), &at) != 0 || DeviceOf(at.st_dev) != device) continue;
            if (!PlanFileSystem(m.mountPoint, device)) return;
        }
    }
    if (m_devices.empty()) return;
    const bool inodes = std::all_of(m_devices.begin(), m_devices.end(), [](const auto& d) { return d->inodes > 0; });
    const bool bytes = std::all_of(m_devices.begin(), m_devices.end(), [](const auto& d) { return d->bytes > 0; });
    m_measure = inodes ? Measure::Inodes : bytes ? Measure::Bytes : Measure::None;
}

bool WPQ_ScanProgress::PlanFileSystem(const std::string& path, uint64_t device)
{
    if (Find(device)) return true;
    struct statvfs fs;
    if (statvfs(path.c_str(), &fs) != 0) return false;
    auto d = std::make_unique<Device>();
    d->id = device;
    d->inodes = fs.f_files > fs.f_ffree ? uint64_t(fs.f_files - fs.f_ffree) : 0;
    d->bytes = fs.f_blocks > fs.f_bfree ? uint64_t(fs.f_blocks - fs.f_bfree) * fs.f_frsize : 0;
    auto at = std::lower_bound(m_devices.begin(), m_devices.end(), device,
                               [](const std::unique_ptr<Device>& e, uint64_t id) { return e->id < id; });
    m_devices.insert(at, std::move(d));
    return true;
}

WPQ_ScanProgress::Device* WPQ_ScanProgress::Find(uint64_t device) const
{
    auto at = std::lower_bound(m_devices.begin(), m_devices.end(), device,
                               [](const std::unique_ptr<Device>& e, uint64_t id) { return e->id < id; });
    return at != m_devices.end() && (*at)->id == device ? at->get() : nullptr;
}

void WPQ_ScanProgress::Add(uint64_t device, uint64_t units, uint64_t bytes)
{
    if (m_measure == Measure::None) return;
    Device* d = Find(device);
    if (!d) return;
    d->units.fetch_add(units, std::memory_order_relaxed);
    d->allocated.fetch_add(bytes, std::memory_order_relaxed);
}

int WPQ_ScanProgress::Get(uint32_t* percent) const
{
    *percent = 0;
    if (m_measure == Measure::None) return 0;
    // 128 bits: bytes in use times 100 may not fit in 64.
    unsigned __int128 done = 0, total = 0;
    for (const auto& d : m_devices) {
        const bool inodes = m_measure == Measure::Inodes;
        const unsigned __int128 whole = inodes ? (unsigned __int128)d->inodes * kUnit : d->bytes;
        const unsigned __int128 seen =
            inodes ? d->units.load(std::memory_order_relaxed) : d->allocated.load(std::memory_order_relaxed);
        done += seen < whole ? seen : whole;
        total += whole;
    }
    *percent = total ? uint32_t(done * 100 / total) : 0;
    return 1;
}

uint64_t WPQ_ScanProgress::GetPlannedInodes() const
{
    uint64_t sum = 0;
    for (const auto& d : m_devices)
        sum += d->inodes;
    return sum;
}

uint64_t WPQ_ScanProgress::GetPlannedBytes() const
{
    uint64_t sum = 0;
    for (const auto& d : m_devices)
        sum += d->bytes;
    return sum;
}
