#pragma once
// Chooses how many worker threads a walk with an automatic scanner count
// runs: it starts with one per core and adds workers while they wait on the
// disk.
//
// A warm walk is bound by the processor: one worker per core is as fast as it
// gets, more only take turns. A cold walk (metadata not in memory, a network
// file system) spends most of its time waiting for reads, one at a time per
// worker; more workers keep more reads in flight and the disk answers them
// together. Waiting on the disk is what the kernel shows as uninterruptible
// sleep ("D" in /proc/self/task/<tid>/stat): the pilot samples the workers'
// states every kSampleMs and, once at least a quarter of them wait in two
// samples running while directories are queued for more workers, doubles the
// workers (up to the maximum). Workers are never taken away: once the disk
// answers from memory again the extra ones only share the processors.
//
// Threads: Watch and Sample are called by the one thread that pilots the walk.
#include "ZRK_Fd.h"

#include <cstddef>
#include <cstdint>
#include <sys/types.h>
#include <vector>

class WPQ_ScanPilot
{
  public:
    enum : uint32_t {
        kSampleMs = 10,
        kStreak = 2, // samples running that must show waiting workers
    };

    WPQ_ScanPilot() = default;
    WPQ_ScanPilot(const WPQ_ScanPilot&) = delete;
    WPQ_ScanPilot& operator=(const WPQ_ScanPilot&) = delete;

    // Workers of a walk whose scanner count is left automatic: one per core
    // the process may run on.
    static uint32_t InitialWorkers();

    // A worker thread to sample from now on (its kernel thread id).
    void Watch(pid_t tid);
    // Samples the watched workers (workers: how many the walk runs) and
    // answers how many to add now: 0, or enough to double them without
    // passing maxWorkers.
    uint32_t Sample(uint32_t workers, size_t queuedDirs, uint32_t maxWorkers);

    // The decision alone: waiting of workers sampled in uninterruptible
    // sleep, queuedDirs waiting for a worker, streak the count of samples
    // running that showed waiting workers (updated here).
    static uint32_t Decide(uint32_t waiting, uint32_t workers, size_t queuedDirs, uint32_t maxWorkers,
                           uint32_t* streak);
    // 1 when the thread's state (from its /proc stat file, open as fd) is
    // uninterruptible sleep; 0 for any other state or when it cannot be read.
    static int IsWaitingOnDisk(int fd);

  private:
    std::vector<ZRK_Fd> m_stats; // /proc/self/task/<tid>/stat of each worker
    uint32_t m_streak = 0;
};
