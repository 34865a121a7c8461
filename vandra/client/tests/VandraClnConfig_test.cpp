// What the window changes of the server's configuration, read back through
// the protocol afterwards: a backup restored over a changed server, files
// of another kind or product refused, the options dialog (only what its
// pages edit goes back), and the space monitors added, moved and deleted in
// the monitors view.
#include "ClnTestKit.h"
#include "ZRK_Dck.h"
#include "config/ZRK_WpqUser.h"
#include "dialogs/WPQ_OptionsDlg.h"
#include "dialogs/ZRK_SpaceMonDlg.h"
#include "jobs/ZRK_SpaceMonList.h"
#include "window/ZRK_ClsCmdView.h"
#include "window/ZRK_ClsMonitorsView.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QtTest/QTest>

#include <filesystem>

using vandratest::kAdminPassword;

namespace
{

// Each test gets its own server and its own window, joined by the local socket. Actions go through
// the window, while the helpers read the result back over a separate login, so a test compares
// what the server holds with what the window shows.
class ClnConfigTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The server starts with "Default Profile" and Alpha, so the command view has two rows.
        // The auditor has a password that the tests use later to check that replacing the
        // configuration keeps it.
        m_server = clntest::StartServer([](WPQ_Config&, ZRK_ClsConfigUser& user) {
            vandratest::AddCommand(&user, "Alpha", "/tmp");
            ZRK_WpqUser* auditor = nullptr;
            user.GetUserList()->AddUser("auditor", "audit-pass-1", ZRK_PERMISSION_VIEW_REPORTS, &auditor);
        });
        // The variable must be set before StartWindow({}), which gets no connection arguments.
        // Holding the scope in a member keeps it beyond SetUp, for as long as the window lives.
        m_socket = std::make_unique<clntest::EnvScope>("VANDRA_SOCKET", m_server->LocalSocket());
        m_window = clntest::StartWindow({});
        ASSERT_TRUE(m_window);
        ASSERT_TRUE(clntest::WaitConnected(m_window.get()));
    }

    // The server's command names in order, asked anew.
    std::vector<std::string> ServerCommands()
    {
        std::vector<std::string> names;
        // Every call logs in afresh, so the answer does not depend on what the window has cached.
        // When the login or the request fails the result is an empty list, which lets a caller
        // poll while the server is restarting.
        auto admin = clntest::Admin(*m_server);
        ZRK_List<uint32_t> list;
        if (admin && admin->GetCommandInfoList(&list))
            for (auto* item = list.GetHead(); item; item = item->GetNext())
                names.push_back(item->GetName());
        return names;
    }

    std::vector<std::string> ServerMonitors()
    {
        std::vector<std::string> paths;
        auto admin = clntest::Admin(*m_server);
        ZRK_SpaceMonList list;
        if (admin && admin->GetSpaceMonitorList(&list))
            for (auto* item = list.GetHead(); item; item = item->GetNext())
                paths.push_back(item->GetValue()->GetPath());
        return paths;
    }

    // Reads the rows of the view itself, without a request to the server. The view can lag behind
    // a change, so callers compare inside WaitFor.
    std::vector<std::string> ShownMonitors()
    {
        std::vector<std::string> paths;
        for (int i = 0; i < clntest::MonitorsView(&*m_window)->topLevelItemCount(); ++i)
            paths.push_back(clntest::MonitorsView(&*m_window)->topLevelItem(i)->text(1).toStdString());
        return paths;
    }

    // Members are destroyed in reverse order: the window goes first, then the socket variable, the
    // server, and last the scratch folder that holds the tests' files.
    clntest::Scratch m_scratch;
    std::unique_ptr<vandratest::VandrasServer> m_server;
    std::unique_ptr<clntest::EnvScope> m_socket;
    std::unique_ptr<ZRK_VandraCln> m_window;
};

} // namespace

