// The vandras program end to end: started on a scratch folder with a
// notification socket of the test's own, as systemd starts a Type=notify
// service, or in console mode.
#include "VandrasTestKit.h"

#include "ZRK_Home.h"
#include "agents/ZRK_VandraAccount.h"
#include "agents/ZRK_VandraProcess.h"
#include "protocol/ZRK_VandraServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pty.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>

using namespace vandratest;

namespace
{

// A request of a connection that has not logged in is refused: "ERR".
bool Refused(uint16_t port)
{
    ZRK_VandraInterface client;
    uint32_t err = 0, count = 0;
    return client.Connect("127.0.0.1", port, 10000, &err) && client.GetCommandCount(&count) == 0;
}

} // namespace

TEST(VandrasProgram, ReadyServesAndStopsOnSigterm)
{
    VandrasServer server;
    ASSERT_TRUE(WriteServerConfig(server.Home()));
    VandrasServer::Launch launch;
    launch.journal = true;
    ASSERT_TRUE(server.StartReady(launch)) << server.Output();

    auto client = LoginClient(server.Port());
    ASSERT_TRUE(client) << server.Output();
    uint32_t product = 0, status = 0;
    char version[260] = "", host[260] = "", expectedHost[260] = "";
    ASSERT_EQ(client->GetServerInfo(&product, version, host), 1);
    ZRK_GetHostName(expectedHost, sizeof expectedHost);
    EXPECT_EQ(product, uint32_t(ZRK_VANDRA_SERVER_PRODUCT));
    EXPECT_STREQ(version, "11.9.16");
    EXPECT_STREQ(host, expectedHost);
    ASSERT_EQ(client->GetStatus(&status), 1);
    EXPECT_EQ(status, 1u);
    EXPECT_TRUE(Refused(server.Port()));
    client.reset();

    // The journal gets each line with its priority; no password anywhere.
    EXPECT_EQ(server.Stop(SIGTERM), 0) << server.Output();
    EXPECT_TRUE(server.WaitNotice("STOPPING=1", 1000));
    std::string output = server.Output();
    EXPECT_NE(output.find("<6>Vandra v11.9.16 Started on - "), std::string::npos) << output;
    EXPECT_NE(output.find("<6>admin@"), std::string::npos) << output;
    EXPECT_NE(output.find("<4>request refused before a login - 127.0.0.1 (1 in the last minute)"), std::string::npos)
        << output;
    EXPECT_EQ(output.find(kAdminPassword), std::string::npos);
    // The local socket went with the server.
    struct stat st;
    EXPECT_NE(stat(server.LocalSocket().c_str(), &st), 0);
}

TEST(VandrasProgram, StopServerEndsTheRunAndSavesTheConfiguration)
{
    VandrasServer server;
    ASSERT_TRUE(WriteServerConfig(server.Home()));
    ASSERT_TRUE(server.StartReady()) << server.Output();
    WPQ_Config before(ZRK_VANDRA_SERVER_PRODUCT);
    ZRK_ClsConfigUser saved(&before, nullptr);
    ASSERT_TRUE(ReadServerConfig(server.Home(), &before, &saved));

    // Not logged in: refused, the server goes on.
    ZRK_VandraInterface anonymous;
    uint32_t err = 0;
    ASSERT_EQ(anonymous.Connect("127.0.0.1", server.Port(), 10000, &err), 1);
    EXPECT_EQ(anonymous.StopServer(), 0);
    EXPECT_EQ(anonymous.RestartServer(), 0);
    EXPECT_EQ(server.WaitExit(300), -1);

    auto client = LoginClient(server.Port());
    ASSERT_TRUE(client);
    ASSERT_EQ(client->StopServer(), 1);
    EXPECT_EQ(server.WaitExit(10000), 0) << server.Output();
    EXPECT_TRUE(server.WaitNotice("STOPPING=1", 1000));

    WPQ_Config after(ZRK_VANDRA_SERVER_PRODUCT);
    ZRK_ClsConfigUser reread(&after, nullptr);
    ASSERT_TRUE(ReadServerConfig(server.Home(), &after, &reread));
    EXPECT_GT(reread.GetSaveTime(), saved.GetSaveTime());
}

