// A new administrator's first steps with the built programs: a server on a
// fresh configuration folder (nothing prepared: its defaults), its written
// password over TCP, the reasons of failures on the tool's screen.
#include "VandraServerKit.h"

namespace fs = std::filesystem;

namespace
{

std::string AdminPassword(const std::string& home)
{
    std::string text = VandraRead(home + "/admin_password");
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

} // namespace

// The default logon settings (operating-system logons, mode 1) take the
// administrative account's written password over TCP; a wrong one is refused.
TEST_F(VandraServerTest, AFreshServerTakesItsWrittenPasswordOverTcp)
{
    ASSERT_TRUE(m_server.StartReady()) << m_server.Output();
    const std::string password = AdminPassword(m_server.Home());
    ASSERT_EQ(password.size(), 20u);
    const std::vector<std::string> tcp = {"-server_status", "-host", "127.0.0.1", "-port",
                                          std::to_string(m_server.Port())};
    VandraResult r = RunVandra(tcp, m_home, {"VANDRA_PASSWORD=" + password});
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_TRUE(Has(r, "Connected To: Vandra Server v")) << r.out;
    EXPECT_TRUE(Has(r, "\nStatus ")) << r.out;
    EXPECT_TRUE(m_server.OutputHas("admin@")) << m_server.Output();
    // The password in the environment is what was asked for: no login over
    // the local socket as the calling account instead.
    r = RunVandra(tcp, m_home, {"VANDRA_PASSWORD=wrong-" + password, "VANDRA_SOCKET=" + m_server.LocalSocket()});
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_TRUE(Has(r, "Vandra Server authentication failed.")) << r.out;
}

// What was tried and why it failed: the socket, the host and port.
TEST_F(VandraServerTest, FailuresToReachAServerSayWhatWasTriedAndWhy)
{
    ASSERT_TRUE(m_server.StartReady()) << m_server.Output();
    const std::string port = std::to_string(m_server.Port());
    const std::string socket = m_server.LocalSocket();
    // Killed: its socket stays behind, with nobody listening.
    m_server.Kill();
    // No server runs: no password is asked for, the tool says nobody listens.
    VandraResult r = RunVandra({"-server_status", "-host", "127.0.0.1", "-port", port}, m_home,
                               {"VANDRA_SOCKET=" + m_home + "/none.sock"});
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_TRUE(Has(r, "\nCannot connect to Vandra Server @ 127.0.0.1:" + port +
                           "\nReason: no server is listening at "
                           "127.0.0.1:" +
                           port + ".\n"))
        << r.out;
    EXPECT_TRUE(
        Has(r, "The local socket (a login without a password): no server is listening at " + m_home + "/none.sock.\n"))
        << r.out;
    EXPECT_FALSE(Has(r, "No password")) << r.out;
    // A socket left behind by a server that is gone.
    r = RunVandra({"-server_status"}, m_home, {"VANDRA_SOCKET=" + socket});
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_TRUE(Has(r, "Cannot connect to Vandra Server @ local:" + socket + "\nReason: no server is listening at " +
                           socket + ".\n"))
        << r.out;

    // A server that runs, a socket another account may not reach.
    ASSERT_TRUE(m_server.StartReady()) << m_server.Output();
    std::string nobodyHome = VandraScratch("nobody-new");
    chmod(nobodyHome.c_str(), 0777);
    chmod(m_server.Home().c_str(), 0700);
    r = RunVandra({"-server_status", "-host", "127.0.0.1", "-port", std::to_string(m_server.Port())}, nobodyHome,
                  {"VANDRA_SOCKET=" + m_server.LocalSocket()},
                  {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"});
    chmod(m_server.Home().c_str(), 0755);
    fs::remove_all(nobodyHome);
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_TRUE(Has(r, "No password to log in to Vandra Server as admin at 127.0.0.1:" +
                           std::to_string(m_server.Port()) + ": set VANDRA_PASSWORD"))
        << r.out;
    EXPECT_TRUE(
        Has(r, "The local socket (a login without a password): permission denied on " + m_server.LocalSocket() + ".\n"))
        << r.out;
}

// Without systemd, the server's account listens where the unit puts its
// socket, /run/vandra (root's start makes it), so that a local account's
// vandra reaches it with no setting; a start as the account without that
// folder says so and listens in its own folder. Each run has a /run of its
// own (a mount namespace), where the tool runs too.
TEST_F(VandraServerTest, LocalAccountsReachTheServersAccountAtRunVandra)
{
    if (geteuid() != 0) GTEST_SKIP() << "needs root";
    if (vandratest::VandrasServer::Shell("unshare --mount true 2>/dev/null") != 0)
        GTEST_SKIP() << "no mount namespace here";
    const std::string ownRun = "mount -t tmpfs tmpfs /run && exec env -u VANDRA_SOCKET ";
    const struct {
        const char* what;
        std::string start; // after ownRun, before the program
        bool reached;
    } cases[] = {{"root on the account's folder", "", true},
                 {"the account itself", "setpriv --reuid=nobody --regid=nogroup --clear-groups ", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        vandratest::VandrasServer server;
        ASSERT_TRUE(vandratest::WriteServerConfig(server.Home()));
        vandratest::VandrasServer::Shell("chown -R nobody:nogroup '" + server.Home() + "'");
        vandratest::VandrasServer::Launch launch;
        launch.prefix = {
            "unshare", "--mount", "--propagation", "private", "sh", "-c", ownRun + c.start + "\"$0\" \"$@\""};
        launch.args = {"-account", "nobody"};
        ASSERT_TRUE(server.StartReady(launch)) << server.Output();
        const std::string runVandra = "/proc/" + std::to_string(server.Pid()) + "/root/run/vandra";
        struct stat st;
        EXPECT_EQ(stat(runVandra.c_str(), &st) == 0 && st.st_uid == 65534 && (st.st_mode & 07777) == 0755, c.reached);
        EXPECT_EQ(server.OutputHas("The folder /run/vandra of the local socket is missing: local accounts cannot reach "
                                   "this server (as root: install -d -o nobody -g nogroup -m 0755 /run/vandra); it "
                                   "listens at " +
                                   server.LocalSocket()),
                  !c.reached)
            << server.Output();
        // daemon, a local account of no rights, with nothing set.
        const std::string home = VandraScratch("daemon");
        chmod(home.c_str(), 0777);
        VandraResult r =
            RunVandra({"-server_status"}, home, {},
                      {"nsenter", "--target", std::to_string(server.Pid()), "--mount", "--", "setpriv",
                       "--reuid=daemon", "--regid=daemon", "--clear-groups", "env", "-u", "VANDRA_SOCKET"});
        std::filesystem::remove_all(home);
        EXPECT_EQ(r.code, c.reached ? 0 : 1) << r.out;
        EXPECT_EQ(Has(r, "Connected To: Vandra Server v"), c.reached) << r.out;
        EXPECT_TRUE(server.OutputHas("daemon@") == c.reached) << server.Output();
        EXPECT_EQ(server.Stop(), 0) << server.Output();
    }
}

// A command the server cannot start: the tool prints the server's reason.
TEST_F(VandraServerTest, AFailedStartPrintsTheServersReason)
{
    StartServer([](WPQ_Config&, ZRK_ClsConfigUser& user) {
        uint32_t id = 0;
        user.GetCommandList()->AddCommand("Empty Inputs", &id);
    });
    for (const char* option : {"-server_execute_command", "-server_start_command"}) {
        SCOPED_TRACE(option);
        VandraResult r = Tcp({option, "Empty", "Inputs"});
        EXPECT_EQ(r.code, 1) << r.out;
        EXPECT_TRUE(Has(r, "Unable to start command: Empty Inputs\nVandra Server: Cannot Start Command: Empty "
                           "Inputs (no inputs - Empty Inputs)\n"))
            << r.out;
    }
}
