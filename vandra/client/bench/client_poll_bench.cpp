// The client's cost while it only watches a server: the real vandrac
// (offscreen) connected to a real vandras that holds COMMANDS commands and
// MONITORS space monitors, polling it every second as it does for as long
// as it runs. Prints the client's CPU time per minute of polling and its
// share of one core (goal: under 1 %), beside the server's CPU time for the
// same minute (what answering the polls costs it), with the core count and
// the load average.
//
//   client_poll_bench [SECONDS] [COMMANDS] [MONITORS]      (60, 1000, 100)
//
// Two runs, interleaved with nothing else: first the login a user on the
// server's machine gets with no setting at all (the local socket as the
// calling account), then a login over TCP (TLS on loopback) with a
// password, as a client on another machine has it. Each run measures after
// a warm-up of 5 s (the first poll fills every row).
#include "BenchKit.h"
#include "ProcStat.h"
#include "VandrasServer.h"
#include "config/WPQ_Config.h"
#include "config/ZRK_ClsConfigUser.h"
#include "engine/WPQ_Product.h"
#include "jobs/ZRK_SpaceMon.h"
#include "jobs/ZRK_SpaceMonList.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

constexpr const char* kPassword = "bench-Admin-Secret-1";

// The server's configuration: commands and monitors, signature logins of
// the administrative account.
bool WriteServerConfig(const std::string& home, uint32_t commands, uint32_t monitors)
{
    setenv("VANDRA_HOME", home.c_str(), 1);
    WPQ_Config config(WPQ_PRODUCT_SERVER);
    ZRK_ClsConfigUser user(&config, nullptr);
    if (!config.Init("vandrag") || !config.LoadConfig() || !user.Init(&config, "") || !user.LoadConfig(&config))
        return false;
    user.SetEnableOsLogon(0);
    user.SetServerUserName("admin");
    user.SetServerPassword(kPassword);
    for (uint32_t i = 0; i < commands; ++i) {
        uint32_t id = 0;
        ZRK_ClsCommand* command = nullptr;
        std::string name = "Command " + std::to_string(i + 1);
        if (!user.GetCommandList()->AddCommand(name.c_str(), &id) || !user.GetCommandList()->GetCommand(id, &command))
            return false;
        command->AddInputDir("/tmp");
    }
    for (uint32_t i = 0; i < monitors; ++i) {
        ZRK_SpaceMon monitor;
        monitor.SetPath(i % 2 ? "/tmp" : "/var");
        ZRK_ConfigObj settings("SpaceMon");
        if (!monitor.Serialize(&settings, 0) || !user.GetSpaceMonitors()->AddMonitorA(&settings)) return false;
    }
    return config.SaveConfig() && user.SaveConfig();
}

// User and system time of a process, in ms.
double CpuMs(pid_t pid)
{
    const auto fields = vandratest::ProcStatFields("/proc/" + std::to_string(pid) + "/stat");
    if (fields.empty()) return -1;
    if (fields.size() < 13) return 0;
    // utime and stime are fields 14 and 15.
    return double(std::stoull(fields[11]) + std::stoull(fields[12])) * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

pid_t StartClient(const std::string& home, const std::vector<std::string>& env, const std::vector<std::string>& args)
{
    pid_t pid = fork();
    if (pid == 0) {
        setenv("VANDRA_HOME", home.c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (home + "/runtime").c_str(), 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        for (const std::string& e : env)
            putenv(strdup(e.c_str()));
        freopen("/dev/null", "w", stdout);
        freopen((home + "/vandrac.log").c_str(), "w", stderr);
        std::vector<std::string> words = {VANDRAC_PROGRAM};
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& w : words)
            argv.push_back(w.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

// One measured run; the client's figures (ms of CPU per minute).
bool Measure(const char* title, vandratest::VandrasServer& server, const std::vector<std::string>& env,
             const std::vector<std::string>& args, int seconds)
{
    std::string home = benchkit::MakeFolder("vandra-bench-client");
    mkdir((home + "/runtime").c_str(), 0700);
    size_t connectionsBefore = 0;
    {
        std::string out = server.Output();
        for (size_t at = 0; (at = out.find(" - Connected", at)) != std::string::npos; ++at)
            ++connectionsBefore;
    }
    pid_t client = StartClient(home, env, args);
    // Connected once the server saw the login; then the first polls fill
    // every row.
    bool connected = false;
    for (int i = 0; i < 300 && !connected; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::string out = server.Output();
        size_t count = 0;
        for (size_t at = 0; (at = out.find(" - Connected", at)) != std::string::npos; ++at)
            ++count;
        connected = count > connectionsBefore;
    }
    if (!connected) {
        printf("%s: the client did not connect\n", title);
        kill(client, SIGTERM);
        waitpid(client, nullptr, 0);
        return false;
    }
    std::this_thread::sleep_for(std::chrono::seconds(5));
    const double client0 = CpuMs(client), server0 = CpuMs(server.Pid());
    auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double clientMs = CpuMs(client) - client0, serverMs = CpuMs(server.Pid()) - server0;
    const bool alive = kill(client, 0) == 0;
    kill(client, SIGTERM);
    waitpid(client, nullptr, 0);
    std::filesystem::remove_all(home);
    if (!alive) {
        printf("%s: the client ended during the run\n", title);
        return false;
    }
    const double perMinute = clientMs * 60.0 / elapsed;
    printf("%-34s client %7.1f ms CPU per minute = %.3f %% of one core   (server %7.1f ms per minute = %.3f %%)\n",
           title, perMinute, perMinute / 600.0, serverMs * 60.0 / elapsed, serverMs / elapsed / 10.0);
    fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const int seconds = argc > 1 ? atoi(argv[1]) : 60;
    const uint32_t commands = argc > 2 ? uint32_t(atoi(argv[2])) : 1000;
    const uint32_t monitors = argc > 3 ? uint32_t(atoi(argv[3])) : 100;
    setenv("VANDRA_BINARY_DIR", VANDRA_BENCH_BINARY_DIR, 0);
    const std::string pins = benchkit::MakeFolder("vandra-bench-pins");
    setenv("VANDRA_HOME", pins.c_str(), 1);
    vandratest::VandrasServer server;
    if (!WriteServerConfig(server.Home(), commands, monitors)) {
        printf("cannot write the server's configuration\n");
        return 1;
    }
    vandratest::VandrasLaunch launch;
    launch.env.push_back("VANDRA_SOCKET=" + server.LocalSocket());
    if (!server.StartReady(launch)) {
        printf("the server did not start:\n%s\n", server.Output().c_str());
        return 1;
    }
    printf("idle poll of a server with %u commands and %u monitors, %d s per run\n", commands, monitors, seconds);
    benchkit::PrintLoad("before");
    bool ok = Measure("local socket (default login):", server, {"VANDRA_SOCKET=" + server.LocalSocket()}, {}, seconds);
    benchkit::PrintLoad("between");
    ok = Measure("TCP with a password (TLS):", server,
                 {"VANDRA_SOCKET=/nonexistent/vandras.sock", std::string("VANDRA_PASSWORD=") + kPassword},
                 {"-host", "127.0.0.1", "-port", std::to_string(server.Port()), "-user", "admin"}, seconds) &&
         ok;
    benchkit::PrintLoad("after");
    server.Stop();
    std::filesystem::remove_all(pins);
    return ok ? 0 : 1;
}
