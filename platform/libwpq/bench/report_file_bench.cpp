// Native report file on a report of 1,000,000 file entries (or argv[1]):
// save and load rates, file size, and the memory a loaded report costs per
// entry beyond its name. Usage: report_file_bench [entries] [folder] [load]
// ("load" only loads the file that an earlier run left, for profiling).
// Loads: cold (the file's pages dropped from the page cache first, so it
// comes from the disk; the process's memory is fresh too), then warm (the
// file in the page cache, memory reused as a server that keeps loading
// reports does).
#include "report/ZRK_ClsReport.h"

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <malloc.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{

// Resident memory of the process: the report's pages come from the heap and
// from mapped chunks, which the heap's own figures do not count.
uint64_t HeapInUse()
{
    unsigned long size = 0, resident = 0;
    FILE* statm = fopen("/proc/self/statm", "r");
    if (!statm) return 0;
    if (fscanf(statm, "%lu %lu", &size, &resident) != 2) resident = 0;
    fclose(statm);
    return uint64_t(resident) * uint64_t(sysconf(_SC_PAGESIZE));
}

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// A report shaped like a file server: 20 files a folder, 20 groups of 10
// classes, a few owners, names of 10 to 30 bytes.
uint64_t Fill(ZRK_ClsReport& report, uint32_t entries)
{
    const uint32_t perDir = 20;
    const uint32_t groups = 20, classesPerGroup = 10;
    ZRK_ClsResultsModule* module = report.GetResultsModule();
    ZRK_ClsResultsClass* classes[groups * classesPerGroup];
    for (uint32_t g = 0; g < groups; ++g) {
        char name[32];
        snprintf(name, sizeof name, "Group %u", g);
        ZRK_ClsResultsGroup* group = nullptr;
        module->AddGroup(name, &group);
        for (uint32_t c = 0; c < classesPerGroup; ++c) {
            snprintf(name, sizeof name, "Class %u.%u", g, c);
            group->AddClass(name, &classes[g * classesPerGroup + c]);
            classes[g * classesPerGroup + c]->CreateFilePool(report.GetMemPool());
        }
    }
    for (uint32_t u = 0; u < 8; ++u) {
        char name[32];
        snprintf(name, sizeof name, "user%u", u);
        report.GetUserList()->FindOrAdd(name);
    }
    uint64_t nameBytes = 0;
    uint32_t dirId = 0;
    for (uint32_t i = 0; i < entries; ++i) {
        if (i % perDir == 0) {
            char dir[96];
            snprintf(dir, sizeof dir, "/srv/share/projects/p%04u/data/d%06u", i / 20000, i / perDir);
            dirId = report.GetPathHash()->GetPathId(dir);
        }
        char name[48];
        int length = snprintf(name, sizeof name, "%.*sfile_%07u.%s", int(i % 17), "abcdefghijklmnopq", i,
                              (i % 3) ? "dat" : "jpeg");
        nameBytes += uint64_t(length);
        tagWPQ_FILE_EX entry{};
        entry.fileName = name;
        entry.dirId = dirId;
        entry.userId = 1 + i % 8;
        entry.attributes = 0x20;
        entry.filtered = i & 1;
        entry.size = (uint64_t(i) * 2654435761u) % 50000000;
        entry.fileDate = {133000000000000000ull + i * 10000000ull, 133000000000000000ull + i * 10000001ull,
                          133400000000000000ull + i};
        ZRK_ClsResultsClass* cls = classes[i % (groups * classesPerGroup)];
        cls->GetFilePool()->AddFileItem(&entry, nullptr);
        cls->SetFileCount(cls->GetFileCount() + 1);
        cls->SetTotalSize(cls->GetTotalSize() + entry.size);
    }
    report.SetTotalFiles(entries);
    return nameBytes;
}

} // namespace