TEST(VandrasProgram, RestartRequestReplacesTheServices)
{
    VandrasServer server;
    ASSERT_TRUE(WriteServerConfig(server.Home()));
    uint16_t port = VandrasServer::FreePort();
    VandrasServer::Launch launch;
    launch.args = {"-control_port", std::to_string(port)};
    ASSERT_TRUE(server.StartReady(launch)) << server.Output();
    EXPECT_EQ(server.Port(), port);

    auto client = LoginClient(port);
    ASSERT_TRUE(client);
    ASSERT_EQ(client->RestartServer(), 1);
    EXPECT_TRUE(server.WaitNotice("RELOADING=1", 10000)) << server.Output();
    ASSERT_TRUE(server.WaitReady(20000)) << server.Output();
    EXPECT_TRUE(server.OutputHas("------------ SERVER RESTART COMMAND ------------"));

    // The old connection ended with the old services; a new one works.
    uint32_t status = 0;
    EXPECT_EQ(client->GetStatus(&status), 0);
    auto again = LoginClient(server.Port());
    ASSERT_TRUE(again) << server.Output();
    ASSERT_EQ(again->GetStatus(&status), 1);
    EXPECT_EQ(server.Stop(), 0);
}

// Console mode: every message on standard output; Ctrl-C (SIGINT) or Esc ends it.
TEST(VandrasProgram, ConsoleModeEndsOnInterruptAndOnEsc)
{
    VandrasServer server;
    ASSERT_TRUE(WriteServerConfig(server.Home()));
    VandrasServer::Launch launch;
    launch.console = true;
    ASSERT_TRUE(server.Start(launch));
    ASSERT_TRUE(server.WaitOutput("Vandra Initialization Completed", 20000)) << server.Output();
    EXPECT_TRUE(server.OutputHas(" I  "));
    EXPECT_EQ(server.Stop(SIGINT), 0) << server.Output();

    // Esc at a terminal (a pseudo-terminal here); an arrow key is not Esc.
    int master = -1;
    pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        setenv("VANDRA_HOME", server.Home().c_str(), 1);
        execl(VandrasServer::Program().c_str(), "vandras", "-console", "-control_port", "0", (char*)nullptr);
        _exit(127);
    }
    std::string seen;
    auto readFor = [&](int ms) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            pollfd in = {master, POLLIN, 0};
            if (poll(&in, 1, 50) == 1) {
                char buffer[4096];
                ssize_t n = read(master, buffer, sizeof buffer);
                if (n > 0) seen.append(buffer, size_t(n));
            }
            if (seen.find("Initialization Completed") != std::string::npos && ms > 1000) return;
        }
    };
    readFor(20000);
    ASSERT_NE(seen.find("Initialization Completed"), std::string::npos) << seen;
    ASSERT_EQ(write(master, "\x1b[A", 3), 3);
    readFor(500);
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, WNOHANG), 0) << "an arrow key ended the server";
    ASSERT_EQ(write(master, "\x1b", 1), 1);
    bool ended = WaitFor(
        [&] {
            readFor(50);
            return waitpid(pid, &status, WNOHANG) == pid;
        },
        10000);
    if (!ended) kill(pid, SIGKILL), waitpid(pid, &status, 0);
    close(master);
    EXPECT_TRUE(ended) << seen;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << seen;
}

// Every start-up failure ends the program with its code and its message,
// before READY.
TEST(VandrasProgram, StartupFailureCodes)
{
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::function<void(VandrasServer&)> prepare;
        int code;
        std::string message;
    };
    int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 1), 0);
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    std::string busy = std::to_string(ntohs(address.sin_port));

    std::vector<Case> cases = {
        {"word before an option", {"word", "-control_port", "0"}, {}, 104, "comes before any option"},
        {"port that is no number", {"-control_port", "80x"}, {}, 104, "needs a port number"},
        {"value longer than its buffer", {"-conf_name", std::string(1040, 'n')}, {}, 104, "longer than 1039"},
        {"damaged product configuration",
         {},
         [](VandrasServer& s) { VandrasServer::Shell("echo garbage > '" + s.Home() + "/vandrag_product.qzc'"); },
         105,
         "Unable to load product configuration."},
        {"user configuration that is a folder",
         {},
         [](VandrasServer& s) {
             VandrasServer::Shell("rm -f '" + s.Home() + "/vandrag_user.qzc'; mkdir '" + s.Home() +
                                  "/vandrag_user.qzc'");
         },
         107,
         "Unable to load user configuration file."},
        {"port in use", {"-control_port", busy}, {}, 106, "Cannot start server on port - " + busy},
        {"bad certificate",
         {},
         [](VandrasServer& s) { VandrasServer::Shell("echo not-a-certificate > '" + s.Home() + "/server_cert.pem'"); },
         106,
         "Cannot start server on port - "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VandrasServer server;
        ASSERT_TRUE(WriteServerConfig(server.Home()));
        if (c.prepare) c.prepare(server);
        VandrasServer::Launch launch;
        launch.args = c.args;
        ASSERT_TRUE(server.Start(launch));
        EXPECT_EQ(server.WaitExit(30000), c.code) << server.Output();
        EXPECT_TRUE(server.OutputHas(c.message)) << server.Output();
        EXPECT_FALSE(server.WaitNotice("READY=1", 0));
        // The folder that was not a file is left as it was, nothing reset.
        if (c.code == 107) {
            struct stat st;
            EXPECT_EQ(stat((server.Home() + "/vandrag_user.qzc").c_str(), &st), 0);
            EXPECT_TRUE(S_ISDIR(st.st_mode));
            EXPECT_FALSE(server.OutputHas("corrupted"));
        }
    }
    close(listener);
}

