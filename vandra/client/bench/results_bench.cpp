// The results dialog over a large report: from the downloaded report file
// to the filled dialog (goal under 1.5 s), each of the 18 categorize modes
// over the whole report (goal under 1 s on 8 cores), the memory of report
// and dialog together (goal under twice the report's own), and the longest
// time the GUI thread did not answer while the categories were counted (the
// counting runs on the classifier's threads). Prints the core count and the
// load average with the figures.
//
//   results_bench [ENTRIES] [FOLDER]          (1000000, /tmp)
//
// The report is made like a file server's (20 files a folder, 50 top
// folders below one input, 8 top groups of 25 classes, 8 owners, times over
// twelve years), saved as the native file a client downloads, then opened
// twice: cold (its pages dropped from the page cache) and warm.
#include "BenchKit.h"
#include "ZRK_ProcessStatus.h"
#include "analysis/ZRK_ClsClassifier.h"
#include "config/WPQ_Config.h"
#include "config/ZRK_ClsConfigUser.h"
#include "engine/WPQ_Product.h"
#include "report/ZRK_ClsReport.h"
#include "reports/ZRK_ClsResultsDlg.h"
#include "results/ZRK_ClsResultsPane.h"
#include "rules/ZRK_SearchRuleSet.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <malloc.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace
{

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

uint64_t Resident()
{
    unsigned long size = 0, resident = 0;
    FILE* statm = fopen("/proc/self/statm", "r");
    if (!statm) return 0;
    if (fscanf(statm, "%lu %lu", &size, &resident) != 2) resident = 0;
    fclose(statm);
    return uint64_t(resident) * uint64_t(sysconf(_SC_PAGESIZE));
}

// The highest resident size since the last Reset, sampled every 5 ms.
class PeakMemory
{
  public:
    PeakMemory()
        : m_thread([this] {
              while (!m_stop.load()) {
                  uint64_t now = Resident();
                  uint64_t seen = m_peak.load();
                  while (now > seen && !m_peak.compare_exchange_weak(seen, now)) {
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(5));
              }
          })
    {
    }
    ~PeakMemory()
    {
        m_stop = true;
        m_thread.join();
    }
    void Reset() { m_peak = Resident(); }
    uint64_t Peak() const { return std::max(m_peak.load(), Resident()); }

  private:
    std::atomic<bool> m_stop{false};
    std::atomic<uint64_t> m_peak{0};
    std::thread m_thread;
};

// A report shaped like a file server's (see above); its file is saved.
bool MakeReportFile(uint32_t entries, const std::string& file)
{
    ZRK_ClsReport report;
    ZRK_ClsResultsModule* module = report.GetResultsModule();
    module->SetModuleName("Default File Classification Plugin");
    report.SetCommandName("Large Share");
    report.GetInputs()->AddItemToTail(0u, "/srv/share");
    const uint32_t groups = 8, subgroups = 5, classesPer = 5;
    std::vector<ZRK_ClsResultsClass*> classes;
    std::vector<ZRK_ClsResultsGroup*> owners;
    for (uint32_t g = 0; g < groups; ++g) {
        char name[64];
        snprintf(name, sizeof name, "Group %u", g);
        ZRK_ClsResultsGroup* group = nullptr;
        module->AddGroup(name, &group);
        for (uint32_t s = 0; s < subgroups; ++s) {
            snprintf(name, sizeof name, "Kind %u.%u", g, s);
            ZRK_ClsResultsGroup* sub = nullptr;
            group->AddGroup(name, &sub);
            for (uint32_t c = 0; c < classesPer; ++c) {
                snprintf(name, sizeof name, "Class %u.%u.%u", g, s, c);
                ZRK_ClsResultsClass* cls = nullptr;
                sub->AddClass(name, &cls);
                cls->CreateFilePool(report.GetMemPool());
                classes.push_back(cls);
                owners.push_back(sub);
            }
        }
    }
    for (uint32_t u = 0; u < 8; ++u) {
        char name[32];
        snprintf(name, sizeof name, "user%u", u);
        report.GetUserList()->FindOrAdd(name);
    }
    report.SetShowUsers(1);
    const char* const extensions[] = {"dat", "jpeg", "pdf", "txt", "mp3", "docx", "c", "log"};
    uint32_t dirId = 0;
    uint64_t total = 0;
    for (uint32_t i = 0; i < entries; ++i) {
        if (i % 20 == 0) {
            char dir[96];
            snprintf(dir, sizeof dir, "/srv/share/p%03u/data/d%06u", (i / 20) % 50, i / 20);
            dirId = report.GetPathHash()->GetPathId(dir);
        }
        char name[48];
        snprintf(name, sizeof name, "%.*sfile_%07u.%s", int(i % 17), "abcdefghijklmnopq", i, extensions[i % 8]);
        tagWPQ_FILE_EX entry{};
        entry.fileName = name;
        entry.dirId = dirId;
        entry.userId = 1 + i % 8;
        entry.attributes = 0x20 | (i % 11 == 0 ? 0x1 : 0);
        entry.size = (uint64_t(i) * 2654435761u) % 50000000;
        // Times over twelve years, at every hour.
        const uint64_t base = 130000000000000000ull, year = 315360000000000ull;
        entry.fileDate = {base + (uint64_t(i) * 7919u % 12) * year + uint64_t(i % 24) * 36000000000ull,
                          base + (uint64_t(i) * 104729u % 12) * year + uint64_t(i % 23) * 36000000000ull,
                          base + (uint64_t(i) * 1299709u % 12) * year + uint64_t(i % 19) * 36000000000ull};
        const uint32_t c = (i / 5000) % uint32_t(classes.size());
        classes[c]->GetFilePool()->AddFileItem(&entry, nullptr);
        classes[c]->SetFileCount(classes[c]->GetFileCount() + 1);
        classes[c]->SetTotalSize(classes[c]->GetTotalSize() + entry.size);
        for (ZRK_ClsResultsGroup* g = owners[c]; g; g = g->GetParentGroup()) {
            g->SetFileCount(g->GetFileCount() + 1);
            g->SetTotalSize(g->GetTotalSize() + entry.size);
        }
        total += entry.size;
    }
    module->SetTotalFiles(entries);
    module->SetTotalSpace(total);
    report.SetTotalFiles(entries);
    report.SetTotalSpace(total);
    uint32_t err = 0;
    return report.Save(file.c_str(), nullptr, &err) == 1;
}

void DropFromCache(const std::string& file)
{
    int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    fdatasync(fd);
    posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    close(fd);
}

// Lets the GUI run until done() or 60 s; the longest gap between two ticks
// of a 5 ms timer meanwhile (how long the GUI thread was not answering).
double RunUntil(const std::function<bool()>& done)
{
    QElapsedTimer gap;
    gap.start();
    qint64 longest = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { longest = std::max(longest, gap.restart()); });
    tick.start(5);
    const auto end = Clock::now() + std::chrono::seconds(60);
    while (!done() && Clock::now() < end)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    return double(longest);
}

