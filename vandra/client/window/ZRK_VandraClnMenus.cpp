// How the user reaches the main window's actions: the menu bar with its
// update corner, the command list's context menu, the toolbar and its three
// layouts, the keyboard shortcuts of the user configuration, and the Help
// actions on the server (About, updates).
//
// The menus, the toolbar and the key actions are tables. An entry whose
// action is not built yet has no slot and shows disabled; the action's own
// file fills the slot in.
#include "ZRK_Report.h"
#include "base/WPQ_Style.h"
#include "config/ZRK_KeyCommand.h"
#include "dialogs/ZRK_ClientAboutDlg.h"
#include "dialogs/ZRK_UpdateDlg.h"
#include "session/ZRK_ClnSession.h"
#include "window/ZRK_VandraCln.h"

#include <QAction>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>

#include <cstring>
#include <span>
#include <vector>

namespace
{

using Slot = void (ZRK_VandraCln::*)();

// One menu entry.
struct MenuEntry {
    // Converted to a QString by addAction; a literal & in it would be taken as a mnemonic mark,
    // not shown.
    const char* text;
    // May be null: AddEntries then makes a plain text action and asks WPQ_Style for no icon.
    const char* icon;
    // Members of the base class WPQ_MainWindow, such as OnlineHelp, fit here too, because a
    // pointer to a base member converts to a pointer to a member of the derived window.
    Slot slot;
};

// A run of entries of a menu, after a separator or not.
struct MenuGroup {
    // A view, not a copy. The entry tables live as long as the program, so the span stays valid; a
    // table built in a function would not do here.
    std::span<const MenuEntry> entries;
    // Puts the separator before the group, not after it. The first group of each menu has false,
    // so no menu opens with a line.
    bool separated;
};

const MenuEntry kConnectEntries[] = {
    {"Connect To Vandra Server ...", "connect_16px.png", &ZRK_VandraCln::ConnectToServer},
};
const MenuEntry kDatabaseEntries[] = {
    {"View SQL Database Reports ...", "database_16px.png", &ZRK_VandraCln::ViewDatabaseReports},
};
const MenuEntry kBackupEntries[] = {
    {"Backup Configuration ...", "save_16px.png", &ZRK_VandraCln::BackupConfiguration},
    {"Restore Configuration ...", nullptr, &ZRK_VandraCln::RestoreConfiguration},
};
const MenuEntry kExitEntries[] = {
    {"Exit", nullptr, &ZRK_VandraCln::Exit},
};

// The command actions: the Command menu and the command list's context menu
// share them.
const MenuEntry kClassifyEntries[] = {
    {"Classify Files ...", "vandrag_16px.png", &ZRK_VandraCln::Classify},
};
const MenuEntry kAddEntries[] = {
    {"Add File Classification Command ...", "add_blue_16px.png", &ZRK_VandraCln::AddCommand},
};
const MenuEntry kRunEntries[] = {
    {"Start Command", "play_16px.png", &ZRK_VandraCln::StartCommand},
    {"Start In Parallel", nullptr, &ZRK_VandraCln::StartInParallel},
    {"Pause Command", "pause_16px.png", &ZRK_VandraCln::PauseCommand},
    {"Stop Command", "stop_16px.png", &ZRK_VandraCln::StopCommand},
};
// Same slot as kCommandErrorsEntries below, with a shorter text and no icon: the Command menu
// shows it directly under the run entries, while the context menu gives the other one a block of
// its own.
const MenuEntry kErrorsEntries[] = {
    {"View Errors ...", nullptr, &ZRK_VandraCln::ViewCommandErrors},
};
const MenuEntry kCommandErrorsEntries[] = {
    {"View Command Errors ...", "action_16px.png", &ZRK_VandraCln::ViewCommandErrors},
};
const MenuEntry kServerEntries[] = {
    {"View Server Local Disks ...", "server_16px.png", &ZRK_VandraCln::ViewServer},
};
const MenuEntry kNetworkEntries[] = {
    {"Classify Files in Network Servers ...", "network_drive_16px.png", &ZRK_VandraCln::ClassifyNetwork},
    {"Manage Batch Classification Commands ...", nullptr, &ZRK_VandraCln::ManageBatchCommands},
};
const MenuEntry kReportEntries[] = {
    {"View Last Report ...", "chart_16px.png", &ZRK_VandraCln::ViewCommandReport},
    {"View All Reports ...", nullptr, &ZRK_VandraCln::ViewReports},
};
const MenuEntry kEditEntries[] = {
    {"Edit Command ...", "options_16px.png", &ZRK_VandraCln::EditCommand},
    {"Copy Command ...", nullptr, &ZRK_VandraCln::CopyCommand},
    {"Rename Command ...", nullptr, &ZRK_VandraCln::RenameCommand},
};
const MenuEntry kPortEntries[] = {
    {"Export Command ...", "save_16px.png", &ZRK_VandraCln::ExportCommand},
    {"Import Command ...", nullptr, &ZRK_VandraCln::ImportCommand},
};
const MenuEntry kMoveEntries[] = {
    {"Move Command Up ...", "move_up_16px.png", &ZRK_VandraCln::MoveCommandUp},
    {"Move Command Down ...", "move_down_16px.png", &ZRK_VandraCln::MoveCommandDown},
};
const MenuEntry kDeleteEntries[] = {
    {"Delete Command", "close_16px.png", &ZRK_VandraCln::DeleteCommand},
};

const MenuEntry kLayoutEntries[] = {
    {"Switch Layout", "layouts_16px.png", &ZRK_VandraCln::SwitchLayout},
};
const MenuEntry kJobsEntries[] = {
    {"Schedule Periodic Jobs ...", "time_16px.png", &ZRK_VandraCln::SchedulePeriodicJobs},
    {"View Message Console ...", nullptr, &WPQ_MainWindow::ViewMessageConsole},
};
const MenuEntry kDriveEntries[] = {
    {"Connect Network Drive ...", "network_drive_16px.png", &ZRK_VandraCln::ConnectNetworkDrive},
    {"Manage Network Drives ...", nullptr, &ZRK_VandraCln::ManageNetworkShares},
};
const MenuEntry kOptionsEntries[] = {
    {"Advanced Options ...", "options_16px.png", &ZRK_VandraCln::AdvancedOptions},
};

const MenuEntry kAboutEntries[] = {
    {"About Vandra Server", "vandrag_16px.png", &ZRK_VandraCln::AboutServer},
};
const MenuEntry kWebEntries[] = {
    {"View Product Web Page ...", "web_16px.png", &WPQ_MainWindow::ProductWebPage},
    {"View Release Notes ...", nullptr, &WPQ_MainWindow::ReleaseNotes},
    {"View Online Help ...", nullptr, &WPQ_MainWindow::OnlineHelp},
};
const MenuEntry kUpdateEntries[] = {
    {"Check For Updates ...", "ok_16px.png", &ZRK_VandraCln::CheckServerUpdates},
};

const MenuGroup kFileMenu[] = {
    {kConnectEntries, false}, {kDatabaseEntries, true}, {kBackupEntries, true}, {kExitEntries, true}};
// kErrorsEntries is not separated, so "View Errors ..." continues the block of Start, Pause and
// Stop. The order of the groups here is the order on screen.
const MenuGroup kCommandMenu[] = {{kClassifyEntries, false}, {kAddEntries, true},    {kRunEntries, true},
                                  {kErrorsEntries, false},   {kServerEntries, true}, {kNetworkEntries, true},
                                  {kReportEntries, true},    {kEditEntries, true},   {kPortEntries, true},
                                  {kMoveEntries, true},      {kDeleteEntries, true}};
const MenuGroup kToolsMenu[] = {
    {kLayoutEntries, false}, {kJobsEntries, true}, {kDriveEntries, true}, {kOptionsEntries, true}};
const MenuGroup kHelpMenu[] = {{kAboutEntries, false}, {kWebEntries, true}, {kUpdateEntries, true}};
// Leaves out the groups for classifying files, server disks and the network, which the Command
// menu also has. A change to a shared entry table shows in both menus.
const MenuGroup kCommandContextMenu[] = {{kAddEntries, false},   {kRunEntries, true},   {kCommandErrorsEntries, true},
                                         {kReportEntries, true}, {kEditEntries, true},  {kPortEntries, true},
                                         {kMoveEntries, true},   {kDeleteEntries, true}};

// One toolbar button; the separators of the bar are entries with no text.
struct ToolEntry {
    // Null marks a separator. InitToolBar and ToolButtons both test this field, and they must
    // agree, since UpdateToolBarButtons pairs the actions of one with the entries of the other.
    const char* text;
    Slot slot;
    const char* tip;
    const char* icon32; // layout 0
    const char* icon16; // layouts 1 and 2
    int minimumWidth;   // layout 0
    // Such an entry keeps a null slot: the button gets a menu from InitWizardMenu in place of a
    // triggered connection.
    bool wizard;        // opens the wizard's menu at once
};

constexpr ToolEntry kToolSeparator = {nullptr, nullptr, nullptr, nullptr, nullptr, 0, false};

// The order counts twice: InitToolBar adds the actions in it, and UpdateToolBarButtons finds each
// action's entry again by position. A new button needs only a new row, with both icons and a
// width.
const ToolEntry kToolBar[] = {
    {"Classify", &ZRK_VandraCln::Classify, "Classify Directories", "vandrag_32px.png", "vandrag_16px.png", 56, false},
    kToolSeparator,
    {"Server", &ZRK_VandraCln::ViewServer, "View Server", "server_32px.png", "server_16px.png", 56, false},
    {"Network", &ZRK_VandraCln::ClassifyNetwork, "Classify Files in Network Servers", "network_drive_32px.png",
     "network_drive_16px.png", 56, false},
    kToolSeparator,
    {"Wizard", nullptr, "File Classification Wizard", "nativerep_32px.png", "nativerep_16px.png", 56, true},
    kToolSeparator,
    {"Add", &ZRK_VandraCln::AddCommand, "Add File Classification Command", "add_dir_32px.png", "add_dir_16px.png", 56,
     false},
    {"Delete", &ZRK_VandraCln::DeleteCommand, "Delete Command", "del_dir_32px.png", "del_dir_16px.png", 58, false},
    kToolSeparator,
    {"Reports", &ZRK_VandraCln::ViewReports, "View All Reports", "reports_32px.png", "reports_16px.png", 56, false},
    {"Jobs", &ZRK_VandraCln::SchedulePeriodicJobs, "Schedule Periodic Jobs", "pjobs_32px.png", "time_16px.png", 56,
     false},
    kToolSeparator,
    {"Connect", &ZRK_VandraCln::ConnectToServer, "Connect to Vandra Server", "connect_32px.png", "connect_16px.png", 58,
     false},
    {"Options", &ZRK_VandraCln::AdvancedOptions, "Advanced Options", "options_32px.png", "options_16px.png", 56, false},
    kToolSeparator,
    {"Layouts", &ZRK_VandraCln::SwitchLayout, "Switch Layout", "layouts_32px.png", "layouts_16px.png", 56, false},
    {"Help", &WPQ_MainWindow::OnlineHelp, "Online Help", "help_32px.png", "help_16px.png", 56, false},
};

// The buttons of the bar, in order (no separators).
std::vector<const ToolEntry*> ToolButtons()
{
    // Holds pointers into kToolBar, which outlives every caller. Classify, Server and Network
    // become elements 0, 1 and 2, although they stand at 0, 2 and 3 in the table.
    std::vector<const ToolEntry*> buttons;
    for (const ToolEntry& entry : kToolBar)
        if (entry.text) buttons.push_back(&entry);
    return buttons;
}

// What a keyboard shortcut's action number does (ZRK_KeyAction; 23 is the
// periodic jobs); a null slot consumes the key and does nothing.
struct KeyEntry {
    // Compared with GetCmdId() of the shortcut found in the user configuration. The search stops
    // at the first match, so a second row with the same number would not be reached.
    uint32_t action;
    Slot slot;
};

// Action 22 closes the window; 23 has no name of its own in ZRK_KeyAction.
constexpr uint32_t kKeySchedule = 23;

// Start and continue run the same StartCommand. A number with no row here does nothing, yet
// ProcessShortcut still reports the key as handled.
const KeyEntry kKeyActions[] = {
    {ZRK_KEY_START, &ZRK_VandraCln::StartCommand},
    {ZRK_KEY_PAUSE, &ZRK_VandraCln::PauseCommand},
    {ZRK_KEY_CONTINUE, &ZRK_VandraCln::StartCommand},
    {ZRK_KEY_STOP, &ZRK_VandraCln::StopCommand},
    {ZRK_KEY_DATABASE, &ZRK_VandraCln::ViewDatabaseReports},
    {ZRK_KEY_NETWORK, &ZRK_VandraCln::ClassifyNetwork},
    {ZRK_KEY_EDIT, &ZRK_VandraCln::EditCommand},
    {ZRK_KEY_COPY, &ZRK_VandraCln::CopyCommand},
    {ZRK_KEY_RENAME, &ZRK_VandraCln::RenameCommand},
    {ZRK_KEY_DELETE, &ZRK_VandraCln::DeleteCommand},
    {ZRK_KEY_OPTIONS, &ZRK_VandraCln::AdvancedOptions},
    {ZRK_KEY_CONSOLE, &WPQ_MainWindow::ViewMessageConsole},
    {ZRK_KEY_LAYOUT, &ZRK_VandraCln::SwitchLayout},
    {ZRK_KEY_HELP, &WPQ_MainWindow::OnlineHelp},
    {ZRK_KEY_EXIT, &ZRK_VandraCln::Exit},
    {kKeySchedule, &ZRK_VandraCln::SchedulePeriodicJobs},
};

// Appends the groups to the menu. The menu owns the actions made here, so they go when it is
// deleted; the window must outlive the menu, because the slots run on it.
void AddEntries(QMenu* menu, ZRK_VandraCln* window, std::span<const MenuGroup> groups)
{
    for (const MenuGroup& group : groups) {
        if (group.separated) menu->addSeparator();
        for (const MenuEntry& e : group.entries) {
            QAction* action = e.icon ? menu->addAction(WPQ_Style::Icon(e.icon), e.text) : menu->addAction(e.text);
            // The slot is copied into the lambda, which runs long after the loop variable is gone.
            // Passing the window as context object ends the connection if the window is destroyed
            // first.
            if (e.slot)
                QObject::connect(action, &QAction::triggered, window, [window, slot = e.slot] { (window->*slot)(); });
            else
                action->setEnabled(false);
        }
    }
}

} // namespace

