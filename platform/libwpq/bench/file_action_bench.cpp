// Copies 10,000 files of 64 KiB from a generated tree into a class hierarchy
// with the report action engine, and the same files with "cp -r" on the same
// disk, and prints files/s and MB/s of both with the core count; then the
// paced performance modes (MEDIUM, LOW) on one stream.
//
//   file_action_bench [work folder] [files]
//   (default: ./file-action-bench, 10,000 files; fewer files for a quick run)
#include "ZRK_Time.h"
#include "actions/ZRK_ClsProc.h"
#include "commands/ZRK_ClsCommand.h"
#include "report/ZRK_ClsReport.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
// Measures how fast ZRK_ClsProc copies a report's files into a group and class hierarchy, against
// "cp -r" of the same tree. Generate writes the source tree and fills one ZRK_ClsReport with an
// entry per file; every engine run then reuses that report with a fresh command and a fresh
// ZRK_ClsProc. Output is deleted and synced between runs, outside the timed spans, so that each
// run starts from the same state. g_files must be final before Generate, since the tree, the
// completeness check and the printed rates depend on it.
int g_files = 10000; // the files argument, when given
constexpr int kDirs = 100;
constexpr size_t kSize = 64 * 1024;
constexpr int kGroups = 8;
constexpr int kClasses = 6;

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Returns the raw status of system(), 0 on success. Only the timed "cp -r" checks it; the cleanup
// and sync calls ignore it.
int Shell(const std::string& command)
{
    return system(command.c_str());
}

// The tree, and a report that sorts its files into groups and classes.
bool Generate(const std::string& src, ZRK_ClsReport& report)
{
    std::vector<char> data(kSize);
    // Fills the block with varying bytes instead of one repeated value. The product is shifted
    // before the cast keeps its low 8 bits: i = 1 gives 2654435761 >> 13 = 324027, whose low byte
    // is 187.
    for (size_t i = 0; i < kSize; ++i)
        data[i] = char(i * 2654435761u >> 13);
    ZRK_ClsResultsModule* module = report.GetResultsModule();
    std::vector<ZRK_ClsResultsClass*> classes;
    for (int g = 0; g < kGroups; ++g) {
        ZRK_ClsResultsGroup* group = nullptr;
        if (!module->AddGroup(("Group " + std::to_string(g)).c_str(), &group)) return false;
        for (int c = 0; c < kClasses; ++c) {
            ZRK_ClsResultsClass* cls = nullptr;
            if (!group->AddClass(("Class " + std::to_string(c)).c_str(), &cls)) return false;
            if (!cls->CreateFilePool(report.GetMemPool())) return false;
            classes.push_back(cls);
        }
    }
    if (mkdir(src.c_str(), 0755) != 0) return false;
    for (int d = 0; d < kDirs; ++d) {
        std::string dir = src + "/dir" + std::to_string(d);
        if (mkdir(dir.c_str(), 0755) != 0) return false;
        uint32_t dirId = report.GetPathHash()->GetPathId(dir.c_str());
        // Each file number falls in exactly one folder, the one equal to f % kDirs. With 250
        // files, dir0 to dir49 get three files and dir50 to dir99 get two.
        for (int f = d; f < g_files; f += kDirs) {
            std::string name = "file" + std::to_string(f) + ".bin";
            std::string path = dir + "/" + name;
            // Only the first byte changes from file to file, so files whose numbers differ by a
            // multiple of 256 have equal contents.
            data[0] = char(f);
            int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd < 0 || write(fd, data.data(), kSize) != ssize_t(kSize)) return false;
            close(fd);
            struct stat st;
            stat(path.c_str(), &st);
            tagWPQ_FILE_EX entry{};
            entry.fileName = name.c_str();
            entry.dirId = dirId;
            entry.attributes = 0x20;
            entry.size = kSize;
            // Read back from the disk after the write, so the entry carries the file's real
            // modification time.
            entry.fileDate.modificationTime = ZRK_TimespecToAbsTime(st.st_mtim);
            // There are 8 * 6 = 48 classes in group order, so file 50 goes to classes[2], "Class
            // 2" of "Group 0". The files of one folder are 100 apart and thus spread over 12
            // classes.
            ZRK_ClsResultsClass* cls = classes[size_t(f) % classes.size()];
            if (!cls->GetFilePool()->AddFileItem(&entry, nullptr)) return false;
            cls->SetFileCount(cls->GetFileCount() + 1);
        }
    }
    report.GetInputs()->AddItemToTail(0u, src.c_str());
    return true;
}

