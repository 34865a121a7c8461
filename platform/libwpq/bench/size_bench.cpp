// Disk-space analysis benchmark on a generated tree (scripts/gen-tree.py).
//
// usage: size_bench TREE [THREADS]
//   Runs ZRK_SizeManager over TREE as the GUI programs start it: a size
//   command with the default settings, or THREADS scanner threads when given.
//   The tree is complete (every directory's totals, entries in order) when
//   the run ends.
// Prints one line with the wall time of the analysis, files, bytes, folders,
// peak memory (whole process) and the machine's core count;
// scripts/bench-size.sh runs it beside gdu and du.
#include "size/ZRK_SizeManager.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: size_bench TREE [THREADS]\n");
        return 2;
    }
    ZRK_SizeCommand command;
    command.AddInputDir(argv[1]);
    if (argc > 2) command.SetMaxScanThreads(uint32_t(atoi(argv[2])));
    ZRK_SizeManager manager(nullptr, nullptr, nullptr);
    auto t0 = std::chrono::steady_clock::now();
    if (!manager.Init(&command) || !manager.StartProcess()) {
        fprintf(stderr, "size_bench: cannot start\n");
        return 1;
    }
    while (manager.GetProcessStatus() == ZRK_STATUS_RUNNING)
        usleep(1000);
    manager.StopProcess(0);
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    struct rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    ZRK_SizeTree* tree = manager.GetSizeTree();
    printf("vandra analysis threads=%-4s %7.3f s  files=%u bytes=%llu dirs=%u status=%u peak=%ld MB tree=%llu MB "
           "cores=%u\n",
           argc > 2 ? argv[2] : "auto", s, tree->GetTotalFiles(), (unsigned long long)tree->GetTotalSpace(),
           manager.GetSizeReport()->GetTotalDirs(), manager.GetProcessStatus(), ru.ru_maxrss / 1024,
           (unsigned long long)(manager.GetSizeReport()->GetPoolBytes() >> 20), std::thread::hardware_concurrency());
    return manager.GetProcessStatus() == ZRK_STATUS_COMPLETED ? 0 : 1;
}
