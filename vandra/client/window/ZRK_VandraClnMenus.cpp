// How the user reaches the main window's actions: the tables of the menu
// bar, the command list's context menu, the toolbar and the keys (built,
// laid out and run by WPQ_MainWindow), the update corner, and the Help
// actions on the server (About, updates).
#include "base/WPQ_Style.h"
#include "config/ZRK_KeyCommand.h"
#include "dialogs/ZRK_ClientAboutDlg.h"
#include "dialogs/ZRK_UpdateDlg.h"
#include "session/ZRK_ClnSession.h"
#include "window/ZRK_VandraCln.h"

#include <QMenu>
#include <QMenuBar>
#include <QToolButton>

#include <span>

namespace
{

using A = WPQ_Action;

using W = ZRK_VandraCln;

constexpr WPQ_SlotPtr Do(void (W::*slot)())
{
    return WPQ_Slot(slot);
}

// A run of entries of a menu, after a separator or not: the Command menu and
// the command list's context menu share them.
struct MenuGroup {
    std::span<const WPQ_Action> entries;
    bool separated;
};

const WPQ_Action kConnectEntries[] = {
    A::Entry("Connect To Vandra Server ...", "connect_16px.png", Do(&W::ConnectToServer)),
};
const WPQ_Action kDatabaseEntries[] = {
    A::Entry("View SQL Database Reports ...", "database_16px.png", Do(&W::ViewDatabaseReports)),
};
const WPQ_Action kBackupEntries[] = {
    A::Entry("Backup Configuration ...", "save_16px.png", Do(&W::BackupConfiguration)),
    A::Entry("Restore Configuration ...", nullptr, Do(&W::RestoreConfiguration)),
};
const WPQ_Action kExitEntries[] = {
    A::Entry("Exit", nullptr, Do(&W::Exit)),
};

const WPQ_Action kClassifyEntries[] = {
    A::Entry("Classify Files ...", "vandrag_16px.png", Do(&W::Classify)),
};
const WPQ_Action kAddEntries[] = {
    A::Entry("Add File Classification Command ...", "add_blue_16px.png", Do(&W::AddCommand)),
};
const WPQ_Action kRunEntries[] = {
    A::Entry("Start Command", "play_16px.png", Do(&W::StartCommand)),
    A::Entry("Start In Parallel", nullptr, Do(&W::StartInParallel)),
    A::Entry("Pause Command", "pause_16px.png", Do(&W::PauseCommand)),
    A::Entry("Stop Command", "stop_16px.png", Do(&W::StopCommand)),
};
const WPQ_Action kErrorsEntries[] = {
    A::Entry("View Errors ...", nullptr, Do(&W::ViewCommandErrors)),
};
const WPQ_Action kCommandErrorsEntries[] = {
    A::Entry("View Command Errors ...", "action_16px.png", Do(&W::ViewCommandErrors)),
};
const WPQ_Action kServerEntries[] = {
    A::Entry("View Server Local Disks ...", "server_16px.png", Do(&W::ViewServer)),
};
const WPQ_Action kNetworkEntries[] = {
    A::Entry("Classify Files in Network Servers ...", "network_drive_16px.png", Do(&W::ClassifyNetwork)),
    A::Entry("Manage Batch Classification Commands ...", nullptr, Do(&W::ManageBatchCommands)),
};
const WPQ_Action kReportEntries[] = {
    A::Entry("View Last Report ...", "chart_16px.png", Do(&W::ViewCommandReport)),
    A::Entry("View All Reports ...", nullptr, Do(&W::ViewReports)),
};
const WPQ_Action kEditEntries[] = {
    A::Entry("Edit Command ...", "options_16px.png", Do(&W::EditCommand)),
    A::Entry("Copy Command ...", nullptr, Do(&W::CopyCommand)),
    A::Entry("Rename Command ...", nullptr, Do(&W::RenameCommand)),
};
const WPQ_Action kPortEntries[] = {
    A::Entry("Export Command ...", "save_16px.png", Do(&W::ExportCommand)),
    A::Entry("Import Command ...", nullptr, Do(&W::ImportCommand)),
};
const WPQ_Action kMoveEntries[] = {
    A::Entry("Move Command Up ...", "move_up_16px.png", Do(&W::MoveCommandUp)),
    A::Entry("Move Command Down ...", "move_down_16px.png", Do(&W::MoveCommandDown)),
};
const WPQ_Action kDeleteEntries[] = {
    A::Entry("Delete Command", "close_16px.png", Do(&W::DeleteCommand)),
};

const WPQ_Action kLayoutEntries[] = {
    A::Entry("Switch Layout", "layouts_16px.png", &WPQ_MainWindow::SwitchLayout),
};
const WPQ_Action kJobsEntries[] = {
    A::Entry("Schedule Periodic Jobs ...", "time_16px.png", Do(&W::SchedulePeriodicJobs)),
    A::Entry("View Message Console ...", nullptr, &WPQ_MainWindow::ViewMessageConsole),
};
const WPQ_Action kDriveEntries[] = {
    A::Entry("Connect Network Drive ...", "network_drive_16px.png", Do(&W::ConnectNetworkDrive)),
    A::Entry("Manage Network Drives ...", nullptr, Do(&W::ManageNetworkShares)),
};
const WPQ_Action kOptionsEntries[] = {
    A::Entry("Advanced Options ...", "options_16px.png", Do(&W::AdvancedOptions)),
};

const WPQ_Action kAboutEntries[] = {
    A::Entry("About Vandra Server", "vandrag_16px.png", Do(&W::AboutServer)),
};
const WPQ_Action kWebEntries[] = {
    A::Entry("View Product Web Page ...", "web_16px.png", &WPQ_MainWindow::ProductWebPage),
    A::Entry("View Release Notes ...", nullptr, &WPQ_MainWindow::ReleaseNotes),
    A::Entry("View Online Help ...", nullptr, &WPQ_MainWindow::OnlineHelp),
};
const WPQ_Action kUpdateEntries[] = {
    A::Entry("Check For Updates ...", "ok_16px.png", Do(&W::CheckServerUpdates)),
};

const MenuGroup kFileMenu[] = {
    {kConnectEntries, false}, {kDatabaseEntries, true}, {kBackupEntries, true}, {kExitEntries, true}};
const MenuGroup kCommandMenu[] = {{kClassifyEntries, false}, {kAddEntries, true},    {kRunEntries, true},
                                  {kErrorsEntries, false},   {kServerEntries, true}, {kNetworkEntries, true},
                                  {kReportEntries, true},    {kEditEntries, true},   {kPortEntries, true},
                                  {kMoveEntries, true},      {kDeleteEntries, true}};
const MenuGroup kToolsMenu[] = {
    {kLayoutEntries, false}, {kJobsEntries, true}, {kDriveEntries, true}, {kOptionsEntries, true}};
const MenuGroup kHelpMenu[] = {{kAboutEntries, false}, {kWebEntries, true}, {kUpdateEntries, true}};
const MenuGroup kCommandContextMenu[] = {{kAddEntries, false},   {kRunEntries, true},   {kCommandErrorsEntries, true},
                                         {kReportEntries, true}, {kEditEntries, true},  {kPortEntries, true},
                                         {kMoveEntries, true},   {kDeleteEntries, true}};

// The popup of the toolbar's "Wizard".
constexpr int kWizardPopup = 1;

const WPQ_Action kToolBar[] = {
    A::Button("Classify", "Classify Directories", Do(&W::Classify), "vandrag_32px.png", "vandrag_16px.png", 56),
    A::Separator(),
    A::Button("Server", "View Server", Do(&W::ViewServer), "server_32px.png", "server_16px.png", 56),
    A::Button("Network", "Classify Files in Network Servers", Do(&W::ClassifyNetwork), "network_drive_32px.png",
              "network_drive_16px.png", 56),
    A::Separator(),
    A::PopupButton("Wizard", "File Classification Wizard", kWizardPopup, "nativerep_32px.png", "nativerep_16px.png",
                   56),
    A::Separator(),
    A::Button("Add", "Add File Classification Command", Do(&W::AddCommand), "add_dir_32px.png", "add_dir_16px.png", 56),
    A::Button("Delete", "Delete Command", Do(&W::DeleteCommand), "del_dir_32px.png", "del_dir_16px.png", 58),
    A::Separator(),
    A::Button("Reports", "View All Reports", Do(&W::ViewReports), "reports_32px.png", "reports_16px.png", 56),
    A::Button("Jobs", "Schedule Periodic Jobs", Do(&W::SchedulePeriodicJobs), "pjobs_32px.png", "time_16px.png", 56),
    A::Separator(),
    A::Button("Connect", "Connect to Vandra Server", Do(&W::ConnectToServer), "connect_32px.png", "connect_16px.png",
              58),
    A::Button("Options", "Advanced Options", Do(&W::AdvancedOptions), "options_32px.png", "options_16px.png", 56),
    A::Separator(),
    A::Button("Layouts", "Switch Layout", &WPQ_MainWindow::SwitchLayout, "layouts_32px.png", "layouts_16px.png", 56),
    A::Button("Help", "Online Help", &WPQ_MainWindow::OnlineHelp, "help_32px.png", "help_16px.png", 56),
};

// Action 23 has no name of its own in ZRK_KeyAction; actions 5 to 9, 14 and
// 19 run nothing here (the key is still taken).
constexpr uint32_t kKeySchedule = 23;

const WPQ_Action kKeys[] = {
    A::Key(ZRK_KEY_START, Do(&W::StartCommand)),
    A::Key(ZRK_KEY_PAUSE, Do(&W::PauseCommand)),
    A::Key(ZRK_KEY_CONTINUE, Do(&W::StartCommand)),
    A::Key(ZRK_KEY_STOP, Do(&W::StopCommand)),
    A::Key(ZRK_KEY_DATABASE, Do(&W::ViewDatabaseReports)),
    A::Key(ZRK_KEY_NETWORK, Do(&W::ClassifyNetwork)),
    A::Key(ZRK_KEY_EDIT, Do(&W::EditCommand)),
    A::Key(ZRK_KEY_COPY, Do(&W::CopyCommand)),
    A::Key(ZRK_KEY_RENAME, Do(&W::RenameCommand)),
    A::Key(ZRK_KEY_DELETE, Do(&W::DeleteCommand)),
    A::Key(ZRK_KEY_OPTIONS, Do(&W::AdvancedOptions)),
    A::Key(ZRK_KEY_CONSOLE, &WPQ_MainWindow::ViewMessageConsole),
    A::Key(ZRK_KEY_LAYOUT, &WPQ_MainWindow::SwitchLayout),
    A::Key(ZRK_KEY_HELP, &WPQ_MainWindow::OnlineHelp),
    A::Key(ZRK_KEY_EXIT, Do(&W::Exit)),
    A::Key(kKeySchedule, Do(&W::SchedulePeriodicJobs)),
};

void AddGroups(ZRK_VandraCln* window, QMenu* menu, std::span<const MenuGroup> groups)
{
    for (const MenuGroup& group : groups) {
        if (group.separated) menu->addSeparator();
        window->AddActions(menu, group.entries);
    }
}

} // namespace

