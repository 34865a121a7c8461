// Logging in as vandra does: over the local socket as the calling account,
// over TCP with VANDRA_PASSWORD, -password or the connect dialog; the views
// then show what the server says. A failed connect tells its reason once;
// a server whose certificate changed is not tried again until the user
// trusts it.
#include "ClnTestKit.h"
#include "ZRK_Dck.h"
#include "ZRK_NetTlsContext.h"
#include "dialogs/ZRK_ClientConnectDlg.h"
#include "widgets/ZRK_ClientLogView.h"
#include "widgets/ZRK_StatusList.h"
#include "window/ZRK_ClsCmdView.h"

#include <QLineEdit>
#include <QSpinBox>
#include <QtTest/QTest>

#include <arpa/inet.h>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <unistd.h>

using vandratest::kAdminPassword;

namespace
{

// GoogleTest builds a new fixture object for each test, so no two tests share a Scratch. As a
// fixture member it also outlives the servers and windows, which are locals of the test bodies.
class ClnLoginTest : public ::testing::Test
{
  protected:
    clntest::Scratch m_scratch;
};

// Two commands and a monitor beside the default command.
void TwoCommands(WPQ_Config&, ZRK_ClsConfigUser& user)
{
    // With the default command these two make three, the least number ExpectServerState accepts. A
    // test that calls it therefore starts its server with this function.
    vandratest::AddCommand(&user, "Alpha", "/tmp");
    vandratest::AddCommand(&user, "Beta", "/usr/share");
    ZRK_SpaceMon monitor;
    monitor.SetPath("/tmp");
    ZRK_ConfigObj settings("SpaceMon");
    monitor.Serialize(&settings, 0);
    user.GetSpaceMonitors()->AddMonitorA(&settings);
}

// The messages of the window's own message log.
std::vector<std::string> Messages(ZRK_VandraCln* window)
{
    std::vector<std::string> texts;
    for (const tagZRK_ERROR_DESCR& m : window->GetMessageLog()->CopyMessages())
        texts.emplace_back(m.text);
    return texts;
}

size_t CountMessages(ZRK_VandraCln* window, const std::string& part)
{
    size_t n = 0;
    // Adds 1 for a message that contains the part, however often it occurs in that message: the
    // result counts messages, not matches.
    for (const std::string& m : Messages(window))
        n += m.find(part) != std::string::npos;
    return n;
}

// The window shows what the server's own answers say: the counters of
// GetStatusEx, the commands of GetCommandList in their order, and its
// debug log.
void ExpectServerState(ZRK_VandraCln* window, vandratest::VandrasServer& server)
{
    // Being connected does not mean the first status has arrived, so wait until the counter has
    // text. A failed ASSERT here leaves only this helper; the calling test goes on.
    ASSERT_TRUE(guitest::WaitFor([&] { return !clntest::Counter(&*window, "Commands").isEmpty(); }));
    auto admin = clntest::Admin(server);
    ASSERT_TRUE(admin);
    ZRK_ConfigObj *status = nullptr, *commands = nullptr, *monitors = nullptr;
    ASSERT_TRUE(admin->GetStatusEx(&status, &commands, &monitors));
    // The three objects come back as raw pointers and are the caller's to delete. Only the status
    // is read below.
    std::unique_ptr<ZRK_ConfigObj> s(status), c(commands), m(monitors);
    const std::pair<const char*, const char*> rows[] = {
        {"Commands", "CommandCount"},    {"Reports", "Reports"},      {"Jobs", "Jobs"},
        {"Tasks", "TaskCount"},          {"Running", "RunningTasks"}, {"Pending", "PendingTasks"},
        {"Completed", "CompletedTasks"}, {"Failed", "ErrorTasks"},
    };
    // The window's numbers and this answer are fetched at different moments, so they agree only
    // while the server has nothing to run. The comparison is of text: a count of 3 must be shown
    // as exactly "3".
    for (const auto& [label, field] : rows) {
        uint32_t value = 0;
        s->GetField(field, &value);
        EXPECT_EQ(clntest::Counter(&*window, label).toStdString(), std::to_string(value)) << field;
    }
    ZRK_ConfigObj* list = nullptr;
    ASSERT_TRUE(admin->GetCommandList(&list));
    std::unique_ptr<ZRK_ConfigObj> owned(list);
    std::vector<std::string> names;
    for (ZRK_Field* f = list->GetFieldList()->GetHead(); f; f = f->GetNext()) {
        char name[260] = "";
        if (f->AsConfigObj() && f->AsConfigObj()->GetField("Name", name, sizeof name)) names.push_back(name);
    }
    std::vector<std::string> shown;
    for (int i = 0; i < clntest::CommandView(&*window)->topLevelItemCount(); ++i)
        shown.push_back(clntest::CommandView(&*window)->topLevelItem(i)->text(1).toStdString());
    // Comparing the vectors checks names, number and order at once. Two empty lists would be equal
    // too, which the minimum of three below rules out.
    EXPECT_EQ(shown, names);
    EXPECT_GE(names.size(), 3u);
    for (int i = 0; i < clntest::CommandView(&*window)->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = clntest::CommandView(&*window)->topLevelItem(i);
        EXPECT_EQ(row->text(4), "Idle") << i;
        EXPECT_EQ(row->text(2), "NA") << i;
        EXPECT_EQ(row->text(3), "NA") << i;
    }
    // The server's debug log: its start-up messages.
    ASSERT_TRUE(guitest::WaitFor([&] { return clntest::LogView(&*window)->topLevelItemCount() > 0; }));
    // The text may be in any row: its place in the log is not part of the check.
    bool started = false;
    for (int i = 0; i < clntest::LogView(&*window)->topLevelItemCount(); ++i)
        started = started || clntest::LogView(&*window)->topLevelItem(i)->text(2).contains("Started on");
    EXPECT_TRUE(started);
}

} // namespace