TEST_F(ClnConfigTest, BackupThenRestoreOverAChangedServer)
{
    const std::string backup = m_scratch.Path() + "/server.qzc";
    {
        guitest::PathAnswer path(QString::fromStdString(backup));
        guitest::PromptRecorder prompts;
        m_window->BackupConfiguration();
        ASSERT_EQ(path.prompts.size(), 1u);
        EXPECT_TRUE(path.prompts[0].start.endsWith("/Vandra Server Config.qzc")) << path.prompts[0].start.toStdString();
        EXPECT_EQ(prompts.Texts(), QStringList({"Product configuration exported."}));
    }
    // The file is loaded directly, not through the window, to check the two fields that tell a
    // server backup from other files. The loaded object is also the template for the altered files
    // below.
    ZRK_ConfigObj saved("ServerConfig");
    ASSERT_TRUE(saved.Load(backup.c_str(), ZRK_GetDck(), nullptr));
    uint32_t fileType = 0, productType = 0;
    EXPECT_TRUE(saved.GetField("FileType", &fileType) && fileType == 1011);
    EXPECT_TRUE(saved.GetField("ProductType", &productType) && productType == WPQ_PRODUCT_SERVER);

    // The server changes after the backup.
    {
        auto admin = clntest::Admin(*m_server);
        ASSERT_TRUE(admin->AddCommand("Later"));
        ASSERT_TRUE(admin->DeleteCommand("Alpha"));
    }
    EXPECT_EQ(ServerCommands(), std::vector<std::string>({"Default Profile", "Later"}));

    // Files of another kind or product change nothing.
    struct Bad {
        const char* field;
        uint32_t value;
    };
    // Each round copies the good backup and alters one field, for example FileType from 1011 to
    // 1010, so a refusal can only come from that field.
    for (const Bad& bad : {Bad{"FileType", 1010}, Bad{"ProductType", WPQ_PRODUCT_VANDRA}}) {
        ZRK_ConfigObj other(saved);
        ZRK_Field* field = nullptr;
        ASSERT_TRUE(other.GetFieldByName(bad.field, &field));
        field->SetValue(std::to_string(bad.value).c_str());
        const std::string file = m_scratch.Path() + "/bad.qzc";
        ASSERT_TRUE(other.Save(file.c_str(), ZRK_GetDck(), nullptr));
        guitest::PathAnswer path(QString::fromStdString(file));
        guitest::PromptRecorder prompts(QMessageBox::Ok);
        // Taken before the restore, because the refusal shows up as a new message in the window
        // and not as a prompt.
        const uint32_t before = m_window->messageCount.load();
        m_window->RestoreConfiguration();
        EXPECT_EQ(prompts.Texts().size(), 1u) << bad.field; // only the question
        EXPECT_GT(m_window->messageCount.load(), before) << bad.field;
        EXPECT_EQ(ServerCommands(), std::vector<std::string>({"Default Profile", "Later"})) << bad.field;
    }

    // The backup: the server takes it and restarts; the window comes back.
    guitest::PathAnswer path(QString::fromStdString(backup));
    // Ok answers the question about losing the current configuration. A restore that succeeds
    // gives two prompts, the question and the confirmation, where a refused file gave only the
    // question.
    guitest::PromptRecorder prompts(QMessageBox::Ok);
    m_window->RestoreConfiguration();
    ASSERT_EQ(prompts.Texts().size(), 2u);
    EXPECT_TRUE(prompts.Texts()[0].startsWith("The current server configuration will be lost."));
    EXPECT_EQ(prompts.Texts()[1], "Server configuration imported.");
    // The server restarts its services: a new control port (it was started
    // with port 0).
    ASSERT_TRUE(m_server->WaitReady()) << m_server->Output();
    // Polled, since a login during the restart may fail. That yields an empty list, which does not
    // match, and the next try asks again.
    ASSERT_TRUE(guitest::WaitFor([&] {
        return ServerCommands() == std::vector<std::string>({"Default Profile", "Alpha"});
    }));
    ASSERT_TRUE(clntest::WaitConnected(m_window.get(), 10000));
    // The row count alone would not prove the refresh: before the restore the server also had two
    // commands, "Default Profile" and "Later". The name in the second row tells them apart.
    ASSERT_TRUE(guitest::WaitFor([&] {
        return clntest::CommandView(&*m_window)->topLevelItemCount() == 2 &&
               clntest::CommandView(&*m_window)->topLevelItem(1)->text(1) == "Alpha";
    }));
    // Passwords were never in the file: the server kept its own.
    EXPECT_TRUE(vandratest::LoginClient(m_server->Port(), "auditor", "audit-pass-1") != nullptr);
}

