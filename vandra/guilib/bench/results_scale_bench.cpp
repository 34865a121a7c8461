// The classification results of a big tree in the results pane both
// programs show, offscreen: a class of half a million files opened, left
// and opened again after idle pauses, "Categorize By" switched inside it,
// and the disk-space analysis of its folder started from the results.
//
//   results_scale_bench [PHOTOS [FILES [FOLDERS]]] [--tree DIR] [--idle S]
//                       [--program client|desktop|both] [--analyze-limit S]
//                       [--analyses N] [--cold] [--stalls]
//
// The tree (made once in DIR, default /tmp/vandra-bench-scale-P-F-D, sparse
// files): PHOTOS photos in one folder (500,000) and FILES files of common
// kinds spread over FOLDERS folders (500,000 over 25,000). It is classified
// in this process with the default plug-in, as the desktop does, and the
// report is saved as the native file that the client downloads; each pass
// loads it, as the client does, into the pane of one program and measures:
//
//   open S s +M MB     the largest class opened from its group: until its
//                      rows are painted, and the resident memory it added
//                      once its categories were counted and the window idle
//   up S s             back to the group
//   revisit +M MB      the class opened again after an idle pause longer
//                      than the helper threads' retirement (S, 35 s by
//                      default), three times: memory against the first open
//   switch S s         a "Categorize By" mode chosen inside the class, five
//                      times, until its categories are shown
//   stall MS ms        the GUI thread's longest time without an event over
//                      the steps above (a 5 ms timer's longest gap), and the
//                      same less the time the thread stood ready without a
//                      core (its run-queue wait: what a loaded machine adds)
//   analyze S s        "Analyze" on the class's row: until the results of
//                      the analysis show (its own stall beside it), N times
//                      (3 by default), each followed by ncdu on the photo
//                      folder; with --cold the page cache is dropped before
//                      each (as root); then the best of each and their ratio
//   close +M MB        the pane and its report closed after all of that:
//                      what stays of them (the goal: at most 30 MB)
//
// ncdu and gdu also measure the photo folder before and after the passes
// (best of two each, warm). --analyze-limit S stops an analysis that runs
// longer. Prints the core count and the load average first and last; with
// --stalls every time the GUI thread went more than 50 ms without an event.
// Exits with 1 when a step did not come to its end (an analysis without its
// results, say), so that a run at a small size checks the program whole.
#include "BenchKit.h"
#include "ZRK_ProcessStatus.h"
#include "ZRK_System.h"
#include "commands/ZRK_ClsCommand.h"
#include "config/WPQ_Config.h"
#include "config/ZRK_ClsConfigUser.h"
#include "dialogs/ZRK_ProcessDlg.h"
#include "engine/WPQ_Product.h"
#include "engine/ZRK_ClsManager.h"
#include "report/ZRK_ClsReport.h"
#include "results/ZRK_ClsResultsPane.h"
#include "results/ZRK_ClsView.h"
#include "rules/ZRK_SearchRuleSet.h"
#include "space/ZRK_SizeResultsDlg.h"

#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <malloc.h>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace
{

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double ResidentMb()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The resident memory of anonymous pages (the heaps, stacks) in MB, apart
// from the pages of mapped files (libraries, fonts, the MIME database).
double AnonymousMb()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    long kb = 0;
    while (status >> key)
        if (key == "RssAnon:") {
            status >> kb;
            break;
        }
    return double(kb) / 1024.0;
}

// The allocator's heaps: arenas, bytes in use and bytes kept free.
std::string HeapState()
{
    char* text = nullptr;
    size_t length = 0;
    FILE* out = open_memstream(&text, &length);
    if (!out) return "";
    malloc_info(0, out);
    fclose(out);
    const std::string xml(text, length);
    free(text);
    int arenas = 0;
    for (size_t at = xml.find("<heap nr="); at != std::string::npos; at = xml.find("<heap nr=", at + 1))
        ++arenas;
    const struct mallinfo2 info = mallinfo2();
    char line[160];
    snprintf(line, sizeof line, "%d arenas, %.1f MB in use, %.1f MB free in them", arenas,
             double(info.uordblks + info.hblkhd) / 1048576.0, double(info.fordblks) / 1048576.0);
    return line;
}