TEST_F(ClnLoginTest, LocalSocketAsTheCallingAccount)
{
    auto server = clntest::StartServer(TwoCommands);
    // Set before the window starts, because the window gets no arguments and has to find the
    // server through this variable. Server and variable are declared first and so are destroyed
    // after the window.
    clntest::EnvScope socket("VANDRA_SOCKET", server->LocalSocket());
    auto window = clntest::StartWindow({});
    ASSERT_TRUE(window);
    ASSERT_TRUE(clntest::WaitConnected(window.get())) << clntest::StatusText(window.get()).toStdString();
    EXPECT_TRUE(window->IsLocalLogin());
    char account[260] = "";
    ASSERT_TRUE(ZRK_VandraInterface::GetProcessAccountName(account, sizeof account));
    EXPECT_EQ(clntest::StatusText(window.get()).toStdString(), std::string("Connected To: ") + account + "@localhost");
    ExpectServerState(window.get(), *server);
}

TEST_F(ClnLoginTest, PasswordFormsOverTcp)
{
    auto server = clntest::StartServer(TwoCommands);
    // The test puts no socket at this path, so the local login has nothing to reach and the
    // connects below go over TCP.
    clntest::EnvScope noSocket("VANDRA_SOCKET", server->Base() + "/none.sock");
    {
        // VANDRA_PASSWORD: no warning.
        clntest::EnvScope password("VANDRA_PASSWORD", kAdminPassword);
        auto window = clntest::StartWindow(clntest::TcpArgs(*server));
        ASSERT_TRUE(window);
        ASSERT_TRUE(clntest::WaitConnected(window.get())) << clntest::StatusText(window.get()).toStdString();
        EXPECT_FALSE(window->IsLocalLogin());
        EXPECT_EQ(clntest::StatusText(window.get()), "Connected To: admin@127.0.0.1");
        ExpectServerState(window.get(), *server);
        EXPECT_EQ(CountMessages(window.get(), "-password"), 0u);
    }
    {
        // -password works, with a warning.
        std::vector<std::string> args = clntest::TcpArgs(*server);
        // The scope of VANDRA_PASSWORD ended with the block above, so the argument is the one
        // source of the password here. That is also why the warning is expected here and not
        // there.
        args.insert(args.end(), {"-password", kAdminPassword});
        auto window = clntest::StartWindow(args);
        ASSERT_TRUE(window);
        ASSERT_TRUE(clntest::WaitConnected(window.get()));
        EXPECT_EQ(CountMessages(window.get(), "A password given with -password can be read by other users"), 1u);
    }
}