TEST_F(ClnConfigTest, OptionsChangeOnlyWhatTheirPagesEdit)
{
    const uint16_t webPort = vandratest::VandrasServer::FreePort();
    // The handler is set up before AdvancedOptions() is called, because the dialog is filled in
    // and accepted while that call is still running.
    guitest::WhenOpened([&](QWidget* w) {
        auto* dialog = qobject_cast<WPQ_OptionsDlg*>(w);
        ASSERT_TRUE(dialog);
        // Every page, users included: the calling account has every right.
        ASSERT_TRUE(dialog->GetPage(WPQ_OptionsDlg::kUsers));
        // Someone else adds a command meanwhile: the options must not undo it.
        ASSERT_TRUE(clntest::Admin(*m_server)->AddCommand("Meanwhile"));
        QWidget* general = dialog->GetPage(WPQ_OptionsDlg::kGeneral);
        auto spins = general->findChildren<QSpinBox*>();
        ASSERT_FALSE(spins.empty());
        // The first spin box of the general page is the log message limit, read back below as
        // GetMaxLogMessage().
        spins[0]->setValue(777);
        QWidget* server = dialog->GetPage(WPQ_OptionsDlg::kServer);
        server->findChild<QSpinBox*>()->setValue(9311);
        QWidget* web = dialog->GetPage(WPQ_OptionsDlg::kWeb);
        guitest::Labelled<QCheckBox>(web, "Serve the web interface")->setChecked(true);
        web->findChild<QSpinBox*>()->setValue(webPort);
        dialog->accept();
    });
    guitest::PromptRecorder prompts(QMessageBox::Ok);
    m_window->AdvancedOptions();
    ASSERT_EQ(prompts.Texts().size(), 1u);
    EXPECT_TRUE(prompts.Texts()[0].startsWith("In order to apply the changed server control port"));

    // A new login reads both configurations into fresh objects, so the values checked are the
    // server's and not the window's copy.
    auto admin = clntest::Admin(*m_server);
    WPQ_Config config(WPQ_PRODUCT_SERVER);
    ZRK_ClsConfigUser user(&config, nullptr);
    ASSERT_TRUE(admin->GetProductConfig(&config) && admin->GetUserConfig(&config, &user));
    EXPECT_EQ(user.GetMaxLogMessage(), 777u);
    EXPECT_EQ(user.GetServerControlPort(), 9311);
    EXPECT_EQ(user.GetEnableWebServer(), 1);
    EXPECT_EQ(user.GetWebAccessPort(), webPort);
    // "Meanwhile" was added while the dialog was open. It would be missing if accepting the dialog
    // had sent back the command list as it was at opening.
    EXPECT_EQ(ServerCommands(), std::vector<std::string>({"Default Profile", "Alpha", "Meanwhile"}));
    // The users went back without passwords: the server kept them.
    EXPECT_TRUE(vandratest::LoginClient(m_server->Port(), "auditor", "audit-pass-1") != nullptr);
    EXPECT_TRUE(m_server->WaitOutput("Web", 5000));
    // The client's own settings follow: the port (its login is the socket's).
    EXPECT_EQ(m_window->GetClientConfig()->GetConnectControlPort(), 9311);
    EXPECT_STREQ(m_window->GetClientConfig()->GetConnectUserName(), "");
}

TEST_F(ClnConfigTest, MonitorsAddedMovedAndDeletedAreTheServers)
{
    // Installs the editor's handler first, then opens the editor through AddMonitor(), which the
    // handler fills in and accepts.
    auto add = [&](const char* folder) {
        guitest::WhenOpened([folder](QWidget* w) {
            auto* editor = qobject_cast<ZRK_SpaceMonDlg*>(w);
            ASSERT_TRUE(editor);
            editor->GetPathEdit()->setText(folder);
            editor->accept();
        });
        guitest::PromptRecorder yes(QMessageBox::Yes); // no actions: saved anyway
        clntest::MonitorsView(&*m_window)->AddMonitor();
    };
    add("/tmp");
    add("/var");
    EXPECT_EQ(ServerMonitors(), std::vector<std::string>({"/tmp", "/var"}));
    ASSERT_TRUE(guitest::WaitFor([&] { return ShownMonitors() == ServerMonitors(); }));
    // The size column reads "--" until a measurement has arrived, so this waits for the first one.
    ASSERT_TRUE(guitest::WaitFor([&] { return clntest::MonitorsView(&*m_window)->topLevelItem(0)->text(2) != "--"; }))
        << "measured sizes";

    // Row 1 is /var. It is made both current and selected before the move, which turns /tmp, /var
    // into /var, /tmp.
    QTreeWidgetItem* second = clntest::MonitorsView(&*m_window)->topLevelItem(1);
    clntest::MonitorsView(&*m_window)->setCurrentItem(second);
    second->setSelected(true);
    clntest::MonitorsView(&*m_window)->MoveMonitorUp();
    EXPECT_EQ(ServerMonitors(), std::vector<std::string>({"/var", "/tmp"}));
    ASSERT_TRUE(guitest::WaitFor([&] { return ShownMonitors() == std::vector<std::string>({"/var", "/tmp"}); }));

    // The row is looked up again instead of reusing the earlier pointer, which need not outlive a
    // refresh of the view. Row 0 is now /var, so /tmp is what remains.
    clntest::MonitorsView(&*m_window)->setCurrentItem(clntest::MonitorsView(&*m_window)->topLevelItem(0));
    clntest::MonitorsView(&*m_window)->topLevelItem(0)->setSelected(true);
    clntest::MonitorsView(&*m_window)->DeleteMonitor();
    EXPECT_EQ(ServerMonitors(), std::vector<std::string>({"/tmp"}));
    ASSERT_TRUE(guitest::WaitFor([&] { return ShownMonitors() == std::vector<std::string>({"/tmp"}); }));
    {
        // Answering No must leave the one remaining monitor in place. This recorder's block ends
        // before the next one, which answers Yes, is created.
        guitest::PromptRecorder no(QMessageBox::No);
        clntest::MonitorsView(&*m_window)->DeleteAllMonitors();
        EXPECT_EQ(no.Texts(), QStringList({"Are you sure you want to delete all monitors?"}));
    }
    EXPECT_EQ(ServerMonitors().size(), 1u);
    guitest::PromptRecorder yes(QMessageBox::Yes);
    clntest::MonitorsView(&*m_window)->DeleteAllMonitors();
    EXPECT_TRUE(ServerMonitors().empty());
    ASSERT_TRUE(guitest::WaitFor([&] { return clntest::MonitorsView(&*m_window)->topLevelItemCount() == 0; }));
}
