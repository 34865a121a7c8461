/*
 * Builds the pane's widgets, shows the report's first level and keeps the columns and the status
 * line in step with it. The constructor lays out the optional tool bar, the splitter with its
 * three parts and the status bar; FillDialog then resets the level, sorts the lists, fills the
 * rows and starts the timer. Each tick reads the categories classifier's status and either shows
 * progress or finishes the run. Counts, space and path are taken from m_level, so a filter or a
 * change of level shows in them without further bookkeeping here.
 */
#include "results/ZRK_ClsResultsPane.h"

#include "ZRK_Format.h"
#include "ZRK_Report.h"
#include "ZRK_System.h"
#include "base/WPQ_DialogKit.h"
#include "base/WPQ_Mnemonics.h"
#include "base/WPQ_Style.h"
#include "report/ZRK_ClsReport.h"
#include "results/WPQ_ClsLevelModel.h"
#include "results/ZRK_ClsView.h"
#include "results/ZRK_FilterView.h"
#include "widgets/WPQ_PercentDelegate.h"
#include "widgets/ZRK_PixmapFactory.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QStyle>
#include <QThreadPool>
#include <QTimer>
#include <QTimerEvent>
#include <QToolButton>

#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>

namespace
{

// A sunken line of the tool bar's frame.
QFrame* NewLine(QWidget* parent, QFrame::Shape shape)
{
    // The parent owns the frame, so callers need not keep the pointer.
    auto* line = new QFrame(parent);
    line->setFrameShape(shape);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// The settings both trees share; the columns' texts are set before.
void SetUpTree(QTreeView* tree, const char* style, const std::vector<int>& widths)
{
    tree->setStyleSheet(style);
    tree->setRootIsDecorated(false);
    // The trees show one level at a time as flat rows, so there is nothing to expand.
    tree->setItemsExpandable(false);
    tree->setSortingEnabled(false);
    // Lets the tree take one row's height for all instead of measuring every row, which matters
    // for a class with hundreds of thousands of files.
    tree->setUniformRowHeights(true);
    tree->setAllColumnsShowFocus(true);
    tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Resizing a section that does not exist does nothing, so the columns must be there before
    // this loop or their widths are lost.
    for (size_t i = 0; i < widths.size(); ++i)
        tree->header()->resizeSection(int(i), widths[i]);
    // The categories tree has no visible header and its rows stand under the results tree's; a
    // column moved in one tree would break that alignment.
    tree->header()->setSectionsMovable(false);
    // Share bars are painted from each row's percent, not stored as pictures.
    tree->setItemDelegateForColumn(4, new WPQ_PercentDelegate(tree, 120));
}

} // namespace

// The program description is kept by reference and must outlive the pane, as the statics of
// Client() and Desktop() do. The report must already have its results module, whose name is read
// below.
ZRK_ClsResultsPane::ZRK_ClsResultsPane(QWidget* parent, QWidget* mainWindow, WPQ_Config* config,
                                       WPQ_ConfigUser* userConfig, ZRK_ConfigObj* options, ZRK_ClsReport* report,
                                       ZRK_SearchRuleSet* customRules, const WPQ_ResultsProgram& program)
    : QWidget(parent), m_config(config), m_userConfig(userConfig), m_options(options), m_report(report),
      m_customRules(customRules), m_mainWindow(mainWindow), m_program(program),
      m_pixmapFactory(std::make_unique<ZRK_PixmapFactory>(config)), m_filterRules(userConfig),
      m_classifier(config, userConfig, options, customRules)
{
    // A file passes the filter when it matches any selected category.
    m_filterRules.SetMatchRequired(0);
    m_sortingCode = report->GetSortingMode();
    // One flag answers for both conditions: a current report from another host gives 0, and so
    // does an old one from this host.
    m_reportCurrentAndLocal = report->IsCurrent() && report->IsLocal() ? 1 : 0;
    // Set here too, not only by FillDialog: a program may call the pane's
    // actions before it shows the report (they then say there is nothing).
    m_resultsModule = report->GetResultsModule();
    ZRK_StrnCpy(m_moduleName, report->GetResultsModule()->GetModuleName(), sizeof m_moduleName);

    m_mainLayout = new QBoxLayout(QBoxLayout::TopToBottom, this);
    m_mainLayout->setContentsMargins(0, 0, 0, 0);
    m_mainLayout->setSpacing(0);
    if (m_program.paneBars) {
        // Made only for the pane's own bar: a layout no widget takes is never freed.
        m_toolBarLayout = new QBoxLayout(QBoxLayout::LeftToRight);
        m_toolBarLayout->setSpacing(2);
        m_mainLayout->addSpacing(2);
        QFrame* top = NewLine(this, QFrame::HLine);
        top->setFixedHeight(4);
        m_mainLayout->addWidget(top);
        m_mainLayout->addSpacing(1);
        m_mainLayout->addLayout(m_toolBarLayout);
        QFrame* below = NewLine(this, QFrame::HLine);
        below->setFixedHeight(4);
        m_mainLayout->addWidget(below);
        m_mainLayout->addSpacing(3);
        // Comes after m_toolBarLayout is set, because each button and separator is added to that
        // layout.
        CreateToolBar();
    }

    m_splitter = new QSplitter(Qt::Vertical, this);
    m_splitter->setChildrenCollapsible(false);
    m_splitter->setHandleWidth(3);
    // The splitter orders its parts as they are made: results tree, categories bar, categories
    // tree. The three sizes set below are matched to them by position, so they must follow these
    // calls in the same order.
    CreateClsView();
    CreateFilterPane();
    CreateFilterView();
    m_splitter->setSizes({m_program.splitterSizes[0], m_program.splitterSizes[1], m_program.splitterSizes[2]});
    m_mainLayout->addWidget(m_splitter, 1);
    CreateStatusBar();
}

ZRK_ClsResultsPane::~ZRK_ClsResultsPane()
{
    // The id is -1 before FillDialog and after a failed start, so only a running timer is killed.
    if (m_timerId > 0) killTimer(m_timerId);
    // The run walks the report's lists on its own thread, so it has to end before the pane lets go
    // of anything.
    m_classifier.StopProcess();
    ReleaseListedFiles();
    // Closed results give their memory back, the report's too: its owner
    // frees it before the event loop turns again.
    ReleaseMemoryLater();
}

// The application, not the pane, is the timer's context: the destructor calls this, and a call
// bound to the pane would be dropped with it. For the same reason the lambdas capture nothing.
void ZRK_ClsResultsPane::ReleaseMemoryLater()
{
    // On a helper thread: the heaps of a process that has had a million
    // files in them take a while to walk.
    QTimer::singleShot(0, QCoreApplication::instance(),
                       [] { QThreadPool::globalInstance()->start([] { ZRK_ReleaseFreedMemory(); }); });
}

int ZRK_ClsResultsPane::CreateToolBar()
{
    // A null slot leaves the button unconnected; the menu buttons use this, since their menu's
    // triggered signal does the work.
    auto button = [this](const char* text, const char* icon, int width, void (ZRK_ClsResultsPane::*slot)()) {
        QToolButton* b = AddToolButton(text, icon, width);
        if (slot) connect(b, &QToolButton::clicked, this, slot);
        return b;
    };
    button("Search", ":/images/search_32px.png", 62, &ZRK_ClsResultsPane::SearchFiles);
    button("Analyze", ":/images/analyze_32px.png", 62, &ZRK_ClsResultsPane::AnalyzeFiles);
    AddToolSeparator();
    button("Copy", ":/images/file_copy_32px.png", 62, &ZRK_ClsResultsPane::CopyFiles);
    button("Move", ":/images/file_move_32px.png", 60, &ZRK_ClsResultsPane::MoveFiles);
    button("Delete", ":/images/file_delete_32px.png", 60, &ZRK_ClsResultsPane::DeleteFiles);
    AddToolSeparator();
    // Disabled until FillDialog knows which level is shown and calls EnableUp.
    button("Up", ":/images/up_32px.png", 60, &ZRK_ClsResultsPane::GoUp)->setEnabled(false);
    AddToolSeparator();
    button("Save", ":/images/save_32px.png", 60, &ZRK_ClsResultsPane::SaveReport);
    // The menu is filled once, during construction and so before FillDialog, and belongs to its
    // button.
    auto menuButton = [this, &button](const char* text, const char* icon, int (ZRK_ClsResultsPane::*fill)(QMenu*),
                                      void (ZRK_ClsResultsPane::*slot)(QAction*)) {
        QToolButton* b = button(text, icon, 60, nullptr);
        auto* menu = new QMenu(b);
        (this->*fill)(menu);
        WPQ_DialogKit::AttachMenu(b, menu);
        connect(menu, &QMenu::triggered, this, slot);
    };
    menuButton("Charts", ":/images/chart_32px.png", &ZRK_ClsResultsPane::BuildChartsMenu,
               &ZRK_ClsResultsPane::ChartsMenuTriggered);
    menuButton("Top Files", ":/images/reports_32px.png", &ZRK_ClsResultsPane::BuildTopFilesMenu,
               &ZRK_ClsResultsPane::TopFilesMenuTriggered);
    AddToolSeparator();
    button("Info", ":/images/options_32px.png", 60, &ZRK_ClsResultsPane::ViewReportInfo);
    m_toolBarLayout->addStretch();
    return 1;
}

// Needs m_toolBarLayout, which exists only with paneBars 1. The pane owns the button;
// m_toolButtons only lists it so that GetToolButton can find it by its text.
QToolButton* ZRK_ClsResultsPane::AddToolButton(const char* text, const char* icon, int minimumWidth)
{
    auto* b = new QToolButton(this);
    b->setText(QString::fromUtf8(text));
    b->setAutoRaise(true);
    b->setIconSize(QSize(32, 32));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setIcon(WPQ_Style::Icon(icon));
    b->setMinimumWidth(minimumWidth);
    m_toolBarLayout->addWidget(b, 0);
    m_toolButtons.push_back(b);
    return b;
}

int ZRK_ClsResultsPane::AddToolSeparator()
{
    QFrame* line = NewLine(this, QFrame::VLine);
    line->setFixedWidth(6);
    m_toolBarLayout->addWidget(line, 0);
    return 1;
}

// Only the button's own text goes through WPQ_Mnemonics::Plain, so text must be the plain caption,
// such as "Top Files". The result is null when nothing matches or the pane has no tool bar, which
// is why callers test it.
QToolButton* ZRK_ClsResultsPane::GetToolButton(const char* text) const
{
    for (QToolButton* b : m_toolButtons)
        if (WPQ_Mnemonics::Plain(b->text()) == QString::fromUtf8(text)) return b;
    return nullptr;
}

// Take a client report with a single top group, opened at once: it has no parent and the module's
// list counts 1, so Up is off. In a sub-group the parent turns it on, and with two top groups the
// count does. With upAtEveryGroup any open group is enough.
bool ZRK_ClsResultsPane::UpAvailableAt(const ZRK_ClsResultsGroup* group) const
{
    if (!group) return false;
    return m_program.upAtEveryGroup || group->GetParentGroup() || m_resultsModule->GetGroupList()->Count() > 1;
}

// Serves both layouts: the pane's own button if there is one, and the signal for a program with
// its own Up action.
void ZRK_ClsResultsPane::EnableUp(bool enable)
{
    if (QToolButton* up = GetToolButton("Up")) up->setEnabled(enable);
    emit UpAvailable(enable);
}

int ZRK_ClsResultsPane::CreateClsView()
{
    m_clsView = new ZRK_ClsView(m_splitter, this);
    m_clsView->GetModel()->SetHeaders({"", m_program.treeNameHeader, "Files", "Space", "Space (%)"});
    const int* widths = m_program.treeWidths;
    SetUpTree(m_clsView, WPQ_Style::kTreeViewSelection, std::vector<int>(widths, widths + 5));
    connect(m_clsView, &QTreeView::doubleClicked, this, &ZRK_ClsResultsPane::ItemClicked);
    return 1;
}

int ZRK_ClsResultsPane::CreateFilterView()
{
    m_filterView = new ZRK_FilterView(m_splitter, this);
    m_filterView->setColumnCount(5);
    m_filterView->setHeaderLabels({"", "Category", "Files", "Space", "Space (%)"});
    SetUpTree(m_filterView, WPQ_Style::kTreeWidgetSelection, {22, 300, 100, 110, 100});
    m_filterView->setIconSize(QSize(16, 16));
    // Hidden sections still set the column widths, so FitColumns can go on sizing them.
    m_filterView->header()->hide();
    connect(m_filterView, &QTreeWidget::itemDoubleClicked, this, &ZRK_ClsResultsPane::ClsItemClicked);
    return 1;
}

int ZRK_ClsResultsPane::CreateStatusBar()
{
    // The labels are made even when the program has its own status bar, because UpdateStatusLine
    // writes to them and sends their texts on with StatusChanged.
    auto* bar = new QBoxLayout(QBoxLayout::LeftToRight);
    bar->setContentsMargins(0, 0, 0, 0);
    m_statusIcon = new QLabel(this);
    m_statusIcon->setFixedSize(18, 18);
    m_statusIcon->setAlignment(Qt::AlignCenter);
    m_statusIcon->setPixmap(WPQ_Style::Pixmap("ready_16px.png", 16, this));
    m_countLabel = new QLabel(this);
    // At least the design's 140 pixels, and the whole count with its unit.
    m_countLabel->setFixedHeight(18);
    m_countLabel->setMinimumWidth(140);
    m_countLabel->setIndent(6);
    m_pathLabel = new QLabel("File Classification Results", this);
    m_pathLabel->setFixedHeight(18);
    m_pathLabel->setIndent(6);
    bar->addWidget(m_statusIcon, 0);
    bar->addWidget(m_countLabel, 0);
    bar->addWidget(m_pathLabel, 1);
    if (m_program.paneBars) {
        m_mainLayout->addLayout(bar);
    } else {
        // The program shows the texts in a status bar of its own.
        for (QLabel* label : {m_statusIcon, m_countLabel, m_pathLabel})
            label->hide();
        // No other layout has taken this one, so it is freed here. Deleting a layout does not
        // delete its widgets: the labels stay children of the pane.
        delete bar;
    }
    return 1;
}

int ZRK_ClsResultsPane::FillDialog()
{
    // The level borrows groups and classes of the report, so it is emptied before the lists are
    // read again. This also drops the filter, so the sorts below go by the unfiltered figures.
    m_level.Reset();
    m_resultsModule = m_report->GetResultsModule();
    // Must come before the sorts: a run still in progress would be walking the lists while they
    // are reordered.
    HoldCategories();
    m_resultsModule->SortGroupList(m_sortingCode, m_level.IsFilterActive());
    ZRK_ClsResultsGroup* first = nullptr;
    // Judged by the head group after the sort. first starts as null and is tested again, so a list
    // without a head item disables Save and Charts.
    const bool any = m_resultsModule->GetGroupList()->GetHeadItem(&first) && first && first->GetFileCount() > 0;
    for (const char* name : {"Save", "Charts"})
        if (QToolButton* b = GetToolButton(name)) b->setEnabled(any);
    // A report of one group (a run over one input) shows that group's content at once.
    if (m_resultsModule->GetGroupList()->Count() == 1 && first &&
        (first->GetGroupCount() > 0 || first->GetClassCount() > 0)) {
        m_level.EnterGroup(first);
        // Sorted before UpdateItemList, which fills the rows from these lists and starts the
        // categories run that walks them.
        first->SortGroupList(m_sortingCode, m_level.IsFilterActive());
        first->SortClassList(m_sortingCode, m_level.IsFilterActive());
    }
    EnableUp(UpAvailableAt(m_level.Group()));
    UpdateItemList(1);
    UpdateStatusLine();
    m_timerId = startTimer(int(kTimerMs));
    // Qt returns 0 when no timer could be started. It is stored as -1, which matches no timer
    // event and which the destructor skips. The rows are already filled by then, so 0 reports only
    // the missing timer.
    if (m_timerId == 0) {
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "Cannot start update timer");
        m_timerId = -1;
        return 0;
    }
    return 1;
}

