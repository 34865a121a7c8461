// The report store at server size: Init of a store holding 10,000 reports
// (index load and folder check, cold and warm cache), AddReport of a
// 1,000,000-entry report beside saving the same report file alone, and a
// hosts analysis over 10,000 index records.
// Usage: report_store_bench [folder] [reports] [entries]
#include "ZRK_ConfigObj.h"
#include "ZRK_Dck.h"
#include "config/WPQ_Config.h"
#include "config/ZRK_ClsConfigUser.h"
#include "report/ZRK_ClsReport.h"
#include "reports/ZRK_ClsReportManager.h"
#include "reports/ZRK_ClsReportView.h"

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using Clock = std::chrono::steady_clock;

namespace
{

// The steady clock keeps elapsed times right even if the system time is changed during a run.
double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// A report of entries files in folders of 20, 10 groups of 10 classes.
void Fill(ZRK_ClsReport& report, uint32_t entries, uint32_t n)
{
    char text[64];
    // The report number n spreads the reports over 100 host names, 10 input paths and two labels.
    // Report 7 gets host-007, /srv/share7 and daily.
    snprintf(text, sizeof text, "host-%03u", n % 100);
    report.SetHostName(text);
    snprintf(text, sizeof text, "/srv/share%u", n % 10);
    report.SetInputSignature(text);
    report.SetInputDescription(text);
    report.SetLabel(n % 2 ? "daily" : "weekly");
    report.SetReportTitle("Scan");
    report.SetDate("2026/12/14");
    // n is read as seconds after midnight, so report 3661 gets 01:01:01. With the fixed date,
    // times repeat only after 86,400 reports.
    snprintf(text, sizeof text, "%02u:%02u:%02u", n / 3600 % 24, n / 60 % 60, n % 60);
    report.SetTime(text);
    ZRK_ClsResultsModule* module = report.GetResultsModule();
    // Flat table of the classes: class c of group g sits at g * 10 + c, so the entry loop reaches
    // a class without walking the lists.
    ZRK_ClsResultsClass* classes[100];
    for (uint32_t g = 0; g < 10; ++g) {
        ZRK_ClsResultsGroup* group = nullptr;
        snprintf(text, sizeof text, "Group %u", g);
        module->AddGroup(text, &group);
        for (uint32_t c = 0; c < 10; ++c) {
            snprintf(text, sizeof text, "Class %u.%u", g, c);
            group->AddClass(text, &classes[g * 10 + c]);
            classes[g * 10 + c]->CreateFilePool(report.GetMemPool());
        }
    }
    ZRK_UserInfo* user = report.GetUserList()->FindOrAdd("owner");
    uint32_t dir = 0;
    for (uint32_t i = 0; i < entries; ++i) {
        // The folder id is looked up once for 20 files. Entry 0 passes the test, so dir is set
        // before its first use.
        if (i % 20 == 0) {
            char path[64];
            // Entry 40,000 opens /srv/share/p0002/d002000; one p folder holds 1,000 d folders.
            snprintf(path, sizeof path, "/srv/share/p%04u/d%06u", i / 20000, i / 20);
            dir = report.GetPathHash()->GetPathId(path);
        }
        char name[48];
        snprintf(name, sizeof name, "file_%07u.dat", i);
        tagWPQ_FILE_EX entry{};
        entry.fileName = name;
        entry.dirId = dir;
        entry.userId = user->GetUserId();
        entry.attributes = 0x20;
        // i is widened to 64 bits first, so the product does not wrap at 32 bits. The sizes look
        // scattered yet repeat from run to run: entry 1 gets 2654435761 % 5000000 = 4435761 bytes.
        entry.size = (uint64_t(i) * 2654435761u) % 5000000;
        entry.fileDate = {133000000000000000ull + i, 133000000000000000ull + i, 133000000000000000ull + i};
        // Entries are dealt in turn: entry 123 goes to slot 23, class 3 of group 2. The class
        // counters are raised by hand next to the pool, and both must be kept in step.
        ZRK_ClsResultsClass* cls = classes[i % 100];
        cls->GetFilePool()->AddFileItem(&entry, nullptr);
        cls->SetFileCount(cls->GetFileCount() + 1);
        cls->SetTotalSize(cls->GetTotalSize() + entry.size);
        user->AddFile(entry.size);
    }
    report.SetTotalFiles(entries);
    // One user owns all the entries, so that user's total is also the report's.
    report.SetTotalSpace(user->GetTotalSpace());
}

// Evicts a folder's files from the page cache (without touching other
// programs' caches), for a cold start.
void Evict(const std::string& folder)
{
    DIR* d = opendir(folder.c_str());
    if (!d) return;
    while (dirent* e = readdir(d)) {
        // Only direct entries of the folder are visited; files in subfolders stay cached. An entry
        // that cannot be opened is skipped.
        int fd = openat(dirfd(d), e->d_name, O_RDONLY);
        if (fd < 0) continue;
        // POSIX_FADV_DONTNEED does not drop dirty pages, so freshly written reports must reach the
        // disk first or they would stay cached.
        fdatasync(fd);
        posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        close(fd);
    }
    closedir(d);
}

// Times Init alone, without the store's construction and destruction. The store is local, so a
// second call starts from a new object and only the page cache carries over. Returns -1 on failure
// and leaves count as it was.
double InitSeconds(WPQ_Config* config, ZRK_ClsConfigUser* user, uint32_t* count)
{
    ZRK_ClsReportManager store(config, user, nullptr);
    auto start = Clock::now();
    if (!store.Init()) return -1;
    double s = Seconds(start);
    *count = store.GetReportCount();
    return s;
}

} // namespace