int ZRK_VandraCln::InitMenus()
{
    AddEntries(menuBar()->addMenu("File"), this, kFileMenu);
    AddEntries(menuBar()->addMenu("Command"), this, kCommandMenu);
    AddEntries(menuBar()->addMenu("Tools"), this, kToolsMenu);
    AddEntries(menuBar()->addMenu("Help"), this, kHelpMenu);
    // The corner tells of a newer release of the server; its button asks
    // the server's update site.
    InitNotificationStack();
    // Drops all connections made from the button's signals so far, so that a click runs
    // CheckServerUpdates alone. It has to stay after InitNotificationStack and before the connect
    // below, which it would otherwise undo.
    disconnect(updateButton, nullptr, nullptr, nullptr);
    connect(updateButton, &QToolButton::clicked, this, &ZRK_VandraCln::CheckServerUpdates);
    return 1;
}

// Builds the menu afresh on each call. exec blocks until the menu closes, and the chosen entry's
// slot is called through the same connections as in the menu bar. The result is 1 even when the
// user picks nothing.
int ZRK_VandraCln::ShowCommandMenu(QPoint globalPos)
{
    QMenu menu(this);
    AddEntries(&menu, this, kCommandContextMenu);
    menu.exec(globalPos);
    return 1;
}

// Creates the bar that InitLayout and UpdateToolBarButtons work on, so it must run before them.
// The button style and icon size are left to InitLayout.
int ZRK_VandraCln::InitToolBar()
{
    toolBar = addToolBar("ToolBar");
    // QMainWindow's saveState and restoreState identify a toolbar by its object name, so a changed
    // name no longer matches a saved state.
    toolBar->setObjectName("ToolBar");
    toolBar->setFloatable(false);
    toolBar->setMovable(false);
    for (const ToolEntry& e : kToolBar) {
        if (!e.text) {
            toolBar->addSeparator();
            continue;
        }
        QAction* action = toolBar->addAction(WPQ_Style::Icon(e.icon32), e.text);
        action->setToolTip(e.tip);
        // Tested before the slot: the wizard entry has none and would otherwise end up disabled.
        if (e.wizard) {
            // The button opens the wizard's presets at once.
            auto* menu = new QMenu(this);
            InitWizardMenu(menu);
            // setMenu does not take ownership; the menu is deleted with the window, its parent.
            action->setMenu(menu);
            // With InstantPopup a press opens the menu and the button's own action is not
            // triggered, which is why nothing is connected to it.
            if (auto* button = qobject_cast<QToolButton*>(toolBar->widgetForAction(action)))
                button->setPopupMode(QToolButton::InstantPopup);
        } else if (e.slot) {
            connect(action, &QAction::triggered, this, [this, slot = e.slot] { (this->*slot)(); });
        } else {
            action->setEnabled(false);
        }
    }
    return 1;
}