int main(int argc, char** argv)
{
    uint32_t entries = argc > 1 ? uint32_t(strtoul(argv[1], nullptr, 10)) : 1000000;
    std::string dir = argc > 2 ? argv[2] : "/tmp";
    std::string file = dir + "/report_file_bench.qzr";
    double load[3] = {};
    FILE* avg = fopen("/proc/loadavg", "r");
    if (avg) {
        if (fscanf(avg, "%lf %lf %lf", &load[0], &load[1], &load[2]) != 3) load[0] = load[1] = load[2] = 0;
        fclose(avg);
    }
    printf("report_file_bench: %u entries, %u cores, load %.2f %.2f %.2f\n", entries,
           std::thread::hardware_concurrency(), load[0], load[1], load[2]);

    bool loadOnly = argc > 3 && std::string(argv[3]) == "load";
    uint64_t nameBytes = 0;
    if (!loadOnly) {
        ZRK_ClsReport* report = new ZRK_ClsReport();
        uint64_t before = HeapInUse();
        nameBytes = Fill(*report, entries);
        uint64_t built = HeapInUse() - before;
        printf("built:  %.1f bytes/entry (names average %.1f bytes without the NUL)\n", double(built) / entries,
               double(nameBytes) / entries);
        auto start = std::chrono::steady_clock::now();
        uint32_t err = 0;
        if (!report->Save(file.c_str(), nullptr, &err)) {
            fprintf(stderr, "save failed: %s\n", report->GetLastErrorText());
            return 1;
        }
        double seconds = Seconds(start);
        struct stat st;
        stat(file.c_str(), &st);
        printf("save:   %.3f s, %.0f entries/s (written, flushed and renamed)\n", seconds, entries / seconds);
        {
            ZRK_ConfigObj object("Report");
            auto memoryStart = std::chrono::steady_clock::now();
            report->Save(&object, nullptr, &err);
            double memorySeconds = Seconds(memoryStart);
            printf("save:   %.3f s, %.0f entries/s (to a configuration object in memory)\n", memorySeconds,
                   entries / memorySeconds);
        }
        printf("file:   %" PRIu64 " bytes, %.1f bytes/entry\n", uint64_t(st.st_size), double(st.st_size) / entries);
        delete report;
    }
    for (const char* kind : {"cold", "warm"}) {
        if (kind[0] == 'c') {
            malloc_trim(0);
            // The saved file is flushed, so its pages are clean and this drops them.
            int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd >= 0) {
                fdatasync(fd);
                posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
                close(fd);
            }
        }
        ZRK_ClsReport* loaded = new ZRK_ClsReport();
        uint64_t before = HeapInUse();
        auto start = std::chrono::steady_clock::now();
        uint32_t err = 0;
        if (!loaded->Load(file.c_str(), 1, &err)) {
            fprintf(stderr, "load failed: %s\n", loaded->GetLastErrorText());
            return 1;
        }
        double seconds = Seconds(start);
        uint64_t used = HeapInUse() - before;
        printf("load:   %.3f s, %.0f entries/s (%s)\n", seconds, entries / seconds, kind);
        if (kind[0] == 'c')
            printf("memory: %.1f bytes/entry loaded, %.1f beyond the name\n", double(used) / entries,
                   double(used) / entries - double(nameBytes) / entries);
        delete loaded;
    }
    // The machine's own cost of faulting in fresh memory, for scale.
    {
        size_t bytes = size_t(entries) * 100;
        malloc_trim(0);
        auto start = std::chrono::steady_clock::now();
        volatile char* block = static_cast<volatile char*>(malloc(bytes));
        for (size_t i = 0; i < bytes; i += 4096)
            block[i] = 1;
        double seconds = Seconds(start);
        printf("peer:   first touch of %zu MB fresh memory takes %.3f s on this machine\n", bytes >> 20, seconds);
        free(const_cast<char*>(block));
    }
    if (!loadOnly && argc <= 3) unlink(file.c_str());
    return 0;
}
