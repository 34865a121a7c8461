// The desktop window's frame: menus, toolbar and its layouts, the views, the
// status bar and the keyboard shortcuts.
#include "ZRK_ClsGui.h"

#include "ZRK_Report.h"
#include "base/WPQ_DialogKit.h"
#include "base/WPQ_Style.h"
#include "config/ZRK_KeyCommand.h"
#include "widgets/ZRK_StatusIcon.h"
#include "widgets/ZRK_StatusLabel.h"

#include "results/ZRK_ClsResultsPane.h"

#include "ZRK_ClsControlPanel.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

#include <cstring>

namespace
{

using Slot = void (ZRK_ClsGui::*)();

// One entry of a menu. A null text is a separator. A null slot belongs to
// a part of the program that is not built yet: the entry is shown disabled.
struct MenuEntry {
    const char* icon;
    const char* text;
    Slot slot;
};

// The toolbar's entries in order; a null text is a separator. A popup names
// the menu the button opens at once.
enum class Popup { None, Wizard, Charts, TopFiles };
struct ToolEntry {
    const char* text;
    const char* tip;
    Slot slot;
    Popup popup;
    const char* icon32;
    const char* icon16;
};

const ToolEntry kToolEntries[] = {
    {"Classify", "Start File Classification", &ZRK_ClsGui::ClassifyFiles, Popup::None, "vandrag_32px.png",
     "vandrag_16px.png"},
    {"Pause", "Pause File Classification", &ZRK_ClsGui::PauseProcess, Popup::None, "pause_32px.png", "pause_16px.png"},
    {"Stop", "Stop File Classification", &ZRK_ClsGui::StopProcess, Popup::None, "stop_32px.png", "stop_16px.png"},
    {nullptr, nullptr, nullptr, Popup::None, nullptr, nullptr},
    {"Wizard", "File Classification Wizard", nullptr, Popup::Wizard, "wizard_32px.png", "wizard_16px.png"},
    {nullptr, nullptr, nullptr, Popup::None, nullptr, nullptr},
    {"Computer", "Classify Files in Local Disks", &ZRK_ClsGui::OpenFileNavigator, Popup::None, "server_32px.png",
     "server_16px.png"},
    {"Network", "Classify Files in Network Servers", &ZRK_ClsGui::ClassifyNetwork, Popup::None,
     "network_drive_32px.png", "network_drive_16px.png"},
    {nullptr, nullptr, nullptr, Popup::None, nullptr, nullptr},
    {"Up", "Go Up", &ZRK_ClsGui::GoUp, Popup::None, "up_32px.png", "gau_16px.png"},
    {nullptr, nullptr, nullptr, Popup::None, nullptr, nullptr},
    {"Save", "Save File Classification Report", &ZRK_ClsGui::SaveReport, Popup::None, "save_32px.png", "save_16px.png"},
    {"Search", "Search Classification Results", &ZRK_ClsGui::SearchFiles, Popup::None, "search_32px.png",
     "search_16px.png"},
    {"Analyze", "Analyze Classification Results", &ZRK_ClsGui::AnalyzeFiles, Popup::None, "analyze_32px.png",
     "analyze_16px.png"},
    {"Charts", nullptr, nullptr, Popup::Charts, "chart_32px.png", "chart_16px.png"},
    {"Top Files", nullptr, nullptr, Popup::TopFiles, "reports_32px.png", "reports_16px.png"},
    {nullptr, nullptr, nullptr, Popup::None, nullptr, nullptr},
    {"Database", "Open Report Database", &ZRK_ClsGui::OpenReportDatabase, Popup::None, "database_32px.png",
     "database_16px.png"},
    {nullptr, nullptr, nullptr, Popup::None, nullptr, nullptr},
    {"Help", "Online Help", &ZRK_ClsGui::OnlineHelp, Popup::None, "help_32px.png", "help_16px.png"},
};

// The slot of each shortcut action (ZRK_KeyAction); a null slot does
// nothing yet, but the key is still the shortcut's.
struct ShortcutAction {
    uint32_t action;
    Slot slot;
};
const ShortcutAction kShortcutActions[] = {
    {ZRK_KEY_START, &ZRK_ClsGui::ClassifyFiles},
    {ZRK_KEY_PAUSE, &ZRK_ClsGui::PauseProcess},
    {ZRK_KEY_CONTINUE, &ZRK_ClsGui::ContinueProcess},
    {ZRK_KEY_STOP, &ZRK_ClsGui::StopProcess},
    {ZRK_KEY_SAVE, &ZRK_ClsGui::SaveReport},
    {ZRK_KEY_LOAD, &ZRK_ClsGui::LoadResults},
    {ZRK_KEY_DATABASE, &ZRK_ClsGui::OpenReportDatabase},
    {ZRK_KEY_NETWORK, &ZRK_ClsGui::ClassifyNetwork},
    {ZRK_KEY_OPTIONS, &ZRK_ClsGui::AdvancedOptions},
    {ZRK_KEY_CONSOLE, &ZRK_ClsGui::ViewMessageConsole},
    {ZRK_KEY_ERRORS, &ZRK_ClsGui::ViewProcessErrors},
    {ZRK_KEY_LAYOUT, &ZRK_ClsGui::SwitchLayout},
    {ZRK_KEY_HELP, &ZRK_ClsGui::OnlineHelp},
    {ZRK_KEY_EXIT, &ZRK_ClsGui::Exit},
};

struct Layout {
    Qt::ToolButtonStyle style;
    int iconSize;
    int minimumWidth;
};
const Layout kLayouts[] = {
    {Qt::ToolButtonTextUnderIcon, 32, 56},
    {Qt::ToolButtonTextBesideIcon, 16, 0},
    {Qt::ToolButtonIconOnly, 16, 0},
};

QLabel* StatusLabel(QWidget* parent, const char* text)
{
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setFixedHeight(18);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setIndent(6);
    return label;
}

} // namespace