int main(int argc, char** argv)
{
    std::string base = argc > 1 ? argv[1] : "";
    if (base.empty()) {
        // mkdtemp writes the chosen name over the X characters, so this must be a writable array.
        char temp[] = "/tmp/vdr-store-bench-XXXXXX";
        if (!mkdtemp(temp)) return 1;
        base = temp;
    }
    uint32_t reports = argc > 2 ? uint32_t(atoi(argv[2])) : 10000;
    uint32_t entries = argc > 3 ? uint32_t(atoi(argv[3])) : 1000000;
    // A value set by the caller wins. The variable is set before the config objects are built.
    if (!getenv("VANDRA_HOME")) setenv("VANDRA_HOME", (base + "/home").c_str(), 1);
    double load[3] = {0, 0, 0};
    getloadavg(load, 3);
    printf("cores %u, load average %.2f %.2f %.2f\n", std::thread::hardware_concurrency(), load[0], load[1], load[2]);

    WPQ_Config config;
    ZRK_ClsConfigUser user(&config, nullptr);
    config.SetRootDir(base.c_str());
    std::string folder = base + "/reports";
    user.SetReportsDir(folder.c_str());
    // The limit leaves room above the made reports for the one that each AddReport round adds.
    user.SetMaxReportsInDatabase(reports + 10);
    if (system(("mkdir -p '" + folder + "'").c_str()) != 0) return 1;

    // A store of small reports, written as the store writes them, and its
    // index; a folder that holds it from an earlier run is used again.
    ZRK_ClsReportIndex existing(&config, &user, nullptr);
    // The record count is what decides on reuse: a folder holding 5,000 records is built again
    // when 10,000 are asked for.
    if (!existing.Load() || existing.Count() != reports) {
        auto start = Clock::now();
        // A new index that is not loaded, so records read into existing from a store of another
        // size do not get into the saved one.
        ZRK_ClsReportIndex index(&config, &user, nullptr);
        for (uint32_t n = 0; n < reports; ++n) {
            ZRK_ClsReport report(&config, &user);
            // Twenty entries fill one folder and reach only the first 20 classes, those of groups
            // 0 and 1.
            Fill(report, 20, n);
            char file[4096];
            snprintf(file, sizeof file, "%s/report_%06u.qzr", folder.c_str(), n);
            uint32_t id = 0;
            if (!report.Save(file, nullptr) || !index.AddReport(nullptr, &report, file, &id)) return 1;
        }
        if (!index.Save()) return 1;
        printf("made %u reports in %.1f s\n", reports, Seconds(start));
    }

    uint32_t count = 0;
    // Eviction has to come right before the first Init. That Init reads the files back into the
    // cache, which is what makes the second one warm.
    Evict(folder);
    double cold = InitSeconds(&config, &user, &count);
    double warm = InitSeconds(&config, &user, &count);
    printf("Init of %u reports: cold cache %.3f s, warm cache %.3f s (goal: under 1 s)\n", count, cold, warm);
    {
        // This load follows both Inits, so it compares with the warm figure, not the cold one.
        auto start = Clock::now();
        ZRK_ClsReportIndex index(&config, &user, nullptr);
        index.Load();
        printf("  of which the index load: %.3f s\n", Seconds(start));
        start = Clock::now();
        index.Save();
        printf("index save of %u records: %.3f s\n", index.Count(), Seconds(start));
    }

    ZRK_ClsReportManager store(&config, &user, nullptr);
    if (!store.Init()) return 1;
    {
        // The holder spans the view's whole life, from AddReportView to DeleteReportView, and ends
        // before the AddReport rounds.
        ZRK_ClsReportManager::Holder hold(&store);
        uint32_t viewId = 0;
        ZRK_ClsReportView* view = nullptr;
        auto start = Clock::now();
        if (!store.AddReportView(0, 0, 0, 0, "", &viewId, &view) || !view->AnalyzeReports(nullptr, 0)) return 1;
        printf("hosts analysis of %u records: %.3f s (%u hosts, %u inputs, %u labels)\n", view->GetReports()->Count(),
               Seconds(start), view->GetHosts()->Count(), view->GetInputs()->Count(), view->GetLabels()->Count());
        store.DeleteReportView(viewId);
    }

    ZRK_ClsReport big(&config, &user);
    // The big report is filled once, outside the timed parts, and serves all three measures.
    Fill(big, entries, 7);
    // The path resolves to the parent of the reports folder, so the lone file stays out of the
    // store's folder.
    std::string alone = folder + "/../alone.qzr";
    std::string emptyFolder = base + "/empty";
    ZRK_ClsConfigUser emptyUser(&config, nullptr);
    emptyUser.SetReportsDir(emptyFolder.c_str());
    ZRK_ClsReportManager empty(&config, &emptyUser, nullptr);
    if (!empty.Init()) return 1;
    // Best of five rounds, each measure taken in turn, so that a busy moment
    // of the machine slows one sample rather than one side.
    double bestSave = 1e9, bestAdd = 1e9, bestEmpty = 1e9;
    for (int round = 0; round < 5; ++round) {
        auto start = Clock::now();
        if (!big.Save(alone.c_str(), nullptr)) return 1;
        bestSave = std::min(bestSave, Seconds(start));
        // Removed after the time is taken, so that the next round creates the file anew instead of
        // overwriting it.
        unlink(alone.c_str());
        uint32_t id = 0;
        start = Clock::now();
        if (!store.AddReport(nullptr, &big, &id)) return 1;
        bestAdd = std::min(bestAdd, Seconds(start));
        // Taking the report out again, untimed, lets the next round add to a store of the same
        // size; the empty store below is treated alike.
        store.DeleteReport(0, id, 1);
        start = Clock::now();
        if (!empty.AddReport(nullptr, &big, &id)) return 1;
        bestEmpty = std::min(bestEmpty, Seconds(start));
        empty.DeleteReport(0, id, 1);
    }
    // The percentages compare with the lone save: 1.00 s alone and 1.08 s into the store print as
    // +8.0 %.
    printf("%u entries, best of 5: saving the file alone %.3f s, AddReport into the %u-report store %.3f s (%+.1f "
           "%%), into an empty store %.3f s (%+.1f %%) (goal: at most +10 %%)\n",
           entries, bestSave, store.GetReportCount(), bestAdd, (bestAdd / bestSave - 1) * 100, bestEmpty,
           (bestEmpty / bestSave - 1) * 100);
    // Only a run without arguments removes its folder. A folder named by the caller stays, so a
    // later run can use its store again.
    if (argc <= 1) system(("rm -rf '" + base + "'").c_str());
    return 0;
}
