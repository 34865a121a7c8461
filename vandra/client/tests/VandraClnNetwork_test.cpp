// The window's network actions against a real server and the Samba test
// server of the machine (skipped without VANDRA_TEST_SMB): network drives
// connected and disconnected on the server (a wrong password refused with
// the server's reason), the server's share list with its connect and
// disconnect; a network search that finds the Samba server through mDNS
// (VANDRA_TEST_MDNS) and through a host list, its servers and shares
// dialogs, and their list reports in every format read back by their own
// readers; a batch classification of chosen shares stored, started and
// counted on the server; one whose start misses its shares, or whose store
// the server refuses, taken back and told. The servers dialog's sorting and
// status line over records made here.
#include "ClnAdminTestKit.h"
#include "EngineTestTree.h"
#include "ZrkTestSupport.h"
#include "admin/ZRK_BatchProcessDlg.h"
#include "admin/ZRK_ClsServerDlg.h"
#include "config/ZRK_WpqUser.h"
#include "dialogs/WPQ_NetRows.h"
#include "dialogs/ZRK_ClsDlg.h"
#include "dialogs/ZRK_ConnectNetworkDriveDlg.h"
#include "dialogs/ZRK_NetEnumDlg.h"
#include "dialogs/ZRK_NetEnumModeDlg.h"
#include "dialogs/ZRK_NetShareListDlg.h"
#include "dialogs/ZRK_SelectCommandDlg.h"
#include "jobs/ZRK_BatchCommand.h"
#include "net/WPQ_SmbLogins.h"
#include "net/ZRK_NetEnumManager.h"
#include "network/ZRK_ClsNetDlg.h"
#include "network/ZRK_ClsServersView.h"
#include "network/ZRK_ClsSharesDlg.h"
#include "report/ZRK_ClsReport.h"
#include "rules/ZRK_SearchRuleFactory.h"
#include "volumes/ZRK_NetShareList.h"
#include "widgets/ZRK_InputsWidget.h"
#include "widgets/ZRK_StatusLabel.h"
#include "widgets/ZRK_ToolButton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QToolButton>

#include <fstream>
#include <unistd.h>

namespace
{

// The login of the Samba test server for its whole host.
ZRK_NetShareInfo ServerLogin(const WPQ_SmbTestServer& smb, const std::string& password)
{
    ZRK_NetShareInfo login;
    login.SetShareName(("//" + smb.host).c_str());
    login.SetUseCustomLogin(1);
    login.SetUserName(smb.user.c_str());
    login.SetPassword(password.c_str());
    return login;
}

// The text a list report holds, as its format's own reader gives it: HTML
// through Python's HTML parser, CSV through its csv reader, the workbook's
// cells through zipfile and its XML reader, PDF through pdftotext.
std::string ReadReport(const std::string& path)
{
    static const char* const kReader = R"PY(
import csv, html.parser, sys, zipfile, xml.etree.ElementTree as et
path = sys.argv[1]
if path.endswith('.html'):
    class P(html.parser.HTMLParser):
        def handle_data(self, d): print(d)
    P().feed(open(path, encoding='utf-8').read())
elif path.endswith('.csv'):
    for row in csv.reader(open(path, newline='', encoding='utf-8')): print('|'.join(row))
elif path.endswith('.xlsx'):
    z = zipfile.ZipFile(path)
    ns = '{http://schemas.openxmlformats.org/spreadsheetml/2006/main}'
    for si in et.fromstring(z.read('xl/sharedStrings.xml')).iter(ns + 't'): print(si.text)
else:
    print(open(path, encoding='utf-8').read())
)PY";
    if (path.size() > 4 && path.compare(path.size() - 4, 4, ".pdf") == 0)
        return EngineShell("pdftotext '" + path + "' - 2>&1");
    const std::string script = path + ".py";
    std::ofstream(script) << kReader;
    return EngineShell(std::string(zrktest::Python()) + " '" + script + "' '" + path + "' 2>&1");
}

