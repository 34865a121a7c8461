// desktop_bench TREE [rounds]: a run of the default profile over TREE in
// the desktop window (offscreen, in this process) beside "vandra -execute
// Default Profile" on the same tree, interleaved, warm (the first pass of
// each only warms the cache and is not counted). For the window: the time
// from the start of the run (the moment "Classify" would start it) to the
// moment the window shows its end, and the GUI thread's longest wait (a
// timer of BENCH_PROBE_MS, 5 ms by default, that measures the gaps between
// its ticks; beside it the same gap less the time the thread stood ready
// and waited for a core, which is what a loaded machine adds and the window
// does not cause). For the tool: its whole wall time. Prints the core count
// and the load average with the figures.
#include "BenchKit.h"
#include "ZRK_ProcessStatus.h"
#include "ZRK_System.h"
#include "commands/ZRK_ClsCommand.h"

#include "ZRK_ClsGui.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

class BenchWindow : public ZRK_ClsGui
{
  protected:
    int RunEventLoop(QApplication*) override { return 1; }
};

std::string LoadAverage()
{
    std::ifstream in("/proc/loadavg");
    std::string a, b, c;
    in >> a >> b >> c;
    return a + " " + b + " " + c;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Runs argv and waits: its wall time in seconds (-1 on failure) and the
// ProcessTime it printed (ms).
struct ToolRun {
    double seconds = -1;
    uint64_t engineMs = 0;
};

ToolRun RunTool(const std::vector<std::string>& argv)
{
    ToolRun result;
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    int out[2];
    if (pipe(out) != 0) return result;
    fflush(stdout); // the child must not write this process's buffer again
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        execv(args[0], args.data());
        _exit(127);
    }
    close(out[1]);
    if (pid < 0) {
        close(out[0]);
        return result;
    }
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0) text.append(buffer, size_t(n));
    close(out[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return result;
    result.seconds = seconds;
    // "ProcessTime                 : 00:00:00.040"
    const size_t at = text.find("ProcessTime");
    const size_t colon = at == std::string::npos ? at : text.find(':', at);
    unsigned h = 0, m = 0, sec = 0, ms = 0;
    if (colon != std::string::npos && sscanf(text.c_str() + colon + 1, " %u:%u:%u.%u", &h, &m, &sec, &ms) == 4)
        result.engineMs = ((uint64_t(h) * 60 + m) * 60 + sec) * 1000 + ms;
    return result;
}

struct WindowRun {
    double seconds = -1;   // start of the run to the window showing its end
    double longest = 0;    // the GUI thread's longest gap between the probe's ticks, ms
    double longestOwn = 0; // the same, less the gap's run-queue wait, ms
    uint32_t files = 0;
    uint64_t engineMs = 0;
};

WindowRun RunWindow()
{
    WindowRun result;
    auto window = std::make_unique<BenchWindow>();
    std::string a0 = "vandrag", a1 = "-execute", a2 = "Default", a3 = "Profile";
    char* argv[] = {a0.data(), a1.data(), a2.data(), a3.data(), nullptr};
    QElapsedTimer clock;
    qint64 last = -1, longest = 0, longestOwn = 0;
    uint64_t lastWait = 0;
    bool began = false;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    const char* every = getenv("BENCH_PROBE_MS");
    probe.setInterval(every && atoi(every) > 0 ? atoi(every) : 5);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        const uint64_t wait = benchkit::RunQueueWaitNs();
        if (last >= 0) {
            longest = std::max(longest, now - last);
            longestOwn = std::max(longestOwn, now - last - qint64(wait - lastWait));
        }
        last = now;
        lastWait = wait;
    });
    // Queued before Run schedules the run's start: it fires just before it.
    QTimer::singleShot(0, [&] {
        clock.start();
        last = 0;
        lastWait = benchkit::RunQueueWaitNs();
        began = true;
        probe.start();
    });
    if (!window->Run(qApp, 4, argv)) return result;
    while (!began || !window->IsRunActive())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    while (window->IsRunActive())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    result.seconds = double(clock.nsecsElapsed()) / 1e9;
    probe.stop();
    result.longest = double(longest) / 1e6;
    result.longestOwn = double(longestOwn) / 1e6;
    result.files = window->GetManager()->GetProcessedFiles();
    result.engineMs = window->GetManager()->GetProcessTime();
    window->close();
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: desktop_bench TREE [rounds]\n");
        return 2;
    }
    const std::string tree = argv[1];
    const int rounds = argc > 2 ? atoi(argv[2]) : 5;
    char home[] = "/tmp/vandra-desktop-bench.XXXXXX";
    if (!mkdtemp(home)) return 1;
    setenv("VANDRA_HOME", home, 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const std::string runtime = std::string(home) + "/runtime";
    mkdir(runtime.c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 0);
    if (!ZRK_InitSystem(0xFFFFFFFF)) return 1;
    QApplication app(argc, argv);
    {
        // The default profile over the tree, as both programs read it.
        auto window = std::make_unique<BenchWindow>();
        if (!window->Run(&app, 1, argv)) return 1;
        ZRK_ClsCommand* profile = nullptr;
        if (!window->GetClsUserConfig()->GetCommand(ZRK_DEFAULT_PROFILE, &profile)) return 1;
        profile->GetInputs()->Clear();
        profile->GetInputs()->AddItemToTail(0, tree.c_str());
        window->GetClsUserConfig()->SetFirstStart(0);
        window->GetClsUserConfig()->SaveConfig();
    }
    const std::vector<std::string> tool = {VANDRA_PROGRAM, "-execute", "Default", "Profile", "-no_results"};
    printf("desktop_bench: %s, %u cores, load average %s\n", tree.c_str(), ZRK_GetCpuCount(), LoadAverage().c_str());
    printf("warming up ...\n");
    RunTool(tool);
    RunWindow();
    std::vector<double> toolTimes, windowTimes, waits, ownWaits;
    printf("%5s %10s %12s %10s %12s %16s %18s %8s\n", "round", "vandra s", "engine ms", "vandrag s", "engine ms",
           "longest wait ms", "less run queue ms", "files");
    // BENCH_WINDOW_ONLY=1 leaves the tool out (for a profiler of this process).
    const bool windowOnly = getenv("BENCH_WINDOW_ONLY") != nullptr;
    for (int round = 1; round <= rounds; ++round) {
        const ToolRun t = windowOnly ? ToolRun() : RunTool(tool);
        const WindowRun w = RunWindow();
        printf("%5d %10.3f %12llu %10.3f %12llu %16.1f %18.1f %8u\n", round, t.seconds, (unsigned long long)t.engineMs,
               w.seconds, (unsigned long long)w.engineMs, w.longest, w.longestOwn, w.files);
        if (t.seconds > 0) toolTimes.push_back(t.seconds);
        if (w.seconds > 0) windowTimes.push_back(w.seconds);
        waits.push_back(w.longest);
        ownWaits.push_back(w.longestOwn);
    }
    const double tm = Median(toolTimes), wm = Median(windowTimes);
    printf("median: vandra %.3f s, vandrag %.3f s (%+.1f %%); the GUI thread's longest wait %.1f ms, %.1f ms less "
           "its run-queue wait (goal: at most 15 %% slower, no wait over 50 ms)\n",
           tm, wm, tm > 0 ? (wm / tm - 1) * 100 : 0, *std::max_element(waits.begin(), waits.end()),
           *std::max_element(ownWaits.begin(), ownWaits.end()));
    printf("load average after: %s\n", LoadAverage().c_str());
    std::system((std::string("rm -rf '") + home + "'").c_str());
    return 0;
}
