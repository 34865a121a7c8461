// The reports dialog over a server that holds REPORTS reports (25 hosts, two
// inputs each, two labels, a history of days): the time a user waits in the
// real client window (offscreen, logged in over the local socket as it is
// with no setting) for
//   - the dialog to open: the server's index fetched and every report listed;
//   - a filter of the list (one host's reports) and its reset (all again);
//   - a hosts analysis: the server's view built, analysed and fetched, and
//     the hosts dialog filled and painted.
// Beside them, in the same rounds and interleaved (every other round the
// peers first): the same requests from a plain client without a window, and
// the command line's hosts analysis (`vandra -server_analyze_hosts`, a
// process of its own with its login). Round 1 is what a user gets first
// after the server started (cold); the best and the median of the rounds
// follow. Prints the core count and the load average. Goal: the dialog's
// open, filter and analysis each under 1 s on 8 cores.
//
//   reports_bench [REPORTS] [ROUNDS]      (10000, 5)
#include "BenchKit.h"
#include "ReportSamples.h"
#include "VandrasServer.h"
#include "base/WPQ_DialogKit.h"
#include "config/WPQ_Config.h"
#include "engine/WPQ_Product.h"
#include "protocol/ZRK_VandraInterface.h"
#include "reports/ZRK_ClsHostsDlg.h"
#include "reports/ZRK_ClsReportView.h"
#include "reports/ZRK_ClsReportsDlg.h"
#include "reports/ZRK_ClsReportsView.h"
#include "window/ZRK_VandraCln.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

constexpr const char* kPassword = "bench-Admin-Secret-2";
constexpr uint32_t kHosts = 25;

// count reports: host i % 25, its input (i / 25) % 2, the label (i / 50) % 2,
// the days of a month in turn.
std::vector<reportskit::Sample> Samples(uint32_t count)
{
    std::vector<reportskit::Sample> samples;
    samples.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        char host[32];
        snprintf(host, sizeof host, "host-%02u", i % kHosts + 1);
        const char* path = (i / kHosts) % 2 ? "/home" : "/srv/data";
        samples.push_back({host, (i / (2 * kHosts)) % 2 ? "Weekly Audit" : "Daily Scan", std::string(host) + ":" + path,
                           path, 1 + (i / (4 * kHosts)) % 28, 20, 1 + i % 97});
    }
    return samples;
}

bool WriteServer(const std::string& home, const std::vector<reportskit::Sample>& samples)
{
    setenv("VANDRA_HOME", home.c_str(), 1);
    WPQ_Config config(WPQ_PRODUCT_SERVER);
    ZRK_ClsConfigUser user(&config, nullptr);
    if (!config.Init("vandrag") || !config.LoadConfig() || !user.Init(&config, "") || !user.LoadConfig(&config))
        return false;
    user.SetEnableOsLogon(0);
    user.SetServerUserName("admin");
    user.SetServerPassword(kPassword);
    return reportskit::WriteStore(config, user, samples) && config.SaveConfig() && user.SaveConfig();
}

double Ms(const QElapsedTimer& clock)
{
    return double(clock.nsecsElapsed()) / 1e6;
}