// ---- the tree -------------------------------------------------------------

const char* const kKinds[] = {"txt",  "pdf", "docx", "xlsx", "png", "mp3", "mp4", "c",   "h",  "py",
                              "html", "js",  "json", "xml",  "zip", "gz",  "log", "csv", "md", "java"};

int MakeFile(int dir, const char* name, uint64_t size)
{
    int fd = openat(dir, name, O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return 0;
    const int ok = ftruncate(fd, off_t(size)) == 0;
    close(fd);
    return ok;
}

// A size from a hash: most files small, a few large (sparse, no blocks).
uint64_t SizeOf(uint64_t i)
{
    const uint64_t h = (i * 0x9E3779B97F4A7C15ull) >> 20;
    const uint64_t r = h % 1000;
    if (r < 700) return h % 4096;
    if (r < 950) return 4096 + h % 65536;
    if (r < 995) return 65536 + h % (4 << 20);
    return (4 << 20) + h % (60 << 20);
}

bool MakeTree(const std::string& root, uint32_t photos, uint32_t files, uint32_t folders)
{
    const std::string done = root + "/.complete";
    if (access(done.c_str(), F_OK) == 0) return true;
    printf("making the tree in %s ...\n", root.c_str());
    fflush(stdout);
    const auto start = Clock::now();
    std::error_code made;
    std::filesystem::create_directories(root, made);
    const std::string photoDir = root + "/photos";
    mkdir(photoDir.c_str(), 0755);
    int dir = open(photoDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return false;
    for (uint32_t i = 0; i < photos; ++i) {
        char name[32];
        snprintf(name, sizeof name, "IMG_%07u.jpg", i);
        if (!MakeFile(dir, name, 1500000 + (uint64_t(i) * 2654435761u) % 4500000)) return false;
    }
    close(dir);
    const std::string spread = root + "/spread";
    mkdir(spread.c_str(), 0755);
    // File i goes to folder i % folders, as a round robin would put it.
    const uint32_t parents = std::max<uint32_t>(1, folders / 200);
    for (uint32_t d = 0; d < folders; ++d) {
        char path[96];
        snprintf(path, sizeof path, "%s/p%03u", spread.c_str(), d % parents);
        mkdir(path, 0755);
        snprintf(path + strlen(path), 32, "/d%05u", d);
        mkdir(path, 0755);
        int fd = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return false;
        for (uint32_t i = d; i < files; i += folders) {
            char name[48];
            snprintf(name, sizeof name, "f%07u.%s", i, kKinds[i % std::size(kKinds)]);
            if (!MakeFile(fd, name, SizeOf(i))) {
                close(fd);
                return false;
            }
        }
        close(fd);
    }
    std::ofstream(done) << photos << " " << files << " " << folders << "\n";
    printf("tree made in %.1f s\n", Since(start));
    return true;
}

// ---- the peers ------------------------------------------------------------

// Wall time of a command (its output thrown away); negative when it failed.
double Timed(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = Clock::now();
    pid_t pid = 0;
    int status = -1;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return Since(start);
}

void Peers(const std::string& folder)
{
    const std::pair<const char*, std::vector<std::string>> peers[] = {
        {"ncdu", {"ncdu", "-x", "-o", "/dev/null", folder}},
        {"gdu", {"gdu", "-n", "-p", folder}},
    };
    for (const auto& [name, args] : peers) {
        double best = -1;
        for (int round = 0; round < 2; ++round) {
            const double t = Timed(args);
            if (t >= 0 && (best < 0 || t < best)) best = t;
        }
        if (best < 0)
            printf("%s: not measured (missing or failed)\n", name);
        else
            printf("%s %.2f s (%s)\n", name, best, folder.c_str());
    }
}

// ---- the pane -------------------------------------------------------------

// Runs the event loop until done() or the limit; the longest gap between
// two ticks of a 5 ms timer meanwhile, in ms (how long the GUI thread went
// without an event).
// --stalls: every gap over 50 ms is told, with when it ended.
bool g_tellStalls = false;

// The longest time the GUI thread went without an event, and the same less
// the time it stood ready without a core meanwhile (what a loaded machine
// adds, not the window).
struct Gap {
    qint64 ms = 0;
    qint64 ownMs = 0;
};

Gap RunUntil(const std::function<bool()>& done, double limitSeconds = 600)
{
    QElapsedTimer gap;
    gap.start();
    Gap longest;
    uint64_t lastWait = benchkit::RunQueueWaitNs();
    QTimer tick;
    const auto begun = Clock::now();
    auto measure = [&] {
        const qint64 ms = gap.restart();
        const uint64_t wait = benchkit::RunQueueWaitNs();
        const qint64 own = ms - qint64((wait - lastWait) / 1000000);
        lastWait = wait;
        if (g_tellStalls && ms > 50)
            printf("    (no event for %lld ms, %lld of its own, until %.3f s)\n", (long long)ms, (long long)own,
                   Since(begun));
        longest.ms = std::max(longest.ms, ms);
        longest.ownMs = std::max(longest.ownMs, own);
    };
    QObject::connect(&tick, &QTimer::timeout, measure);
    tick.start(5);
    // The tick wakes the wait at least every 5 ms to look at done() again.
    while (!done() && Since(begun) < limitSeconds)
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    measure();
    return longest;
}

// Runs step from the event loop and lets the loop run until done(); its
// time to done and the longest stall meanwhile.
struct Step {
    double seconds;
    Gap stall;
};

// "stall G ms, O of its own" (see Gap).
std::string StallText(const Gap& gap)
{
    return "stall " + std::to_string(gap.ms) + " ms, " + std::to_string(gap.ownMs) + " of its own";
}

Gap Longer(const Gap& a, const Gap& b)
{
    return {std::max(a.ms, b.ms), std::max(a.ownMs, b.ownMs)};
}
Step Run(const std::function<void()>& step, const std::function<bool()>& done, double limitSeconds = 600)
{
    bool ran = false;
    Clock::time_point start = Clock::now();
    QTimer::singleShot(0, [&] {
        start = Clock::now();
        step();
        ran = true;
    });
    const Gap stall = RunUntil([&] { return ran && done(); }, limitSeconds);
    return {Since(start), stall};
}

void Idle(double seconds)
{
    RunUntil([] { return false; }, seconds);
}

bool CategoriesShown(ZRK_ClsResultsPane* pane)
{
    return pane->GetClassifier()->GetProcessStatus() == ZRK_STATUS_IDLE && pane->GetProgressBar()->value() == 100;
}

// The largest class at or below groups; path receives the names of the
// groups from that level down to the class's own.
ZRK_ClsResultsClass* LargestClass(ZRK_List<ZRK_ClsResultsGroup*>* groups, std::vector<std::string>* path)
{
    ZRK_ClsResultsClass* best = nullptr;
    for (auto* g = groups->GetHead(); g; g = g->GetNext()) {
        ZRK_ClsResultsGroup* group = g->GetValue();
        std::vector<std::string> below;
        ZRK_ClsResultsClass* found = LargestClass(group->GetGroupList(), &below);
        for (auto* c = group->GetClassList()->GetHead(); c; c = c->GetNext())
            if (!found || c->GetValue()->GetFileCount() > found->GetFileCount()) {
                found = c->GetValue();
                below.clear();
            }
        if (found && (!best || found->GetFileCount() > best->GetFileCount())) {
            best = found;
            *path = {group->GetGroupName()};
            path->insert(path->end(), below.begin(), below.end());
        }
    }
    return best;
}

// Makes the row called name the selected current row, as a click does.
bool SelectRow(ZRK_ClsResultsPane* pane, const std::string& name)
{
    ZRK_ClsView* view = pane->GetClsView();
    for (int i = 0; i < view->RowCount(); ++i)
        if (view->RowName(i) == name) {
            view->SelectRow(i);
            return true;
        }
    return false;
}

// Answers the dialogs of an analysis in whatever event loop runs (its
// timer fires in a dialog's own loop too): Yes to a question (any other box
// its default button, its text told), the process dialog's Stop once it says
// Close (found by its object name, whatever its text), and records when the
// analysis' results dialog shows (then closes it). Past the limit it stops
// the run with that button; a modal window it does not know that is still
// open a minute after the limit is closed and the analysis counted as
// failed, so that the benchmark always ends.
class AnalysisDriver : public QObject
{
  public:
    explicit AnalysisDriver(double limitSeconds) : m_limit(limitSeconds)
    {
        connect(&m_timer, &QTimer::timeout, this, [this] { Poll(); });
        m_timer.start(20);
        m_start = Clock::now();
    }
    bool shown = false;
    bool stopped = false;
    bool abandoned = false;

  private:
    void Poll()
    {
        QWidget* top = QApplication::activeModalWidget();
        if (!top) return;
        if (auto* box = qobject_cast<QMessageBox*>(top)) {
            QAbstractButton* answer = box->button(QMessageBox::Yes);
            if (!answer) {
                printf("  (asked: %s)\n", box->text().toUtf8().constData());
                answer = box->defaultButton() ? box->defaultButton() : box->escapeButton();
            }
            if (answer)
                answer->click();
            else
                box->reject();
            return;
        }
        if (qobject_cast<ZRK_SizeResultsDlg*>(top)) {
            shown = true;
            static_cast<QDialog*>(top)->reject();
            return;
        }
        if (auto* progress = qobject_cast<ZRK_ProcessDlg*>(top)) {
            auto* stop = progress->findChild<QPushButton*>("stop");
            if (!stop || !stop->isEnabled()) return;
            if (progress->IsFinished()) {
                stop->click(); // "Close"
            } else if (!stopped && Since(m_start) > m_limit) {
                // Too long: stopped, so that the rest of the run is measured.
                stopped = true;
                stop->click();
            }
            return;
        }
        if (Since(m_start) > m_limit + 60) {
            printf("  (closed an unexpected window: %s)\n", top->metaObject()->className());
            abandoned = true;
            if (auto* dialog = qobject_cast<QDialog*>(top))
                dialog->reject();
            else
                top->close();
        }
    }
    QTimer m_timer;
    Clock::time_point m_start;
    double m_limit;
};

struct Settings {
    double idle = 35;
    double analyzeLimit = 900;
    int analyses = 3;
    bool cold = false;
};

// Empties the page cache (as root), so that the next walk reads the disk;
// false, said once, where that is not allowed.
bool DropCaches()
{
    sync();
    std::ofstream drop("/proc/sys/vm/drop_caches");
    if (drop << "3\n" << std::flush) return true;
    static bool told = false;
    if (!told) printf("  (the page cache cannot be dropped here: warm figures)\n");
    told = true;
    return false;
}

// When the analysis' results dialog was first shown.
class ShownWatch : public QObject
{
  public:
    ShownWatch() { qApp->installEventFilter(this); }
    ~ShownWatch() override { qApp->removeEventFilter(this); }
    bool seen = false;
    Clock::time_point at;

  protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (!seen && event->type() == QEvent::Show && qobject_cast<ZRK_SizeResultsDlg*>(object)) {
            seen = true;
            at = Clock::now();
        }
        return false;
    }
};

// settings.analyses analyses of the class's files from its row (selected at
// the pane's group level), each until its results show, and ncdu on the
// folder after each (interleaved: both meet the same load and the same
// cache, dropped before each with --cold). 0 when an analysis did not show
// its results.
int Analyses(ZRK_ClsResultsPane* pane, const std::string& className, const std::string& folder,
             const Settings& settings)
{
    const double before = ResidentMb();
    double bestAnalysis = -1, bestNcdu = -1;
    int ok = 1;
    for (int round = 1; round <= settings.analyses; ++round) {
        if (!SelectRow(pane, className)) {
            fprintf(stderr, "no row %s\n", className.c_str());
            return 0;
        }
        const bool cold = settings.cold && DropCaches();
        ShownWatch watch;
        AnalysisDriver driver(settings.analyzeLimit);
        const auto start = Clock::now();
        const Step analysis = Run([&] { pane->AnalyzeFiles(); }, [&] { return driver.shown || driver.abandoned; },
                                  settings.analyzeLimit + 120);
        const double seconds = watch.seen ? std::chrono::duration<double>(watch.at - start).count() : -1;
        // The analysis is freed on a helper thread: its memory is measured
        // once the window has been idle a moment.
        Idle(1);
        const char* kind = cold ? "cold" : "warm";
        if (!driver.shown || driver.abandoned) {
            printf("  analyze: no results shown (%s)\n", StallText(analysis.stall).c_str());
            ok = 0;
        } else if (driver.stopped) {
            printf("  analyze >%.0f s (stopped; %s)\n", settings.analyzeLimit, StallText(analysis.stall).c_str());
        } else {
            printf("  analyze %.2f s, %s (%s; %+.1f MB since before the first)\n", seconds, kind,
                   StallText(analysis.stall).c_str(), ResidentMb() - before);
            if (bestAnalysis < 0 || seconds < bestAnalysis) bestAnalysis = seconds;
        }
        if (settings.cold) DropCaches();
        const double ncdu = Timed({"ncdu", "-x", "-o", "/dev/null", folder});
        if (ncdu < 0) {
            printf("  ncdu: not measured (missing or failed)\n");
        } else {
            printf("  ncdu %.2f s, %s (%s)\n", ncdu, kind, folder.c_str());
            if (bestNcdu < 0 || ncdu < bestNcdu) bestNcdu = ncdu;
        }
        fflush(stdout);
    }
    if (bestAnalysis > 0 && bestNcdu > 0)
        printf("  analyze best %.2f s, ncdu best %.2f s: %.2fx ncdu's time (goal: at most 1)\n", bestAnalysis, bestNcdu,
               bestAnalysis / bestNcdu);
    return ok;
}

// What a running program has paid already (fonts, styles, the MIME
// database behind the file pictures), paid once before anything is
// measured: a pane over the report, a small class of it shown, closed.
void Warm(const std::string& reportFile)
{
    WPQ_Config config(WPQ_PRODUCT_SERVER);
    ZRK_ConfigObj options("CommandLine");
    ZRK_ClsConfigUser user(&config, &options);
    ZRK_SearchRuleSet rules(&user);
    ZRK_ClsReport report(&config, &user);
    uint32_t err = 0;
    if (!report.Load(reportFile.c_str(), 1, &err)) return;
    QDialog dialog;
    auto* layout = new QBoxLayout(QBoxLayout::TopToBottom, &dialog);
    auto* pane = new ZRK_ClsResultsPane(&dialog, nullptr, &config, &user, &options, &report, &rules,
                                        WPQ_ResultsProgram::Client());
    layout->addWidget(pane);
    dialog.resize(960, 640);
    pane->FillDialog();
    dialog.show();
    RunUntil([pane] { return CategoriesShown(pane); });
    ZRK_ClsView* view = pane->GetClsView();
    while (view->RowCount() && view->RowKind(0) == WPQ_ClsRowKind::Group)
        pane->OpenGroupByName(view->RowName(0).c_str());
    // The last class of a level is its smallest.
    if (view->RowCount()) pane->OpenClassByName(view->RowName(view->RowCount() - 1).c_str());
    RunUntil([pane] { return CategoriesShown(pane); });
    dialog.repaint();
}

int Pass(const char* label, const WPQ_ResultsProgram& program, const std::string& reportFile, const std::string& folder,
         const Settings& settings)
{
    printf("%s:\n", label);
    WPQ_Config config(WPQ_PRODUCT_SERVER);
    ZRK_ConfigObj options("CommandLine");
    ZRK_ClsConfigUser user(&config, &options);
    ZRK_SearchRuleSet rules(&user);
    Idle(0.5);
    const double base = ResidentMb(), baseAnonymous = AnonymousMb();
    auto report = std::make_unique<ZRK_ClsReport>(&config, &user);
    uint32_t err = 0;
    if (!report->Load(reportFile.c_str(), 1, &err)) {
        fprintf(stderr, "cannot load %s\n", reportFile.c_str());
        return 1;
    }
    std::vector<std::string> groups;
    ZRK_ClsResultsClass* big = LargestClass(report->GetResultsModule()->GetGroupList(), &groups);
    if (!big) {
        fprintf(stderr, "the report has no class\n");
        return 1;
    }
    const std::string className = big->GetClassName();
    auto dialog = std::make_unique<QDialog>();
    auto* layout = new QBoxLayout(QBoxLayout::TopToBottom, dialog.get());
    layout->setContentsMargins(0, 0, 0, 0);
    auto* pane = new ZRK_ClsResultsPane(dialog.get(), nullptr, &config, &user, &options, report.get(), &rules, program);
    layout->addWidget(pane);
    dialog->resize(960, 640);
    pane->FillDialog();
    dialog->show();
    RunUntil([pane] { return CategoriesShown(pane); });
    // Down to the class's group, as a user would.
    while (pane->GetCurrentGroup())
        pane->GoUp();
    for (const std::string& name : groups)
        pane->OpenGroupByName(name.c_str());
    RunUntil([pane] { return CategoriesShown(pane); });
    Idle(1);
    printf("  class \"%s\": %u files (resident at its group %.1f MB, %.1f MB more than before the report)\n",
           className.c_str(), big->GetFileCount(), ResidentMb(), ResidentMb() - base);
    Gap stall;
    auto open = [&] {
        const double before = ResidentMb();
        const Step step = Run([&] { pane->OpenClassByName(className.c_str()); },
                              [&] {
                                  dialog->repaint();
                                  return true;
                              });
        RunUntil([pane] { return CategoriesShown(pane); });
        Idle(1);
        stall = Longer(stall, step.stall);
        return std::make_pair(step, ResidentMb() - before);
    };
    auto up = [&] {
        const Step step = Run([&] { pane->GoUp(); },
                              [&] {
                                  dialog->repaint();
                                  return true;
                              });
        stall = Longer(stall, step.stall);
        RunUntil([pane] { return CategoriesShown(pane); });
        return step;
    };
    const double atGroup = ResidentMb();
    const auto [first, added] = open();
    const double opened = ResidentMb();
    printf("  open %.3f s +%.1f MB (%s)\n", first.seconds, added, StallText(first.stall).c_str());
    const Step back = up();
    printf("  up %.3f s (%s)\n", back.seconds, StallText(back.stall).c_str());
    for (int visit = 1; visit <= 3; ++visit) {
        Idle(settings.idle);
        const auto [again, ignored] = open();
        (void)ignored;
        printf("  revisit +%.1f MB (after %.0f s idle; open %.3f s, %s; %s)\n", ResidentMb() - opened, settings.idle,
               again.seconds, StallText(again.stall).c_str(), HeapState().c_str());
        if (visit < 3) {
            const Step out = up();
            printf("  up %.3f s (%s)\n", out.seconds, StallText(out.stall).c_str());
        }
    }
    QComboBox* box = pane->GetModeBox();
    for (int i = 1; i <= 5; ++i) {
        const int index = (box->currentIndex() + 1) % box->count();
        const Step step = Run([&] { box->setCurrentIndex(index); }, [&] { return CategoriesShown(pane); });
        stall = Longer(stall, step.stall);
        Idle(0.5);
        printf("  switch %.3f s (%s, %s, %+.1f MB)\n", step.seconds, box->itemText(index).toUtf8().constData(),
               StallText(step.stall).c_str(), ResidentMb() - opened);
    }
    printf("  stall %lld ms (%lld ms of its own)\n", (long long)stall.ms, (long long)stall.ownMs);
    fflush(stdout);

    // The analyses of the class's files from its row.
    up();
    const int analysed = Analyses(pane, className, folder, settings);
    (void)atGroup;

    dialog.reset();
    report.reset();
    Idle(1);
    const double kept = ResidentMb() - base;
    printf("  close %+.1f MB (anonymous %+.1f MB; %s; goal: at most 30 MB)\n", kept, AnonymousMb() - baseAnonymous,
           HeapState().c_str());
    fflush(stdout);
    return analysed ? 0 : 1;
}

// The offscreen screen cannot size windows to their hints: said once per
// dialog, and nothing the figures depend on.
void Quiet(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (text.contains("propagateSizeHints")) return;
    fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
}

// The tree, its report and the passes; the exit status.
int Measure(const std::string& tree, const uint32_t sizes[3], const std::string& programs, const std::string& home,
            const Settings& settings)
{
    printf("results_scale_bench: %u photos in one folder, %u files over %u folders\n", sizes[0], sizes[1], sizes[2]);
    if (!MakeTree(tree, sizes[0], sizes[1], sizes[2])) {
        fprintf(stderr, "cannot make the tree in %s: %s\n", tree.c_str(), strerror(errno));
        return 1;
    }
    const std::string reportFile = home + "/results.qzr";
    {
        ZRK_ClsCommand command;
        command.SetName("Scale");
        command.AddInput(0, tree.c_str());
        command.SetShowUsers(1);
        ZRK_ClsManager manager(nullptr, nullptr, nullptr);
        const auto start = Clock::now();
        if (!manager.Init(&command) || !manager.StartProcess()) {
            fprintf(stderr, "the classification did not start\n");
            return 1;
        }
        while (manager.GetProcessStatus() == ZRK_STATUS_RUNNING)
            usleep(5000);
        manager.StopProcess(0);
        printf("classified %u files in %.2f s\n", manager.GetClsReport()->GetTotalFiles(), Since(start));
        uint32_t err = 0;
        if (manager.GetClsReport()->Save(reportFile.c_str(), nullptr, &err) != 1) {
            fprintf(stderr, "cannot save the report\n");
            return 1;
        }
    }
    Warm(reportFile);
    malloc_trim(0);
    Peers(tree + "/photos");
    int status = 0;
    if (programs == "client" || programs == "both")
        status |= Pass("client (vandrac's results dialog)", WPQ_ResultsProgram::Client(), reportFile, tree + "/photos",
                       settings);
    if (programs == "desktop" || programs == "both")
        status |= Pass("desktop (vandrag's main window)", WPQ_ResultsProgram::Desktop(), reportFile, tree + "/photos",
                       settings);
    Peers(tree + "/photos");
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    uint32_t sizes[3] = {500000, 500000, 25000};
    int positional = 0;
    std::string tree, programs = "both";
    Settings settings;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--tree" && i + 1 < argc)
            tree = argv[++i];
        else if (arg == "--idle" && i + 1 < argc)
            settings.idle = atof(argv[++i]);
        else if (arg == "--program" && i + 1 < argc)
            programs = argv[++i];
        else if (arg == "--stalls")
            g_tellStalls = true;
        else if (arg == "--analyze-limit" && i + 1 < argc)
            settings.analyzeLimit = atof(argv[++i]);
        else if (arg == "--analyses" && i + 1 < argc)
            settings.analyses = std::max(1, atoi(argv[++i]));
        else if (arg == "--cold")
            settings.cold = true;
        else if (positional < 3 && !arg.empty() && arg[0] != '-')
            sizes[positional++] = uint32_t(strtoul(arg.c_str(), nullptr, 10));
        else {
            fprintf(stderr, "usage: results_scale_bench [PHOTOS [FILES [FOLDERS]]] [--tree DIR] [--idle S] "
                            "[--program client|desktop|both] [--analyze-limit S] [--analyses N] [--cold] "
                            "[--stalls]\n");
            return 2;
        }
    }
    if (tree.empty())
        tree = "/tmp/vandra-bench-scale-" + std::to_string(sizes[0]) + "-" + std::to_string(sizes[1]) + "-" +
               std::to_string(sizes[2]);
    // As the programs start: the allocator keeps what they free for the next use.
    if (!ZRK_InitSystem(0xFFFFFFFF)) return 1;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const std::string home = benchkit::MakeFolder("vandra-bench-scale-home");
    setenv("VANDRA_HOME", home.c_str(), 1);
    if (!getenv("XDG_RUNTIME_DIR")) {
        const std::string runtime = home + "/runtime";
        mkdir(runtime.c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    }
    qInstallMessageHandler(Quiet);
    QApplication app(argc, argv);
    benchkit::PrintLoad("start");
    const int status = Measure(tree, sizes, programs, home, settings);
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored); // the report file and the scratch configuration
    benchkit::PrintLoad("end");
    return status;
}
