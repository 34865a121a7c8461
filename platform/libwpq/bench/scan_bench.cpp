// Scanner and classification benchmark on a generated tree (scripts/gen-tree.py).
//
// usage: scan_bench TREE MODE THREADS [STREAMS] [--each-name]
//   MODE scan: walk only, counting files and bytes in the sink;
//   THREADS 0 is the automatic count (one per core, more while the walk
//        waits on the disk);
//   MODE classify: a full classification run with the default plug-in
//        (scan, classify, build the report) through ZRK_ClsManager, with
//        THREADS scanner threads and STREAMS processing threads (default 2);
//   MODE progress: two walks of TREE with THREADS scanner threads, the
//        progress figure sampled every 2 ms beside the share of the files
//        handed on so far (of the walk's final count): the first walk as a
//        first run (no report of the same inputs), the second measured
//        against what the first found (the last report); for each, its
//        basis and the largest gap in points, and the gap the file
//        system's count of inodes in use would have made;
//   --each-name: CountHardLinksOnce 0, every name of a hard-linked file
//        counts (the default settings count it once); run both on a tree of
//        hard links to see what counting once costs.
// Prints one line with the wall time, files, bytes, peak memory and the
// machine's core count; scripts/bench-scan.sh runs it beside du, find, ncdu, gdu.
#include "engine/ZRK_ClsManager.h"
#include "scan/ZRK_FileScanner.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <sys/statvfs.h>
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

// A scanner of tree into sink, as the modes walk it.
void SetUpWalk(ZRK_FileScanner* scanner, const char* tree, WPQ_ScanSink* sink, uint32_t threads,
               const WPQ_WalkOptions& walk)
{
    scanner->AddInput(tree);
    scanner->SetSink(sink);
    scanner->SetDirScanThreads(threads);
    scanner->SetWalkOptions(walk);
}

int RunScan(const char* tree, uint32_t threads, const WPQ_WalkOptions& walk)
{
    CountingSink sink;
    ZRK_FileScanner scanner;
    SetUpWalk(&scanner, tree, &sink, threads, walk);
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

// One walk of tree for the progress mode: the largest gap between the
// figure and the share of files handed on, and between the file system's
// inode share and it (samples only while the walk has a figure / always).
struct ProgressGaps {
    uint32_t basis = 0;
    int figureGap = -1; // -1: the walk never had a figure
    int inodeGap = 0;
    uint64_t samples = 0;
    uint64_t dirs = 0, files = 0;
};

ProgressGaps WalkForProgress(const char* tree, uint32_t threads, const WPQ_WalkOptions& walk,
                             const WPQ_ScanProgress::LastWalk& last, uint64_t finalFiles, uint64_t inodesInUse)
{
    CountingSink sink;
    ZRK_FileScanner scanner;
    SetUpWalk(&scanner, tree, &sink, threads, walk);
    scanner.SetLastWalk(last);
    ProgressGaps gaps;
    uint32_t err = 0;
    if (!scanner.Start(&err)) return gaps;
    while (!scanner.Wait(2)) {
        const uint64_t files = scanner.GetTotalFiles();
        const uint64_t walked = scanner.GetProcessedDirs() + files;
        const int share = finalFiles ? int(files * 100 / finalFiles) : 0;
        uint64_t total = 0;
        scanner.GetProgressBasis(&gaps.basis, &total);
        if (scanner.IsProgressKnown())
            gaps.figureGap = std::max(gaps.figureGap, std::abs(int(scanner.GetProgress()) - share));
        if (inodesInUse) gaps.inodeGap = std::max(gaps.inodeGap, std::abs(int(walked * 100 / inodesInUse) - share));
        ++gaps.samples;
    }
    gaps.dirs = scanner.GetTotalDirs();
    gaps.files = scanner.GetTotalFiles();
    return gaps;
}

int RunProgress(const char* tree, uint32_t threads, const WPQ_WalkOptions& walk)
{
    struct statvfs fs;
    const uint64_t inodes = statvfs(tree, &fs) == 0 && fs.f_files > fs.f_ffree ? fs.f_files - fs.f_ffree : 0;
    // The final count the shares are of: a walk before the measured ones.
    const ProgressGaps count = WalkForProgress(tree, threads, walk, WPQ_ScanProgress::LastWalk(), 0, 0);
    double load[3] = {0, 0, 0};
    getloadavg(load, 3);
    WPQ_ScanProgress::LastWalk none, last;
    last.dirs = count.dirs;
    last.files = count.files;
    for (const WPQ_ScanProgress::LastWalk& given : {none, last}) {
        const ProgressGaps g = WalkForProgress(tree, threads, walk, given, count.files, inodes);
        const std::string gap =
            g.figureGap < 0 ? "no figure (a busy bar)" : "largest gap " + std::to_string(g.figureGap) + " points";
        printf("vandra progress  %-10s threads=%-2u files=%llu basis=%u %s; the file system's count (%llu inodes in "
               "use) would be off by %d points; samples=%llu cores=%u load=%.2f\n",
               given.Entries() ? "second run" : "first run", threads, (unsigned long long)g.files, g.basis, gap.c_str(),
               (unsigned long long)inodes, g.inodeGap, (unsigned long long)g.samples,
               std::thread::hardware_concurrency(), load[0]);
    }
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
        fprintf(stderr, "usage: %s TREE scan|classify|progress THREADS [STREAMS] [--each-name]\n", argv[0]);
        return 2;
    }
    uint32_t threads = uint32_t(atoi(argv[3]));
    if (strcmp(argv[2], "scan") == 0) return RunScan(argv[1], threads, walk);
    if (strcmp(argv[2], "progress") == 0) return RunProgress(argv[1], threads, walk);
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