int ZRK_ClsGui::BuildChartsMenu(QMenu* menu)
{
    // The entries are the results pane's; the chosen one goes to the pane
    // that shows the results then.
    m_resultsPane->BuildChartsMenu(menu);
    connect(menu, &QMenu::triggered, this, [this](QAction* action) {
        if (ConfirmResults()) m_resultsPane->ChartsMenuTriggered(action);
    });
    return 1;
}

int ZRK_ClsGui::BuildTopFilesMenu(QMenu* menu)
{
    m_resultsPane->BuildTopFilesMenu(menu);
    connect(menu, &QMenu::triggered, this, [this](QAction* action) {
        if (ConfirmResults()) m_resultsPane->TopFilesMenuTriggered(action);
    });
    return 1;
}

int ZRK_ClsGui::InitViews()
{
    // The results pane first: the menus take their charts and top-files
    // entries from it.
    m_mainSplitter = new QSplitter(Qt::Horizontal, this);
    m_mainSplitter->setChildrenCollapsible(false);
    m_mainSplitter->setHandleWidth(3);
    setCentralWidget(m_mainSplitter);
    m_controlPanel = new ZRK_ClsControlPanel(m_mainSplitter, this, &productConfig, &userConfig, &commandLine);
    m_controlPanel->setObjectName("controlPanel");
    CreateResultsPane(0);
    m_mainSplitter->setSizes({40, 830});
    InitMenus();
    InitToolBar();
    InitStatusBar();
    ShowResultsStatus();
    m_resultsView->setFocus();
    return 1;
}