int ZRK_VandraCln::InitMenus()
{
    SetKeyActions(kKeys);
    AddGroups(this, menuBar()->addMenu("File"), kFileMenu);
    AddGroups(this, menuBar()->addMenu("Command"), kCommandMenu);
    AddGroups(this, menuBar()->addMenu("Tools"), kToolsMenu);
    AddGroups(this, menuBar()->addMenu("Help"), kHelpMenu);
    // The corner tells of a newer release of the server; its button asks
    // the server's update site.
    InitNotificationStack();
    disconnect(updateButton, nullptr, nullptr, nullptr);
    connect(updateButton, &QToolButton::clicked, this, &ZRK_VandraCln::CheckServerUpdates);
    return 1;
}

int ZRK_VandraCln::ShowCommandMenu(QPoint globalPos)
{
    QMenu menu(this);
    AddGroups(this, &menu, kCommandContextMenu);
    menu.exec(globalPos);
    return 1;
}

int ZRK_VandraCln::InitToolBar()
{
    return WPQ_MainWindow::InitToolBar(kToolBar);
}

int ZRK_VandraCln::FillPopupMenu(int popup, QMenu* menu)
{
    // The wizard's presets.
    return popup == kWizardPopup ? InitWizardMenu(menu) : 0;
}

void ZRK_VandraCln::AboutServer()
{
    if (!CheckConnected(1)) return;
    ZRK_ClientAboutDlg dialog(this, ":/images/vandrag_64px.png", m_session->GetServerProductType(),
                              m_session->GetServerProductName(), m_session->GetServerVersion());
    dialog.exec();
}

void ZRK_VandraCln::CheckServerUpdates()
{
    if (!CheckConnected(1)) return;
    // The dialog asks the server's update site with the window's copies of
    // the server's configuration: they stay while it is open.
    ZRK_ClnSession::Borrow borrow(m_session);
    ZRK_UpdateDlg dialog(this, m_session->GetServerConfig(), m_session->GetServerUserConfig(),
                         m_session->GetServerHostName());
    if (dialog.GetUpdate() && dialog.exec() == QDialog::Accepted) close();
}
