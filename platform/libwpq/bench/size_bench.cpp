// Disk-space analysis benchmark on a generated tree (scripts/gen-tree.py).
//
// usage: size_bench TREE [THREADS] [--files]
//   Runs ZRK_SizeManager over TREE as the GUI programs start it: a size
//   command with the default settings, or THREADS scanner threads when given.
//   The tree is complete (every directory's totals, entries in order) when
//   the run ends. With --files the files directly in TREE are the inputs,
//   each on its own, given by an input source as the analysis of a
//   selection of a report's files takes them (the results' "Analyze"); their
//   paths are listed before the clock starts.
// Prints one line with the wall and processor time of the analysis, files,
// bytes, folders,
// peak memory (whole process) and the machine's core count;
// scripts/bench-size.sh runs it beside gdu and du.
#include "ZRK_System.h"
#include "size/ZRK_SizeManager.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

// The names of the regular files directly in folder.
std::vector<std::string> FilesIn(const char* folder)
{
    std::vector<std::string> names;
    DIR* dir = opendir(folder);
    if (!dir) return names;
    while (struct dirent* e = readdir(dir))
        if (e->d_type == DT_REG) names.push_back(e->d_name);
    closedir(dir);
    return names;
}

// The processor time of the process so far, in seconds.
double CpuSeconds()
{
    struct rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    return double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) + double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    const bool files = argc > 2 && strcmp(argv[argc - 1], "--files") == 0;
    if (files) --argc;
    if (argc < 2) {
        fprintf(stderr, "usage: size_bench TREE [THREADS] [--files]\n");
        return 2;
    }
    // As the programs start: the allocator keeps what they free for the next use.
    if (!ZRK_InitSystem(0xFFFFFFFF)) return 1;
    ZRK_SizeCommand command;
    ZRK_SizeManager manager(nullptr, nullptr, nullptr);
    const std::string folder = argv[1];
    const std::vector<std::string> names = files ? FilesIn(argv[1]) : std::vector<std::string>();
    if (files)
        manager.SetInputSource([&](ZRK_List<uint32_t>* inputs) {
            for (const std::string& name : names)
                if (!WPQ_Command::AddInput(inputs, WPQ_INPUT_FILE, (folder + "/" + name).c_str())) return 0;
            return 1;
        });
    else
        command.AddInputDir(argv[1]);
    if (argc > 2) command.SetMaxScanThreads(uint32_t(atoi(argv[2])));
    const double cpuBefore = CpuSeconds();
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
    const double cpu = CpuSeconds() - cpuBefore;
    printf("vandra analysis%s threads=%-4s %7.3f s (CPU %.2f s)  files=%u bytes=%llu dirs=%u status=%u peak=%ld MB "
           "tree=%llu MB "
           "cores=%u\n",
           files ? " of single files" : "", argc > 2 ? argv[2] : "auto", s, cpu, tree->GetTotalFiles(),
           (unsigned long long)tree->GetTotalSpace(), manager.GetSizeReport()->GetTotalDirs(),
           manager.GetProcessStatus(), ru.ru_maxrss / 1024,
           (unsigned long long)(manager.GetSizeReport()->GetPoolBytes() >> 20), std::thread::hardware_concurrency());
    return manager.GetProcessStatus() == ZRK_STATUS_COMPLETED ? 0 : 1;
}