// Chooses the commands named in the next command chooser and starts.
void ChooseAndStart(const QStringList& names, QStringList* options = nullptr)
{
    clnadmin::WhenShown<ZRK_SelectCommandDlg>([names, options](ZRK_SelectCommandDlg* chooser) {
        if (options)
            for (int i = 0; i < chooser->optionBox->count(); ++i)
                *options << chooser->optionBox->itemText(i);
        QTreeWidget* list = chooser->GetList();
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (names.contains(list->topLevelItem(i)->text(0))) list->topLevelItem(i)->setCheckState(0, Qt::Checked);
        guitest::Shoot(chooser, "vandrac_batch_classify_commands");
        chooser->accept();
    });
}

// Answers the next search mode dialog: which dialog follows (servers 1,
// shares 0), names only, and the hosts to visit besides.
void AnswerSearch(bool servers, const QString& hosts)
{
    clnadmin::WhenShown<ZRK_NetEnumModeDlg>([servers, hosts](ZRK_NetEnumModeDlg* mode) {
        (servers ? mode->GetServersButton() : mode->findChildren<QRadioButton*>().first())->setChecked(true);
        mode->GetNamesOnlyButton()->setChecked(true);
        mode->GetHostsEdit()->setText(hosts);
        guitest::Shoot(mode, "vandrac_network_search_mode");
        mode->accept();
    });
}

class ClnNetworkTest : public clnadmin::WindowTest
{
  protected:
    // The server's batch command names.
    std::vector<std::string> ServerBatches()
    {
        std::vector<std::string> names;
        ZRK_ConfigObj* index = nullptr;
        if (!m_admin->GetBatchCommandsIndex(&index)) return names;
        for (uint32_t i = 0; i < index->GetFieldCount(); ++i) {
            ZRK_Field* field = nullptr;
            char name[ZRK_NAME_SIZE] = "";
            if (index->GetFieldByIndex(i, &field) && field && field->AsConfigObj() &&
                field->AsConfigObj()->GetTextField("CommandName", name, sizeof name))
                names.push_back(name);
        }
        delete index;
        return names;
    }
};

using ClnNetworkScreens = ClnNetworkTest;

// Two servers made here, as a search leaves them: one with three shares,
// one with one; all selected.
void MakeNetwork(ZRK_NetEnumManager* m)
{
    const struct {
        const char* host;
        const char* comment;
        std::vector<std::pair<const char*, uint64_t>> shares; // name, total GB
    } servers[] = {{"alpha", "Department files", {{"projects", 900}, {"home", 300}, {"scratch", 100}}},
                   {"beta", "", {{"media", 4000}}}};
    for (const auto& s : servers) {
        auto* server = new ZRK_NetEnumServer();
        server->SetHostName(s.host);
        server->SetComment(s.comment);
        server->SetStatus(ZRK_NetEnumServer::kStatusReady);
        for (const auto& [name, total] : s.shares) {
            ZRK_NetEnumShare share;
            share.SetNetworkPath((std::string("//") + s.host + "/" + name).c_str());
            share.SetShareName(name);
            share.SetAccessible(1);
            share.SetStatus(ZRK_NetEnumShare::kStatusReady);
            share.SetDiskSpace(total << 30, (total << 30) / 2);
            server->GetShareList()->AddShare(share, nullptr);
        }
        m->GetServerList()->AddItemToTail(server, s.host);
    }
    m->SelectAllServers(1);
    m->SelectAllShares(1);
}

QStringList Hosts(ZRK_ClsNetDlg& dialog)
{
    QStringList hosts;
    for (int i = 0; i < dialog.GetList()->topLevelItemCount(); ++i)
        hosts << dialog.GetList()->topLevelItem(i)->text(1);
    return hosts;
}

} // namespace

