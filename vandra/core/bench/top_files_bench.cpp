// The top-files list at server size: the 1,000 largest files over reports
// holding 10,000,000 entries in total (10 reports of 1,000,000), on one
// thread. Sizes come random (what real trees give) and ascending (every file
// enters the list: the slowest order). Beside it, in the same run, a bare
// pass over the same entries (reading each entry's size and filter flag) is
// the ceiling any list could reach. Prints entries per second and the memory
// the list holds against the memory of the entries.
// Usage: top_files_bench [reports] [entries per report] [N]
#include "report/WPQ_PathHash.h"
#include "report/ZRK_ClsReport.h"
#include "reports/ZRK_ClsFileList.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

using Clock = std::chrono::steady_clock;

namespace
{

double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// Resident memory of this process in bytes.
uint64_t Resident()
{
    FILE* f = fopen("/proc/self/statm", "r");
    unsigned long pages = 0, resident = 0;
    if (f) {
        if (fscanf(f, "%lu %lu", &pages, &resident) != 2) resident = 0;
        fclose(f);
    }
    return uint64_t(resident) * uint64_t(sysconf(_SC_PAGESIZE));
}

// A report of entries files, 20 a folder, in 10 groups of 10 classes, with
// the sizes of the order (0 random, 1 ascending over all reports).
void Fill(ZRK_ClsReport& report, uint32_t entries, uint32_t n, int ascending)
{
    ZRK_ClsResultsModule* module = report.GetResultsModule();
    ZRK_ClsResultsClass* classes[100];
    char text[96];
    for (uint32_t g = 0; g < 10; ++g) {
        ZRK_ClsResultsGroup* group = nullptr;
        snprintf(text, sizeof text, "Group %u", g);
        module->AddGroup(text, &group);
        for (uint32_t c = 0; c < 10; ++c) {
            snprintf(text, sizeof text, "Class %u.%u", g, c);
            group->AddClass(text, &classes[g * 10 + c]);
            classes[g * 10 + c]->CreateFilePool(report.GetMemPool());
            classes[g * 10 + c]->GetFilePool()->ReserveFileItems(entries / 100 + 1);
        }
    }
    report.SetShowUsers(1);
    report.GetUserList()->FindOrAdd("alice");
    uint32_t dirId = 0;
    uint64_t seed = 0x9E3779B97F4A7C15ull * (n + 1);
    for (uint32_t i = 0; i < entries; ++i) {
        if (i % 20 == 0) {
            snprintf(text, sizeof text, "/srv/share%u/p%04u/d%06u", n, i / 20000, i / 20);
            dirId = report.GetPathHash()->GetPathId(text);
        }
        snprintf(text, sizeof text, "file_%07u.dat", i);
        tagWPQ_FILE_EX entry{};
        entry.fileName = text;
        entry.dirId = dirId;
        entry.userId = 1;
        entry.filtered = 1;
        seed ^= seed << 13, seed ^= seed >> 7, seed ^= seed << 17;
        // Random sizes: a file server's spread up to 4 GB. Ascending: every
        // file is larger than all before it, in this report and the earlier ones.
        entry.size = ascending ? uint64_t(n) * entries + i : seed % (4ull << 30);
        // The pool keeps entries in the order of the classes: spread them.
        classes[i % 100]->GetFilePool()->AddFileItem(&entry, nullptr);
    }
}

struct Run {
    double listSeconds = 0;
    double passSeconds = 0;
    uint64_t entries = 0;
    uint64_t entryBytes = 0; // resident growth of a filled report
    uint64_t listBytes = 0;  // the records and items the list holds at the end
    uint64_t checksum = 0;
};

Run Measure(uint32_t reports, uint32_t entries, uint32_t count, int ascending)
{
    Run run;
    ZRK_ClsFileList list(nullptr, count);
    for (uint32_t n = 0; n < reports; ++n) {
        ZRK_ClsReport report;
        const uint64_t empty = Resident();
        Fill(report, entries, n, ascending);
        if (n == 0) run.entryBytes = Resident() - empty;
        ZRK_List<ZRK_ClsResultsGroup*>* groups = report.GetResultsModule()->GetGroupList();

        // The bare pass: what reading every entry costs.
        auto start = Clock::now();
        for (auto* g = groups->GetHead(); g; g = g->GetNext())
            for (auto* c = g->GetValue()->GetClassList()->GetHead(); c; c = c->GetNext()) {
                ZRK_FilePoolEx* pool = c->GetValue()->GetFilePool();
                for (uint32_t i = 0, all = pool->GetFileCount(); i < all; ++i) {
                    tagWPQ_FILE_EX* e = nullptr;
                    if (pool->GetFileItem(i, &e) && e->filtered) run.checksum += e->size;
                }
            }
        run.passSeconds += Seconds(start);

        start = Clock::now();
        list.DoProcess(&report, groups, nullptr, 0, nullptr);
        run.listSeconds += Seconds(start);
        run.entries += entries;
    }
    for (auto* item = list.GetHead(); item; item = item->GetNext()) {
        const tagZRK_CLS_FILE* f = item->GetValue();
        run.listBytes +=
            sizeof *f + strlen(f->fileName) + 1 + (f->userName ? strlen(f->userName) + 1 : 0) + sizeof *item;
    }
    if (list.Count() != count) printf("!! the list holds %u files, not %u\n", list.Count(), count);
    return run;
}

void Print(const char* order, const Run& r, uint32_t count)
{
    printf("%-10s %llu entries: top %u in %.3f s = %.1f M entries/s; bare pass %.3f s = %.1f M entries/s "
           "(list at %.0f %% of the pass)\n",
           order, (unsigned long long)r.entries, count, r.listSeconds, r.entries / r.listSeconds / 1e6, r.passSeconds,
           r.entries / r.passSeconds / 1e6, 100.0 * r.passSeconds / r.listSeconds);
}

} // namespace

int main(int argc, char** argv)
{
    uint32_t reports = argc > 1 ? uint32_t(atoi(argv[1])) : 10;
    uint32_t entries = argc > 2 ? uint32_t(atoi(argv[2])) : 1000000;
    uint32_t count = argc > 3 ? uint32_t(atoi(argv[3])) : 1000;
    double load[3] = {0, 0, 0};
    getloadavg(load, 3);
    printf("cores %u, load average %.2f %.2f %.2f; one thread\n", std::thread::hardware_concurrency(), load[0], load[1],
           load[2]);
    printf("%u reports of %u entries, the %u largest files (goal: at least 20 M entries/s)\n", reports, entries, count);
    Run random = Measure(reports, entries, count, 0);
    Print("random", random, count);
    Run ascending = Measure(reports, entries, count, 1);
    Print("ascending", ascending, count);
    printf("memory: one report of %u entries holds %.1f MB; the list holds %u records in %.1f KB after %llu entries "
           "(bounded by N, not by the entries)\n",
           entries, random.entryBytes / 1048576.0, count, random.listBytes / 1024.0,
           (unsigned long long)random.entries);
    return random.checksum == 0;
}