// Sets what the bar has as a whole, the style and the icon size, then leaves the icons and widths
// of the single buttons to UpdateToolBarButtons. Returns 0 for a number above 2, and the bar then
// keeps its look.
int ZRK_VandraCln::InitLayout(uint32_t layout)
{
    layoutId = layout;
    switch (layout) {
    case 0:
        toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        toolBar->setIconSize(QSize(32, 32));
        break;
    case 1:
        toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        toolBar->setIconSize(QSize(16, 16));
        break;
    case 2:
        toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
        toolBar->setIconSize(QSize(16, 16));
        break;
    default:
        ZRK_GetReportFunction(__FILE__, __LINE__)(
            ZRK_LEVEL_ERROR, "ZRK_VandraCln::InitLayout: Invalid GUI layout ID - %ld", long(layout));
        return 0;
    }
    // Needed on every change: setIconSize alone would leave the 32 pixel pictures in the buttons
    // of the small layouts.
    return UpdateToolBarButtons(layoutId);
}

void ZRK_VandraCln::SwitchLayout()
{
    // Cycles 0, 1, 2 and back to 0: from 2, next is 3 and becomes 0. A layoutId beyond the range
    // also comes back to 0, as 7 gives 8 and then 0.
    uint32_t next = layoutId + 1;
    InitLayout(next >= 3 ? 0 : next);
}