TEST_F(ClnNetworkScreens, DrivesAndSharesConnectThroughTheServer)
{
    WPQ_NEED_SMB_SERVER(smb);
    const std::string share = "//" + smb->host + "/" + smb->share;
    // The share list holds the test share twice: with its login, and with a
    // wrong password.
    StartWith({"Alpha"}, [&](ZRK_ClsConfigUser& user) {
        ZRK_NetShareInfo good = ServerLogin(*smb, smb->password);
        good.SetShareName(share.c_str());
        user.GetNetShares()->AddShare(good, nullptr);
        ZRK_NetShareInfo bad = ServerLogin(*smb, "not-the-password");
        bad.SetShareName(("//" + smb->host + "/" + smb->share2).c_str());
        user.GetNetShares()->AddShare(bad, nullptr);
    });

    // The next connect dialog: the test share as the test's user with password.
    const auto answerConnect = [&](const std::string& password) {
        clnadmin::WhenShown<ZRK_ConnectNetworkDriveDlg>([&, password](ZRK_ConnectNetworkDriveDlg* dialog) {
            dialog->GetShareEdit()->setText(QString::fromStdString(share));
            dialog->GetLoginBox()->setChecked(true);
            dialog->GetUserEdit()->setText(QString::fromStdString(smb->user));
            dialog->GetPasswordEdit()->setText(QString::fromStdString(password));
            guitest::Shoot(dialog, "vandrac_connect_network_drive");
            dialog->accept();
        });
    };
    // A wrong password is refused with the server's reason; the right one
    // connects; the drive is then the server's to disconnect.
    for (const char* password : {"not-the-password", smb->password.c_str()}) {
        guitest::PromptRecorder prompts;
        answerConnect(password);
        const int connected = m_window->DoConnectNetworkDrive();
        ASSERT_EQ(prompts.Texts().size(), 1);
        if (password == smb->password.c_str()) {
            EXPECT_EQ(connected, 1);
            EXPECT_EQ(prompts.Texts()[0], "Network Drive Successfully Connected");
        } else {
            EXPECT_EQ(connected, 0);
            const QString told = prompts.Texts()[0];
            EXPECT_TRUE(told.startsWith("Unable to connect to the specified network share (")) << told.toStdString();
            EXPECT_TRUE(told.contains("password", Qt::CaseInsensitive) || told.contains("logon", Qt::CaseInsensitive))
                << told.toStdString();
        }
    }
    uint32_t status = 0;
    char message[ZRK_NAME_SIZE] = "";
    ASSERT_TRUE(m_admin->DisconnectNetworkDrive(share.c_str(), 1, &status, message));
    EXPECT_EQ(status, 1u) << message;

    // The server browser's Connect: cancelled, nothing is sent and the
    // browser stays where it was; a drive connected takes it back to the
    // server's disks.
    {
        ZRK_ClsServerDlg browser(m_window.get(), m_window->GetSession(), m_window->GetSession()->GetServerConfig(),
                                 m_window->GetSession()->GetServerUserConfig());
        ASSERT_TRUE(browser.FillDialog());
        ASSERT_TRUE(browser.OpenDirectory(m_scratch.Path().c_str()));
        QToolButton* connect = browser.GetButton("Connect");
        ASSERT_TRUE(connect && connect->isEnabled());
        guitest::PromptRecorder prompts;
        clnadmin::WhenShown<ZRK_ConnectNetworkDriveDlg>([](ZRK_ConnectNetworkDriveDlg* dialog) { dialog->reject(); });
        connect->click();
        EXPECT_EQ(std::string(browser.GetLocation()), m_scratch.Path());
        EXPECT_TRUE(prompts.Texts().isEmpty());
        answerConnect(smb->password);
        connect->click();
        EXPECT_EQ(std::string(browser.GetLocation()), "");
        EXPECT_EQ(prompts.Texts(), QStringList({"Network Drive Successfully Connected"}));
        ASSERT_TRUE(m_admin->DisconnectNetworkDrive(share.c_str(), 1, &status, message));
        EXPECT_EQ(status, 1u) << message;
    }

    // The share list: Connect and Disconnect act on the server at once, with
    // the login the server keeps (its password never came to the client);
    // a share whose stored password is wrong is refused.
    clnadmin::WhenShown<ZRK_NetShareListDlg>([&](ZRK_NetShareListDlg* dialog) {
        QTreeWidget* list = dialog->GetList();
        ASSERT_EQ(list->topLevelItemCount(), 2);
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(dialog->GetWorkList()->GetHead()->GetValue()->GetPassword(), std::string());
        guitest::PromptRecorder prompts;
        list->setCurrentItem(list->topLevelItem(0));
        EXPECT_EQ(dialog->ConnectShare(0), 1);
        EXPECT_EQ(list->topLevelItem(0)->text(4), "Connected");
        guitest::Shoot(dialog, "vandrac_network_shares_list");
        EXPECT_EQ(dialog->ConnectShare(1), 1);
        list->setCurrentItem(list->topLevelItem(1));
        EXPECT_EQ(dialog->ConnectShare(0), 0);
        EXPECT_EQ(prompts.Texts(), QStringList({"The share could not be connected. The message log tells why."}));
        dialog->accept();
    });
    m_window->ManageNetworkShares();
    // Sent back whole: the server still holds both logins with their passwords.
    ZRK_NetShareList kept;
    ASSERT_TRUE(m_admin->GetNetShareList(&kept));
    ASSERT_EQ(kept.Count(), 2u);
    for (auto* item = kept.GetHead(); item; item = item->GetNext())
        EXPECT_EQ(item->GetValue()->IsPasswordKept(), 1) << item->GetValue()->GetShareName();
    ASSERT_TRUE(m_admin->ConnectNetworkDrive("", share.c_str(), "", "", &status, message));
    EXPECT_EQ(status, 1u) << message;
}

