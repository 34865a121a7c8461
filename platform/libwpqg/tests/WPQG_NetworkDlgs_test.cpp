// The network dialogs: over records of a search made here (several servers
// and shares with their space, one server that failed), and over a real
// search of the throwaway Samba server of scripts/smb-test-server.sh
// (VANDRA_TEST_SMB; skipped without it), followed on the search's threads.
#include "GuiTestKit.h"
#include "WPQ_SmbTestServer.h"
#include "dialogs/WPQ_NetRows.h"
#include "dialogs/ZRK_NetEnumDlg.h"
#include "dialogs/ZRK_NetEnumModeDlg.h"
#include "dialogs/ZRK_NetEnumSharesDlg.h"
#include "dialogs/ZRK_NetServersDlg.h"
#include "dialogs/ZRK_NetSharesDlg.h"
#include "dialogs/ZRK_NetworkDlg.h"
#include "dialogs/ZRK_NetworkServerDlg.h"
#include "dialogs/ZRK_SharesBrowseDlg.h"
#include "dialogs/ZRK_SharesDlg.h"
#include "net/WPQ_SmbLogins.h"
#include "net/ZRK_NetEnumManager.h"
#include "widgets/ZRK_ToolButton.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QtTest/QTest>

#include <filesystem>
#include <fstream>
#include <string>

namespace
{

// Typed as 64 bits, so that products such as 8000 * GB are worked out in 64 bits and do not
// overflow an int.
constexpr uint64_t GB = 1024ull * 1024 * 1024;

// The server goes into the manager's list under its host name, the name the tests later pass to
// GetServer. The returned pointer lets the caller add shares to the server after it is already in
// the list.
ZRK_NetEnumServer* AddServer(ZRK_NetEnumManager& m, const char* host, const char* comment, uint32_t status)
{
    auto* server = new ZRK_NetEnumServer();
    server->SetHostName(host);
    server->SetComment(comment);
    server->SetProvider("mDNS");
    server->SetStatus(status);
    // EXPECT rather than ASSERT: a failed ASSERT returns without a value, which does not compile
    // in a function that returns the server.
    EXPECT_TRUE(m.GetServerList()->AddItemToTail(server, host));
    return server;
}

// A share with disk set to false stands for a printer: not accessible and left at the "found"
// status. The tests expect such a row to have no check box and to stay out of the selection.
void AddShare(ZRK_NetEnumServer* server, const char* name, uint64_t total, uint64_t free, bool disk = true)
{
    ZRK_NetEnumShare share;
    // The path is built from the server's host name, so that has to be set first: "projects" on
    // "fileserver" becomes //fileserver/projects.
    share.SetNetworkPath((std::string("//") + server->GetHostName() + "/" + name).c_str());
    share.SetShareName(name);
    share.SetAccessible(disk);
    share.SetStatus(disk ? ZRK_NetEnumShare::kStatusReady : ZRK_NetEnumShare::kStatusFound);
    share.SetDiskSpace(total, free);
    EXPECT_TRUE(server->GetShareList()->AddShare(share, nullptr));
}

// Two file servers, a NAS nearly full, and one that did not answer.
void MakeNetwork(ZRK_NetEnumManager& m)
{
    // The order of these calls fixes the row numbers the tests use. In a flat list of shares, 0 is
    // projects, 1 home, 2 print$, 3 media and 4 backup; in a list of servers, 0 is fileserver, 1
    // nas.local and 2 printer-room.
    ZRK_NetEnumServer* files = AddServer(m, "fileserver", "Department files", ZRK_NetEnumServer::kStatusReady);
    AddShare(files, "projects", 2000 * GB, 1200 * GB);
    AddShare(files, "home", 2000 * GB, 1200 * GB);
    AddShare(files, "print$", 0, 0, false);
    ZRK_NetEnumServer* nas = AddServer(m, "nas.local", "", ZRK_NetEnumServer::kStatusReady);
    AddShare(nas, "media", 8000 * GB, 300 * GB);
    AddShare(nas, "backup", 4000 * GB, 2500 * GB);
    // Has no shares: it adds a row where servers are listed, but none to a list of shares.
    AddServer(m, "printer-room", "", ZRK_NetEnumServer::kStatusFailed);
    // The log dialog's test counts exactly these two messages; another one here changes that
    // count.
    m.GetNetEnumLog()->AddMessage(ZRK_LEVEL_INFO, "Found fileserver through mDNS");
    m.GetNetEnumLog()->AddMessage(ZRK_LEVEL_ERROR, "printer-room: the server cannot be reached");
}

// Takes the first button box found below the widget, so it fits dialogs that have one with an OK
// button. The shares dialogs are ended through GetMainButton instead.
QPushButton* Ok(QWidget* d)
{
    return d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
}

// The path of a selected share is the name of its list item; the item's number is not looked at.
QStringList Paths(ZRK_List<uint32_t>& list)
{
    QStringList out;
    for (auto* item = list.GetHead(); item; item = item->GetNext())
        out << item->GetName();
    return out;
}

// A shares dialog as the client extends it: its own action and a button.
class ClientShares : public ZRK_SharesDlg
{
  public:
    ClientShares(ZRK_NetEnumManager* m)
        : ZRK_SharesDlg(nullptr, nullptr, nullptr, m, ":/images/vandrag_16px.png", "Classify ...", "Classify Files ...")
    {
        batch = AddControlButton(":/images/play_16px.png", "Batch ...", 1);
    }
    // Runs in place of the base's action when the main button is clicked; the count shows that the
    // click arrived here.
    int DoMainAction() override
    {
        ++actions;
        return 1;
    }
    ZRK_ToolButton* batch;
    int actions = 0;
};

} // namespace

