// The account the real vandras runs as and what it passes on: root becomes
// only the server's own account (here nobody, named by -account), which
// keeps only reading every folder and the audit record; the programs the
// server starts hold no capability; a folder of another account is refused
// with the command that works; copies are never set-id files.
#include "VandrasTestKit.h"

#include "ZRK_ConfigImage.h"
#include "commands/ZRK_CopyCommand.h"
#include "protocol/ZRK_VandraClient.h"

#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/stat.h>

#include <fstream>
#include <map>
#include <sstream>

using namespace vandratest;

namespace
{

// The "Name:\tvalue" lines of a /proc status file.
std::map<std::string, std::string> StatusFields(const std::string& path)
{
    std::map<std::string, std::string> fields;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        const size_t value = line.find_first_not_of(" \t", colon + 1);
        fields[line.substr(0, colon)] = value == std::string::npos ? "" : line.substr(value);
    }
    return fields;
}

uint64_t Hex(const std::string& text)
{
    return text.empty() ? ~uint64_t(0) : std::stoull(text, nullptr, 16);
}

std::string Text(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string ImageText(const ZRK_ConfigObj* object)
{
    std::vector<uint8_t> image;
    uint32_t err = 0;
    ZRK_ConfigImage::Write(*object, image, ZRK_ConfigLimits(), &err);
    return std::string(image.begin(), image.end());
}

bool NeedsRoot()
{
    return geteuid() != 0 || VandrasServer::Shell("command -v setpriv >/dev/null") != 0;
}

// Gives the server's folder to nobody, as the package gives /var/lib/vandra
// to its account.
void GiveToNobody(const VandrasServer& server)
{
    VandrasServer::Shell("chown -R nobody:nogroup '" + server.Home() + "' && chmod 750 '" + server.Home() + "'");
}

const std::string kForeign = " ! -user nobody | grep -q .";

// Starts the command and waits for its run's end: its status and its log.
std::pair<uint32_t, std::string> RunCommand(ZRK_VandraInterface* client, const char* name)
{
    uint32_t taskId = 0, state = 0, last = 0, report = 0, files = 0, errors = 0;
    EXPECT_EQ(client->StartCommand(name, 0, 0, &taskId), 1) << name;
    EXPECT_TRUE(WaitFor(
        [&] {
            return client->GetCommandStatusEx(name, &state, &last, &report, &files, &errors) == 1 && last == taskId &&
                   !ZRK_ClsTask::IsLive(state);
        },
        30000));
    ZRK_ConfigObj* log = nullptr;
    EXPECT_EQ(static_cast<ZRK_VandraClient*>(client)->GetCommandErrorsObj(name, &log), 1);
    std::unique_ptr<ZRK_ConfigObj> owned(log);
    return {state, log ? ImageText(log) : std::string()};
}

} // namespace