// Runs the event loop until done() or ms passed.
bool Spin(const std::function<bool()>& done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

// The times of one measure over the rounds.
struct Series {
    std::vector<double> ms;
    void Add(double value) { ms.push_back(value); }
    void Print(const char* name) const
    {
        if (ms.empty()) {
            printf("  %-46s failed\n", name);
            return;
        }
        std::vector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        printf("  %-46s first %8.1f ms   best %8.1f ms   median %8.1f ms\n", name, ms.front(), sorted.front(),
               sorted[sorted.size() / 2]);
    }
};

class Bench
{
  public:
    Bench(vandratest::VandrasServer* server, ZRK_VandraCln* window) : m_server(server), m_window(window) {}

    // The dialog: opened, one host's reports, all again.
    bool DialogOpenAndFilter()
    {
        QElapsedTimer clock;
        clock.start();
        ZRK_ClnSession* session = m_window->GetSession();
        auto dialog = std::make_unique<ZRK_ClsReportsDlg>(session, session->GetServerConfig(),
                                                          session->GetServerUserConfig(), &m_window->commandLine);
        if (!dialog->FillDialog()) return false;
        dialog->show();
        QCoreApplication::processEvents();
        open.Add(Ms(clock));
        if (dialog->GetList()->topLevelItemCount() != m_reports) return false;
        WPQ_DialogKit::SelectCode(dialog->GetFieldBox(), ZRK_REPORT_FILTER_HOST);
        dialog->GetFilterEdit()->setText("host-07");
        clock.start();
        dialog->FillReportsView();
        QCoreApplication::processEvents();
        filter.Add(Ms(clock));
        clock.start();
        dialog->ResetFilter();
        QCoreApplication::processEvents();
        reset.Add(Ms(clock));
        if (dialog->GetList()->topLevelItemCount() != m_reports) return false;
        m_dialog = std::move(dialog);
        return true;
    }

    // The hosts analysis from the dialog until its chart is painted.
    bool DialogAnalysis()
    {
        QElapsedTimer clock;
        bool shown = false;
        QTimer poll;
        poll.setInterval(0);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* hosts = qobject_cast<ZRK_ClsHostsDlg*>(QApplication::activeModalWidget());
            if (!hosts || !hosts->isVisible()) return;
            QCoreApplication::processEvents();
            analysis.Add(Ms(clock));
            shown = hosts->GetChartData()->GetValueList()->Count() == kHosts;
            poll.stop();
            hosts->accept();
        });
        poll.start();
        clock.start();
        m_dialog->AnalyzeHosts();
        m_dialog.reset();
        return shown;
    }

    // The same requests from a client of their own, without a window: over
    // TCP with a password, and over the local socket as the window makes
    // its connection.
    bool Requests()
    {
        std::unique_ptr<ZRK_VandraInterface> client(new ZRK_VandraInterface);
        uint32_t err = 0, status = 0, id = 0, permissions = 0;
        if (!client->Connect("127.0.0.1", m_server->Port(), 10000, &err) ||
            !client->Login("admin", kPassword, &status, &id, &permissions) || status != 1)
            return false;
        QElapsedTimer clock;
        clock.start();
        ZRK_ClsReportIndex index;
        if (!client->GetReportIndex(0, &index) || index.Count() != uint32_t(m_reports)) return false;
        bareIndex.Add(Ms(clock));
        if (!Analysis(client.get(), &bareAnalysis)) return false;
        std::unique_ptr<ZRK_VandraInterface> local(new ZRK_VandraInterface);
        return local->ConnectLocal(m_server->LocalSocket().c_str(), 10000, &err) &&
               local->LoginAsProcessAccount(&status, &id, &permissions) && status == 1 &&
               Analysis(local.get(), &localAnalysis);
    }

    // The four requests of a hosts analysis, timed into times.
    bool Analysis(ZRK_VandraInterface* client, Series* times)
    {
        QElapsedTimer clock;
        clock.start();
        uint32_t viewId = 0;
        ZRK_ClsReportView view;
        if (!client->AddReportView(0, 0, 0, 0, "", &viewId) || !client->AnalyzeReports(viewId, 0) ||
            !client->GetReportView(viewId, &view))
            return false;
        client->DeleteReportView(viewId);
        times->Add(Ms(clock));
        return view.GetHosts()->Count() == kHosts;
    }

    // vandra -server_analyze_hosts, a process of its own.
    bool CommandLine()
    {
        QElapsedTimer clock;
        clock.start();
        const pid_t pid = fork();
        if (pid == 0) {
            setenv("VANDRA_PASSWORD", kPassword, 1);
            if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr)) _exit(127);
            const std::string port = std::to_string(m_server->Port());
            execl(VANDRA_CLI_PROGRAM, VANDRA_CLI_PROGRAM, "-server_analyze_hosts", "-host", "127.0.0.1", "-port",
                  port.c_str(), "-user", "admin", static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
        cli.Add(Ms(clock));
        return true;
    }

    int m_reports = 0;
    Series open, filter, reset, analysis, bareIndex, bareAnalysis, localAnalysis, cli;

  private:
    vandratest::VandrasServer* m_server;
    ZRK_VandraCln* m_window;
    std::unique_ptr<ZRK_ClsReportsDlg> m_dialog;
};

} // namespace