TEST_F(ClnNetworkScreens, ASearchFindsTheSambaServerAndItsShares)
{
    WPQ_NEED_SMB_SERVER(smb);
    auto mdns = std::make_unique<clnadmin::MdnsScope>();
    if (!mdns->Active()) GTEST_SKIP() << "VANDRA_TEST_MDNS is not set: start scripts/mdns-test-daemon.sh";
    WPQ_SmbLogins::Instance().Clear();
    StartWith({"Alpha"});
    const QString host = QString::fromStdString(smb->host);
    const QStringList shares = {"//" + host + "/" + QString::fromStdString(smb->share),
                                "//" + host + "/" + QString::fromStdString(smb->share2)};

    // Announced through mDNS: found with no host given, in the servers dialog.
    AnswerSearch(true, "");
    clnadmin::WhenShown<ZRK_NetEnumDlg>(
        [](ZRK_NetEnumDlg* search) { guitest::Shoot(search, "vandrac_network_search"); }, 30000);
    std::map<QString, std::string> reports;
    clnadmin::WhenShown<ZRK_ClsNetDlg>([&](ZRK_ClsNetDlg* dialog) {
        QTreeWidget* list = dialog->GetList();
        QTreeWidgetItem* row = nullptr;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(1) == host) row = list->topLevelItem(i);
        ASSERT_TRUE(row) << "not found";
        EXPECT_EQ(row->text(2), "Vandra Test NAS");
        EXPECT_EQ(row->text(3), "2");
        EXPECT_EQ(row->text(4), "2");
        guitest::Shoot(dialog, "vandrac_network_servers");
        // Every list report, read back.
        const char* const extensions[] = {"html", "pdf", "xlsx", "txt", "csv"};
        QList<QAction*> entries = dialog->GetSaveButton()->menu()->actions();
        entries.removeIf([](QAction* a) { return a->isSeparator(); });
        ASSERT_EQ(entries.size(), 10);
        for (int i = 0; i < 10; ++i) {
            const QString path = QString::fromStdString(m_scratch.Path()) +
                                 QString("/%1.%2").arg(i < 5 ? "servers" : "shares", extensions[i % 5]);
            guitest::PathAnswer answer(path);
            guitest::PromptRecorder told;
            entries[i]->trigger();
            ASSERT_EQ(answer.prompts.size(), 1u);
            EXPECT_TRUE(answer.prompts[0].start.endsWith(QString(".") + extensions[i % 5]));
            EXPECT_EQ(told.Texts(), QStringList({"Operation Successfully Completed"})) << path.toStdString();
            reports[path] = ReadReport(path.toStdString());
        }
        dialog->accept();
    });
    m_window->ClassifyNetwork();
    ASSERT_EQ(reports.size(), 10u);
    for (const auto& [path, text] : reports) {
        EXPECT_NE(text.find(smb->host), std::string::npos) << path.toStdString() << "\n" << text;
        if (!path.contains("/shares.")) continue;
        for (const QString& share : shares)
            EXPECT_NE(text.find(share.toStdString()), std::string::npos) << path.toStdString() << "\n" << text;
    }

    // Given as a host: found there too, in the shares dialog.
    mdns.reset();
    AnswerSearch(false, host + " ");
    clnadmin::WhenShown<ZRK_ClsSharesDlg>([&](ZRK_ClsSharesDlg* dialog) {
        QStringList listed;
        QTreeWidget* list = dialog->GetList();
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            listed << list->topLevelItem(i)->text(0);
        for (const QString& share : shares)
            EXPECT_TRUE(listed.contains(share)) << listed.join(",").toStdString();
        guitest::Shoot(dialog, "vandrac_network_shares");
        dialog->reject();
    });
    m_window->ClassifyNetwork();
}

