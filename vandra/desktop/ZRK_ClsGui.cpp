// The desktop window: construction, shut-down and sizes.
#include "ZRK_ClsGui.h"

#include "base/WPQ_Style.h"
#include "results/ZRK_ClsResultsPane.h"

#include <QCloseEvent>

const tagWPQ_ADVANCED_OPTION ZRK_ClsGui::kGuiOptions[] = {
    {"Show Main Toolbar", 1, "Show the main toolbar of the window"},
    {"Show Confirmation Dialog on Close", 1, "Ask before a running classification is stopped by closing the window"},
    {"Enable Windows Shell Extension", 0, "Offer \"Classify Files ...\" on folders in the file managers"},
    {"Enable Crash Log File", 0, "Write a crash log into the program's data folder"},
};
const uint32_t ZRK_ClsGui::kGuiOptionCount = sizeof(kGuiOptions) / sizeof(kGuiOptions[0]);

ZRK_ClsGui::ZRK_ClsGui()
    : WPQ_MainWindow(&userConfig), userConfig(&productConfig, &commandLine), m_fileFilter(&userConfig),
      m_classifier(&productConfig, &userConfig, &commandLine, userConfig.GetCustomRules()),
      m_pixmapFactory(&productConfig), m_pixmapFactory2(&productConfig), m_clsDisplay(&productConfig, &userConfig, 0),
      m_filterDisplay(&productConfig, &userConfig, &m_pixmapFactory, 0),
      m_manager(&productConfig, &userConfig, &commandLine)
{
    userConfig.SetProgramOptions(kGuiOptions, kGuiOptionCount);
    m_manager.SetFileCallback(&ZRK_ClsGui::OnFileTask, this);
    m_manager.SetReportSaver([this](const ZRK_ClsCommand& command, ZRK_ClsReport* report, std::string* where,
                                    std::string* why) { return SaveRunReport(command, report, where, why); });
    m_manager.SetLastReportFinder(
        [this](const WPQ_ReportHeader& run, WPQ_ReportTotals* last) { return FindLastReport(run, last); });
    m_manager.GetFileScanner()->SetTaskCallback(&ZRK_ClsGui::OnScanTaskEvent, this);
    setWindowIcon(WPQ_Style::Icon("vandrag_16px.png"));
    resize(860, 620);
    setMinimumSize(kLeastSize);
}

ZRK_ClsGui::~ZRK_ClsGui()
{
    if (m_timerId != -1) killTimer(m_timerId);
    // The engine threads call into the members below: they end first.
    if (m_manager.GetProcessStatus() == ZRK_STATUS_RUNNING) m_manager.StopProcess(1);
    JoinEndWatcher();
    if (m_configLoaded) {
        SaveWindowState();
        userConfig.SaveConfig();
    }
    // The results pane counts its categories on a thread of its own over the
    // manager's report: it goes (and stops that thread) before the report,
    // not later with the window's other children. Its trees go first, and
    // the splitter lays out the rest as the pane leaves it: the window's
    // pointers to them are dropped before.
    ZRK_ClsResultsPane* pane = m_resultsPane;
    m_resultsPane = nullptr;
    m_resultsView = nullptr;
    m_filterView = nullptr;
    m_categorizeBy = nullptr;
    m_categoriesStatus = nullptr;
    m_categoriesProgress = nullptr;
    m_clearFilterButton = nullptr;
    delete pane;
    FreeQueuedEvents();
}

void ZRK_ClsGui::FreeQueuedEvents()
{
    tagZRK_SCAN_TASK_EVENT* event = nullptr;
    while (m_eventQueue.PopItem(&event, 0))
        delete event;
}

void ZRK_ClsGui::Exit()
{
    close();
}

void ZRK_ClsGui::closeEvent(QCloseEvent* event)
{
    if (!m_runActive || FinishClassification(1, m_confirmOnClose))
        event->accept();
    else
        event->ignore();
}

void ZRK_ClsGui::resizeEvent(QResizeEvent* event)
{
    WPQ_MainWindow::resizeEvent(event);
    AdjustColumns();
}