bool CategoriesShown(ZRK_ClsResultsPane* pane)
{
    return pane->GetClassifier()->GetProcessStatus() == ZRK_STATUS_IDLE && pane->GetProgressBar()->value() == 100;
}

} // namespace

int main(int argc, char** argv)
{
    const uint32_t entries = argc > 1 ? uint32_t(strtoul(argv[1], nullptr, 10)) : 1000000;
    const std::string folder = argc > 2 ? argv[2] : "/tmp";
    const std::string file = folder + "/results_bench_" + std::to_string(getpid()) + ".qzr";
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (!getenv("XDG_RUNTIME_DIR")) {
        char runtime[] = "/tmp/results_bench_runtime-XXXXXX";
        if (mkdtemp(runtime)) setenv("XDG_RUNTIME_DIR", runtime, 1);
    }
    QApplication app(argc, argv);
    benchkit::PrintLoad("start");
    printf("results_bench: %u entries\n", entries);
    if (!MakeReportFile(entries, file)) {
        fprintf(stderr, "cannot make the report file\n");
        return 1;
    }
    malloc_trim(0);
    WPQ_Config config(WPQ_PRODUCT_SERVER);
    ZRK_ConfigObj options("CommandLine");
    ZRK_ClsConfigUser user(&config, &options);
    ZRK_SearchRuleSet rules(&user);
    PeakMemory peak;

    for (const char* kind : {"cold", "warm"}) {
        if (kind[0] == 'c') DropFromCache(file);
        malloc_trim(0);
        const uint64_t before = Resident();
        const auto start = Clock::now();
        auto report = std::make_unique<ZRK_ClsReport>(&config, &user);
        uint32_t err = 0;
        if (!report->Load(file.c_str(), 1, &err)) {
            fprintf(stderr, "load failed: %s\n", report->GetLastErrorText());
            return 1;
        }
        const double loaded = Since(start);
        const uint64_t own = Resident() - before;
        peak.Reset();
        auto dialog = std::make_unique<ZRK_ClsResultsDlg>(nullptr, &config, &user, &options, report.get(), &rules);
        ZRK_ClsResultsPane* pane = dialog->GetPane();
        dialog->FillDialog();
        dialog->show();
        QApplication::processEvents();
        const double filled = Since(start);
        const double stall = RunUntil([pane] { return CategoriesShown(pane); });
        const double categories = Since(start);
        printf("%s: report loaded %.3f s, dialog filled %.3f s (goal < 1.5 s), first categories shown %.3f s; "
               "GUI thread's longest stall %.0f ms\n",
               kind, loaded, filled, categories, stall);
        if (kind[0] == 'w') {
            // Every mode over the whole report, as the user changes the box.
            QComboBox* box = pane->GetModeBox();
            double slowest = 0, slowestStall = 0;
            for (int i = 0; i < box->count(); ++i) {
                const auto run = Clock::now();
                // The box starts at the first mode: that one is chosen again.
                if (box->currentIndex() == i)
                    pane->ClsModeChanged(i);
                else
                    box->setCurrentIndex(i);
                const double modeStall = RunUntil([pane] { return CategoriesShown(pane); });
                const double shown = Since(run);
                // The engine alone, over the same report on this thread and its workers.
                ZRK_ClsClassifier engine(&config, &user, &options, &rules);
                const auto counted = Clock::now();
                engine.DoClassify(report.get(), box->itemData(i).toUInt(), 0);
                const double engineOnly = Since(counted);
                slowest = std::max(slowest, shown);
                slowestStall = std::max(slowestStall, modeStall);
                printf("  %-34s shown %.3f s (engine %.3f s, %u categories), GUI stall %.0f ms\n",
                       box->itemText(i).toUtf8().constData(), shown, engineOnly, engine.GetCatCount(), modeStall);
                fflush(stdout);
            }
            printf("slowest mode shown in %.3f s (goal < 1 s); longest GUI stall %.0f ms\n", slowest, slowestStall);
        }
        const uint64_t total = peak.Peak() - before;
        printf("%s: memory: report %.1f MB, report and dialog at their peak %.1f MB = %.2f x the report's own "
               "(goal < 2)\n",
               kind, double(own) / 1048576.0, double(total) / 1048576.0, own ? double(total) / double(own) : 0.0);
        dialog.reset();
        report.reset();
    }
    benchkit::PrintLoad("end");
    unlink(file.c_str());
    return 0;
}
