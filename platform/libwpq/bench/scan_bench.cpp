// Scanner and classification benchmark on a generated tree (scripts/gen-tree.py).
//
// usage: scan_bench TREE MODE THREADS [STREAMS] [--each-name]
//   MODE scan: walk only, counting files and bytes in the sink;
//   THREADS 0 is the automatic count (one per core, more while the walk
//        waits on the disk);
//   MODE classify: a full classification run with the default plug-in
//        (scan, classify, build the report) through ZRK_ClsManager, with
//        THREADS scanner threads and STREAMS processing threads (default 2);
//   --each-name: CountHardLinksOnce 0, every name of a hard-linked file
//        counts (the default settings count it once); run both on a tree of
//        hard links to see what counting once costs.
// Prints one line with the wall time, files, bytes, peak memory and the
// machine's core count; scripts/bench-scan.sh runs it beside du, find, ncdu, gdu.
#include "engine/ZRK_ClsManager.h"
#include "scan/ZRK_FileScanner.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>
#include <thread>

namespace
{

class CountingSink : public WPQ_ScanSink
{
  public:
    void OnDirectory(const WPQ_ScanDir&, const WPQ_ScanEntry* entries, uint32_t count) override
    {
        uint64_t bytes = 0;
        for (uint32_t i = 0; i < count; ++i)
            bytes += entries[i].size;
        files += count;
        space += bytes;
    }
    void OnScanError(const char*, uint32_t, const char*) override { ++errors; }
    std::atomic<uint64_t> files{0}, space{0}, errors{0};
};

long PeakKb()
{
    struct rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss;
}

int RunScan(const char* tree, uint32_t threads, const WPQ_WalkOptions& walk)
{
    CountingSink sink;
    ZRK_FileScanner scanner;
    scanner.AddInput(tree);
    scanner.SetSink(&sink);
    scanner.SetDirScanThreads(threads);
    scanner.SetWalkOptions(walk);
    auto t0 = std::chrono::steady_clock::now();
    uint32_t err = 0;
    if (!scanner.Run(&err)) {
        fprintf(stderr, "scan failed (%u)\n", err);
        return 1;
    }
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    printf("vandra scan      threads=%-2u workers=%-2u %7.3f s  files=%llu bytes=%llu dirs=%u errors=%llu peak=%ld MB "
           "cores=%u\n",
           threads, scanner.GetWorkerCount(), s, (unsigned long long)sink.files.load(),
           (unsigned long long)sink.space.load(), scanner.GetTotalDirs(), (unsigned long long)sink.errors.load(),
           PeakKb() / 1024, std::thread::hardware_concurrency());
    return 0;
}

} // namespace

int RunClassify(const char* tree, uint32_t threads, uint32_t streams, const WPQ_WalkOptions& walk);

int main(int argc, char** argv)
{
    WPQ_WalkOptions walk; // the default settings
    if (argc > 4 && strcmp(argv[argc - 1], "--each-name") == 0) {
        walk.hardLinksOnce = 0;
        --argc;
    }
    if (argc < 4) {
        fprintf(stderr, "usage: %s TREE scan|classify THREADS [STREAMS] [--each-name]\n", argv[0]);
        return 2;
    }
    uint32_t threads = uint32_t(atoi(argv[3]));
    if (strcmp(argv[2], "scan") == 0) return RunScan(argv[1], threads, walk);
    uint32_t streams = argc > 4 ? uint32_t(atoi(argv[4])) : 2;
    if (strcmp(argv[2], "classify") == 0) return RunClassify(argv[1], threads, streams, walk);
    fprintf(stderr, "unknown mode %s\n", argv[2]);
    return 2;
}

int RunClassify(const char* tree, uint32_t threads, uint32_t streams, const WPQ_WalkOptions& walk)
{
    ZRK_ClsCommand command;
    command.SetName("Benchmark");
    command.AddInput(0, tree);
    command.SetDirScanThreads(threads);
    command.SetStreamCount(streams);
    ZRK_ClsManager manager(nullptr, nullptr, nullptr);
    manager.SetWalkOptions(walk);
    auto t0 = std::chrono::steady_clock::now();
    if (!manager.Init(&command) || !manager.StartProcess()) {
        fprintf(stderr, "classification did not start\n");
        return 1;
    }
    while (manager.GetProcessStatus() == ZRK_STATUS_RUNNING)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    manager.StopProcess(0);
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    ZRK_ClsReport* report = manager.GetClsReport();
    printf("vandra classify  threads=%-2u streams=%-2u %7.3f s  files=%u bytes=%llu groups=%u status=%u peak=%ld MB "
           "cores=%u\n",
           threads, streams, s, report->GetTotalFiles(), (unsigned long long)report->GetTotalSpace(),
           report->GetResultsModule()->GetGroupList()->Count(), manager.GetProcessStatus(), PeakKb() / 1024,
           std::thread::hardware_concurrency());
    return manager.GetProcessStatus() == ZRK_STATUS_COMPLETED ? 0 : 1;
}
