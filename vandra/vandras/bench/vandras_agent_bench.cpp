// The session agents of the real vandras under many clients: requests per
// second of GetStatusEx (the client's status poll) and GetCommandStatusList
// from 50 logged-in clients, on an idle server and while a classification of
// 500,000 files runs on it, with the latency of each request (p50, p99); and
// the time of that classification alone and under the 50 pollers. Default
// settings throughout (20 commands, automatic scanner threads).
//
// Usage: vandras_agent_bench [tree] [clients] [seconds per figure]
//   tree: a folder to classify; without one, 500,000 files (sparse) are
//   generated with scripts/gen-tree.py into a scratch folder and removed.
//   VANDRA_BENCH_SERVER_CORES=N runs vandras on the first N cores and the
//   clients on the others, so that the clients' own work (TLS, decoding)
//   does not share the server's cores.
// Each figure also gives the CPU time vandras spent (all its threads): per
// request while polled, per run for the classification.
#include "ProcStat.h"
#include "VandrasServer.h"
#include "VandrasTestKit.h"
#include "protocol/ZRK_VandraClient.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sched.h>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using Clock = std::chrono::steady_clock;
using namespace vandratest;

namespace
{

void PrintLoad(const char* when)
{
    double load[3] = {0, 0, 0};
    getloadavg(load, 3);
    printf("%s: cores %u, load average %.2f %.2f %.2f\n", when, std::thread::hardware_concurrency(), load[0], load[1],
           load[2]);
    fflush(stdout);
}

struct Figure {
    double perSecond = 0;
    double p50Ms = 0, p99Ms = 0;
    uint64_t failed = 0;
    double serverCpuUs = 0; // vandras's CPU time per request
};

// The CPU seconds (user and system) that process pid has used so far.
double CpuSeconds(pid_t pid)
{
    const auto fields = ProcStatFields("/proc/" + std::to_string(pid) + "/stat");
    if (fields.size() < 13) return 0;
    // utime and stime are fields 14 and 15.
    return double(std::stoull(fields[11]) + std::stoull(fields[12])) / double(sysconf(_SC_CLK_TCK));
}

// Cores first to first + count - 1.
cpu_set_t Cores(unsigned first, unsigned count)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    for (unsigned c = first; c < first + count; ++c)
        CPU_SET(c, &set);
    return set;
}

// clients loop over one request for the given time; every answer's latency counts.
Figure Poll(std::vector<std::unique_ptr<ZRK_VandraInterface>>& clients, double seconds,
            int (*request)(ZRK_VandraClient*), pid_t server)
{
    const double cpuBefore = CpuSeconds(server);
    std::vector<std::vector<double>> latencies(clients.size());
    std::atomic<uint64_t> failed{0};
    std::atomic<bool> go{false};
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < clients.size(); ++i)
        threads.emplace_back([&, i] {
            while (!go.load())
                std::this_thread::yield();
            while (Clock::now() < end) {
                auto start = Clock::now();
                if (!request(clients[i].get())) ++failed;
                latencies[i].push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            }
        });
    auto start = Clock::now();
    go.store(true);
    for (auto& t : threads)
        t.join();
    double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    const double cpu = CpuSeconds(server) - cpuBefore;
    std::vector<double> all;
    for (auto& l : latencies)
        all.insert(all.end(), l.begin(), l.end());
    Figure f;
    f.failed = failed.load();
    if (all.empty()) return f;
    std::sort(all.begin(), all.end());
    f.perSecond = double(all.size()) / elapsed;
    f.p50Ms = all[all.size() / 2];
    f.p99Ms = all[std::min(all.size() - 1, all.size() * 99 / 100)];
    f.serverCpuUs = cpu * 1e6 / double(all.size());
    return f;
}

int StatusEx(ZRK_VandraClient* c)
{
    ZRK_ConfigObj *a = nullptr, *b = nullptr, *d = nullptr;
    int ok = c->GetStatusEx(&a, &b, &d);
    delete a;
    delete b;
    delete d;
    return ok;
}

int StatusList(ZRK_VandraClient* c)
{
    ZRK_ConfigObj* list = nullptr;
    uint32_t id = 0;
    int ok = c->GetCommandStatusList(&id, &list);
    delete list;
    return ok;
}

void Print(const char* what, const Figure& f)
{
    printf("  %-46s %9.0f requests/s  p50 %6.2f ms  p99 %7.2f ms  server CPU %5.1f us a request%s\n", what, f.perSecond,
           f.p50Ms, f.p99Ms, f.serverCpuUs, f.failed ? "  (some failed!)" : "");
    fflush(stdout);
}

uint32_t StatusOf(ZRK_VandraInterface* client, const char* name)
{
    uint32_t status = 0, taskId = 0;
    return client->GetCommandStatus(name, &status, &taskId) ? status : 0xFFFFFFFF;
}

// Starts the big command and waits until it ends; its seconds.
double RunBig(ZRK_VandraInterface* admin)
{
    uint32_t taskId = 0;
    auto start = Clock::now();
    if (!admin->StartCommand("Big", 1, 0, &taskId)) return -1;
    while (ZRK_ClsTask::IsLive(StatusOf(admin, "Big")))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Runs the big command again and again until stop; the mean seconds of a run.
double RunBigUntil(ZRK_VandraInterface* admin, const std::atomic<bool>& stop, int* runs)
{
    double total = 0;
    *runs = 0;
    while (!stop.load()) {
        double run = RunBig(admin);
        if (run < 0) break;
        total += run;
        ++*runs;
    }
    return *runs ? total / *runs : -1;
}

} // namespace