// Pairs the bar's actions with the table by counting, since an action keeps no link to its entry.
// An action inserted between the buttons by other code would shift all later pairs by one.
int ZRK_VandraCln::UpdateToolBarButtons(uint32_t layout)
{
    if (layout > 2) {
        ZRK_GetReportFunction(__FILE__, __LINE__)(
            ZRK_LEVEL_ERROR, "ZRK_VandraCln::UpdateToolBarButtons: Invalid GUI layout ID - %ld", long(layout));
        return 0;
    }
    const std::vector<const ToolEntry*> buttons = ToolButtons();
    size_t n = 0;
    for (QAction* action : toolBar->actions()) {
        // Separators are skipped without advancing n: action 0 takes buttons[0], action 1 is a
        // separator, action 2 takes buttons[1]. Actions after the last table entry keep their own
        // icon and width.
        if (action->isSeparator() || n >= buttons.size()) continue;
        const ToolEntry* e = buttons[n++];
        if (QWidget* widget = toolBar->widgetForAction(action))
            widget->setMinimumWidth(layout == 0 ? e->minimumWidth : 0);
        action->setIcon(WPQ_Style::Icon(layout == 0 ? e->icon32 : e->icon16));
    }
    return 1;
}

// Gives the key in the form the shortcuts are compared in, such as "Ctrl+S"; empty when the event
// names no key.
QString ZRK_VandraCln::KeyText(const QKeyEvent* event)
{
    if (event->key() == 0 || event->key() == Qt::Key_unknown) return QString();
    // The keypad flag is removed so that a keypad 5 reads "5" like the one in the main row.
    // PortableText keeps the text the same under every interface language.
    const QKeyCombination keys(event->modifiers() & ~Qt::KeypadModifier, Qt::Key(event->key()));
    return QKeySequence(keys).toString(QKeySequence::PortableText);
}