TEST(Screens, SharesDialogChoosesTheSharesOfASearch)
{
    ZRK_NetEnumManager m;
    MakeNetwork(m);
    // Selected before the dialog is filled, so that there is something for "Unselect All" to
    // clear. Of the five shares, print$ stays out, which leaves the 4 counted below.
    m.SelectAllServers(1);
    m.SelectAllShares(1);
    ZRK_SharesDlg dialog(nullptr, nullptr, nullptr, &m, ":/images/vandrag_16px.png", "Classify ", "Classify Files ...");
    ASSERT_TRUE(dialog.FillDialog());
    QTreeWidget* list = dialog.GetList();
    ASSERT_EQ(list->topLevelItemCount(), 5) << "every share, the printer's too";
    EXPECT_FALSE(list->topLevelItem(2)->flags() & Qt::ItemIsUserCheckable) << "a printer cannot be taken";
    EXPECT_EQ(WPQ_NetRows::CountSelected(&m), 4u);
    guitest::PromptRecorder prompts;
    int result = guitest::ExecWith(&dialog, [&](QDialog* d) {
        // The button is looked up by its text, compared through Plain so that a mnemonic mark in
        // the label does not matter.
        for (QToolButton* b : d->findChildren<QToolButton*>())
            if (WPQ_Mnemonics::Plain(b->text()) == "Unselect All") b->click();
        dialog.GetMainButton()->click(); // nothing checked: refused
        EXPECT_TRUE(d->isVisible());
        // Checked in the reverse of the row order on purpose: the paths read afterwards come in
        // row order, projects before media.
        list->topLevelItem(3)->setCheckState(0, Qt::Checked); // nas.local/media
        list->topLevelItem(0)->setCheckState(0, Qt::Checked); // fileserver/projects
        guitest::Shoot(d, "network_shares");
        dialog.GetMainButton()->click();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(prompts.Texts(), QStringList{"Select one or more network shares."});
    ZRK_List<uint32_t> paths;
    ASSERT_TRUE(dialog.GetSelectedShares(&paths));
    EXPECT_EQ(Paths(paths), QStringList({"//fileserver/projects", "//nas.local/media"}));
    ZRK_List<ZRK_NetEnumShare*> records;
    ASSERT_TRUE(dialog.GetSelectedShares(&records));
    ASSERT_EQ(records.Count(), 2u);
    EXPECT_TRUE(records.GetHead()->GetValue()->IsSelected());
    ZRK_NetEnumServer* nas = nullptr;
    ASSERT_TRUE(m.GetServer("nas.local", &nas));
    // Both shares of nas.local were selected at the start. One is left, so accepting the dialog
    // also took the flag off backup in the manager's own record.
    EXPECT_EQ(nas->GetSelectedShareCount(), 1u);

    // The export writes the checked shares only.
    const std::string file = std::string(getenv("VANDRA_HOME")) + "/shares.csv";
    // A file left by an earlier run could otherwise satisfy the checks below even if the export
    // wrote nothing. Removing a file that does not exist is no error.
    std::filesystem::remove(file);
    // Has to exist before the export asks for a file name, since it gives the answer.
    guitest::PathAnswer chooser(QString::fromStdString(file));
    dialog.ExportShareList();
    std::ifstream in(file);
    // The extra parentheses around the first iterator keep this from being read as the declaration
    // of a function.
    std::string csv((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(csv.find("//nas.local/media"), std::string::npos) << csv;
    // backup lies on the same server as the exported media, so its absence shows that the export
    // goes by share and not by server.
    EXPECT_EQ(csv.find("//nas.local/backup"), std::string::npos) << csv;
    EXPECT_EQ(prompts.Texts().last(), "Operation Successfully Completed");
}

TEST(Screens, NetworkViewAndTheClientsOwnAction)
{
    ZRK_NetEnumManager m;
    MakeNetwork(m);
    ZRK_NetworkDlg dialog(nullptr, nullptr, nullptr, &m, ":/images/vandrag_16px.png", "Classify ",
                          "Classify Files ...");
    ASSERT_TRUE(dialog.FillDialog());
    QTreeWidget* list = dialog.GetList();
    ASSERT_EQ(list->topLevelItemCount(), 3);
    QTreeWidgetItem* files = list->topLevelItem(0);
    ASSERT_EQ(files->childCount(), 3);
    EXPECT_EQ(files->checkState(0), Qt::Unchecked);
    // Checking a server passes down to its shares, and taking one share off again turns the
    // server's own box to partial.
    files->setCheckState(0, Qt::Checked); // all its shares
    EXPECT_EQ(files->child(0)->checkState(0), Qt::Checked);
    EXPECT_EQ(files->child(1)->checkState(0), Qt::Checked);
    files->child(1)->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(files->checkState(0), Qt::PartiallyChecked);
    EXPECT_FALSE(list->topLevelItem(2)->flags() & Qt::ItemIsUserCheckable) << "no share to take";
    dialog.show();
    guitest::Shoot(&dialog, "network_servers");
    ZRK_List<uint32_t> paths;
    ASSERT_TRUE(dialog.GetSelectedShares(&paths));
    // print$ is missing here although its server was checked as a whole, and home was taken off by
    // hand. The selection is read while the dialog is merely shown, without its main button being
    // clicked.
    EXPECT_EQ(Paths(paths), QStringList{"//fileserver/projects"});

    // The client's shares dialog: its own action, a button beside it, the log.
    ClientShares client(&m);
    client.FillDialog();
    client.show();
    client.GetMainButton()->click();
    EXPECT_EQ(client.actions, 1);
    // Set up before ViewNetworkSearchLog is called, because the log has to be examined and closed
    // from within while it is open.
    guitest::WhenOpened([](QWidget* w) {
        auto* log = qobject_cast<ZRK_NetEnumDlg*>(w);
        ASSERT_NE(log, nullptr);
        EXPECT_EQ(log->GetLog()->topLevelItemCount(), 2);
        guitest::Shoot(w, "network_search_log");
        log->GetCloseButton()->click();
    });
    client.ViewNetworkSearchLog();
    guitest::Shoot(&client, "network_shares_client");

    // The browse form ends with Add.
    ZRK_SharesBrowseDlg browse(nullptr, nullptr, nullptr, &m);
    browse.FillDialog();
    EXPECT_EQ(browse.GetMainButton()->text(), "Add");
    EXPECT_EQ(browse.windowTitle(), "Add Network Shares");
}

TEST(Screens, ServerDialogsAndTheSearchChoices)
{
    ZRK_NetEnumManager m;
    MakeNetwork(m);
    ZRK_NetEnumServer* nas = nullptr;
    ASSERT_TRUE(m.GetServer("nas.local", &nas));
    ZRK_NetworkServerDlg server(nullptr, nullptr, nullptr, nas);
    ASSERT_TRUE(server.FillDialog());
    ASSERT_EQ(server.GetList()->topLevelItemCount(), 2);
    int result = guitest::ExecWith(&server, [&](QDialog* d) {
        // Row 1 of this server alone is backup; the dialog lists the shares of nas.local and no
        // others.
        server.GetList()->topLevelItem(1)->setCheckState(0, Qt::Checked);
        guitest::Shoot(d, "network_server");
        Ok(d)->click();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    // Accepting the dialog leaves the record as it was; UpdateServer is the step that writes the
    // checks into it. It also marks the server itself as selected once a share is.
    EXPECT_EQ(nas->GetSelectedShareCount(), 0u) << "nothing before UpdateServer";
    ASSERT_TRUE(server.UpdateServer());
    EXPECT_EQ(nas->GetSelectedShareCount(), 1u);
    EXPECT_TRUE(nas->IsSelected());

    // Servers to list the shares of.
    ZRK_NetServersDlg servers(nullptr, &m);
    ASSERT_TRUE(servers.FillDialog());
    guitest::PromptRecorder prompts;
    result = guitest::ExecWith(&servers, [&](QDialog* d) {
        // The rows are cleared first because their start depends on the records, and nas.local has
        // just been selected by UpdateServer.
        for (int i = 0; i < 3; ++i)
            servers.GetList()->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
        Ok(d)->click(); // none: refused
        servers.GetList()->topLevelItem(0)->setCheckState(0, Qt::Checked);
        servers.GetModeBox()->setCurrentIndex(1);
        guitest::Shoot(d, "network_servers_choice");
        Ok(d)->click();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    // Starts at a value that is not the expected one, so that the check proves GetData wrote it.
    uint32_t mode = 9;
    servers.GetData(&mode);
    EXPECT_EQ(mode, 1u);
    ZRK_NetEnumServer* files = nullptr;
    ASSERT_TRUE(m.GetServer("fileserver", &files));
    EXPECT_TRUE(files->IsSelected());
    // The accepted choice replaces the earlier one: nas.local was selected before this dialog and
    // no longer is.
    EXPECT_FALSE(nas->IsSelected());

    // Hosts typed.
    ZRK_NetEnumSharesDlg hosts(nullptr, "Enter One or More Host Names or IP Addresses");
    ASSERT_TRUE(hosts.FillDialog());
    result = guitest::ExecWith(&hosts, [&](QDialog* d) {
        Ok(d)->click(); // none: refused
        // The blanks at both ends are dropped from what GetData returns, while the separators
        // between the hosts and the port stay as typed.
        QTest::keyClicks(hosts.GetHostsEdit(), " fileserver, 192.168.1.20;nas.local:4455 ");
        guitest::Shoot(d, "network_hosts");
        Ok(d)->click();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    char text[520];
    ASSERT_TRUE(hosts.GetData(&mode, text, sizeof text));
    EXPECT_STREQ(text, "fileserver, 192.168.1.20;nas.local:4455");
    EXPECT_EQ(mode, 0u);
    // The text has 39 characters and needs 40 bytes with its end mark. A buffer of 8 makes GetData
    // fail instead of returning part of a host list.
    char small[8];
    EXPECT_FALSE(hosts.GetData(&mode, small, sizeof small)) << "never cut";

    // The search's choices always start where the caller says.
    ZRK_NetEnumModeDlg choice(nullptr);
    ASSERT_TRUE(choice.FillDialog(0, 0));
    result = guitest::ExecWith(&choice, [&](QDialog* d) {
        choice.GetServersButton()->setChecked(true);
        choice.GetNamesOnlyButton()->setChecked(true);
        guitest::Shoot(d, "network_search_mode");
        Ok(d)->click();
    });
    uint32_t kind = 0;
    choice.GetData(&kind, &mode);
    EXPECT_EQ(kind, 1u);
    EXPECT_EQ(mode, 1u);
    // Filled a second time after both choices were set to 1: the values read back are the caller's
    // 0 and 0, not those of the last run.
    choice.FillDialog(0, 0);
    choice.GetData(&kind, &mode);
    EXPECT_EQ(kind, 0u);
    EXPECT_EQ(mode, 0u);
    // The recorder has been running since the servers dialog, so this also shows that the search
    // choices asked nothing.
    EXPECT_EQ(prompts.Texts(), QStringList({"Select at least one server or NAS storage device.",
                                            "Enter one or more host names or IP addresses."}));

    // A list of shares (the hosts' search).
    ZRK_List<ZRK_NetEnumShare*> shares;
    ASSERT_TRUE(m.FillShareList(&shares));
    // Clears what the steps above selected. backup, the last share, was selected through
    // UpdateServer, and a flag still set would make the final check pass without the dialog doing
    // anything.
    m.SelectAllShares(0);
    ZRK_NetSharesDlg pick(nullptr, &m, &shares);
    ASSERT_TRUE(pick.FillDialog());
    EXPECT_EQ(pick.GetList()->topLevelItemCount(), 5);
    result = guitest::ExecWith(&pick, [&](QDialog* d) {
        // Row 4 is the last record of the list, the one GetTail gives below.
        pick.GetList()->topLevelItem(4)->setCheckState(0, Qt::Checked);
        guitest::Shoot(d, "network_pick_shares");
        Ok(d)->click();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_TRUE(shares.GetTail()->GetValue()->IsSelected()) << "the caller reads the flags";
}

// The whole way of a network classification against a real server: the
// search followed on its threads, the shares found, the ones checked.
TEST(NetworkDialogsConcurrency, FollowsARealSearchAndTakesItsShares)
{
    WPQ_NEED_SMB_SERVER(server);
    // The logins are one instance shared by the whole process, so they are cleared before use and
    // again at the end, which keeps this server's password from the tests that follow.
    WPQ_SmbLogins::Instance().Clear();
    WPQ_SmbLogins::Instance().SetConnection(("//" + server->host).c_str(), server->user.c_str(),
                                            server->password.c_str());
    ZRK_NetEnumManager m;
    m.SetTimeout(5000);
    ASSERT_EQ(m.EnumShares(("//" + server->host).c_str()), 1);
    // Adding a host succeeds even if it cannot be reached; the failure shows up once the search
    // runs. Hosts are added before StartProcess.
    ASSERT_EQ(m.EnumShares("127.0.0.1:1"), 1); // nobody listens there
    ASSERT_EQ(m.StartProcess(ZRK_NetEnumManager::kModeSpace, 2, "Searching Network Shares ..."), 1);
    ZRK_NetEnumDlg follow(nullptr, &m, 1, 1);
    // The manager's search is started first; this call makes the dialog follow it.
    ASSERT_TRUE(follow.StartProcess());
    // Nothing clicks in this dialog: it has to end by itself when the search is over. One host of
    // the two failing does not turn the result into a rejection.
    EXPECT_EQ(follow.exec(), QDialog::Accepted) << "one host answered";
    guitest::Shoot(&follow, "network_search_done");
    // The search is stopped before this thread changes the selection in its records.
    m.StopAll();
    m.SelectAllServers(1);
    m.SelectAllShares(1);
    ZRK_SharesDlg dialog(nullptr, nullptr, nullptr, &m, ":/images/vandrag_16px.png", "Classify ", "Classify Files ...");
    ASSERT_TRUE(dialog.FillDialog());
    QStringList rows;
    for (int i = 0; i < dialog.GetList()->topLevelItemCount(); ++i)
        rows << dialog.GetList()->topLevelItem(i)->text(0);
    const QString share = QString::fromStdString(server->ShareName());
    EXPECT_TRUE(rows.contains(share)) << rows.join(" ").toStdString();
    int result = guitest::ExecWith(&dialog, [&](QDialog* d) {
        // The server may offer other shares too, so each row that can be checked is set one way or
        // the other, leaving just the test's share. Rows without a check box are passed over.
        for (int i = 0; i < dialog.GetList()->topLevelItemCount(); ++i) {
            QTreeWidgetItem* row = dialog.GetList()->topLevelItem(i);
            if (row->flags() & Qt::ItemIsUserCheckable)
                row->setCheckState(0, row->text(0) == share ? Qt::Checked : Qt::Unchecked);
        }
        guitest::Shoot(d, "network_shares_real");
        dialog.GetMainButton()->click();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    ZRK_List<uint32_t> paths;
    ASSERT_TRUE(dialog.GetSelectedShares(&paths));
    EXPECT_EQ(Paths(paths), QStringList{share});
    WPQ_SmbLogins::Instance().Clear();
}

TEST(NetworkDialogsConcurrency, ASearchThatFindsNothingStaysOnItsLog)
{
    ZRK_NetEnumManager m;
    m.SetTimeout(2000);
    ASSERT_EQ(m.EnumShares("127.0.0.1:1"), 1); // nobody listens there
    ASSERT_EQ(m.StartProcess(ZRK_NetEnumManager::kModeSpace, 1, "Searching Network Shares ..."), 1);
    ZRK_NetEnumDlg follow(nullptr, &m, 0, 1);
    ASSERT_TRUE(follow.StartProcess());
    // With no host answering, the dialog does not end by itself as it does after a successful
    // search, so the callback has to close it.
    int result = guitest::ExecWith(
        &follow,
        [&](QDialog* d) {
            // The button's text turning to "Close" is the sign that the search has ended. This
            // wait of 20000 is shorter than the 25000 given to ExecWith, so a search that hangs
            // fails here first.
            ASSERT_TRUE(guitest::WaitFor(
                [&] { return WPQ_Mnemonics::Plain(follow.GetCloseButton()->text()) == "Close"; }, 20000));
            EXPECT_TRUE(follow.GetLog()->isVisible());
            EXPECT_GE(follow.GetLog()->topLevelItemCount(), 1);
            guitest::Shoot(d, "network_search_failed");
            follow.GetCloseButton()->click();
        },
        25000);
    // Closing after a search without results counts as a rejection, which tells the caller that
    // there are no shares to go on with.
    EXPECT_EQ(result, QDialog::Rejected);
    m.StopAll();
}
