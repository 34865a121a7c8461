#pragma once
// The progress figure of a walk: the share of its work done, 0 to 100, and
// what that share is measured against (its basis), which a progress bar's
// tool tip tells. The figure is made only from a total that belongs to the
// walk's inputs; without one there is none, and a caller shows that it is
// busy instead.
//
// Before the walk, Plan chooses the total, the first of:
//  - the last report of the same inputs (Walk::last, found by the program in
//    its report store or report database): the folders and files its walk
//    found. The figure is the share of them the walk has read and handed on
//    so far (the walked count Get is given), whatever the inputs are
//    (shares too);
//  - the file systems the walk covers, when every folder input is the root
//    of its file system and the walk leaves nothing of them out by its
//    settings (no excluded folder, hidden names walked, no link followed):
//    the inodes in use on each from statvfs (the bytes in use when one keeps
//    no count of inodes), with those mounted below an input that the walk
//    goes into (not the kernel's pseudo file systems, none when it stays on
//    its input's file system). While the walk runs, its workers Add what
//    every folder read held on its file system: the folder and its entries,
//    each an inode (a name of a file with n hard links counts 1/n of one,
//    unless the walk hands such a file on once: then its first name counts
//    it whole), and the space allocated to them, shared the same way. The
//    figure is the share found so far, each file system's count held to its
//    own total;
//  - nothing: a folder within a larger file system (whose count would make
//    the bar lag far behind the walk), a share or a single file without a
//    last report.
//
// Threads: Plan and Clear while no walk runs; Add from any number of walk
// threads; Get and the getters from any thread.
#include "base/WPQ_MountTable.h"
#include "base/WPQ_WalkOptions.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class WPQ_ReportTotals;
class ZRK_ExcludeDirs;

class WPQ_ScanProgress
{
  public:
    // The share of one inode that a name stands for: kUnit / (its links).
    static constexpr uint64_t kUnit = uint64_t(1) << 20;

    // What the figure is measured against; the numbers go over the control
    // protocol ("ProgressBasis").
    enum Basis : uint32_t {
        kNoBasis = 0,          // no figure: the bar is busy
        kLastReport = 1,       // the folders and files of the last report of the same inputs
        kFileSystemInodes = 2, // the inodes in use on the file systems the inputs are the roots of
        kFileSystemBytes = 3,  // the bytes in use on them (a file system that counts no inodes)
    };

    // The folders and files the walk of a report found; nothing (0 and 0)
    // when there is no report.
    struct LastWalk {
        uint64_t dirs = 0;
        uint64_t files = 0;
        uint64_t Entries() const { return dirs + files; }
    };

    // What the walk asks of Plan: its inputs in order (shares marked), its
    // options and exclusions, the mounts of the process (mountinfo) and the
    // last report of the same inputs.
    struct Walk {
        const std::vector<std::string>* inputs = nullptr;
        const std::vector<bool>* network = nullptr;
        WPQ_WalkOptions options;
        const ZRK_ExcludeDirs* exclusions = nullptr;
        const std::vector<WPQ_Mount>* mounts = nullptr;
        LastWalk last;
    };

    WPQ_ScanProgress() = default;
    WPQ_ScanProgress(const WPQ_ScanProgress&) = delete;
    WPQ_ScanProgress& operator=(const WPQ_ScanProgress&) = delete;

    // The walk of a report as far as its figures tell: its folders, and the
    // files it found (a report of a run with rules counts the files that went
    // into it and those the rules left out, a figure a file action lowered
    // counts what is left).
    static LastWalk WalkOf(const WPQ_ReportTotals& totals);
    // The words of a progress bar's tool tip for a basis and its total
    // (entries, inodes or bytes as the basis counts).
    static std::string DescribeBasis(uint32_t basis, uint64_t total);

    // Forgets the last plan and makes one for walk (see above).
    void Plan(const Walk& walk);
    void Clear();

    // What a folder read on device (WPQ_MountTable::Device form) held: units
    // (kUnit per inode) and bytes allocated. A device not planned, or a plan
    // on another basis, counts nothing.
    void Add(uint64_t device, uint64_t units, uint64_t bytes);

    // 1 with *percent (0 to 100) when there is a figure, else 0 (*percent 0).
    // walked: the folders read and files handed on so far, what a figure
    // against the last report counts.
    int Get(uint64_t walked, uint32_t* percent) const;
    Basis GetBasis() const { return m_basis; }
    // What the basis counts in all: the last report's entries, the inodes or
    // the bytes in use; 0 without a basis.
    uint64_t GetTotal() const;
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

    // The plan over file systems; false when there is none to make.
    bool PlanFileSystems(const Walk& walk);
    // Adds the file system of path (its device, checked against stat) once;
    // false when it cannot be measured.
    bool PlanFileSystem(const std::string& path, uint64_t device);
    Device* Find(uint64_t device) const;

    std::vector<std::unique_ptr<Device>> m_devices; // sorted by id
    Basis m_basis = kNoBasis;
    uint64_t m_lastEntries = 0; // kLastReport: the entries of the last report
};