// Returns 0 only when the key has a text but no shortcut uses it; a key without text and a key
// with a shortcut both give 1.
int ZRK_VandraCln::ProcessShortcut(QKeyEvent* event)
{
    const QByteArray text = KeyText(event).toUtf8();
    if (text.isEmpty()) return 1;
    // The first entry of that key wins.
    const ZRK_KeyCommand* found = nullptr;
    // List items without a value are passed over. strcmp wants the exact text: a stored "ctrl+s"
    // does not match "Ctrl+S".
    for (auto* item = userConfig.GetKeyboardShortcuts()->GetHead(); item && !found; item = item->GetNext())
        if (item->GetValue() && strcmp(item->GetValue()->GetKey(), text.constData()) == 0) found = item->GetValue();
    if (!found) return 0;
    for (const KeyEntry& k : kKeyActions)
        if (k.action == found->GetCmdId()) {
            if (k.slot) (this->*k.slot)();
            break;
        }
    return 1;
}

// Qt brings a key here only if the focused child widget has not accepted it, so a key that the
// child uses itself starts no shortcut.
void ZRK_VandraCln::keyPressEvent(QKeyEvent* event)
{
    ProcessShortcut(event);
}

void ZRK_VandraCln::AboutServer()
{
    // The session is read only after this check has passed; the dialog's product data comes from
    // it.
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
    // The dialog opens only if GetUpdate succeeds. Accepting it closes the main window as well,
    // while the dialog and the borrow are still in scope; any other result leaves the window open.
    if (dialog.GetUpdate() && dialog.exec() == QDialog::Accepted) close();
}
