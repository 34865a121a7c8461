// desktop_bench TREE [rounds]: a run of the default profile over TREE in
// the desktop window (offscreen, in this process) beside "vandra -execute
// Default Profile" on the same tree, interleaved, warm (the first pass of
// each only warms the cache and is not counted). For the window: the time
// from the start of the run (the moment "Classify" would start it) to the
// moment the window shows its end, and the GUI thread's longest wait (a 1 ms
// timer that measures the gaps between its ticks). For the tool: its whole
// wall time. Prints the core count and the load average with the figures.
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

// Runs argv and waits; the wall time in seconds, -1 on failure.
double RunTool(const std::vector<std::string>& argv)
{
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    fflush(stdout); // the child must not write this process's buffer again
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        if (!freopen("/dev/null", "w", stdout)) _exit(126);
        execv(args[0], args.data());
        _exit(127);
    }
    if (pid < 0) return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

struct WindowRun {
    double seconds = -1; // start of the run to the window showing its end
    double longest = 0;  // the GUI thread's longest gap between 1 ms ticks, ms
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
    qint64 last = -1, longest = 0;
    bool began = false;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(1);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (last >= 0) longest = std::max(longest, now - last);
        last = now;
    });
    // Queued before Run schedules the run's start: it fires just before it.
    QTimer::singleShot(0, [&] {
        clock.start();
        last = 0;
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
    std::vector<double> toolTimes, windowTimes, waits;
    printf("%5s %12s %14s %12s %16s %10s\n", "round", "vandra s", "vandrag s", "engine ms", "longest wait ms", "files");
    // BENCH_WINDOW_ONLY=1 leaves the tool out (for a profiler of this process).
    const bool windowOnly = getenv("BENCH_WINDOW_ONLY") != nullptr;
    for (int round = 1; round <= rounds; ++round) {
        const double t = windowOnly ? 0 : RunTool(tool);
        const WindowRun w = RunWindow();
        printf("%5d %12.3f %14.3f %12llu %16.1f %10u\n", round, t, w.seconds, (unsigned long long)w.engineMs, w.longest,
               w.files);
        if (t > 0) toolTimes.push_back(t);
        if (w.seconds > 0) windowTimes.push_back(w.seconds);
        waits.push_back(w.longest);
    }
    const double tm = Median(toolTimes), wm = Median(windowTimes);
    printf("median: vandra %.3f s, vandrag %.3f s (%+.1f %%); the GUI thread's longest wait %.1f ms (goal: at most "
           "15 %% slower, no wait over 50 ms)\n",
           tm, wm, tm > 0 ? (wm / tm - 1) * 100 : 0, *std::max_element(waits.begin(), waits.end()));
    printf("load average after: %s\n", LoadAverage().c_str());
    std::system((std::string("rm -rf '") + home + "'").c_str());
    return 0;
}