// Files another account cannot read: a start-up error with the reason, never
// "corrupted" and a reset (the server runs as nobody here).
TEST(VandrasProgram, UnreadableConfigurationIsAnErrorNotAReset)
{
    if (geteuid() != 0 || VandrasServer::Shell("command -v setpriv >/dev/null") != 0)
        GTEST_SKIP() << "needs root and setpriv";
    std::vector<std::string> asNobody = {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"};
    {
        // The folder itself: nobody cannot enter it.
        VandrasServer server;
        ASSERT_TRUE(WriteServerConfig(server.Home()));
        VandrasServer::Shell("chmod 700 '" + server.Home() + "'");
        VandrasServer::Launch launch;
        launch.prefix = asNobody;
        ASSERT_TRUE(server.Start(launch));
        EXPECT_EQ(server.WaitExit(30000), 105) << server.Output();
        EXPECT_TRUE(server.OutputHas("Unable to load product configuration.")) << server.Output();
        EXPECT_TRUE(server.OutputHas("Permission denied")) << server.Output();
    }
    {
        // The user configuration (0600, root's): read error, no reset.
        VandrasServer server;
        ASSERT_TRUE(WriteServerConfig(server.Home()));
        std::string file = server.Home() + "/vandrag_user.qzc";
        VandrasServer::Shell("chmod 755 '" + server.Home() + "'; chmod 644 '" + server.Home() +
                             "/vandrag_product.qzc'; cp '" + file + "' '" + server.Base() + "/before'");
        VandrasServer::Launch launch;
        launch.prefix = asNobody;
        ASSERT_TRUE(server.Start(launch));
        EXPECT_EQ(server.WaitExit(30000), 107) << server.Output();
        EXPECT_TRUE(server.OutputHas("Unable to load user configuration file. Permission denied")) << server.Output();
        EXPECT_FALSE(server.OutputHas("corrupted"));
        EXPECT_EQ(VandrasServer::Shell("cmp -s '" + file + "' '" + server.Base() + "/before'"), 0);
        struct stat st;
        EXPECT_NE(stat((file + ".bak").c_str(), &st), 0);
    }
    {
        // Damaged and the folder not writable for nobody: the reset fails (108).
        VandrasServer server;
        ASSERT_TRUE(WriteServerConfig(server.Home()));
        VandrasServer::Shell("chmod 755 '" + server.Home() + "'; chmod 644 '" + server.Home() +
                             "/vandrag_product.qzc'; echo damaged > '" + server.Home() +
                             "/vandrag_user.qzc'; chmod 644 '" + server.Home() + "/vandrag_user.qzc'");
        VandrasServer::Launch launch;
        launch.prefix = asNobody;
        ASSERT_TRUE(server.Start(launch));
        EXPECT_EQ(server.WaitExit(30000), 108) << server.Output();
        EXPECT_TRUE(server.OutputHas("User configuration file is corrupted.")) << server.Output();
        EXPECT_TRUE(server.OutputHas("Unable to reset user configuration file.")) << server.Output();
    }
}

// A user configuration far larger than any (a sparse file of 2 GiB) is no
// damage to reset: the start fails with the reason and the file stays.
TEST(VandrasProgram, OversizedUserConfigurationIsRefusedAndLeftAsItIs)
{
    VandrasServer server;
    ASSERT_TRUE(WriteServerConfig(server.Home()));
    const std::string file = server.Home() + "/vandrag_user.qzc";
    ASSERT_EQ(truncate(file.c_str(), 2ll << 30), 0);
    ASSERT_TRUE(server.Start());
    EXPECT_EQ(server.WaitExit(30000), 107) << server.Output();
    EXPECT_TRUE(server.OutputHas("is larger than a configuration may be (256 MiB): it is refused and left as it is"))
        << server.Output();
    EXPECT_FALSE(server.OutputHas("corrupted"));
    struct stat st;
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 2ll << 30);
    EXPECT_LT(st.st_blocks, 1024) << "still sparse";
    EXPECT_NE(stat((file + ".bak").c_str(), &st), 0) << "no dense copy of it";
}