int ZRK_ClsGui::InitMenus()
{
    auto addEntries = [this](QMenu* menu, const MenuEntry* entries, size_t count) {
        for (size_t i = 0; i < count; ++i) {
            const MenuEntry& e = entries[i];
            if (!e.text) {
                menu->addSeparator();
                continue;
            }
            QAction* action = e.icon ? menu->addAction(WPQ_Style::Icon(e.icon), e.text) : menu->addAction(e.text);
            if (e.slot)
                connect(action, &QAction::triggered, this, e.slot);
            else
                action->setEnabled(false);
            if (e.slot == &ZRK_ClsGui::GoUp) m_upAction = action;
        }
    };
    static const MenuEntry kFile[] = {
        {"folder_16px.png", "Load Vandra Report ...", &ZRK_ClsGui::LoadResults},
        {"database_16px.png", "Open Report Database ...", &ZRK_ClsGui::OpenReportDatabase},
        {nullptr, nullptr, nullptr},
        {"save_16px.png", "Backup Configuration ...", &ZRK_ClsGui::ExportConfiguration},
        {nullptr, "Restore Configuration ...", &ZRK_ClsGui::ImportConfiguration},
        {nullptr, nullptr, nullptr},
        {nullptr, "Exit", &ZRK_ClsGui::Exit},
    };
    addEntries(menuBar()->addMenu("File"), kFile, sizeof kFile / sizeof kFile[0]);

    QMenu* command = menuBar()->addMenu("Command");
    m_classifyAction = command->addAction(WPQ_Style::Icon("vandrag_16px.png"), "Start File Classification ...", this,
                                          &ZRK_ClsGui::ClassifyFiles);
    m_pauseAction = command->addAction(WPQ_Style::Icon("pause_16px.png"), "Pause File Classification ...", this,
                                       &ZRK_ClsGui::PauseProcess);
    m_stopAction = command->addAction(WPQ_Style::Icon("stop_16px.png"), "Stop File Classification ...", this,
                                      &ZRK_ClsGui::StopProcess);
    m_pauseAction->setEnabled(false);
    m_stopAction->setEnabled(false);
    command->addSeparator();
    command->addAction(WPQ_Style::Icon("server_16px.png"), "Classify Files in Local Disks ...", this,
                       &ZRK_ClsGui::OpenFileNavigator);
    command->addAction(WPQ_Style::Icon("network_drive_16px.png"), "Classify Files in Network Servers ...", this,
                       &ZRK_ClsGui::ClassifyNetwork);
    command->addSeparator();
    // The entries below act on the results shown (the results pane's).
    static const MenuEntry kResults[] = {
        {"save_16px.png", "Save File Classification Report ...", &ZRK_ClsGui::SaveReport},
        {"search_16px.png", "Search File Classification Results ...", &ZRK_ClsGui::SearchFiles},
        {"analyze_16px.png", "Analyze File Classification Results ...", &ZRK_ClsGui::AnalyzeFiles},
        {nullptr, nullptr, nullptr},
    };
    addEntries(command, kResults, sizeof kResults / sizeof kResults[0]);
    BuildChartsMenu(command->addMenu(WPQ_Style::Icon("chart_16px.png"), "View Pie Charts"));
    BuildTopFilesMenu(command->addMenu(WPQ_Style::Icon("reports_16px.png"), "View Top Files"));
    static const MenuEntry kFileActions[] = {
        {nullptr, nullptr, nullptr},
        {"hard_link_16px.png", "Link Categories To ...", &ZRK_ClsGui::LinkFiles},
        {nullptr, "Move and Link To ...", &ZRK_ClsGui::MoveAndLinkFiles},
        {nullptr, nullptr, nullptr},
        {"file_copy_16px.png", "Copy to Directory ...", &ZRK_ClsGui::CopyFiles},
        {"file_move_16px.png", "Move to Directory ...", &ZRK_ClsGui::MoveFiles},
        {nullptr, nullptr, nullptr},
        {"gzip_folder_16px.png", "Compress Selected ...", &ZRK_ClsGui::CompressFiles},
        {nullptr, nullptr, nullptr},
        {"gzip_copy_16px.png", "Compress and Copy To ...", &ZRK_ClsGui::CopyFilesGZip},
        {"gzip_move_16px.png", "Compress and Move To ...", &ZRK_ClsGui::MoveFilesGZip},
        {nullptr, nullptr, nullptr},
        {"file_delete_16px.png", "Delete Selected ...", &ZRK_ClsGui::DeleteFiles},
        {nullptr, nullptr, nullptr},
        {"gau_16px.png", "Go Up", &ZRK_ClsGui::GoUp},
    };
    addEntries(command, kFileActions, sizeof kFileActions / sizeof kFileActions[0]);
    m_upAction->setEnabled(false);

    static const MenuEntry kTools[] = {
        {"layouts_16px.png", "Switch Layout", &ZRK_ClsGui::SwitchLayout},
        {nullptr, nullptr, nullptr},
        {"error_log_16px.png", "View Message Console ...", &ZRK_ClsGui::ViewMessageConsole},
        {"network_drive_16px.png", "Connect Network Drive ...", &ZRK_ClsGui::ConnectNetworkDrive},
        {"sound_16px.png", "Notification Sounds ...", &ZRK_ClsGui::NotificationSounds},
        {"plugin_16px.png", "Manage Plugins ...", &ZRK_ClsGui::ManagePlugins},
        {nullptr, nullptr, nullptr},
        {"options_16px.png", "Advanced Options ...", &ZRK_ClsGui::AdvancedOptions},
    };
    addEntries(menuBar()->addMenu("Tools"), kTools, sizeof kTools / sizeof kTools[0]);
    AddHelpMenu();
    return 1;
}