TEST_F(ClnNetworkScreens, ABatchOfChosenSharesIsStartedAndCountsTheirFiles)
{
    WPQ_NEED_SMB_SERVER(smb);
    WPQ_SmbLogins::Instance().Clear();
    // The command counts only this test's files (other tests write into the
    // share meanwhile): their names begin with a mark of this run.
    const std::string mark = "cln" + std::to_string(getpid()) + "-";
    clnadmin::ShareFolder folder(*smb);
    const std::string& local = folder.Local();
    size_t made = 0;
    for (int d = 0; d < 4; ++d) {
        std::filesystem::create_directories(local + "/d" + std::to_string(d));
        for (int f = 0; f < 25 + d; ++f, ++made)
            std::ofstream(local + "/d" + std::to_string(d) + "/" + mark + std::to_string(f) + ".txt") << "x";
    }
    StartWith({"Alpha"}, [&](ZRK_ClsConfigUser& user) {
        user.GetNetShares()->AddShare(ServerLogin(*smb, smb->password), nullptr);
        const uint32_t id = vandratest::AddCommand(&user, "Share Files", m_scratch.Path());
        ZRK_ClsCommand* command = nullptr;
        ASSERT_TRUE(user.GetCommandList()->GetCommand(id, &command));
        ZRK_SearchRuleFactory factory(nullptr, 1);
        ZRK_SearchRule* rule = nullptr;
        ASSERT_TRUE(command->GetSearchRules()->AddRule(&factory, ZRK_RULE_FILE_NAME, &rule, 0xFFFFFFFF, 0xFFFFFFFF));
        rule->SetOperator(ZRK_RULE_OP_WILDCARD);
        rule->SetValue((mark + "*").c_str());
    });
    const QString share = QString::fromStdString("//" + smb->host + "/" + smb->share);

    AnswerSearch(false, QString::fromStdString(smb->host));
    QStringList options;
    clnadmin::WhenShown<ZRK_ClsSharesDlg>(
        [&](ZRK_ClsSharesDlg* dialog) {
            // Only the test share.
            dialog->UnselectAll();
            QTreeWidget* list = dialog->GetList();
            for (int i = 0; i < list->topLevelItemCount(); ++i)
                if (list->topLevelItem(i)->text(0) == share) list->topLevelItem(i)->setCheckState(0, Qt::Checked);
            ChooseAndStart({"Share Files"}, &options);
            clnadmin::WhenShown<ZRK_BatchProcessDlg>(
                [&](ZRK_BatchProcessDlg* run) {
                    EXPECT_TRUE(guitest::WaitFor(
                        [&] { return run->GetStatusLabel()->GetText() == "Batch Command Successfully Completed"; },
                        60000))
                        << run->GetStatusLabel()->GetText().toStdString();
                    EXPECT_EQ(run->GetList()->topLevelItemCount(), 1);
                    run->accept();
                },
                90000);
            dialog->GetBatchButton()->click();
            dialog->reject();
        },
        120000);
    m_window->ClassifyNetwork();
    EXPECT_EQ(options, QStringList({"Save Individual Report For Each Network Share"}));

    // Stored and run on the server: one task over the share, whose report
    // counts this test's files as a local walk of its folder does. (The rest
    // of the share is not compared: other test programs, the 2x screenshot
    // run among them, add and remove folders in it while the task walks.)
    std::vector<std::string> batches = ServerBatches();
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0].rfind("Batch File Classification (", 0), 0u) << batches[0];
    ZRK_BatchTaskList tasks;
    ASSERT_TRUE(m_admin->GetBatchCommandTasks(batches[0].c_str(), &tasks));
    ASSERT_EQ(tasks.Count(), 1u);
    ZRK_BatchTask* task = tasks.GetHead()->GetValue();
    // Completed; with errors when a folder of another program vanished
    // from the share while the task walked it.
    EXPECT_TRUE(task->GetProcessStatus() == ZRK_STATUS_COMPLETED ||
                task->GetProcessStatus() == ZRK_STATUS_COMPLETED_WITH_ERRORS)
        << task->GetProcessStatus();
    ZRK_ClsReport report;
    ASSERT_TRUE(m_admin->GetReport(0, task->GetReportId(), &report)) << m_server->Output();
    EXPECT_EQ(report.GetProcessedFiles(), uint32_t(made));
    EXPECT_EQ(clnadmin::CountFiles(local), made);
}

