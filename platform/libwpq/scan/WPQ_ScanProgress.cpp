#include "scan/WPQ_ScanProgress.h"

#include "ZRK_Format.h"
#include "base/WPQ_ReportTotals.h"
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

uint64_t DeviceOf(dev_t dev)
{
    return WPQ_MountTable::Device(major(dev), minor(dev));
}

// The mount seen at path (the last one mounted there), when path is a mount
// point whose files are on device; null otherwise.
const WPQ_Mount* MountAt(const std::string& path, uint64_t device, const std::vector<WPQ_Mount>& mounts)
{
    for (auto it = mounts.rbegin(); it != mounts.rend(); ++it)
        if (it->mountPoint == path) return WPQ_MountTable::Device(it->major, it->minor) == device ? &*it : nullptr;
    return nullptr;
}

// Whether the walk takes in the whole of the file systems it enters, as far
// as its settings tell: an excluded folder, a hidden one left out or a link
// followed out of them would make their count another tree's.
bool WalksWholeFileSystems(const WPQ_ScanProgress::Walk& walk)
{
    return walk.mounts && walk.options.scanHidden && !walk.options.followLinks &&
           !(walk.exclusions && walk.exclusions->GetCount());
}

} // namespace

WPQ_ScanProgress::LastWalk WPQ_ScanProgress::WalkOf(const WPQ_ReportTotals& totals)
{
    LastWalk last;
    last.dirs = totals.GetTotalDirs();
    // GetTotalFiles is the files that went into the report when there are
    // any: those the rules left out were walked as well.
    const uint64_t sorted = uint64_t(totals.GetProcessedFiles()) + totals.GetExcludedFiles();
    last.files = totals.GetProcessedFiles() ? sorted : totals.GetTotalFiles();
    return last;
}

std::string WPQ_ScanProgress::DescribeBasis(uint32_t basis, uint64_t total)
{
    char figure[64] = "";
    switch (Basis(basis)) {
    case kNoBasis: break;
    case kLastReport:
    case kFileSystemInodes: ZRK_FormatCount(total, figure, sizeof figure); break;
    case kFileSystemBytes: ZRK_FormatSize(total, figure, sizeof figure); break;
    }
    switch (Basis(basis)) {
    case kLastReport:
        return std::string("Measured against the last report of the same inputs: ") + figure + " files and folders";
    case kFileSystemInodes:
        return std::string("Measured against the file system the input is the root of: ") + figure +
               " files and folders in use";
    case kFileSystemBytes:
        return std::string("Measured against the file system the input is the root of: ") + figure + " in use";
    case kNoBasis: break;
    }
    return "Nothing to measure against yet: there is no report of the same inputs, and they are not the whole of a "
           "file system";
}

void WPQ_ScanProgress::Clear()
{
    m_devices.clear();
    m_basis = kNoBasis;
    m_lastEntries = 0;
}

void WPQ_ScanProgress::Plan(const Walk& walk)
{
    Clear();
    if (walk.last.Entries()) {
        m_basis = kLastReport;
        m_lastEntries = walk.last.Entries();
        return;
    }
    if (!PlanFileSystems(walk)) {
        m_devices.clear();
        return;
    }
    const bool inodes = std::all_of(m_devices.begin(), m_devices.end(), [](const auto& d) { return d->inodes > 0; });
    const bool bytes = std::all_of(m_devices.begin(), m_devices.end(), [](const auto& d) { return d->bytes > 0; });
    m_basis = inodes ? kFileSystemInodes : bytes ? kFileSystemBytes : kNoBasis;
    if (m_basis == kNoBasis) m_devices.clear();
}

bool WPQ_ScanProgress::PlanFileSystems(const Walk& walk)
{
    if (!walk.inputs || !WalksWholeFileSystems(walk)) return false;
    for (size_t i = 0; i < walk.inputs->size(); ++i) {
        // A share keeps no figures that a walk could be measured against.
        if (walk.network && i < walk.network->size() && (*walk.network)[i]) return false;
        std::string input = (*walk.inputs)[i];
        while (input.size() > 1 && input.back() == '/')
            input.pop_back();
        struct stat st;
        // A single file is no walk to measure; an input that cannot be read fails the walk itself.
        if (stat(input.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
        // A folder within its file system holds less than the file system
        // counts, by any amount.
        const WPQ_Mount* own = MountAt(input, DeviceOf(st.st_dev), *walk.mounts);
        if (!own || own->root != "/" || !PlanFileSystem(input, DeviceOf(st.st_dev))) return false;
        if (walk.options.stayOnFileSystem) continue;
        for (const WPQ_Mount& m : *walk.mounts) {
            if (!IsBelow(m.mountPoint, input) || WPQ_MountTable::IsPseudoFsType(m.fsType.c_str())) continue;
            // Only the mount seen at that place: one mounted over it hides
            // it. A part of a file system mounted there (a folder or a file
            // bound in) is walked, but the whole's count is not its.
            const uint64_t device = WPQ_MountTable::Device(m.major, m.minor);
            struct stat at;
            if (lstat(m.mountPoint.c_str(), &at) != 0 || DeviceOf(at.st_dev) != device ||
                MountAt(m.mountPoint, device, *walk.mounts) != &m || m.root != "/")
                continue;
            if (!PlanFileSystem(m.mountPoint, device)) return false;
        }
    }
    return !m_devices.empty();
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
    if (m_basis != kFileSystemInodes && m_basis != kFileSystemBytes) return;
    Device* d = Find(device);
    if (!d) return;
    d->units.fetch_add(units, std::memory_order_relaxed);
    d->allocated.fetch_add(bytes, std::memory_order_relaxed);
}

int WPQ_ScanProgress::Get(uint64_t walked, uint32_t* percent) const
{
    *percent = 0;
    // 128 bits: bytes in use times 100 may not fit in 64.
    unsigned __int128 done = 0, total = 0;
    switch (m_basis) {
    case kNoBasis: return 0;
    case kLastReport:
        done = walked < m_lastEntries ? walked : m_lastEntries;
        total = m_lastEntries;
        break;
    case kFileSystemInodes:
    case kFileSystemBytes:
        for (const auto& d : m_devices) {
            const bool inodes = m_basis == kFileSystemInodes;
            const unsigned __int128 whole = inodes ? (unsigned __int128)d->inodes * kUnit : d->bytes;
            const unsigned __int128 seen =
                inodes ? d->units.load(std::memory_order_relaxed) : d->allocated.load(std::memory_order_relaxed);
            done += seen < whole ? seen : whole;
            total += whole;
        }
        break;
    }
    *percent = total ? uint32_t(done * 100 / total) : 0;
    return 1;
}

uint64_t WPQ_ScanProgress::GetTotal() const
{
    switch (m_basis) {
    case kNoBasis: return 0;
    case kLastReport: return m_lastEntries;
    case kFileSystemInodes: return GetPlannedInodes();
    case kFileSystemBytes: return GetPlannedBytes();
    }
    return 0;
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