// A second server on the same configuration folder is refused; the first
// goes on undisturbed. A damaged user configuration is reset and the server starts.
TEST(VandrasProgram, SecondInstanceIsRefusedAndDamagedConfigurationReset)
{
    VandrasServer first;
    ASSERT_TRUE(WriteServerConfig(first.Home()));
    VandrasServer::Shell("echo damaged > '" + first.Home() + "/vandrag_user.qzc'");
    ASSERT_TRUE(first.StartReady()) << first.Output();
    EXPECT_TRUE(first.OutputHas("User configuration file is corrupted.")) << first.Output();
    EXPECT_TRUE(first.OutputHas("Reseting the current user profile to the default configuration."));

    VandrasServer second(first.Home());
    ASSERT_TRUE(second.Start());
    EXPECT_EQ(second.WaitExit(30000), 101) << second.Output();
    EXPECT_TRUE(second.OutputHas("Another Vandra server is running with the configuration folder")) << second.Output();

    ZRK_VandraInterface client;
    uint32_t err = 0, status = 0;
    ASSERT_EQ(client.Connect("127.0.0.1", first.Port(), 10000, &err), 1);
    EXPECT_EQ(client.GetStatus(&status), 1);
    EXPECT_EQ(first.Stop(), 0);
}

// A damaged user configuration is reset only once a copy of it is kept: one
// line names the copies (and the password file's) and what the reset
// dropped, the next how to put them back, which works. Without a copy
// nothing is reset (108) and the file stays as it was.
TEST(VandrasProgram, ADamagedConfigurationIsResetOnlyWithItsCopyKept)
{
    VandrasServer server;
    ASSERT_TRUE(WriteServerConfig(server.Home(), [](WPQ_Config&, ZRK_ClsConfigUser& user) {
        uint32_t id = 0;
        user.GetCommandList()->AddCommand("Kept Command", &id);
    }));
    const std::string file = server.Home() + "/vandrag_user.qzc", password = server.Home() + "/admin_password";
    VandrasServer::Shell("cp '" + file + "' '" + server.Base() + "/whole' && echo " + kAdminPassword + " > '" +
                         password + "' && echo damaged > '" + file + "' && mkdir '" + file + ".bak.tmp'");
    ASSERT_TRUE(server.Start());
    EXPECT_EQ(server.WaitExit(30000), 108) << server.Output();
    EXPECT_TRUE(
        server.OutputHas("No copy of the damaged file " + file + " could be kept beside it: it is left as it is"))
        << server.Output();
    EXPECT_EQ(VandrasServer::Shell("grep -qx damaged '" + file + "'"), 0) << "the file is as it was";

    VandrasServer::Shell("rmdir '" + file + ".bak.tmp'");
    ASSERT_TRUE(server.StartReady()) << server.Output();
    EXPECT_TRUE(server.OutputHas("The damaged user configuration is kept as " + file +
                                 ".bak. The reset dropped its commands, periodic jobs, batch commands, space monitors, "
                                 "network shares, server users and settings (ports, logons, mail, database, web "
                                 "interface), and the administrative account gets a new password (the one before is "
                                 "kept as " +
                                 password + ".bak)."))
        << server.Output();
    EXPECT_TRUE(server.OutputHas("stop the server, copy " + file + ".bak back to " + file + " and " + password +
                                 ".bak back to " + password + ", and start it."))
        << server.Output();
    EXPECT_EQ(VandrasServer::Shell("grep -qx damaged '" + file + ".bak' && grep -qx " + kAdminPassword + " '" +
                                   password + ".bak' && ! grep -qx " + kAdminPassword + " '" + password + "'"),
              0);
    EXPECT_EQ(server.Stop(), 0);

    // What the line says, done with a whole copy in place of the damaged one.
    VandrasServer::Shell("cp '" + server.Base() + "/whole' '" + file + ".bak' && cp '" + file + ".bak' '" + file +
                         "' && cp '" + password + ".bak' '" + password + "'");
    ASSERT_TRUE(server.StartReady()) << server.Output();
    auto admin = LoginClient(server.Port());
    ASSERT_TRUE(admin) << "the password of admin_password opens it again";
    ZRK_ConfigObj* command = nullptr;
    EXPECT_EQ(admin->ZRK_VandraClient::GetCommandObj("Kept Command", &command), 1) << "the command is back";
    delete command;
    EXPECT_EQ(server.Stop(), 0);
}

