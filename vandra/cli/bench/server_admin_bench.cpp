// The server administration commands against the local tool, in one run:
//  - "vandra -server_execute_command" of a command over a generated tree of
//    FILES files (default 500,000) against "vandra -classify" of the same
//    tree: the server's overhead (goal: under 10%);
//  - "vandra -server_export_reports" of a store of REPORTS reports (default
//    1,000), each a copy of a real run's report: reports per second.
//
//   server_admin_bench [FILES] [REPORTS]
// Default settings throughout (the command is added with
// -server_add_command, the local run has no tuning option). Warm: best of
// BENCH_RUNS (3) after one unmeasured run; cold (root only): page cache,
// dentries and inodes dropped before each of BENCH_COLD_RUNS (2) runs
// (BENCH_DROP_CACHES=0 keeps them: a run beside other work). The
// tree is kept in /tmp/vandra-bench-tree-FILES for the next run.
#include "VandrasServer.h"
#include "agents/ZRK_VandraCtrl.h"
#include "config/WPQ_Config.h"
#include "config/ZRK_ClsConfigUser.h"
#include "report/ZRK_ClsReport.h"
#include "reports/ZRK_ClsReportIndex.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Path of the tool under test. main sets it before Export and Overhead run, since both build their
// shell commands from it.
std::string g_vandra;

void PrintLoad(const char* when)
{
    // The zeros are what gets printed if getloadavg cannot supply its samples.
    double load[3] = {0, 0, 0};
    getloadavg(load, 3);
    printf("%s: cores %u, load average %.2f %.2f %.2f\n", when, std::thread::hardware_concurrency(), load[0], load[1],
           load[2]);
    // Flushed because stdout is buffered when sent to a file or pipe, and the runs that follow can
    // take minutes.
    fflush(stdout);
}

// mkdtemp replaces the X's in place, so it needs a writable, null-terminated copy of the name. The
// result is empty when no folder could be made.
std::string MakeFolder(const std::string& pattern)
{
    std::string text = "/tmp/" + pattern + "-XXXXXX";
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back(0);
    return mkdtemp(buffer.data()) ? buffer.data() : "";
}

// files small files in folders of 500, made once and kept.
std::string MakeTree(uint32_t files)
{
    std::string root = "/tmp/vandra-bench-tree-" + std::to_string(files);
    // The marker is written after the last file, so a tree left half made by an interrupted run
    // has none and is rebuilt from nothing.
    if (fs::exists(root + "/.complete")) return root;
    fs::remove_all(root);
    const char* extensions[] = {"txt", "pdf", "jpg", "c", "h", "mp3", "doc", "xls", "zip", "log"};
    auto start = Clock::now();
    for (uint32_t i = 0; i < files; ++i) {
        // Each d folder holds ten e folders of 500 files: file 12345 becomes d2/e24/f12345.mp3.
        std::string folder = root + "/d" + std::to_string(i / 5000) + "/e" + std::to_string(i / 500);
        if (i % 500 == 0) fs::create_directories(folder);
        std::ofstream(folder + "/f" + std::to_string(i) + "." + extensions[i % 10]) << "0123456789";
    }
    std::ofstream(root + "/.complete") << "";
    printf("made a tree of %u files in %.1f s\n", files, std::chrono::duration<double>(Clock::now() - start).count());
    return root;
}

// The server's configurations in home: signature logins, no memory guard,
// room for every report.
bool WriteServerConfig(const std::string& home, uint32_t maxReports)
{
    // This changes the environment of the whole bench process, which its child processes inherit.
    // The timed commands therefore name their own VANDRA_HOME.
    setenv("VANDRA_HOME", home.c_str(), 1);
    WPQ_Config config(ZRK_VANDRA_SERVER_PRODUCT);
    ZRK_ClsConfigUser user(&config, nullptr);
    if (!config.Init("vandrag") || !config.LoadConfig() || !user.Init(&config, "") || !user.LoadConfig(&config))
        return false;
    user.SetEnableOsLogon(0);
    user.SetMaxReportsInDatabase(maxReports);
    user.SetCheckFreeMemory(0);
    return config.SaveConfig() && user.SaveConfig();
}

// Seconds of wall time, including the start of the shell, or -1 when the command does not exit
// with 0. For a list joined with ";" the shell reports the status of the last command, and the
// redirection covers only that one.
double RunSeconds(const std::string& command)
{
    auto start = Clock::now();
    int rc = system((command + " >/dev/null 2>&1").c_str());
    double secs = std::chrono::duration<double>(Clock::now() - start).count();
    return rc == 0 ? secs : -1;
}

void DropCaches()
{
    const char* drop = getenv("BENCH_DROP_CACHES");
    if (drop && strcmp(drop, "0") == 0) return;
    // The kernel drops only clean pages, so modified ones are written out first.
    sync();
    std::ofstream("/proc/sys/vm/drop_caches") << "3\n";
}

