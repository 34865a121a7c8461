#pragma once
// What the benchmarks of the programs share: the machine's core count and
// load average printed beside their figures (taken on a shared machine, they
// say under which load), and scratch folders of their own under /tmp.
#include <cstdio>
#include <cstdlib>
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

} // namespace benchkit
