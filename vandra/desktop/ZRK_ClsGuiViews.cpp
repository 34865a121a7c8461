// The desktop window's frame: menus, toolbar and its layouts, the views, the
// status bar and the keyboard shortcuts.
#include "ZRK_ClsGui.h"

#include "ZRK_Report.h"
#include "base/WPQ_DialogKit.h"
#include "base/WPQ_Style.h"
#include "config/ZRK_KeyCommand.h"
#include "widgets/ZRK_StatusIcon.h"
#include "widgets/ZRK_StatusLabel.h"

#include "ZRK_ClsControlPanel.h"
#include "ZRK_ClsView.h"
#include "ZRK_FilterView.h"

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
    {"Up", "Go Up", nullptr, Popup::None, "up_32px.png", "gau_16px.png"},
    {nullptr, nullptr, nullptr, Popup::None, nullptr, nullptr},
    {"Save", "Save File Classification Report", nullptr, Popup::None, "save_32px.png", "save_16px.png"},
    {"Search", "Search Classification Results", nullptr, Popup::None, "search_32px.png", "search_16px.png"},
    {"Analyze", "Analyze Classification Results", nullptr, Popup::None, "analyze_32px.png", "analyze_16px.png"},
    {"Charts", nullptr, nullptr, Popup::Charts, "chart_32px.png", "chart_16px.png"},
    {"Top Files", nullptr, nullptr, Popup::TopFiles, "reports_32px.png", "reports_16px.png"},
    {nullptr, nullptr, nullptr, Popup::None, nullptr, nullptr},
    {"Database", "Open Report Database", &ZRK_ClsGui::OpenReportDatabase, Popup::None, "database_32px.png",
     "database_16px.png"},
    {nullptr, nullptr, nullptr, Popup::None, nullptr, nullptr},
    {"Help", "Online Help", &ZRK_ClsGui::OnlineHelp, Popup::None, "help_32px.png", "help_16px.png"},
};

struct MenuItem {
    int data; // -1: a separator
    const char* icon;
    const char* text;
};

const MenuItem kChartItems[] = {
    {1, "plugin_16px.png", "Disk Space Usage By Category ..."},
    {0, "profiles_16px.png", "Disk Space Usage By Extension ..."},
    {2, "size_16px.png", "Disk Space Usage By File Size ..."},
    {15, "attr_16px.png", "Disk Space Usage By Attributes ..."},
    {16, "folder_16px.png", "Disk Space Usage By Top Directory ..."},
    {3, "user_16px.png", "Disk Space Usage By User Name ..."},
    {-1, nullptr, nullptr},
    {4, "time_16px.png", "Disk Space Usage By Creation Time ..."},
    {5, "time_16px.png", "Disk Space Usage By Modification Time ..."},
    {6, "time_16px.png", "Disk Space Usage By Last Access Time ..."},
    {-1, nullptr, nullptr},
    {7, "date_16px.png", "Disk Space Usage By Creation Date ..."},
    {8, "date_16px.png", "Disk Space Usage By Modification Date ..."},
    {9, "date_16px.png", "Disk Space Usage By Last Access Date ..."},
    {-1, nullptr, nullptr},
    {17, "year_16px.png", "Disk Space Usage By Creation Year ..."},
    {18, "year_16px.png", "Disk Space Usage By Modification Year ..."},
    {19, "year_16px.png", "Disk Space Usage By Last Access Year ..."},
    {-1, nullptr, nullptr},
    {21, "time_16px.png", "Disk Space Usage By Creation Hour ..."},
    {22, "time_16px.png", "Disk Space Usage By Modification Hour ..."},
    {23, "time_16px.png", "Disk Space Usage By Last Access Hour ..."},
    {-1, nullptr, nullptr},
};