// root on a folder of an account that is not the server's own starts
// nothing and makes nothing there; it names the owner and the line that
// starts the server as that owner, which does so without a capability.
TEST(VandrasAccount, RootRefusesTheFolderOfAnotherAccount)
{
    if (NeedsRoot()) GTEST_SKIP() << "needs root and setpriv";
    struct Case {
        const char* what;
        std::vector<std::string> args;
        bool console;
        int code;
        std::string message;
    } cases[] = {
        {"service",
         {},
         false,
         107,
         "is refused: it belongs to the account nobody, not to root: run the server as nobody"},
        {"setup", {"-setup", "-web", "on"}, false, 107, "(root runs the server only as its own account vandra"},
        {"console", {}, true, 1, "without capabilities: setpriv --reuid=nobody --regid=nogroup --init-groups env"},
        {"-account naming no account",
         {"-account", "no-such-account-here"},
         false,
         104,
         "-account names no account of this system - no-such-account-here"},
        {"-account without a name", {"-account"}, true, 104, "-account needs the name of the server's account"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VandrasServer server;
        ASSERT_TRUE(WriteServerConfig(server.Home()));
        GiveToNobody(server);
        VandrasServer::Launch launch;
        launch.args = c.args;
        launch.console = c.console;
        ASSERT_TRUE(server.Start(launch));
        EXPECT_EQ(server.WaitExit(30000), c.code) << server.Output();
        EXPECT_TRUE(server.OutputHas(c.message)) << server.Output();
        EXPECT_NE(VandrasServer::Shell("find '" + server.Home() + "'" + kForeign), 0) << "root made a file there";
    }

    // The line it gives starts the server as nobody, with no capability at all.
    VandrasServer server;
    ASSERT_TRUE(WriteServerConfig(server.Home()));
    GiveToNobody(server);
    ASSERT_TRUE(server.Start());
    ASSERT_EQ(server.WaitExit(30000), 107);
    const std::string output = server.Output();
    const size_t from = output.find("setpriv --reuid=nobody");
    const size_t to = output.find(" (root runs", from);
    ASSERT_NE(to, std::string::npos) << output;
    const std::string line = output.substr(from, to - from);
    EXPECT_NE(line.find("env VANDRA_HOME=" + server.Home() + " " + VandrasServer::Program() + " -control_port 0"),
              std::string::npos)
        << line;
    VandrasServer::Launch given;
    given.prefix = {"sh", "-c", "exec " + line};
    given.autoPort = false;
    ASSERT_TRUE(server.StartReady(given)) << server.Output();
    auto status = StatusFields("/proc/" + std::to_string(server.Pid()) + "/status");
    EXPECT_EQ(status["Uid"].substr(0, 5), "65534") << status["Uid"];
    for (const char* set : {"CapInh", "CapPrm", "CapEff", "CapAmb"})
        EXPECT_EQ(Hex(status[set]), 0u) << set << " " << status[set];
    EXPECT_EQ(server.Stop(), 0) << server.Output();
}

// The server's account holds reading every folder and the audit record, and
// the programs it starts hold no capability: when root starts it on the
// account's folder (-account nobody: the account becomes the server's own),
// and when it is started as the account with the unit's ambient
// capabilities, as systemd does. Every file stays the account's.
TEST(VandrasAccount, TheServersProgramsHoldNoCapability)
{
    if (NeedsRoot()) GTEST_SKIP() << "needs root and setpriv";
    const std::vector<std::string> asUnder = {"setpriv",
                                              "--reuid=nobody",
                                              "--regid=nogroup",
                                              "--clear-groups",
                                              "--no-new-privs",
                                              "--inh-caps=+dac_read_search,+audit_write",
                                              "--ambient-caps=+dac_read_search,+audit_write"};
    const struct {
        const char* what;
        std::vector<std::string> prefix;
    } cases[] = {{"root on the account's folder", {}}, {"the account with the unit's capabilities", asUnder}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        VandrasServer server;
        const std::string tree = server.Base() + "/tree", out = server.Base() + "/out";
        MakeTree(tree, 1);
        VandrasServer::Shell("mkdir -m 755 '" + out + "' && chown nobody '" + out + "'");
        ASSERT_TRUE(WriteServerConfig(server.Home(), [&](WPQ_Config&, ZRK_ClsConfigUser& user) {
            ZRK_ClsCommand* command = nullptr;
            user.GetCommand(AddCommand(&user, "Caps", tree), &command);
            command->SetProcessMode(ZRK_PROCESS_EXECUTE);
            command->SetActionValue(("/bin/sh -c 'grep ^Cap /proc/self/status > " + out + "/caps' sh").c_str());
        }));
        GiveToNobody(server);
        VandrasServer::Launch console;
        console.console = true;
        console.prefix = c.prefix;
        console.args = {"-account", "nobody"};
        // The socket stays in the test's folder, not in the machine's /run/vandra.
        console.env = {"VANDRA_SOCKET=" + server.LocalSocket()};
        ASSERT_TRUE(server.StartReady(console)) << server.Output();
        EXPECT_EQ(server.OutputHas("running as nobody, the owner of the configuration folder"), c.prefix.empty());
        auto status = StatusFields("/proc/" + std::to_string(server.Pid()) + "/status");
        EXPECT_EQ(status["Uid"].substr(0, 5), "65534") << status["Uid"];
        EXPECT_EQ(Hex(status["CapEff"]), (uint64_t(1) << CAP_DAC_READ_SEARCH) | (uint64_t(1) << CAP_AUDIT_WRITE))
            << status["CapEff"];
        EXPECT_EQ(Hex(status["CapPrm"]), Hex(status["CapEff"]));
        EXPECT_EQ(Hex(status["CapInh"]), 0u) << status["CapInh"];
        EXPECT_EQ(Hex(status["CapAmb"]), 0u) << status["CapAmb"];
        EXPECT_EQ(status["NoNewPrivs"], "1");

        auto admin = LoginClient(server.Port());
        ASSERT_TRUE(admin);
        EXPECT_EQ(RunCommand(admin.get(), "Caps").first, uint32_t(ZRK_STATUS_COMPLETED));
        const auto caps = StatusFields(out + "/caps");
        ASSERT_EQ(caps.size(), 5u) << Text(out + "/caps");
        for (const char* set : {"CapInh", "CapPrm", "CapEff", "CapAmb"})
            EXPECT_EQ(Hex(caps.at(set)), 0u) << set << " " << caps.at(set);
        EXPECT_EQ(server.Stop(), 0) << server.Output();
        EXPECT_NE(VandrasServer::Shell("find '" + server.Home() + "'" + kForeign), 0) << "a file is not nobody's";
    }
}

// root's -setup and start on the folder of the server's account work as
// that account. Its copies read what the account could not (the default:
// reading every file), never make a set-id file (the run's log says so),
// and a copy the system refuses ends "Completed With Errors" with the file
// named.
TEST(VandrasAccount, CopiesOfTheServersAccount)
{
    if (NeedsRoot()) GTEST_SKIP() << "needs root and setpriv";
    VandrasServer server;
    const std::string tree = server.Base() + "/tree";
    const std::string copies = server.Base() + "/copies", closed = server.Base() + "/closed";
    // root's set-user-ID program and a file only root may read.
    VandrasServer::Shell("mkdir '" + tree + "' && cp /usr/bin/id '" + tree + "/id' && chmod 4755 '" + tree +
                         "/id' && echo secret > '" + tree + "/secret' && chmod 600 '" + tree + "/secret' && mkdir -m " +
                         "755 '" + closed + "' '" + copies + "' && chown nobody '" + copies + "'");
    ASSERT_TRUE(WriteServerConfig(server.Home(), [&](WPQ_Config&, ZRK_ClsConfigUser& user) {
        for (const auto& [name, folder] : {std::pair{"Copy", copies}, std::pair{"Refused", closed}}) {
            ZRK_ClsCommand* command = nullptr;
            user.GetCommand(AddCommand(&user, name, tree), &command);
            command->SetProcessMode(ZRK_PROCESS_COPY);
            command->SetActionValue(folder.c_str());
            command->GetCopyCommand()->SetCopyMetaData(ZRK_COPY_ATTRIBUTES);
        }
    }));
    GiveToNobody(server);
    const std::string foreign = "find '" + server.Home() + "'" + kForeign;

    VandrasServer::Launch setup;
    setup.args = {"-setup", "-account", "nobody"};
    setup.autoPort = false;
    setup.env = {"VANDRA_SOCKET=" + server.LocalSocket()};
    ASSERT_TRUE(server.Start(setup));
    EXPECT_EQ(server.WaitExit(30000), 0) << server.Output();
    EXPECT_TRUE(server.OutputHas("running as nobody, the owner of the configuration folder")) << server.Output();
    EXPECT_NE(VandrasServer::Shell(foreign), 0) << "a file the setup made is not nobody's";

    VandrasServer::Launch start;
    start.args = {"-account", "nobody"};
    start.env = {"VANDRA_SOCKET=" + server.LocalSocket()};
    ASSERT_TRUE(server.StartReady(start)) << server.Output();
    auto admin = LoginClient(server.Port());
    ASSERT_TRUE(admin);

    auto [copied, copyLog] = RunCommand(admin.get(), "Copy");
    EXPECT_EQ(copied, uint32_t(ZRK_STATUS_COMPLETED_WITH_ERRORS));
    EXPECT_NE(copyLog.find(tree + "/id"), std::string::npos) << copyLog;
    EXPECT_NE(copyLog.find("Set-user-ID and set-group-ID bits not copied"), std::string::npos) << copyLog;
    std::string id, secret;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(copies)) {
        if (entry.path().filename() == "id") id = entry.path();
        if (entry.path().filename() == "secret") secret = entry.path();
    }
    ASSERT_FALSE(id.empty());
    struct stat st;
    ASSERT_EQ(stat(id.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0755u);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(Text(secret), "secret\n") << "the account reads every file";

    auto [refused, refusedLog] = RunCommand(admin.get(), "Refused");
    EXPECT_EQ(refused, uint32_t(ZRK_STATUS_COMPLETED_WITH_ERRORS));
    EXPECT_NE(refusedLog.find(tree + "/secret"), std::string::npos) << refusedLog;
    EXPECT_NE(refusedLog.find("Permission denied"), std::string::npos) << refusedLog;
    EXPECT_NE(VandrasServer::Shell("find '" + closed + "' -type f | grep -q ."), 0) << "nothing written there";

    EXPECT_EQ(server.Stop(), 0) << server.Output();
    EXPECT_NE(VandrasServer::Shell(foreign), 0) << "a file the server made is not nobody's";
}