// The lock is the configuration folder itself: nothing a user can remove
// lets a second server in. A second server on another folder that shares
// the first's reports folder and port fails at the port, before its report
// store tidies the folder under the first.
TEST(VandrasProgram, NothingLetsASecondServerAtTheFirstsStore)
{
    VandrasServer first;
    ASSERT_TRUE(WriteServerConfig(first.Home()));
    ASSERT_TRUE(first.StartReady()) << first.Output();
    const std::string reports = first.Home() + "/reports";
    const std::string upload = reports + "/upload_00000000000000aa.qzr";
    VandrasServer::Shell("echo uploading > '" + upload + "'; rm -f '" + first.Home() + "/vandras.lock'");

    VandrasServer second(first.Home());
    ASSERT_TRUE(second.Start());
    EXPECT_EQ(second.WaitExit(30000), 101) << second.Output();

    VandrasServer third;
    ASSERT_TRUE(WriteServerConfig(third.Home(),
                                  [&](WPQ_Config&, ZRK_ClsConfigUser& user) { user.SetReportsDir(reports.c_str()); }));
    VandrasServer::Launch launch;
    launch.args = {"-control_port", std::to_string(first.Port())};
    ASSERT_TRUE(third.Start(launch));
    EXPECT_EQ(third.WaitExit(30000), 106) << third.Output();
    struct stat st;
    EXPECT_EQ(stat(upload.c_str(), &st), 0) << "the first server's upload is still there";
    EXPECT_EQ(first.Stop(), 0);
}