// An unset, non-numeric, zero or negative value gives the fallback, so Best always makes at least
// one measured run.
int Runs(const char* variable, int fallback)
{
    const char* value = getenv(variable);
    return value && atoi(value) > 0 ? atoi(value) : fallback;
}

double Best(const std::string& command, bool cold)
{
    int runs = cold ? Runs("BENCH_COLD_RUNS", 2) : Runs("BENCH_RUNS", 3);
    // The unmeasured run fills the caches, and a failure here already ends the measurement. Cold
    // runs need none, as each one starts by dropping the caches.
    if (!cold && RunSeconds(command) < 0) return -1;
    // Only a starting value above any expected time; the first measured run replaces it.
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        if (cold) DropCaches();
        double s = RunSeconds(command);
        if (s < 0) return -1;
        best = s < best ? s : best;
    }
    return best;
}

// A tool run against the server over its local socket, from its own home.
std::string Tool(const std::string& home, const std::string& socket, const std::string& args)
{
    // The paths are quoted here, but args goes in as shell text, so callers quote the paths inside
    // it themselves.
    return "VANDRA_HOME='" + home + "' VANDRA_SOCKET='" + socket + "' '" + g_vandra + "' " + args;
}

void Overhead(uint32_t files)
{
    std::string tree = MakeTree(files);
    std::string base = MakeFolder("vandra-bench-srv");
    std::string client = base + "/client", serverHome = base + "/server";
    fs::create_directories(client);
    fs::create_directories(serverHome);
    if (!WriteServerConfig(serverHome, 1000)) {
        printf("cannot write the server's configuration\n");
        return;
    }
    // The server must outlive every remote run below, and its configuration has to be on disk
    // before it starts.
    vandratest::VandrasServer server(serverHome);
    if (!server.StartReady()) {
        printf("the server did not start:\n%s\n", server.Output().c_str());
        return;
    }
    const std::string socket = server.LocalSocket();
    // Added once under the name Bench; the timed runs then refer to it by that name alone, so
    // adding it is not part of the measurement.
    if (RunSeconds(Tool(client, socket, "-server_add_command Bench -dir '" + tree + "'")) < 0) {
        printf("cannot add the command\n");
        return;
    }
    // Same client home and same tree as the remote run, but without VANDRA_SOCKET.
    const std::string local =
        "VANDRA_HOME='" + client + "' '" + g_vandra + "' -classify -dir '" + tree + "' -no_results";
    const std::string remote = Tool(client, socket, "-server_execute_command Bench");
    PrintLoad("execute");
    for (bool cold : {false, true}) {
        // Dropping the caches needs root, so other users get the warm figures only.
        if (cold && geteuid() != 0) continue;
        double l = Best(local, cold), s = Best(remote, cold);
        // Catches the -1 of a failed run and also keeps zero out of the divisions below.
        if (l <= 0 || s <= 0) {
            printf("a run failed (local %.3f, server %.3f)\n%s\n", l, s, server.Output().c_str());
            return;
        }
        // With 10.0 s locally and 10.8 s through the server, the overhead is (10.8 - 10.0) / 10.0,
        // shown as +8.0%.
        printf("%s cache, %u files: vandra -classify %.2f s (%.0f files/s); vandra -server_execute_command %.2f s "
               "(%.0f files/s); server overhead %+.1f%%\n",
               cold ? "cold" : "warm", files, l, files / l, s, files / s, (s - l) / l * 100.0);
        fflush(stdout);
    }
    // Stopped before its home, which lies in base, is removed. The generated tree is outside base
    // and stays for the next run.
    server.Stop();
    fs::remove_all(base);
}

// A store of count copies of one real run's report (times and labels apart),
// written as the store writes them, with its index.
bool MakeStore(const std::string& home, const std::string& sample, uint32_t count)
{
    setenv("VANDRA_HOME", home.c_str(), 1);
    WPQ_Config config(ZRK_VANDRA_SERVER_PRODUCT);
    ZRK_ClsConfigUser user(&config, nullptr);
    // Loads what WriteServerConfig saved in this home, so its settings are kept when the reports
    // folder is added and the configuration saved again.
    if (!config.Init("vandrag") || !config.LoadConfig() || !user.Init(&config, "") || !user.LoadConfig(&config))
        return false;
    std::string folder = home + "/reports";
    fs::create_directories(folder);
    user.SetReportsDir(folder.c_str());
    if (!user.SaveConfig()) return false;
    ZRK_ClsReportIndex index(&config, &user, nullptr);
    for (uint32_t n = 0; n < count; ++n) {
        ZRK_ClsReport report(&config, &user);
        if (!report.Load(sample.c_str(), 1)) return false;
        char text[64];
        // One second per report: n = 3725 gives 01:02:05. The hours wrap after 86,400 reports.
        snprintf(text, sizeof text, "%02u:%02u:%02u", n / 3600 % 24, n / 60 % 60, n % 60);
        report.SetTime(text);
        snprintf(text, sizeof text, "run %u", n);
        report.SetLabel(text);
        char file[4096];
        snprintf(file, sizeof file, "%s/report_%06u.qzr", folder.c_str(), n);
        uint32_t id = 0;
        // The report file is written before its index entry is added, and any failure abandons the
        // store.
        if (!report.Save(file, nullptr) || !index.AddReport(nullptr, &report, file, &id)) return false;
    }
    // The index is saved once, after all the entries, rather than for each report.
    return index.Save();
}