const MenuItem kTopFilesItems[] = {
    {0, "top_files_16px.png", "View Top 20 Files Sorted By the File Size ..."},
    {1, "top_files_16px.png", "View Top 100 Files Sorted By the File Size ..."},
    {2, "top_files_16px.png", "View Top 500 Files Sorted By the File Size ..."},
    {-1, nullptr, nullptr},
    {3, "date_16px.png", "View Top 100 Files Created or Modified Today ..."},
    {4, "date_16px.png", "View Top 100 Files Created or Modified Last Week ..."},
    {5, "date_16px.png", "View Top 100 Files Created or Modified Last Month ..."},
    {-1, nullptr, nullptr},
    {6, "time_16px.png", "View Top 100 Files Accessed More Than 1 Year Ago ..."},
    {7, "time_16px.png", "View Top 100 Files Accessed More Than 3 Years Ago ..."},
    {8, "time_16px.png", "View Top 100 Files Accessed More Than 5 Years Ago ..."},
};

// "Categorize By": text, icon, categorize (classifier) mode.
const MenuItem kCategorizeModes[] = {
    {0, "profiles_16px.png", "Categorize By Extension"},      {2, "size_16px.png", "Categorize By File Size"},
    {4, "time_16px.png", "Categorize By Creation Time"},      {5, "time_16px.png", "Categorize By Modification Time"},
    {6, "time_16px.png", "Categorize By Last Access Time"},   {7, "date_16px.png", "Categorize By Creation Date"},
    {8, "date_16px.png", "Categorize By Modification Date"},  {9, "date_16px.png", "Categorize By Last Access Date"},
    {17, "year_16px.png", "Categorize By Creation Year"},     {18, "year_16px.png", "Categorize By Modification Year"},
    {19, "year_16px.png", "Categorize By Last Access Year"},  {21, "time_16px.png", "Categorize By Creation Hour"},
    {22, "time_16px.png", "Categorize By Modification Hour"}, {23, "time_16px.png", "Categorize By Last Access Hour"},
    {15, "attr_16px.png", "Categorize By File Attributes"},   {16, "folder_16px.png", "Categorize By Top Directory"},
    {13, "profile_16px.png", "Categorize By Custom Rules"},   {3, "user_16px.png", "Categorize By User Name"},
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
    {ZRK_KEY_SAVE, nullptr}, // SaveReport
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

const char* const kTreeColumns[] = {"", "Category", "Files", "Space", "Space (%)"};
const int kTreeWidths[] = {22, 280, 103, 103, 100};

void AddItems(ZRK_ClsGui* window, QMenu* menu, const MenuItem* items, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        if (items[i].data < 0)
            menu->addSeparator();
        else
            window->AddMenuAction(menu, items[i].icon, items[i].text, items[i].data);
    }
}

// The common look of the two trees of the right-hand side.
void SetUpTree(QTreeWidget* tree)
{
    QStringList labels;
    for (const char* label : kTreeColumns)
        labels << label;
    WPQ_DialogKit::SetUpList(tree, labels, true);
    tree->setItemsExpandable(false);
    for (int i = 0; i < 5; ++i)
        tree->setColumnWidth(i, kTreeWidths[i]);
}

QLabel* StatusLabel(QWidget* parent, const char* text)
{
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setFixedHeight(18);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setIndent(6);
    return label;
}

} // namespace

int ZRK_ClsGui::AddMenuAction(QMenu* menu, const char* icon, const char* text, int data)
{
    QAction* action = menu->addAction(WPQ_Style::Icon(icon), QString::fromUtf8(text));
    action->setData(data);
    return 1;
}

int ZRK_ClsGui::BuildChartsMenu(QMenu* menu)
{
    AddItems(this, menu, kChartItems, sizeof kChartItems / sizeof kChartItems[0]);
    return 1;
}

int ZRK_ClsGui::BuildTopFilesMenu(QMenu* menu)
{
    AddItems(this, menu, kTopFilesItems, sizeof kTopFilesItems / sizeof kTopFilesItems[0]);
    return 1;
}