TEST_F(ClnNetworkTest, ABatchWhoseStartMissesItsSharesIsTakenBack)
{
    // The chosen command is deleted by another client while the chooser is
    // open: the server stores the batch command but makes no task of it.
    // The batch command is deleted again and the user told which step
    // failed (it used to stay stored, its run dialog showing nothing).
    StartWith({"Alpha", "Doomed"});
    ZRK_NetEnumManager manager;
    MakeNetwork(&manager);
    ZRK_ClsSharesDlg dialog(m_window.get(), m_window->GetSession(), m_window->GetSession()->GetServerConfig(),
                            m_window->GetSession()->GetServerUserConfig(), &manager);
    ASSERT_EQ(dialog.FillDialog(), 1);
    clnadmin::WhenShown<ZRK_SelectCommandDlg>([&](ZRK_SelectCommandDlg* chooser) {
        EXPECT_TRUE(m_admin->DeleteCommand("Doomed"));
        QTreeWidget* list = chooser->GetList();
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(0) == "Doomed") list->topLevelItem(i)->setCheckState(0, Qt::Checked);
        chooser->accept();
    });
    guitest::PromptRecorder prompts;
    dialog.BatchClassify();
    ASSERT_EQ(prompts.prompts.size(), 1u);
    EXPECT_EQ(prompts.prompts[0].title, "Error");
    const QString told = prompts.prompts[0].text;
    EXPECT_TRUE(told.startsWith("The batch classification \"Batch File Classification (")) << told.toStdString();
    EXPECT_TRUE(told.contains("The step that failed: starting the batch command.")) << told.toStdString();
    EXPECT_TRUE(told.contains("made tasks for 0 of the 4 classifications")) << told.toStdString();
    EXPECT_TRUE(told.contains("Undo: deleting the stored batch command \"Batch File Classification ("))
        << told.toStdString();
    EXPECT_TRUE(told.contains(" - done.")) << told.toStdString();
    EXPECT_TRUE(ServerBatches().empty());
}

TEST_F(ClnNetworkTest, ABatchTheServerDoesNotStoreLeavesNothing)
{
    // A user without the right to control commands: the store is refused,
    // said with the server's reason, and nothing is left on the server.
    StartWith(
        {"Alpha"},
        [](ZRK_ClsConfigUser& user) {
            ZRK_WpqUser* added = nullptr;
            user.GetUserList()->AddUser("viewer", "viewer-Secret-5", ZRK_PERMISSION_VIEW_REPORTS, &added);
        },
        "viewer", "viewer-Secret-5");
    ZRK_NetEnumManager manager;
    MakeNetwork(&manager);
    ZRK_ClsNetDlg dialog(m_window.get(), m_window->GetSession(), m_window->GetSession()->GetServerConfig(),
                         m_window->GetSession()->GetServerUserConfig(), &manager);
    ASSERT_EQ(dialog.FillDialog(), 1);
    QStringList options;
    ChooseAndStart({"Alpha"}, &options);
    guitest::PromptRecorder prompts;
    dialog.BatchClassify();
    EXPECT_EQ(options, QStringList({"Save Individual Report For Each Network Server",
                                    "Save Individual Report For Each Network Share"}));
    ASSERT_EQ(prompts.prompts.size(), 1u);
    const QString told = prompts.prompts[0].text;
    EXPECT_TRUE(told.contains("The step that failed: storing the batch command on Vandra Server."))
        << told.toStdString();
    EXPECT_TRUE(told.contains("Why: access denied: this account may not control commands.")) << told.toStdString();
    EXPECT_FALSE(told.contains("Undo:")) << told.toStdString();
    EXPECT_TRUE(ServerBatches().empty());
}