int ZRK_ClsGui::InitToolBar()
{
    m_toolBar = new QToolBar("ToolBar", this);
    m_toolBar->setFloatable(false);
    m_toolBar->setMovable(false);
    addToolBar(m_toolBar);
    for (const ToolEntry& e : kToolEntries) {
        if (!e.text) {
            m_toolBar->addSeparator();
            continue;
        }
        QAction* action = m_toolBar->addAction(QString::fromUtf8(e.text));
        if (e.tip) action->setToolTip(QString::fromUtf8(e.tip));
        QMenu* menu = nullptr;
        switch (e.popup) {
        case Popup::None: break;
        case Popup::Wizard: BuildWizardMenu(menu = new QMenu(this)); break;
        case Popup::Charts: BuildChartsMenu(menu = new QMenu(this)); break;
        case Popup::TopFiles: BuildTopFilesMenu(menu = new QMenu(this)); break;
        }
        auto* button = qobject_cast<QToolButton*>(m_toolBar->widgetForAction(action));
        if (menu) {
            action->setMenu(menu);
            if (button) WPQ_DialogKit::AttachMenu(button, menu);
        }
        if (e.slot)
            connect(action, &QAction::triggered, this, e.slot);
        else if (e.popup == Popup::None)
            action->setEnabled(false);
        if (e.slot == &ZRK_ClsGui::ClassifyFiles) m_classifyButton = button;
        if (e.slot == &ZRK_ClsGui::PauseProcess) m_pauseButton = button;
        if (e.slot == &ZRK_ClsGui::StopProcess) m_stopButton = button;
        if (e.popup == Popup::Wizard) m_wizardButton = button;
        if (strcmp(e.text, "Up") == 0) m_upButton = button;
    }
    // A button follows its action's state.
    m_pauseButton->defaultAction()->setEnabled(false);
    m_stopButton->defaultAction()->setEnabled(false);
    m_upButton->defaultAction()->setEnabled(false);
    m_toolBar->setVisible(userConfig.GetAdvancedOptionOrDefault("Show Main Toolbar") != 0);
    return 1;
}

int ZRK_ClsGui::UpdateToolBarButtons(uint32_t layoutId)
{
    if (layoutId > 2) return 0;
    size_t n = 0;
    const ToolEntry* entries[sizeof kToolEntries / sizeof kToolEntries[0]];
    for (const ToolEntry& e : kToolEntries)
        if (e.text) entries[n++] = &e;
    size_t i = 0;
    for (QAction* action : m_toolBar->actions()) {
        if (action->isSeparator() || i >= n) continue;
        const ToolEntry* e = entries[i++];
        QWidget* widget = m_toolBar->widgetForAction(action);
        action->setIcon(WPQ_Style::Icon(layoutId == 0 ? e->icon32 : e->icon16));
        if (widget) widget->setMinimumWidth(kLayouts[layoutId].minimumWidth);
    }
    return 1;
}