int main(int argc, char** argv)
{
    std::string tree = argc > 1 ? argv[1] : "";
    const int clientCount = argc > 2 ? atoi(argv[2]) : 50;
    const double seconds = argc > 3 ? atof(argv[3]) : 5;
    VandrasServer server;
    bool generated = tree.empty();
    if (generated) {
        tree = server.Base() + "/tree";
        printf("generating 500,000 files in %s ...\n", tree.c_str());
        fflush(stdout);
        std::string command = "/usr/bin/python3 '" + std::string(VANDRA_SOURCE_DIR) + "/scripts/gen-tree.py' '" + tree +
                              "' --files 500000 --dirs 5000 --sparse > /dev/null";
        if (system(command.c_str()) != 0) {
            fprintf(stderr, "cannot generate the tree\n");
            return 1;
        }
    }
    const unsigned cores = std::thread::hardware_concurrency();
    const char* split = getenv("VANDRA_BENCH_SERVER_CORES");
    const unsigned serverCores = split ? unsigned(atoi(split)) : 0;
    if (serverCores > 0 && serverCores < cores) {
        // vandras inherits the cores of the thread that starts it.
        cpu_set_t set = Cores(0, serverCores);
        sched_setaffinity(0, sizeof set, &set);
    }
    if (!WriteServerConfig(server.Home(),
                           [&](WPQ_Config&, ZRK_ClsConfigUser& user) {
                               user.GetCommandList()->ClearAll();
                               for (int i = 0; i < 19; ++i)
                                   AddCommand(&user, ("Command " + std::to_string(i)).c_str(), tree);
                               uint32_t id = 0;
                               user.GetCommandList()->AddCommand("Big", &id);
                               ZRK_ClsCommand* big = nullptr;
                               user.GetCommandList()->GetCommand(id, &big);
                               big->AddInputDir(tree.c_str()); // default settings: automatic scanner threads
                           }) ||
        !server.StartReady()) {
        fprintf(stderr, "cannot start vandras\n%s\n", server.Output().c_str());
        return 1;
    }
    if (serverCores > 0 && serverCores < cores) {
        cpu_set_t set = Cores(serverCores, cores - serverCores);
        sched_setaffinity(0, sizeof set, &set);
    }
    const pid_t pid = server.Pid();
    std::vector<std::unique_ptr<ZRK_VandraInterface>> clients;
    for (int i = 0; i < clientCount; ++i) {
        clients.push_back(LoginClient(server.Port()));
        if (!clients.back()) {
            fprintf(stderr, "client %d cannot log in\n", i);
            return 1;
        }
    }
    auto admin = LoginClient(server.Port());
    std::vector<std::unique_ptr<ZRK_VandraInterface>> one;
    one.push_back(LoginClient(server.Port()));

    PrintLoad("start");
    printf("vandras with 20 commands; %d logged-in clients; %.0f s per figure\n", clientCount, seconds);
    if (serverCores > 0 && serverCores < cores)
        printf("vandras on cores 0-%u, the clients on cores %u-%u\n", serverCores - 1, serverCores, cores - 1);
    printf("idle server:\n");
    Print("GetStatusEx, 1 client", Poll(one, seconds, StatusEx, pid));
    Print(("GetStatusEx, " + std::to_string(clientCount) + " clients").c_str(), Poll(clients, seconds, StatusEx, pid));
    Print(("GetCommandStatusList, " + std::to_string(clientCount) + " clients").c_str(),
          Poll(clients, seconds, StatusList, pid));

    // The classification alone (warm cache after a first run), then run
    // again and again while the pollers measure.
    if (RunBig(admin.get()) < 0) {
        fprintf(stderr, "the classification cannot be started\n%s\n", server.Output().c_str());
        return 1;
    }
    double alone = 0;
    double cpu = CpuSeconds(pid);
    for (int i = 0; i < 3; ++i)
        alone += RunBig(admin.get()) / 3;
    const double aloneCpu = (CpuSeconds(pid) - cpu) / 3;
    printf("classification of %s alone: %.2f s a run (vandras CPU %.2f s a run)\n", tree.c_str(), alone, aloneCpu);
    printf("while the classification runs (started again as soon as it ends):\n");
    std::atomic<bool> stop{false};
    int runs = 0;
    double busy = 0;
    cpu = CpuSeconds(pid);
    std::thread classify([&] { busy = RunBigUntil(admin.get(), stop, &runs); });
    std::this_thread::sleep_for(std::chrono::milliseconds(200)); // the walk is under way
    Figure statusEx = Poll(clients, seconds, StatusEx, pid);
    Figure statusList = Poll(clients, seconds, StatusList, pid);
    stop.store(true);
    classify.join();
    const double busyCpu = runs ? (CpuSeconds(pid) - cpu) / runs : 0;
    Print(("GetStatusEx, " + std::to_string(clientCount) + " clients").c_str(), statusEx);
    Print(("GetCommandStatusList, " + std::to_string(clientCount) + " clients").c_str(), statusList);
    printf("classification under %d polling clients: %.2f s a run over %d runs (alone %.2f s); vandras CPU %.2f s a "
           "run with the polls' (alone %.2f s)\n",
           clientCount, busy, runs, alone, busyCpu, aloneCpu);
    uint32_t files = 0, status = 0, task = 0, report = 0, errors = 0;
    admin->GetCommandStatusEx("Big", &status, &task, &report, &files, &errors);
    printf("  files classified: %u\n", files);
    PrintLoad("end");
    clients.clear();
    one.clear();
    admin.reset();
    server.Stop();
    return 0;
}
