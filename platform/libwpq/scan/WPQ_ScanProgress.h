#pragma once
// The progress figure of a walk: the share of its work done, 0 to 100, that
// never runs ahead of the walk.
//
// Before the walk, Plan learns the file systems the walk enters: the one of
// each local folder input, and those mounted below it that the walk goes
// into (not the kernel's pseudo file systems, not those below an excluded
// folder or a hidden one the walk leaves out, none when the walk stays on
// its input's file system), and from statvfs the inodes and the bytes in use
// on each. While the walk runs, its workers Add what every folder read held
// on its file system: the folder and its entries, each an inode (a name of a
// file with n hard links counts 1/n of one, unless the walk hands such a
// file on once: then its first name counts it whole), and the space
// allocated to them, shared the same way.
//
// The figure is the share of the inodes in use found so far (of the bytes
// in use when a file system keeps no count of inodes), each file system's
// count held to its own total. For an input that is the root of its file
// system that is the walk's true share; for a folder within one it lags
// behind (its file system holds more than the folder) and reaches 100 only
// when the walk ends. There is no figure (0 from Get) when an input is a
// share, a file system counts neither inodes nor bytes, or no folder input
// is planned: a caller shows that it is busy instead.
//
// Threads: Plan and Clear while no walk runs; Add from any number of walk
// threads; Get from any thread.
#include "base/WPQ_MountTable.h"
#include "base/WPQ_WalkOptions.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ZRK_ExcludeDirs;

class WPQ_ScanProgress
{
  public:
    // The share of one inode that a name stands for: kUnit / (its links).
    static constexpr uint64_t kUnit = uint64_t(1) << 20;

    // What the walk asks of Plan: its inputs in order (shares marked), its
    // options and exclusions, and the mounts of the process (mountinfo).
    struct Walk {
        const std::vector<std::string>* inputs = nullptr;
        const std::vector<bool>* network = nullptr;
        WPQ_WalkOptions options;
        const ZRK_ExcludeDirs* exclusions = nullptr;
        const std::vector<WPQ_Mount>* mounts = nullptr;
    };

    WPQ_ScanProgress() = default;
    WPQ_ScanProgress(const WPQ_ScanProgress&) = delete;
    WPQ_ScanProgress& operator=(const WPQ_ScanProgress&) = delete;

    // Forgets the last plan and makes one for walk (see above).
    void Plan(const Walk& walk);
    void Clear();

    // What a folder read on device (WPQ_MountTable::Device form) held: units
    // (kUnit per inode) and bytes allocated. A device not planned is not
    // counted.
    void Add(uint64_t device, uint64_t units, uint64_t bytes);

    // 1 with *percent (0 to 100) when there is a figure, else 0 (*percent 0).
    int Get(uint32_t* percent) const;
    // The file systems the plan counts, and the inodes and bytes in use on
    // them (a test's view of the plan).
    uint32_t GetDeviceCount() const { return uint32_t(m_devices.size()); }
    uint64_t GetPlannedInodes() const;
    uint64_t GetPlannedBytes() const;

  private:
    struct Device {
        uint64_t id = 0;
        uint64_t inodes = 0; // in use; 0: the file system keeps no count
        uint64_t bytes = 0;  // in use; 0: unknown
        std::atomic<uint64_t> units{0};
        std::atomic<uint64_t> allocated{0};
    };
    enum class Measure { None, Inodes, Bytes };

    // Adds the file system of path (its device, checked against stat) once.
    bool PlanFileSystem(const std::string& path, uint64_t device);
    Device* Find(uint64_t device) const;

    std::vector<std::unique_ptr<Device>> m_devices; // sorted by id
    Measure m_measure = Measure::None;
};