// A configuration or reports folder that others than its owner may change
// is refused at the start with the reason: what it holds could be planted
// or removed under the server.
TEST(VandrasProgram, FoldersOthersMayChangeAreRefused)
{
    struct Case {
        const char* what;
        std::function<void(VandrasServer&)> prepare;
        int code;
        std::string message;
    } cases[] = {
        {"group-writable configuration folder", [](VandrasServer& s) { chmod(s.Home().c_str(), 0775); }, 107,
         "is refused: group or others may write it (mode 775)"},
        {"world-writable configuration folder", [](VandrasServer& s) { chmod(s.Home().c_str(), 01777); }, 107,
         "is refused: group or others may write it (mode 1777)"},
        {"world-writable reports folder",
         [](VandrasServer& s) {
             const std::string reports = s.Base() + "/shared-reports";
             mkdir(reports.c_str(), 0777);
             chmod(reports.c_str(), 0777);
             WriteServerConfig(s.Home(),
                               [&](WPQ_Config&, ZRK_ClsConfigUser& user) { user.SetReportsDir(reports.c_str()); });
         },
         106, "the reports directory "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VandrasServer server;
        ASSERT_TRUE(WriteServerConfig(server.Home()));
        c.prepare(server);
        ASSERT_TRUE(server.Start());
        EXPECT_EQ(server.WaitExit(30000), c.code) << server.Output();
        EXPECT_TRUE(server.OutputHas(c.message)) << server.Output();
        EXPECT_TRUE(server.OutputHas("make it writable by its owner only (chmod go-w")) << server.Output();
    }
}

// A folder of another account than the server's (and not root's) is refused
// with its owner and the command that runs the server as that owner.
TEST(VandrasProgram, AnotherAccountsFolderIsRefusedWithTheCommandThatWorks)
{
    if (geteuid() != 0) GTEST_SKIP() << "needs root";
    VandrasServer other;
    ASSERT_TRUE(WriteServerConfig(other.Home()));
    ASSERT_EQ(VandrasServer::Shell("chown -R daemon: '" + other.Home() + "'"), 0);
    VandrasServer::Launch asNobody;
    asNobody.prefix = {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"};
    ASSERT_TRUE(other.Start(asNobody));
    EXPECT_EQ(other.WaitExit(30000), 107) << other.Output();
    // The command it suggests needs no sudo, and works: run by root with
    // -setup added, it writes the configuration as daemon.
    const std::string suggested =
        "run the server as daemon, without capabilities: setpriv --reuid=daemon --regid=daemon --init-groups env "
        "VANDRA_HOME=" +
        other.Home() + " ";
    const std::string output = other.Output();
    const size_t at = output.find(suggested);
    ASSERT_NE(at, std::string::npos) << output;
    EXPECT_NE(output.find("it belongs to the account daemon, not to this account (nobody) nor to root"),
              std::string::npos)
        << output;
    const size_t start = at + std::string("run the server as daemon, without capabilities: ").size();
    const std::string command = output.substr(start, output.find('\n', start) - start);
    ASSERT_EQ(VandrasServer::Shell(command + " -setup >/dev/null 2>&1"), 0) << command;
    EXPECT_NE(VandrasServer::Shell("find '" + other.Home() + "' ! -user daemon | grep -q ."), 0)
        << "a file the suggested command wrote is not daemon's";
}

// The service shell in process: a second controller of the process is refused (101).
TEST(VandrasProgram, SecondControllerOfTheProcessIsRefused)
{
    zrktest::ScratchDir dir;
    ASSERT_TRUE(WriteServerConfig(dir.Path()));
    HomeScope home(dir.Path());
    char a0[] = "vandras", a1[] = "-control_port", a2[] = "0";
    char* argv[] = {a0, a1, a2, nullptr};
    uint32_t code = 0;
    ASSERT_EQ(ZRK_VandraProcess::StartController(3, argv, &code), 1) << code;
    EXPECT_EQ(ZRK_VandraProcess::StartController(3, argv, &code), 0);
    EXPECT_EQ(code, 101u);
    EXPECT_EQ(ZRK_VandraProcess::StopController(), 1);
}

// The unit file of the tree, with its program in the build tree and the
// drop-in of file actions beside it, passes systemd's own check and asks
// for what the server does: the unit reads every file and writes PAM's
// audit record, the capabilities root's start keeps too; the drop-in adds
// the write capabilities of file actions. The install makes the unit from
// this template for its prefix; here ExecStart names the build's program.
TEST(VandrasProgram, UnitFileVerifies)
{
    const char* source = getenv("VANDRA_SOURCE_DIR");
    const std::string packaging = std::string(source ? source : ".") + "/packaging/";
    const std::string unit = packaging + "vandras.service.in", dropIn = packaging + "vandras-file-actions.conf";
    auto read = [](const std::string& path) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    const std::string text = read(unit), added = read(dropIn);
    ASSERT_FALSE(text.empty()) << unit;
    for (const char* line : {"Type=notify", "NoNewPrivileges=yes", "ProtectSystem=full", "PrivateTmp=yes",
                             "StateDirectory=vandra", "Environment=VANDRA_HOME=/var/lib/vandra"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    std::string kept;
    for (size_t i = 0; i < ZRK_VandraAccount::kCapabilityCount; ++i)
        kept += std::string(i ? " " : "") + ZRK_VandraAccount::kCapabilityNames[i];
    const std::string write = "CAP_DAC_OVERRIDE CAP_CHOWN CAP_FOWNER";
    for (const char* key : {"AmbientCapabilities=", "CapabilityBoundingSet="}) {
        EXPECT_NE(text.find("\n" + std::string(key) + kept + "\n"), std::string::npos) << key << kept;
        EXPECT_NE(added.find("\n" + std::string(key) + write + "\n"), std::string::npos) << key << write;
    }
    EXPECT_EQ((text + added).find("CAP_FSETID"), std::string::npos);
    if (VandrasServer::Shell("command -v systemd-analyze >/dev/null") != 0) GTEST_SKIP() << "no systemd-analyze";
    zrktest::ScratchDir dir;
    std::string local = dir / "vandras.service";
    VandrasServer::Shell("sed 's|^ExecStart=.*|ExecStart=" + VandrasServer::Program() + "|' '" + unit + "' > '" +
                         local + "' && mkdir '" + local + ".d' && cp '" + dropIn + "' '" + local +
                         ".d/file-actions.conf'");
    // Its Documentation is our manual page, which the build makes in man/.
    const std::string program = VandrasServer::Program();
    const std::string manPath = program.substr(0, program.rfind("/bin/")) + "/man";
    EXPECT_EQ(VandrasServer::Shell("MANPATH='" + manPath + "' systemd-analyze verify '" + local + "' > '" +
                                   dir / "verify.log" + "' 2>&1"),
              0);
    EXPECT_EQ(read(dir / "verify.log"), "");
}