int ZRK_ClsGui::InitViews()
{
    InitMenus();
    InitToolBar();
    m_mainSplitter = new QSplitter(Qt::Horizontal, this);
    m_mainSplitter->setChildrenCollapsible(false);
    m_mainSplitter->setHandleWidth(3);
    setCentralWidget(m_mainSplitter);
    m_controlPanel = new ZRK_ClsControlPanel(m_mainSplitter, this, &productConfig, &userConfig, &commandLine);
    m_rightSplitter = new QSplitter(Qt::Vertical, m_mainSplitter);
    m_rightSplitter->setChildrenCollapsible(false);
    m_rightSplitter->setHandleWidth(3);
    CreateResultsView();
    CreateFilterPane();
    CreateFilterView();
    m_mainSplitter->setSizes({40, 830});
    m_rightSplitter->setSizes({400, 20, 175});
    InitStatusBar();
    ShowResultsStatus();
    m_resultsView->setFocus();
    return 1;
}

int ZRK_ClsGui::InitMenus()
{
    auto addMenu = [this](const char* title, const MenuEntry* entries, size_t count) {
        QMenu* menu = menuBar()->addMenu(title);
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
        }
        return menu;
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
    addMenu("File", kFile, sizeof kFile / sizeof kFile[0]);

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
    // The entries below act on results and reports: their slots come with
    // the results views (SaveReport, SearchFiles, AnalyzeFiles, the charts
    // and top-files menus, the file actions and GoUp).
    static const MenuEntry kCommandRest[] = {
        {"save_16px.png", "Save File Classification Report ...", nullptr},
        {"search_16px.png", "Search File Classification Results ...", nullptr},
        {"analyze_16px.png", "Analyze File Classification Results ...", nullptr},
        {nullptr, nullptr, nullptr},
    };
    for (const MenuEntry& e : kCommandRest) {
        if (!e.text) {
            command->addSeparator();
            continue;
        }
        command->addAction(WPQ_Style::Icon(e.icon), e.text)->setEnabled(false);
    }
    QMenu* charts = command->addMenu(WPQ_Style::Icon("chart_16px.png"), "View Pie Charts");
    BuildChartsMenu(charts);
    charts->menuAction()->setEnabled(false);
    QMenu* topFiles = command->addMenu(WPQ_Style::Icon("reports_16px.png"), "View Top Files");
    BuildTopFilesMenu(topFiles);
    topFiles->menuAction()->setEnabled(false);
    static const MenuEntry kFileActions[] = {
        {nullptr, nullptr, nullptr},
        {"hard_link_16px.png", "Link Categories To ...", nullptr},
        {nullptr, "Move and Link To ...", nullptr},
        {nullptr, nullptr, nullptr},
        {"file_copy_16px.png", "Copy to Directory ...", nullptr},
        {"file_move_16px.png", "Move to Directory ...", nullptr},
        {nullptr, nullptr, nullptr},
        {"gzip_folder_16px.png", "Compress Selected ...", nullptr},
        {nullptr, nullptr, nullptr},
        {"gzip_copy_16px.png", "Compress and Copy To ...", nullptr},
        {"gzip_move_16px.png", "Compress and Move To ...", nullptr},
        {nullptr, nullptr, nullptr},
        {"file_delete_16px.png", "Delete Selected ...", nullptr},
        {nullptr, nullptr, nullptr},
        {"gau_16px.png", "Go Up", nullptr},
    };
    for (const MenuEntry& e : kFileActions) {
        if (!e.text) {
            command->addSeparator();
            continue;
        }
        QAction* action = e.icon ? command->addAction(WPQ_Style::Icon(e.icon), e.text) : command->addAction(e.text);
        action->setEnabled(false);
    }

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
    addMenu("Tools", kTools, sizeof kTools / sizeof kTools[0]);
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
            if (button) button->setPopupMode(QToolButton::InstantPopup);
        }
        if (e.slot)
            connect(action, &QAction::triggered, this, e.slot);
        else if (e.popup != Popup::Wizard)
            // Its actions (charts, top files, results, reports) come with
            // the results views.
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
    m_statusIcon->SetActive(0);
    m_statusIcon->SetStatus(3);
    bar->addWidget(m_statusIcon);
    m_statusText = StatusLabel(bar, "Idle");
    m_statusText->setFixedWidth(208);
    auto* inside = new QHBoxLayout(m_statusText);
    inside->setContentsMargins(0, 0, 1, 0);
    inside->addStretch();
    m_errorsButton = new QToolButton(m_statusText);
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
    m_spaceLabel->setMinimumWidth(140);
    bar->addWidget(m_spaceLabel);
    m_filesLabel = StatusLabel(bar, "Files:");
    m_filesLabel->setMinimumWidth(140);
    bar->addWidget(m_filesLabel);
    m_messageLabel = StatusLabel(bar, "Press the 'Classify' button to start file classification");
    bar->addWidget(m_messageLabel, 1);
    return 1;
}