void ZRK_ClsResultsPane::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_timerId) PollCategories();
}

// The timer keeps ticking between runs, and any other status does nothing. FAILED goes to
// FinishCategories as well, which therefore has to tell the two endings apart. An ended status
// that stayed in place would bring it back at the next tick.
void ZRK_ClsResultsPane::PollCategories()
{
    switch (m_classifier.GetProcessStatus()) {
    case ZRK_STATUS_RUNNING: UpdateProgress(); break;
    case ZRK_STATUS_COMPLETED:
    case ZRK_STATUS_FAILED: FinishCategories(); break;
    default: break;
    }
}

uint32_t ZRK_ClsResultsPane::LevelFiles() const
{
    return m_level.LevelFiles(m_resultsModule);
}

uint64_t ZRK_ClsResultsPane::LevelSpace() const
{
    return m_level.LevelSpace(m_resultsModule);
}

// At the top this is the module's name. Below it, a group path "/A/B" becomes "A/B", and with
// class "X" open "A/B/X".
std::string ZRK_ClsResultsPane::LevelPath() const
{
    const ZRK_ClsResultsGroup* group = m_level.Group();
    if (!group) return m_resultsModule->GetModuleName();
    char path[ZRK_PATH_SIZE];
    // A failed build counts as an empty path, so the test of the first character below reads a
    // defined value.
    if (!group->BuildFullPath(path, sizeof path, nullptr)) path[0] = '\0';
    // The path of names without its leading "/".
    std::string text = path[0] == '/' ? path + 1 : path;
    if (const ZRK_ClsResultsClass* cls = m_level.Class())
        text += std::string("/") + (cls->GetClassName() ? cls->GetClassName() : "");
    return text;
}