TEST_F(ClnLoginTest, ConnectDialogRemembersThePasswordSealed)
{
    auto server = clntest::StartServer();
    clntest::EnvScope noSocket("VANDRA_SOCKET", server->Base() + "/none.sock");
    // No password anywhere: the window waits for the dialog.
    auto window = clntest::StartWindow(clntest::TcpArgs(*server));
    ASSERT_TRUE(window);
    ASSERT_TRUE(guitest::WaitFor([&] { return clntest::StatusText(window.get()).contains("log in"); }));
    EXPECT_EQ(clntest::StatusText(window.get()).toStdString(),
              "Press the 'Connect' button to log in to Vandra Server @ 127.0.0.1:" + std::to_string(server->Port()) +
                  " as admin");
    EXPECT_FALSE(window->GetSession()->IsConnected());

    // A wrong password: told in a box and in the status bar, nothing kept.
    auto fill = [&](const char* password) {
        // fill only arms a handler for the next window that opens, so it has to be called before
        // ConnectToServer, which opens the dialog. The password is captured by value because fill
        // has returned by the time the handler runs.
        guitest::WhenOpened([&, password](QWidget* w) {
            auto* dialog = qobject_cast<ZRK_ClientConnectDlg*>(w);
            ASSERT_TRUE(dialog);
            EXPECT_EQ(dialog->GetHostEdit()->text(), "127.0.0.1");
            EXPECT_EQ(dialog->GetPortEdit()->value(), server->Port());
            EXPECT_EQ(dialog->GetUserEdit()->text(), "admin");
            // A remembered password is never shown back.
            EXPECT_EQ(dialog->GetPasswordEdit()->text(), "");
            dialog->GetPasswordEdit()->setText(password);
            dialog->accept();
        });
    };
    {
        guitest::PromptRecorder prompts;
        fill("wrong");
        window->ConnectToServer();
        EXPECT_FALSE(window->GetSession()->IsConnected());
        ASSERT_EQ(prompts.Texts().size(), 1u);
        EXPECT_EQ(prompts.Texts()[0].toStdString(),
                  "Cannot login to Vandra Server @ 127.0.0.1:" + std::to_string(server->Port()) + " as 'admin'");
        // A refused login turns automatic reconnecting off, so the same wrong password is not sent
        // again and again. The successful login below turns it back on.
        EXPECT_EQ(window->GetAutoReconnect(), 0);
        EXPECT_STREQ(window->GetClientConfig()->GetConnectPassword(), "");
    }
    fill(kAdminPassword);
    window->ConnectToServer();
    ASSERT_TRUE(window->GetSession()->IsConnected());
    EXPECT_STREQ(window->GetClientConfig()->GetConnectPassword(), kAdminPassword);
    EXPECT_EQ(window->GetAutoReconnect(), 1);

    // The file holds it sealed: neither the text nor the file shows it.
    ASSERT_TRUE(window->GetClientConfig()->SaveConfig());
    // Read back from disk, not from the object in memory. The check that the bytes are not empty
    // matters: in a file that could not be read, the search for the password would find nothing
    // and pass.
    std::ifstream in(window->GetClientConfig()->GetConfigFileName(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    EXPECT_FALSE(bytes.str().empty());
    EXPECT_EQ(bytes.str().find(kAdminPassword), std::string::npos);
    // The file's bytes could miss the password merely because of how the file is packed. Searching
    // the serialized settings as well shows that the password field itself is sealed.
    ZRK_ConfigObj plain("UserConfig");
    ASSERT_TRUE(window->GetClientConfig()->Serialize(&plain));
    std::vector<uint8_t> image;
    ASSERT_TRUE(plain.SaveToBuffer(image, nullptr));
    EXPECT_EQ(std::string(image.begin(), image.end()).find(kAdminPassword), std::string::npos);

    // The next start connects with what the dialog stored.
    window.reset();
    // Started without arguments, so host, port, user and password have to come from the saved
    // settings. VANDRA_SOCKET still names the empty path, which keeps the local login from
    // standing in for them.
    window = clntest::StartWindow({});
    ASSERT_TRUE(window);
    ASSERT_TRUE(clntest::WaitConnected(window.get())) << clntest::StatusText(window.get()).toStdString();
    EXPECT_FALSE(window->IsLocalLogin());
}

TEST_F(ClnLoginTest, AConnectFailureIsToldOncePerReason)
{
    // A listener that takes each connection and closes it at once: the
    // client cannot connect, and each attempt is counted.
    int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays 0, so bind lets the system pick a free one. getsockname then reads the chosen
    // port back into the same structure, for the client's -port argument.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 8), 0);
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const std::string port = std::to_string(ntohs(address.sin_port));
    int accepted = 0;
    // Runs inside the wait's condition, on the thread that also drives the window. Hence poll has
    // a timeout of 0: it takes the connections already waiting and returns without blocking. The
    // result is false so that the || at the call goes on to the real condition.
    auto serve = [&] {
        pollfd in = {listener, POLLIN, 0};
        while (poll(&in, 1, 0) == 1) {
            int fd = accept(listener, nullptr, nullptr);
            if (fd >= 0) close(fd);
            ++accepted;
        }
        return false;
    };
    clntest::EnvScope password("VANDRA_PASSWORD", kAdminPassword);
    auto window = clntest::StartWindow({"-host", "127.0.0.1", "-port", port, "-user", "admin"});
    ASSERT_TRUE(window);
    // The window makes the first attempt itself at its start; DefaultConnect makes the second and
    // third. Waiting for accepted to reach the attempt's number keeps the idle moment before a
    // connect begins from passing for its end. The test is >= because the window may also
    // reconnect by itself in between.
    for (int attempt = 1; attempt <= 3; ++attempt) {
        if (attempt > 1) window->DefaultConnect();
        ASSERT_TRUE(guitest::WaitFor([&] { return serve() || (accepted >= attempt && !window->IsConnecting()); }))
            << attempt;
    }
    close(listener);
    const std::string shown = clntest::StatusText(window.get()).toStdString();
    // Position 0 means the status begins with this text. The reason after the colon is left open,
    // since it depends on how the closed connection is noticed.
    EXPECT_EQ(shown.find("Cannot connect to Vandra Server @ 127.0.0.1:" + port + ": "), 0u) << shown;
    // At least three attempts failed for the same reason, yet the log holds one message.
    EXPECT_EQ(CountMessages(window.get(), "Cannot connect to Vandra Server @ 127.0.0.1:" + port), 1u);
    // Unlike a refused password, an unreachable server leaves automatic reconnecting on.
    EXPECT_EQ(window->GetAutoReconnect(), 1);
    EXPECT_FALSE(window->GetSession()->IsConnected());
}

TEST_F(ClnLoginTest, AChangedCertificateStopsAndAsks)
{
    clntest::EnvScope noSocket("VANDRA_SOCKET", "/nonexistent/vandras.sock");
    clntest::EnvScope password("VANDRA_PASSWORD", kAdminPassword);
    auto first = clntest::StartServer();
    const std::string port = std::to_string(first->Port());
    auto window = clntest::StartWindow(clntest::TcpArgs(*first));
    ASSERT_TRUE(window);
    ASSERT_TRUE(clntest::WaitConnected(window.get()));
    ASSERT_EQ(first->Stop(), 0);
    // The window stays open with automatic reconnecting on. It is this that later meets the second
    // server: the test makes no connect call before the first question appears.
    ASSERT_TRUE(clntest::WaitDisconnected(window.get(), 5000));

    // Another server on the same port with a certificate of its own.
    vandratest::VandrasServer second;
    ASSERT_TRUE(vandratest::WriteServerConfig(second.Home()));
    uint32_t err = 0;
    // Made before the second server starts, so that it has this pair to present from its first
    // connection. The file names are literals joined to the "/" by the preprocessor macros.
    ASSERT_TRUE(ZRK_NetTlsContext::MakeSelfSigned((second.Home() + "/" ZRK_SERVER_CERT_FILE).c_str(),
                                                  (second.Home() + "/" ZRK_SERVER_KEY_FILE).c_str(), "impostor", &err));
    vandratest::VandrasLaunch launch = clntest::Launch(second);
    // The same port as before, so to the client this is the server it already knows, now with
    // another certificate.
    launch.args = {"-control_port", port};
    ASSERT_TRUE(second.Start(launch) && second.WaitReady()) << second.Output();
    {
        guitest::PromptRecorder no(QMessageBox::No);
        ASSERT_TRUE(guitest::WaitFor([&] { return !no.prompts.empty(); }, 8000));
        EXPECT_TRUE(no.prompts[0].text.contains("presented another certificate")) << no.prompts[0].text.toStdString();
        EXPECT_EQ(window->GetAutoReconnect(), 0);
        // Not tried again by itself: no further question.
        QTest::qWait(3500);
        // qWait keeps the event loop running, so a reconnect timer due within those 3.5 seconds
        // would have fired and asked a second time.
        EXPECT_EQ(no.prompts.size(), 1u);
        EXPECT_FALSE(window->GetSession()->IsConnected());
        EXPECT_TRUE(clntest::StatusText(window.get()).contains("another certificate"));
    }
    // Trusted: the pin is replaced and the client connects.
    guitest::PromptRecorder yes(QMessageBox::Yes);
    // Answering No turned automatic reconnecting off, so the connect has to be asked for. The
    // question comes up once more, is answered Yes, and this same attempt goes through.
    window->DefaultConnect();
    ASSERT_TRUE(clntest::WaitConnected(window.get())) << clntest::StatusText(window.get()).toStdString();
    EXPECT_EQ(yes.prompts.size(), 1u);
}