int ZRK_ClsGui::CreateResultsView()
{
    m_resultsView = new ZRK_ClsView(m_rightSplitter, this);
    SetUpTree(m_resultsView);
    return 1;
}

int ZRK_ClsGui::CreateFilterPane()
{
    // The bar above the categories tree. Choosing another mode, the file
    // filter and its clear button act on the results of a finished run and
    // come with the results views; a run takes its mode from the box.
    auto* pane = new QWidget(m_rightSplitter);
    pane->setFixedHeight(24);
    auto* row = new QHBoxLayout(pane);
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    m_categorizeBy = new QComboBox(pane);
    m_categorizeBy->setFixedSize(200, 22);
    m_categorizeBy->setMaxVisibleItems(20);
    for (const MenuItem& mode : kCategorizeModes)
        m_categorizeBy->addItem(WPQ_Style::Icon(mode.icon), QString::fromUtf8(mode.text), mode.data);
    auto line = [pane]() {
        auto* frame = new QFrame(pane);
        frame->setFrameShape(QFrame::HLine);
        frame->setFrameShadow(QFrame::Sunken);
        frame->setFixedHeight(18);
        return frame;
    };
    row->addWidget(m_categorizeBy);
    row->addSpacing(10);
    row->addWidget(line());
    row->addSpacing(10);
    m_categoriesStatus = new ZRK_StatusLabel(pane);
    // 200 pixels, or what the longest status needs in bold where the fonts
    // are larger: a status is never cut.
    QFont bold = m_categoriesStatus->font();
    bold.setBold(true);
    const int needed = QFontMetrics(bold).horizontalAdvance("Classification in Progress ...") + 48;
    m_categoriesStatus->setFixedSize(qMax(200, needed), 20);
    m_categoriesStatus->SetStatusString(0, "File Categories", 0);
    row->addWidget(m_categoriesStatus, 0, Qt::AlignCenter);
    row->addSpacing(10);
    row->addWidget(line());
    row->addSpacing(10);
    m_categoriesProgress = new QProgressBar(pane);
    m_categoriesProgress->setFixedSize(120, 18);
    m_categoriesProgress->setRange(0, 100);
    m_categoriesProgress->setValue(0);
    m_categoriesProgress->setTextVisible(true);
    m_categoriesProgress->setStyleSheet(WPQ_Style::kProgressIdle);
    row->addWidget(m_categoriesProgress);
    row->addSpacing(4);
    m_clearFilterButton = new QToolButton(pane);
    m_clearFilterButton->setAutoRaise(true);
    m_clearFilterButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_clearFilterButton->setIcon(WPQ_Style::Icon("clear_16px.png"));
    m_clearFilterButton->setIconSize(QSize(16, 16));
    m_clearFilterButton->setToolTip("Clear File Filter");
    m_clearFilterButton->setEnabled(false);
    row->addWidget(m_clearFilterButton);
    row->addSpacing(3);
    return 1;
}

int ZRK_ClsGui::CreateFilterView()
{
    m_filterView = new ZRK_FilterView(m_rightSplitter, this);
    SetUpTree(m_filterView);
    return 1;
}

int ZRK_ClsGui::AdjustColumns()
{
    for (QTreeWidget* tree : {static_cast<QTreeWidget*>(m_resultsView), static_cast<QTreeWidget*>(m_filterView)})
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
