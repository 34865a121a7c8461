#include "scan/WPQ_ScanPilot.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <thread>
#include <unistd.h>

uint32_t WPQ_ScanPilot::InitialWorkers()
{
    // The processors this process may use, which a container or taskset can
    // make fewer than the machine's.
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return uint32_t(CPU_COUNT(&set));
    unsigned cores = std::thread::hardware_concurrency();
    return cores ? cores : 1;
}

void WPQ_ScanPilot::Watch(pid_t tid)
{
    char path[64];
    snprintf(path, sizeof path, "/proc/self/task/%d/stat", int(tid));
    ZRK_Fd fd(open(path, O_RDONLY | O_CLOEXEC));
    // A worker whose state cannot be read counts as not waiting.
    if (fd.IsOpen()) m_stats.push_back(std::move(fd));
}

int WPQ_ScanPilot::IsWaitingOnDisk(int fd)
{
    // "tid (name) S ...": the name may hold spaces and parentheses, the
    // state follows the last ')'.
    char text[256];
    ssize_t n = pread(fd, text, sizeof text - 1, 0);
    if (n <= 0) return 0;
    text[n] = 0;
    const char* close = strrchr(text, ')');
    return close && close[1] == ' ' && close[2] == 'D';
}

uint32_t WPQ_ScanPilot::Decide(uint32_t waiting, uint32_t workers, size_t queuedDirs, uint32_t maxWorkers,
                               uint32_t* streak)
{
    // A quarter of the workers in uninterruptible sleep: the walk waits on
    // reads. One sample can catch a passing lock, so it must hold a while.
    bool slow = workers > 0 && waiting * 4 >= workers && waiting > 0;
    *streak = slow ? *streak + 1 : 0;
    // More workers help only with directories for them to take.
    if (*streak < kStreak || queuedDirs == 0 || workers >= maxWorkers) return 0;
    *streak = 0;
    uint32_t room = maxWorkers - workers;
    return workers < room ? workers : room;
}

uint32_t WPQ_ScanPilot::Sample(uint32_t workers, size_t queuedDirs, uint32_t maxWorkers)
{
    uint32_t waiting = 0;
    for (const ZRK_Fd& fd : m_stats)
        waiting += uint32_t(IsWaitingOnDisk(fd.Get()));
    return Decide(waiting, workers, queuedDirs, maxWorkers, &m_streak);
}