int ZRK_ClsResultsPane::UpdateStatusLine()
{
    // Without files the labels keep the text they have, and no StatusChanged is sent.
    if (!m_resultsModule || m_report->GetTotalFiles() == 0) return 1;
    const uint32_t files = LevelFiles();
    char size[64], count[260];
    ZRK_FormatSize(LevelSpace(), size, sizeof size);
    // The plural starts at 2: one file reads "1 File", two read "2 Files".
    ZRK_Format(count, sizeof count, "%ld File%s, %s", long(files), files > 1 ? "s" : "", size);
    m_pathLabel->setText(QString::fromUtf8(LevelPath().c_str()));
    m_countLabel->setText(QString::fromUtf8(count));
    emit StatusChanged(m_countLabel->text(), m_pathLabel->text());
    return 1;
}

void ZRK_ClsResultsPane::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Measured from the whole window, not the pane: a window 1000 pixels wide asks for a name
    // column of 614, which FitColumns cuts down when the trees have less room.
    FitColumns(window()->width() - 386);
}

void ZRK_ClsResultsPane::FitColumns(int nameWidth)
{
    // The categories tree has the results tree's columns, so that its rows
    // stand under the results tree's header; the header's texts decide.
    QHeaderView* header = m_clsView->header();
    std::array<int, 5> least{}, widths{};
    for (int i = 0; i < 5; ++i) {
        // The icon column has no text and keeps its width (at least the
        // style's least section).
        least[i] =
            i == 0 ? std::max(m_program.treeWidths[0], header->minimumSectionSize()) : header->sectionSizeHint(i);
        // Keeps every width at or above its least, which the clamp below relies on. It also lifts
        // a negative nameWidth, as a window narrower than 386 pixels gives, to the header text's
        // width.
        widths[i] = std::max(i == 1 ? nameWidth : m_program.treeWidths[i], least[i]);
    }
    // The room with a vertical scroll bar shown, so that the rows that
    // bring one cut no header. The trees are as wide as the pane, which
    // knows its width in its resize event before its layout has placed them.
    const int room = width() - 2 * m_clsView->frameWidth() -
                     m_clsView->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_clsView);
    int excess = std::accumulate(widths.begin(), widths.end(), 0) - room;
    // Say the widths are 30, 614, 100, 110, 70 and the least ones 30, 60, 50, 55, 70. With a room
    // of 700 the excess is 224, and the name column alone gives it, ending at 390. With a room of
    // 200 the excess is 724: the columns give 554, 0, 55 and 50, and the 65 left over makes the
    // trees scroll sideways.
    for (int i : {1, 4, 3, 2}) {
        // A negative excess, meaning spare room, gives 0 here: columns are narrowed but never
        // stretched to fill the tree.
        const int given = std::clamp(excess, 0, widths[i] - least[i]);
        widths[i] -= given;
        excess -= given;
    }
    // Both trees get the same five widths in one pass, so the categories stay under the results
    // tree's header.
    for (QTreeView* tree : {static_cast<QTreeView*>(m_clsView), static_cast<QTreeView*>(m_filterView)})
        for (int i = 0; i < 5; ++i)
            tree->header()->resizeSection(i, widths[i]);
}