TEST_F(ClnNetworkTest, ClassifyTakesTheChosenSharesIntoANewCommand)
{
    // From either dialog, Classify opens the classification of a new server
    // command over the chosen shares (cancelled here: nothing is added).
    StartWith({"Alpha"});
    ZRK_NetEnumManager manager;
    MakeNetwork(&manager);
    manager.SelectAllShares(0);
    ZRK_NetEnumServer* alpha = nullptr;
    ASSERT_TRUE(manager.GetServer("alpha", &alpha));
    alpha->SelectAllShares(1);
    QStringList offered[2];
    for (int servers : {1, 0}) {
        clnadmin::WhenShown<ZRK_ClsDlg>([&](ZRK_ClsDlg* classify) {
            QTreeWidget* inputs = classify->GetInputsWidget()->GetList();
            for (int i = 0; i < inputs->topLevelItemCount(); ++i)
                offered[servers] << inputs->topLevelItem(i)->text(1);
            classify->reject();
        });
        if (servers) {
            ZRK_ClsNetDlg dialog(m_window.get(), m_window->GetSession(), m_window->GetSession()->GetServerConfig(),
                                 m_window->GetSession()->GetServerUserConfig(), &manager);
            dialog.FillDialog();
            dialog.ClassifyFiles();
        } else {
            ZRK_ClsSharesDlg dialog(m_window.get(), m_window->GetSession(), m_window->GetSession()->GetServerConfig(),
                                    m_window->GetSession()->GetServerUserConfig(), &manager);
            dialog.FillDialog();
            dialog.ClassifyFiles();
        }
        offered[servers].sort();
    }
    const QStringList expected = {"//alpha/home", "//alpha/projects", "//alpha/scratch"};
    EXPECT_EQ(offered[1], expected);
    EXPECT_EQ(offered[0], expected);
    EXPECT_EQ(clntest::ServerCommands(*m_server), std::vector<std::string>({"Default Profile", "Alpha"}));
}

TEST(ClnNetDlg, SortsByItsColumnsAndCountsTheSelection)
{
    ZRK_NetEnumManager manager;
    MakeNetwork(&manager);
    ZRK_ClsNetDlg dialog(nullptr, nullptr, nullptr, nullptr, &manager);
    ASSERT_EQ(dialog.FillDialog(), 1);
    // Opened by total space, largest first.
    EXPECT_EQ(dialog.GetSortCode(), 7u);
    EXPECT_EQ(Hosts(dialog), QStringList({"beta", "alpha"}));
    EXPECT_EQ(dialog.GetStatusLabel()->GetText(), "2 Network Servers or NAS Storage Devices, 4 Selected Shares");
    // Text columns sort ascending first, number columns descending; a
    // second click reverses.
    const struct {
        int column;
        uint32_t code;
        QStringList hosts;
    } clicks[] = {{5, 6, {"alpha", "beta"}}, {1, 0, {"alpha", "beta"}}, {1, 1, {"beta", "alpha"}},
                  {3, 3, {"alpha", "beta"}}, {3, 2, {"beta", "alpha"}}, {2, 14, {"beta", "alpha"}},
                  {0, 14, {"beta", "alpha"}}};
    for (const auto& c : clicks) {
        dialog.ViewSectionClicked(c.column);
        EXPECT_EQ(dialog.GetSortCode(), c.code) << c.column;
        EXPECT_EQ(Hosts(dialog), c.hosts) << c.column;
    }
    // One selected share in all: singular.
    manager.SelectAllShares(0);
    ZRK_NetEnumServer* beta = nullptr;
    ASSERT_TRUE(manager.GetServer("beta", &beta));
    beta->SelectAllShares(1);
    dialog.FillDialog();
    EXPECT_EQ(dialog.GetStatusLabel()->GetText(), "2 Network Servers or NAS Storage Devices, 1 Selected Share");
    EXPECT_EQ(dialog.GetStatusLabel()->GetKind(), 3u);
    // Without a selected row the shares of every server are taken.
    dialog.GetList()->clearSelection();
    ZRK_List<uint32_t> chosen;
    ASSERT_EQ(dialog.GetSelectedServersShares(&chosen), 1);
    EXPECT_EQ(chosen.Count(), 1u);
    EXPECT_STREQ(chosen.GetHead()->GetName(), "//beta/media");
}
