// The server at work and at rest:
//   - commands per second through the task manager: round trips of a short
//     command from 1 and from 16 callers, and tiny classification runs
//     started and finished (filed in the store) one after another and from
//     as many callers as cores, at the default limit of active tasks and at
//     one per core;
//   - start-up time of the real vandras program (to READY) with a store of
//     10,000 reports, cold and warm cache, beside an empty store;
//   - resident memory of the idle server with that store, beside an empty one.
// Usage: vandras_bench [reports] [tiny runs]
#include "VandrasServer.h"
#include "ZRK_ProcessStatus.h"
#include "agents/ZRK_ClsTaskCall.h"
#include "agents/ZRK_VandraCtrl.h"
#include "commands/ZRK_ClsCommand.h"
#include "config/WPQ_Config.h"
#include "config/ZRK_ClsConfigUser.h"
#include "jobs/ZRK_BatchCommandList.h"
#include "report/ZRK_ClsReport.h"
#include "reports/ZRK_ClsReportIndex.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using Clock = std::chrono::steady_clock;

namespace
{

double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// mkdtemp replaces the six X characters in place, so it needs a writable copy that ends in a zero
// byte. Gives an empty string when the folder cannot be made.
std::string MakeFolder(const std::string& pattern)
{
    std::string text = "/tmp/" + pattern + "-XXXXXX";
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back(0);
    return mkdtemp(buffer.data()) ? buffer.data() : "";
}

void PrintLoad(const char* when)
{
    // Stays at zero, and is printed so, when getloadavg fails.
    double load[3] = {0, 0, 0};
    getloadavg(load, 3);
    printf("%s: cores %u, load average %.2f %.2f %.2f\n", when, std::thread::hardware_concurrency(), load[0], load[1],
           load[2]);
}

// The server's configurations in home (signature logins, like the tests).
bool WriteConfig(const std::string& home, uint32_t maxReports)
{
    // The final 1 overwrites an earlier value: this process prepares several homes one after
    // another, and each call has to point to its own.
    setenv("VANDRA_HOME", home.c_str(), 1);
    WPQ_Config config(ZRK_VANDRA_SERVER_PRODUCT);
    ZRK_ClsConfigUser user(&config, nullptr);
    // The order matters: the user configuration is initialised and loaded from config, so config
    // comes first. The first step that fails ends the chain and nothing is saved.
    if (!config.Init("vandrag") || !config.LoadConfig() || !user.Init(&config, "") || !user.LoadConfig(&config))
        return false;
    user.SetEnableOsLogon(0);
    user.SetMaxReportsInDatabase(maxReports);
    user.SetCheckFreeMemory(0);
    return config.SaveConfig() && user.SaveConfig();
}

// ---- the task manager ------------------------------------------------------------

struct Core {
    ZRK_VandraCtrl ctrl;
    bool ok = false;
    // Brings the task manager up inside this process, without the server program. The steps run in
    // this order and stop at the first failure, so ok is true only when the whole chain succeeded;
    // callers test it before they use ctrl.
    explicit Core(const std::string& home)
    {
        char program[] = "vandras";
        char* argv[] = {program, nullptr};
        uint32_t code = 0;
        ok = WriteConfig(home, 1000000) && ctrl.Init(1, argv, &code) && ctrl.GetReportManager()->Init() &&
             ctrl.GetTaskManager()->StartProcess() && ctrl.GetMailer()->StartProcess();
    }
    // Runs before the member ctrl is destroyed, so the task manager and the mailer are stopped
    // while their owner still exists.
    ~Core()
    {
        ctrl.GetTaskManager()->StopProcess();
        ctrl.GetMailer()->StopAll();
    }
    // Adds a command with one input folder and gives its id, or 0xFFFFFFFF on failure. The
    // configuration lock is held to the end, so it also covers the change made through the command
    // pointer.
    uint32_t AddCommand(const std::string& name, const std::string& input)
    {
        ZRK_MutexLock config(ctrl.GetConfigLock());
        uint32_t id = 0;
        ZRK_ClsCommand* command = nullptr;
        if (!ctrl.GetUserConfig()->GetCommandList()->AddCommand(name.c_str(), &id) ||
            !ctrl.GetUserConfig()->GetCommand(id, &command))
            return 0xFFFFFFFF;
        command->AddInputDir(input.c_str());
        return id;
    }
    bool Live(uint32_t taskId)
    {
        // Held while the task is looked up and its status read; the pointer does not leave this
        // scope. A task that is not found counts as ended, which also ends the wait in Run.
        ZRK_ClsTaskManager::Holder hold(ctrl.GetTaskManager());
        ZRK_ClsTask* task = ctrl.GetTaskManager()->FindTask(taskId);
        return task && ZRK_ClsTask::IsLive(task->GetStatus());
    }
    // Start, then wait for the end; 1 when the run completed.
    int Run(uint32_t commandId, uint32_t caller)
    {
        ZRK_ClsTaskCall call(ctrl.GetTaskManager(), caller);
        if (!call.Run(ZRK_TASK_CMD_START, commandId, ZRK_TASK_WAIT_LONG)) return 0;
        uint32_t task = call.GetTaskId();
        // Polls, so the end of a run is noticed up to about 200 microseconds late, plus the
        // wake-up time. That delay is part of the measured rate of tiny runs.
        while (Live(task))
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        return 1;
    }
};

// Round trips of a command that the manager answers at once without a
// message (a stop of a batch command that is not running), from callers threads.
double CommandRate(Core& core, int callers, int perCaller)
{
    uint32_t batch = 0;
    {
        // The block releases the lock before the callers start, so it is not held during the
        // measurement. The first call adds the batch command and a later one finds it again; only
        // its id is kept outside the lock.
        ZRK_MutexLock config(core.ctrl.GetConfigLock());
        ZRK_BatchCommand* command = nullptr;
        if (!core.ctrl.GetBatchCommands()->GetCommand("idle", &command) &&
            !core.ctrl.GetBatchCommands()->AddCommand("idle", &command))
            return 0;
        batch = command->GetCommandId();
    }
    std::atomic<int> answered{0};
    auto start = Clock::now();
    std::vector<std::thread> threads;
    for (int c = 0; c < callers; ++c)
        threads.emplace_back([&, c] {
            for (int i = 0; i < perCaller; ++i) {
                ZRK_ClsTaskCall call(core.ctrl.GetTaskManager(), uint32_t(c + 1));
                if (call.Run(ZRK_TASK_CMD_STOP_BATCH, batch, ZRK_TASK_WAIT_LONG)) ++answered;
            }
        });
    for (auto& t : threads)
        t.join();
    // Only answered calls count, but the time of failed ones and of starting the threads is
    // included. One caller makes 5000 round trips, 16 callers make 16 * 1000 = 16000.
    return answered.load() / Seconds(start);
}

// Tiny runs started and finished, each caller its own command.
double RunRate(Core& core, const std::vector<uint32_t>& commands, int callers, int runs)
{
    std::atomic<int> done{0};
    auto start = Clock::now();
    std::vector<std::thread> threads;
    for (int c = 0; c < callers; ++c)
        threads.emplace_back([&, c] {
            // Deals the runs out in strides. With 300 runs and 8 callers, caller 0 takes runs 0,
            // 8, ... 296 (38 runs) and caller 7 takes 7, 15, ... 295 (37 runs), 300 together.
            // commands needs at least as many entries as there are callers.
            for (int i = c; i < runs; i += callers)
                done += core.Run(commands[size_t(c)], uint32_t(100 + c));
        });
    for (auto& t : threads)
        t.join();
    return done.load() / Seconds(start);
}

void TaskManagerFigures(int runs)
{
    std::string home = MakeFolder("vandras-bench-tasks");
    std::string tiny = home + "/tiny";
    // One file of two bytes, so that a run costs little more than starting, finishing and filing
    // it.
    vandratest::VandrasServer::Shell("mkdir -p '" + tiny + "' && echo x > '" + tiny + "/one.txt'");
    Core core(home);
    if (!core.ok) {
        printf("task manager: cannot start\n");
        return;
    }
    int cores = int(std::thread::hardware_concurrency());
    std::vector<uint32_t> commands;
    for (int c = 0; c < cores; ++c)
        commands.push_back(core.AddCommand("tiny " + std::to_string(c), tiny));
    PrintLoad("task manager");
    printf("commands answered per second: %.0f from 1 caller, %.0f from 16 callers\n", CommandRate(core, 1, 5000),
           CommandRate(core, 16, 1000));
    double serial = RunRate(core, commands, 1, runs);
    double parallelDefault = RunRate(core, commands, cores, runs);
    {
        // Has to follow the measurement at the default limit, because the new limit stays set in
        // this configuration. Changed under the configuration lock since the task manager is
        // running.
        ZRK_MutexLock config(core.ctrl.GetConfigLock());
        core.ctrl.GetUserConfig()->SetMaxActiveTasks(uint32_t(cores));
    }
    double parallelTuned = RunRate(core, commands, cores, runs);
    // The default limit of 2 is written out here, not read from the configuration; a changed
    // default has to be changed here too.
    printf("tiny runs started, finished and filed per second: %.1f one after another; from %d callers %.1f "
           "(default limit of %u active tasks), %.1f (limit %d)\n",
           serial, cores, parallelDefault, 2u, parallelTuned, cores);
    // A check on the rates: three passes of 300 runs give 900 if each run files one report.
    printf("  reports filed: %u\n", core.ctrl.GetReportManager()->GetReportCount());
    vandratest::VandrasServer::Shell("rm -rf '" + home + "'");
}

// ---- the program -----------------------------------------------------------------

// A store of count small reports, as the store writes them, and its index.
bool MakeStore(const std::string& home, uint32_t count)
{
    setenv("VANDRA_HOME", home.c_str(), 1);
    WPQ_Config config(ZRK_VANDRA_SERVER_PRODUCT);
    ZRK_ClsConfigUser user(&config, nullptr);
    if (!config.Init("vandrag") || !config.LoadConfig() || !user.Init(&config, "") || !user.LoadConfig(&config))
        return false;
    std::string folder = home + "/reports";
    vandratest::VandrasServer::Shell("mkdir -p '" + folder + "'");
    // Saved before the reports are written, so that the server started later on this home reads
    // the same folder from its configuration.
    user.SetReportsDir(folder.c_str());
    if (!user.SaveConfig()) return false;
    ZRK_ClsReportIndex index(&config, &user, nullptr);
    for (uint32_t n = 0; n < count; ++n) {
        ZRK_ClsReport report(&config, &user);
        char text[64];
        snprintf(text, sizeof text, "host-%03u", n % 100);
        report.SetHostName(text);
        report.SetInputSignature("/srv/share");
        report.SetReportTitle("Scan");
        report.SetDate("2026/12/14");
        // One second per report, wrapping after a day: report 9999 gets 02:46:39.
        snprintf(text, sizeof text, "%02u:%02u:%02u", n / 3600 % 24, n / 60 % 60, n % 60);
        report.SetTime(text);
        snprintf(text, sizeof text, "run %u", n);
        report.SetLabel(text);
        report.SetTotalFiles(1000 + n);
        // Widened before the shift: from n = 4096 on, n << 20 no longer fits in 32 bits.
        report.SetTotalSpace(uint64_t(n) << 20);
        char file[4096];
        snprintf(file, sizeof file, "%s/report_%06u.qzr", folder.c_str(), n);
        uint32_t id = 0;
        // The report file is written before its index entry is added. A failure leaves at once, so
        // the index is saved only when the whole store was made.
        if (!report.Save(file, nullptr) || !index.AddReport(nullptr, &report, file, &id)) return false;
    }
    return index.Save();
}

// Asks the kernel to drop the cached pages of the files directly in folder. It does not descend,
// so the caller names the reports folder and the home separately.
void Evict(const std::string& folder)
{
    DIR* d = opendir(folder.c_str());
    if (!d) return;
    while (dirent* e = readdir(d)) {
        int fd = openat(dirfd(d), e->d_name, O_RDONLY);
        if (fd < 0) continue;
        // Offset 0 with length 0 means the whole file.
        posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        close(fd);
    }
    closedir(d);
}

long ResidentKb(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    // A search from position 0 matches only at the start of the line. atol skips the blanks after
    // the six characters of the label and stops before the unit. Without such a line the result is
    // -1.
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return atol(line.c_str() + 6);
    return -1;
}

// Seconds from the start of the program to READY, and its idle memory.
bool StartServer(const std::string& home, double* seconds, long* residentKb)
{
    vandratest::VandrasServer server(home);
    auto start = Clock::now();
    if (!server.StartReady()) {
        printf("the server did not start:\n%s\n", server.Output().c_str());
        return false;
    }
    *seconds = Seconds(start);
    // Lets start-up work settle, so that the figure is that of an idle server. The memory has to
    // be read before Stop, while the process still exists.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    *residentKb = ResidentKb(server.Pid());
    server.Stop();
    return true;
}

void ProgramFigures(uint32_t reports)
{
    std::string full = MakeFolder("vandras-bench-store");
    std::string empty = MakeFolder("vandras-bench-empty");
    auto made = Clock::now();
    // The limit lies 10 above the number of reports made, so the store stays below it. MakeStore
    // loads the configuration that WriteConfig saved, hence the order.
    if (!WriteConfig(full, reports + 10) || !MakeStore(full, reports) || !WriteConfig(empty, 1000)) {
        printf("cannot make the stores\n");
        return;
    }
    printf("made a store of %u reports in %.1f s\n", reports, Seconds(made));
    double emptySeconds = 0, cold = 0, warm = 0;
    long emptyKb = 0, coldKb = 0, warmKb = 0;
    PrintLoad("server start-up");
    StartServer(empty, &emptySeconds, &emptyKb); // the first start makes the certificate
    // Overwrites the figures of the first start, so making the certificate is not counted.
    StartServer(empty, &emptySeconds, &emptyKb);
    Evict(full + "/reports");
    Evict(full);
    StartServer(full, &cold, &coldKb);
    // Has to come right after the cold start, which has read the store's files back into the
    // cache.
    StartServer(full, &warm, &warmKb);
    printf("start-up to READY: empty store %.3f s; %u reports: cold cache %.3f s, warm cache %.3f s\n", emptySeconds,
           reports, cold, warm);
    printf("resident memory when idle: empty store %.1f MB; %u reports %.1f MB (%.1f MB more; no report is loaded; "
           "goal: under 50 MB)\n",
           emptyKb / 1024.0, reports, warmKb / 1024.0, (warmKb - emptyKb) / 1024.0);
    vandratest::VandrasServer::Shell("rm -rf '" + full + "' '" + empty + "'");
}

} // namespace

int main(int argc, char** argv)
{
    uint32_t reports = argc > 1 ? uint32_t(atoi(argv[1])) : 10000;
    int runs = argc > 2 ? atoi(argv[2]) : 300;
    // Runs first and stops its own task manager before the server program is started for the
    // second set of figures.
    TaskManagerFigures(runs);
    ProgramFigures(reports);
    return 0;
}
