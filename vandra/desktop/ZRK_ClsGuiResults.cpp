// The desktop window's results: the results pane of libvdrg (the results
// tree, the categories pane with its filters, exports, charts, top files,
// file actions, search and analysis, report saving), as vandrac's results
// dialog has it. The window makes a new pane for every report it shows and
// for every run, so that no pane keeps a level, a filter or a categories run
// of a report that was cleared; while a run goes on the live displays draw
// into the pane's two trees.
#include "ZRK_ClsGui.h"

#include "results/WPQ_ResultsProgram.h"
#include "results/ZRK_ClsResultsPane.h"
#include "results/ZRK_ClsView.h"
#include "results/ZRK_FilterView.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>

int ZRK_ClsGui::CreateResultsPane(int fill)
{
    const int mode = m_categorizeBy ? m_categorizeBy->currentIndex() : -1;
    auto* pane =
        new ZRK_ClsResultsPane(nullptr, this, &productConfig, &userConfig, &commandLine, m_manager.GetClsReport(),
                               userConfig.GetCustomRules(), WPQ_ResultsProgram::Desktop());
    // File actions start from the settings of the profile that made the
    // results (its copy and delete settings in their dialogs).
    pane->SetRunCommand(m_manager.GetClsCommand());
    // The pane sizes its trees' name column for a pane as wide as its
    // window; beside the profiles panel the window's own rule follows, once
    // the pane has handled a resize (the first comes as it is put in place).
    pane->installEventFilter(this);
    if (m_resultsPane) {
        m_mainSplitter->replaceWidget(1, pane);
        delete m_resultsPane;
    } else {
        m_mainSplitter->addWidget(pane);
    }
    m_resultsPane = pane;
    pane->setObjectName("resultsPane");
    m_resultsShown = 0;
    m_resultsView = pane->GetClsView();
    m_filterView = pane->GetFilterView();
    m_categorizeBy = pane->GetModeBox();
    m_categoriesStatus = pane->GetCategoriesStatus();
    m_categoriesProgress = pane->GetProgressBar();
    m_clearFilterButton = pane->GetClearFilterButton();
    if (mode >= 0) {
        const QSignalBlocker quiet(m_categorizeBy);
        m_categorizeBy->setCurrentIndex(mode);
    }
    // Until the pane shows its report, its trees show a run (or nothing):
    // they open nothing and offer no menu.
    for (QTreeView* tree : {static_cast<QTreeView*>(m_resultsView), static_cast<QTreeView*>(m_filterView)})
        tree->viewport()->installEventFilter(this);
    // The window's shortcuts come first in the results tree; Escape clears
    // its selection.
    m_resultsView->keyFilter = [this](QKeyEvent* event) {
        if (ProcessShortcut(event)) return 1;
        if (event->key() != Qt::Key_Escape) return 0;
        m_resultsView->clearSelection();
        return 1;
    };
    connect(pane, &ZRK_ClsResultsPane::StatusChanged, this, [this](const QString&, const QString&) {
        if (m_resultsShown) SyncFromResultsPane();
    });
    // Nothing above a pane that shows no report yet; the pane tells the rest.
    ShowUpAvailable(false);
    connect(pane, &ZRK_ClsResultsPane::UpAvailable, this, &ZRK_ClsGui::ShowUpAvailable);
    if (!fill) return 1;
    pane->FillDialog();
    m_resultsShown = 1;
    SyncFromResultsPane();
    return 1;
}

void ZRK_ClsGui::SyncFromResultsPane()
{
    m_currentModule = m_resultsPane->GetResultsModule();
    m_level = m_resultsPane->GetLevel();
    ShowResultsStatus();
}

void ZRK_ClsGui::ShowUpAvailable(bool available)
{
    // The first pane is made before the menu and the tool bar: either may be missing then.
    if (m_upButton) m_upButton->defaultAction()->setEnabled(available);
    if (m_upAction) m_upAction->setEnabled(available);
}

int ZRK_ClsGui::ConfirmResults()
{
    // Without results the pane's action says so itself.
    return ConfirmStopClassification();
}

#define ZRK_RESULTS_ACTION(name)                                                                                       \
    void ZRK_ClsGui::name()                                                                                            \
    {                                                                                                                  \
        if (ConfirmResults()) m_resultsPane->name();                                                                   \
    }
ZRK_RESULTS_ACTION(SaveReport)
ZRK_RESULTS_ACTION(SearchFiles)
ZRK_RESULTS_ACTION(AnalyzeFiles)
ZRK_RESULTS_ACTION(LinkFiles)
ZRK_RESULTS_ACTION(MoveAndLinkFiles)
ZRK_RESULTS_ACTION(CopyFiles)
ZRK_RESULTS_ACTION(MoveFiles)
ZRK_RESULTS_ACTION(CompressFiles)
ZRK_RESULTS_ACTION(CopyFilesGZip)
ZRK_RESULTS_ACTION(MoveFilesGZip)
ZRK_RESULTS_ACTION(DeleteFiles)
#undef ZRK_RESULTS_ACTION

void ZRK_ClsGui::GoUp()
{
    // Nothing is above a pane that shows no report.
    if (ConfirmResults() && m_resultsShown) m_resultsPane->GoUp();
}

bool ZRK_ClsGui::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && qobject_cast<ZRK_ClsResultsPane*>(watched))
        QTimer::singleShot(0, this, [this] { AdjustColumns(); });
    // A run's live rows open nothing and offer no menu: the pane's actions
    // would act on a report the run is still writing.
    if (m_runActive && (event->type() == QEvent::MouseButtonDblClick || event->type() == QEvent::ContextMenu))
        return true;
    return WPQ_MainWindow::eventFilter(watched, event);
}
