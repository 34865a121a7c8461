#pragma once
// What the benchmarks of the programs share: the machine's core count and
// load average printed beside their figures (taken on a shared machine, they
// say under which load), and scratch folders of their own under /tmp.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace benchkit
{

// "<when>: cores N, load average a b c".
inline void PrintLoad(const char* when)
{
    double load[3] = {0, 0, 0};
    getloadavg(load, 3);
    printf("%s: cores %u, load average %.2f %.2f %.2f\n", when, std::thread::hardware_concurrency(), load[0], load[1],
           load[2]);
    fflush(stdout);
}

// A new folder "/tmp/<pattern>-XXXXXX"; empty when it cannot be made.
inline std::string MakeFolder(const std::string& pattern)
{
    std::string text = "/tmp/" + pattern + "-XXXXXX";
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back(0);
    return mkdtemp(buffer.data()) ? buffer.data() : "";
}

// Nanoseconds the calling thread has stood ready without a core (the
// scheduler's run-queue wait): what a loaded machine adds to a thread's
// gaps. 0 where the kernel does not keep it.
inline uint64_t RunQueueWaitNs()
{
    std::ifstream in("/proc/thread-self/schedstat");
    uint64_t running = 0, waiting = 0;
    in >> running >> waiting;
    return waiting;
}

} // namespace benchkit