int ZRK_ClsGui::InitLayout(uint32_t layoutId)
{
    m_layoutId = layoutId;
    if (layoutId > 2) {
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "Invalid GUI layout ID - %u", layoutId);
        return 0;
    }
    const Layout& layout = kLayouts[layoutId];
    m_toolBar->setToolButtonStyle(layout.style);
    m_toolBar->setIconSize(QSize(layout.iconSize, layout.iconSize));
    return UpdateToolBarButtons(layoutId);
}

void ZRK_ClsGui::SwitchLayout()
{
    uint32_t next = m_layoutId + 1;
    InitLayout(next >= 3 ? 0 : next);
}

int ZRK_ClsGui::InitStatusBar()
{
    QStatusBar* bar = statusBar();
    m_statusIcon = new ZRK_StatusIcon(bar, 18, 2);
    m_statusIcon->setObjectName("statusIcon");
    m_statusIcon->SetActive(0);
    m_statusIcon->SetStatus(3);
    bar->addWidget(m_statusIcon);
    m_statusText = StatusLabel(bar, "Idle");
    m_statusText->setObjectName("statusText");
    m_statusText->setFixedWidth(208);
    auto* inside = new QHBoxLayout(m_statusText);
    inside->setContentsMargins(0, 0, 1, 0);
    inside->addStretch();
    m_errorsButton = new QToolButton(m_statusText);
    m_errorsButton->setObjectName("processErrorsButton");
    m_errorsButton->setStyleSheet("QToolButton { border: none; background: transparent; }"
                                  "QToolButton:hover { border: 1px solid #c0c8d0; border-radius: 2px; }");
    m_errorsButton->setFixedSize(16, 16);
    m_errorsButton->setIcon(WPQ_Style::Icon("process_errors_14px.png"));
    m_errorsButton->setIconSize(QSize(14, 14));
    m_errorsButton->setAutoRaise(true);
    m_errorsButton->setToolTip("View Process Errors");
    connect(m_errorsButton, &QToolButton::clicked, this, &ZRK_ClsGui::ViewProcessErrors);
    m_errorsButton->hide();
    inside->addWidget(m_errorsButton, 0, Qt::AlignVCenter);
    bar->addWidget(m_statusText);
    m_spaceLabel = StatusLabel(bar, "Space:");
    m_spaceLabel->setObjectName("spaceLabel");
    m_spaceLabel->setMinimumWidth(140);
    bar->addWidget(m_spaceLabel);
    m_filesLabel = StatusLabel(bar, "Files:");
    m_filesLabel->setObjectName("filesLabel");
    m_filesLabel->setMinimumWidth(140);
    bar->addWidget(m_filesLabel);
    m_messageLabel = StatusLabel(bar, "Press the 'Classify' button to start file classification");
    m_messageLabel->setObjectName("messageLabel");
    bar->addWidget(m_messageLabel, 1);
    return 1;
}

int ZRK_ClsGui::AdjustColumns()
{
    for (QTreeView* tree : {static_cast<QTreeView*>(m_resultsView), static_cast<QTreeView*>(m_filterView)})
        if (tree) tree->setColumnWidth(1, qMax(40, tree->width() - 382));
    return 1;
}

int ZRK_ClsGui::ProcessShortcut(QKeyEvent* event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const QByteArray key =
        QKeySequence(QKeyCombination(modifiers, Qt::Key(event->key()))).toString(QKeySequence::PortableText).toUtf8();
    if (key.isEmpty() || key.size() >= 260) return 0;
    for (auto* item = userConfig.GetKeyboardShortcuts()->GetHead(); item; item = item->GetNext()) {
        if (!item->GetValue() || key != item->GetValue()->GetKey()) continue;
        const uint32_t action = item->GetValue()->GetCmdId();
        for (const ShortcutAction& a : kShortcutActions)
            if (a.action == action && a.slot) (this->*a.slot)();
        return 1;
    }
    return 0;
}
