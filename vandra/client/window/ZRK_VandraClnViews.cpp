// The main window's views: the command list, the status tree, the monitors
// view and the server's debug log in their splitters, and the status bar,
// which shows the session's state. Each view has an object name (its
// member's), by which tests find it.
#include "base/WPQ_Style.h"
#include "session/ZRK_ClnSession.h"
#include "widgets/ZRK_ClientLogView.h"
#include "widgets/ZRK_StatusList.h"
#include "window/ZRK_ClsCmdView.h"
#include "window/ZRK_ClsMonitorsView.h"
#include "window/ZRK_VandraCln.h"

#include <QHeaderView>
#include <QLabel>
#include <QSplitter>
#include <QStatusBar>

int ZRK_VandraCln::InitViews()
{
    InitMenus();
    InitToolBar();
    mainSplitter = new QSplitter(Qt::Vertical, this);
    setCentralWidget(mainSplitter);
    upperSplitter = new QSplitter(Qt::Horizontal, mainSplitter);
    leftSplitter = new QSplitter(Qt::Vertical, upperSplitter);
    InitCommandView();
    InitStatusTree();
    monitorsView = new ZRK_ClsMonitorsView(leftSplitter, m_session);
    monitorsView->setObjectName("monitorsView");
    monitorsView->setStyleSheet(WPQ_Style::kTreeWidgetSelection);
    logView = new ZRK_ClientLogView(mainSplitter);
    logView->setObjectName("logView");
    connect(logView, &ZRK_ClientLogView::ClearLog, this, &ZRK_VandraCln::ClearServerDebugLog);
    mainSplitter->setSizes({400, 160});
    upperSplitter->setSizes({20, 400});
    upperSplitter->setStretchFactor(0, 0);
    upperSplitter->setStretchFactor(1, 1);
    InitStatusBar();
    return 1;
}

int ZRK_VandraCln::InitCommandView()
{
    commandView = new ZRK_ClsCmdView(upperSplitter, this);
    commandView->setObjectName("commandView");
    commandView->setStyleSheet(WPQ_Style::kCommandListSelection);
    commandView->setRootIsDecorated(false);
    commandView->setUniformRowHeights(true);
    commandView->setSortingEnabled(false);
    commandView->setItemsExpandable(false);
    commandView->setAllColumnsShowFocus(true);
    commandView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    commandView->setIconSize(QSize(48, 48));
    commandView->header()->setSectionsMovable(false);
    commandView->setColumnCount(5);
    commandView->setHeaderLabels({"", "Command", "Last Start", "Data", "Status"});
    const int widths[] = {56, 178, 120, 120, 100};
    for (int i = 0; i < 5; ++i)
        commandView->setColumnWidth(i, widths[i]);
    // The double click runs the command's default action.
    connect(commandView, &QTreeWidget::itemDoubleClicked, this, &ZRK_VandraCln::CommandClicked);
    return 1;
}

int ZRK_VandraCln::InitStatusTree()
{
    statusTree = new ZRK_StatusList(leftSplitter, 96, 0);
    statusTree->setObjectName("statusTree");
    statusTree->setStyleSheet(WPQ_Style::kTreeViewSelection);
    struct Row {
        QTreeWidgetItem** item;
        const char* icon;
        const char* label;
    };
    const Row rows[] = {
        {&commandsItem, "file_attr_16px.png", "Commands"},
        {&reportsItem, "file_attr_16px.png", "Reports"},
        {&jobsItem, "file_attr_16px.png", "Jobs"},
        {&tasksItem, "file_attr_16px.png", "Tasks"},
        {&runningItem, "file_process_16px.png", "Running"},
        {&pendingItem, "file_pending_16px.png", "Pending"},
        {&completedItem, "file_ready_16px.png", "Completed"},
        {&failedItem, "file_action_16px.png", "Failed"},
    };
    for (const Row& row : rows)
        AddStatusItem(row.icon, row.label, row.item);
    return 1;
}

int ZRK_VandraCln::AddStatusItem(const char* icon, const char* label, QTreeWidgetItem** out)
{
    *out = statusTree->AddStatusRow(icon, label, "");
    return *out ? 1 : 0;
}

int ZRK_VandraCln::InitStatusBar()
{
    statusIconLabel = new QLabel(statusBar());
    statusIconLabel->setObjectName("statusIconLabel");
    statusIconLabel->setFixedSize(18, 18);
    statusIconLabel->setAlignment(Qt::AlignCenter);
    statusBar()->addWidget(statusIconLabel, 0);
    statusTextLabel = new QLabel(statusBar());
    statusTextLabel->setObjectName("statusTextLabel");
    statusTextLabel->setFixedHeight(18);
    statusTextLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    statusTextLabel->setIndent(8);
    statusBar()->addWidget(statusTextLabel, 1);
    ShowSessionState();
    return 1;
}

void ZRK_VandraCln::ShowConnectionState(const char* icon, const QString& text)
{
    m_session->SetState(icon, text);
}

void ZRK_VandraCln::ShowSessionState()
{
    if (!statusIconLabel || !statusTextLabel) return;
    const char* icon = m_session->GetStateIcon();
    statusIconLabel->setPixmap(WPQ_Style::Pixmap(icon ? icon : "idle_16px.png", 16, statusIconLabel));
    statusTextLabel->setText(m_session->GetStateText());
}