int main(int argc, char** argv)
{
    const uint32_t reports = argc > 1 ? uint32_t(atoi(argv[1])) : 10000;
    const int rounds = argc > 2 ? atoi(argv[2]) : 5;
    setenv("VANDRA_BINARY_DIR", VANDRA_BENCH_BINARY_DIR, 0);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const std::string home = benchkit::MakeFolder("vandra-bench-reports");
    setenv("VANDRA_HOME", home.c_str(), 1);
    mkdir((home + "/runtime").c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", (home + "/runtime").c_str(), 1);
    unsetenv("VANDRA_PASSWORD");

    vandratest::VandrasServer server;
    QElapsedTimer clock;
    clock.start();
    if (!WriteServer(server.Home(), Samples(reports))) {
        printf("cannot write the server's configuration and reports\n");
        return 1;
    }
    setenv("VANDRA_HOME", home.c_str(), 1);
    vandratest::VandrasLaunch launch;
    launch.env.push_back("VANDRA_SOCKET=" + server.LocalSocket());
    if (!server.StartReady(launch)) {
        printf("the server did not start:\n%s\n", server.Output().c_str());
        return 1;
    }
    printf("%u reports of %u hosts written and listed by the server in %.1f s\n", reports, kHosts,
           double(clock.elapsed()) / 1000.0);

    // The window as vandrac starts it, over the local socket.
    setenv("VANDRA_SOCKET", server.LocalSocket().c_str(), 1);
    int qtArgc = 1;
    char name[] = "vandrac";
    char* qtArgv[] = {name, nullptr};
    QApplication app(qtArgc, qtArgv);
    ZRK_VandraCln window;
    window.ParseCommandLine(qtArgc, qtArgv);
    if (!window.LoadConfiguration() || !window.StartGui(&app) ||
        !Spin([&] { return window.GetSession()->IsConnected() != 0; }, 20000)) {
        printf("the window did not connect\n");
        return 1;
    }

    Bench bench(&server, &window);
    bench.m_reports = int(reports);
    benchkit::PrintLoad("before");
    bool ok = true;
    for (int round = 0; round < rounds && ok; ++round) {
        auto dialog = [&] { return bench.DialogOpenAndFilter() && bench.DialogAnalysis(); };
        auto peers = [&] { return bench.Requests() && bench.CommandLine(); };
        ok = round % 2 == 0 ? dialog() && peers() : peers() && dialog();
    }
    benchkit::PrintLoad("after");
    printf("%d rounds (round 1 first after the server started; every other round the peers first):\n", rounds);
    bench.open.Print("dialog open (index fetched, every row listed)");
    bench.filter.Print("dialog filter (one host's reports)");
    bench.reset.Print("dialog filter reset (every row)");
    bench.analysis.Print("dialog hosts analysis (filled and painted)");
    bench.bareIndex.Print("peer: index request alone");
    bench.bareAnalysis.Print("peer: analysis requests alone");
    bench.localAnalysis.Print("peer: the same over the local socket");
    bench.cli.Print("peer: vandra -server_analyze_hosts");
    if (!ok) printf("a round failed\n");
    window.close();
    server.Stop();
    std::filesystem::remove_all(home);
    return ok ? 0 : 1;
}