void Print(const char* label, double seconds)
{
    // MB here means 1048576 bytes: 10,000 files of 64 KiB count as 625 MB.
    double mb = double(g_files) * kSize / 1048576.0;
    printf("%-34s %8.3f s %10.0f files/s %9.1f MB/s\n", label, seconds, g_files / seconds, mb / seconds);
}

} // namespace

int main(int argc, char** argv)
{
    std::string work = argc > 1 ? argv[1] : "./file-action-bench";
    if (argc > 2) {
        // Text that is not a number becomes 0 and ends in the usage message, before the work
        // folder is touched.
        g_files = atoi(argv[2]);
        if (g_files < 1) {
            fprintf(stderr, "usage: file_action_bench [work folder] [files]\n");
            return 2;
        }
    }
    // The whole work folder is deleted here and again at the end of a successful run, so it must
    // not hold anything worth keeping.
    Shell("rm -rf '" + work + "'");
    if (mkdir(work.c_str(), 0755) != 0) {
        perror(work.c_str());
        return 1;
    }
    char real[4096];
    // Needs the folder to exist, hence after mkdir. The report's folder paths are built from this
    // absolute form.
    if (!realpath(work.c_str(), real)) return 1;
    work = real;
    const std::string src = work + "/src";
    ZRK_ClsReport report;
    if (!Generate(src, report)) {
        fprintf(stderr, "cannot generate the tree in %s\n", work.c_str());
        return 1;
    }
    const unsigned cores = std::thread::hardware_concurrency();
    printf("cores: %u, files: %d of %zu KiB (%.0f MB), folder: %s\n", cores, g_files, kSize / 1024,
           double(g_files) * kSize / 1048576.0, work.c_str());

    // Warm the cache for both: one untimed copy.
    Shell("cp -r '" + src + "' '" + work + "/warm' && rm -rf '" + work + "/warm' && sync");

    // FILE_ACTION_BENCH_STREAMS=n runs only the engine with n streams (for profiling).
    const char* only = getenv("FILE_ACTION_BENCH_STREAMS");
    std::vector<uint32_t> streamCounts{1u, 4u, cores};
    if (only) streamCounts = {uint32_t(atoi(only))};
    for (int round = 0; round < 2; ++round) {
        // Flushes pending writes first, so that they do not compete with the timed copy.
        Shell("sync");
        auto start = std::chrono::steady_clock::now();
        if (!only) {
            if (Shell("cp -r '" + src + "' '" + work + "/cp-out'") != 0) return 1;
            Print("cp -r", Seconds(start));
            Shell("rm -rf '" + work + "/cp-out' && sync");
        }

        // The performance modes on one stream: FULL, then the paced MEDIUM
        // and LOW (delays per 100 files and per 10 folders).
        struct Run {
            uint32_t streams;
            uint32_t mode;
        };
        std::vector<Run> runs;
        for (uint32_t streams : streamCounts)
            runs.push_back({streams, 0});
        // Adds two one-stream runs, which makes five per round with the default stream counts. The
        // mode is also the index into the label table modes below, so a new mode needs an entry
        // there.
        if (!only)
            for (uint32_t mode : {1u, 2u})
                runs.push_back({1, mode});
        for (const Run& run : runs) {
            const uint32_t streams = run.streams;
            ZRK_ClsCommand command;
            command.SetProcessMode(ZRK_PROCESS_COPY);
            command.SetStreamCount(streams);
            command.SetPerfMode(run.mode);
            command.SetActionValue((work + "/classes").c_str());
            // Declared after command, so it is destroyed first, while the command it was given
            // still exists.
            ZRK_ClsProc proc(nullptr, nullptr);
            if (!proc.InitReport(&command, &report)) return 1;
            // Restarted here, so that setting up the command and InitReport stay out of the
            // measured time.
            start = std::chrono::steady_clock::now();
            if (!proc.StartProcess()) return 1;
            // Any result but ZRK_WAIT_OK leads to another wait; the loop has no time limit of its
            // own.
            while (proc.Wait(5) != ZRK_WAIT_OK) {
            }
            double seconds = Seconds(start);
            // An incomplete copy would print a rate that is too high, so it ends the benchmark
            // instead.
            if (proc.GetDoneFiles() != uint32_t(g_files)) {
                fprintf(stderr, "copied %u of %d files\n", proc.GetDoneFiles(), g_files);
                return 1;
            }
            char label[64];
            static const char* const modes[] = {"", ", MEDIUM", ", LOW"};
            snprintf(label, sizeof label, "class hierarchy copy, %u stream%s%s", streams, streams == 1 ? "" : "s",
                     modes[run.mode]);
            Print(label, seconds);
            Shell("rm -rf '" + work + "/classes' && sync");
        }
    }
    Shell("rm -rf '" + work + "'");
    return 0;
}