// Uses two servers in turn: the first runs a small classification and exports its report, the
// second serves a store filled with copies of that report and is the one measured.
void Export(uint32_t reports)
{
    std::string base = MakeFolder("vandra-bench-exp");
    std::string client = base + "/client", first = base + "/first", serverHome = base + "/server";
    std::string sampleTree = base + "/tree", out = base + "/out", sample = base + "/sample";
    for (const std::string& dir : {client, first, serverHome, out, sample})
        fs::create_directories(dir);
    // One real report: a run of 1,000 files on a server of its own.
    for (int i = 0; i < 1000; ++i) {
        // Ten folders of 100 files, half .jpg and half .txt.
        std::string folder = sampleTree + "/d" + std::to_string(i / 100);
        if (i % 100 == 0) fs::create_directories(folder);
        std::ofstream(folder + "/f" + std::to_string(i) + (i % 2 ? ".txt" : ".jpg")) << "0123456789";
    }
    {
        if (!WriteServerConfig(first, 1000)) return;
        vandratest::VandrasServer server(first);
        if (!server.StartReady()) return;
        const std::string socket = server.LocalSocket();
        // The order matters: the command must exist before it runs, and its run makes the report
        // that the export writes into sample. The first failure skips the rest.
        if (RunSeconds(Tool(client, socket, "-server_add_command Sample -dir '" + sampleTree + "'")) < 0 ||
            RunSeconds(Tool(client, socket, "-server_execute_command Sample")) < 0 ||
            RunSeconds(Tool(client, socket, "-server_export_reports -reports_dir '" + sample + "'")) < 0) {
            printf("cannot make the sample report\n%s\n", server.Output().c_str());
            return;
        }
        server.Stop();
    }
    std::string sampleFile;
    // The sample server ran one command, so its single exported report is expected here.
    for (auto& e : fs::directory_iterator(sample))
        sampleFile = e.path().string();
    auto made = Clock::now();
    // The limit is raised first, to 1,010 for 1,000 reports, because MakeStore loads and extends
    // this configuration. The server starts only once the store is complete.
    if (!WriteServerConfig(serverHome, reports + 10) || !MakeStore(serverHome, sampleFile, reports)) {
        printf("cannot make the store\n");
        return;
    }
    printf("made a store of %u reports (%ju bytes each) in %.1f s\n", reports, uintmax_t(fs::file_size(sampleFile)),
           std::chrono::duration<double>(Clock::now() - made).count());
    vandratest::VandrasServer server(serverHome);
    if (!server.StartReady()) {
        printf("the server did not start:\n%s\n", server.Output().c_str());
        return;
    }
    // Each run first removes the previous run's exports, so all start from an empty folder; the rm
    // is part of the measured time. The pattern stands outside the quotes so that the shell
    // expands it, and -f accepts that nothing matches on the first run.
    const std::string command = "rm -f '" + out + "'/*.qzr; " +
                                Tool(client, server.LocalSocket(), "-server_export_reports -reports_dir '" + out + "'");
    PrintLoad("export");
    for (bool cold : {false, true}) {
        if (cold && geteuid() != 0) continue;
        double s = Best(command, cold);
        if (s <= 0) {
            printf("the export failed\n%s\n", server.Output().c_str());
            return;
        }
        printf("%s cache: vandra -server_export_reports of %u reports %.2f s (%.0f reports/s)\n",
               cold ? "cold" : "warm", reports, s, reports / s);
        fflush(stdout);
    }
    server.Stop();
    fs::remove_all(base);
}

} // namespace

int main(int argc, char** argv)
{
    uint32_t files = argc > 1 ? uint32_t(atol(argv[1])) : 500000;
    uint32_t reports = argc > 2 ? uint32_t(atol(argv[2])) : 1000;
    // The environment variable overrides the folder compiled in under the same name.
    const char* dir = getenv("VANDRA_BINARY_DIR");
    g_vandra = std::string(dir ? dir : VANDRA_BINARY_DIR) + "/bin/vandra";
    PrintLoad("start");
    Export(reports);
    Overhead(files);
    PrintLoad("end");
    return 0;
}
