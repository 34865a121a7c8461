// The desktop window's 100 ms timer: the end of a run, the scan-task news,
// the live displays and the status line, the free-memory guard, the message
// console, the update check and the first start.
#include "ZRK_ClsGui.h"

#include "ZRK_Format.h"
#include "ZRK_Report.h"
#include "ZRK_System.h"
#include "base/WPQ_DialogKit.h"
#include "dialogs/ZRK_UpdateCmdDlg.h"
#include "report/ZRK_ClsResultsClass.h"
#include "report/ZRK_ClsResultsGroup.h"
#include "report/ZRK_ClsResultsModule.h"
#include "scan/ZRK_FileScanTask.h"
#include "widgets/ZRK_StatusList.h"

#include "ZRK_ClsControlPanel.h"
#include "results/ZRK_ClsView.h"
#include "results/ZRK_FilterView.h"

#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QTimerEvent>

#include <cstring>
#include <string>

// Each tick handles the end of a run first and then the queued scan-task events, before anything
// is drawn. A run counts as over once it is active and its process status is no longer running;
// while m_finishing is set, a tick does not start the same ending again.
void ZRK_ClsGui::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timerId) return;
    if (m_runActive && !m_finishing && m_manager.GetProcessStatus() != ZRK_STATUS_RUNNING) FinishClassification(0, 0);
    ProcessScanTaskEvents();
    if (m_runActive && !m_paused) {
        // The counter advances only while a run is active and not paused, so a pause holds back
        // both checks. At 100 ms a tick, the status line is due every 5 ticks (half a second) and
        // the memory check every 20 (two seconds).
        if (m_tickCount % 5 == 0) UpdateStatusLine();
        if (userConfig.GetCheckFreeMemory() && m_tickCount % 20 == 0) {
            uint64_t total = 0, available = 0;
            uint32_t err = 0;
            const uint32_t minimum = userConfig.GetMinFreeMemory();
            // The minimum is in megabytes and is widened before it is multiplied: 4096 * 1048576
            // is 2^32, which would wrap to 0 in 32 bits. A failed memory query skips the check and
            // lets the run go on.
            if (ZRK_GetMemoryStatus(&total, &available, &err) && available < uint64_t(minimum) * 1048576) {
                auto report = ZRK_GetReportFunction(__FILE__, __LINE__);
                report(ZRK_LEVEL_ERROR, "Not enough system memory (less than %u MB)", minimum);
                report(ZRK_LEVEL_ERROR, "Canceling all running tasks ...");
                FinishClassification(1, 0);
            }
        }
        ++m_tickCount;
    }
    OpenConsoleOnNewMessages();
    if (CollectUpdateCheck() && updateInfo.GetOpCode() != 0) {
        // It only informs (packages come from the system); a dialog that
        // does not return 1 closes the window.
        ZRK_UpdateCmdDlg dialog(this, &productConfig);
        // A dialog that fails to initialise is skipped and leaves the window open.
        if (dialog.Init(&updateInfo) && dialog.exec() != 1) {
            Exit();
            return;
        }
    }
    if (userConfig.GetFirstStart()) {
        // Cleared before the dialog is scheduled, or the next tick would schedule a second one.
        userConfig.SetFirstStart(0);
        QTimer::singleShot(100, this, &ZRK_ClsGui::ShowFirstStartDialog);
    }
    // The categories runs over a finished report's levels report their
    // progress here once the results views exist.
}

// Empties the queue at every tick, run or no run, so endings queued late still reach the icons of
// their inputs.
int ZRK_ClsGui::ProcessScanTaskEvents()
{
    tagZRK_SCAN_TASK_EVENT* event = nullptr;
    while (m_eventQueue.PopItem(&event, 0)) {
        switch (event->kind) {
        case ZRK_SCAN_TASK_STARTED: m_controlPanel->SetInputIcon(event, "folder_active_16px.png"); break;
        case ZRK_SCAN_TASK_ENDED:
            // Completed status is tested first; of the other endings only the canceled code gets
            // its own icon, and the rest show as errors.
            m_controlPanel->SetInputIcon(event, event->status == ZRK_STATUS_COMPLETED ? "folder_16px.png"
                                                : event->errorCode == ZRK_SCAN_TASK_CANCELED
                                                    ? "folder_canceled_16px.png"
                                                    : "folder_error_16px.png");
            break;
        default: break;
        }
        // The popped event is owned here, and kinds that the switch ignores are freed too.
        delete event;
    }
    return 1;
}

// Returns 0, with both figures zeroed, when the run holds the results lock; callers must then keep
// what their labels show.
int ZRK_ClsGui::GetLevelFigures(uint32_t* files, uint64_t* space)
{
    *files = 0;
    *space = 0;
    ZRK_ClsResultsModule* module = m_currentModule ? m_currentModule : m_manager.GetClsReport()->GetResultsModule();
    if (m_runActive) {
        // The tree's own counters are filled as the run ends.
        if (m_level.AtTop()) {
            *files = m_manager.GetProcessedFiles();
            *space = m_manager.GetProcessedSpace();
            return 1;
        }
        // Only tries the lock, so the window does not wait for the run; a later status update asks
        // again.
        if (!m_manager.TryLockResults()) return 0;
        // Live counts are looked up by the address of the open class, or of the group when no
        // class is open.
        m_manager.GetLiveCount(m_level.Class() ? static_cast<const void*>(m_level.Class()) : m_level.Group(), files,
                               space);
        m_manager.UnlockResults();
        return 1;
    }
    *files = m_level.LevelFiles(module);
    *space = m_level.LevelSpace(module);
    return 1;
}

namespace
{

void ShowFigures(QLabel* spaceLabel, QLabel* filesLabel, uint32_t files, uint64_t space)
{
    char size[260];
    ZRK_FormatSize(space, size, sizeof size);
    spaceLabel->setText(QString("Space: %1").arg(QString::fromUtf8(size)));
    filesLabel->setText(QString("Files: %1").arg(files));
}

} // namespace

int ZRK_ClsGui::UpdateStatusLine()
{
    uint32_t files = 0;
    uint64_t space = 0;
    // With no files yet, the lookup is skipped and zeros are shown.
    if (m_manager.GetTotalFiles() == 0 || GetLevelFigures(&files, &space))
        ShowFigures(m_spaceLabel, m_filesLabel, files, space);
    ZRK_FileScanner* scanner = m_manager.GetFileScanner();
    WPQ_DialogKit::ShowProgress(m_categoriesProgress, scanner->IsProgressKnown(), scanner->GetProgress());
    uint32_t basis = 0;
    uint64_t total = 0;
    if (scanner->GetProgressBasis(&basis, &total))
        m_categoriesProgress->setToolTip(QString::fromStdString(WPQ_ScanProgress::DescribeBasis(basis, total)));
    ZRK_ClsResultsModule* module = m_manager.GetClsReport()->GetResultsModule();
    // Plug-ins that sort by extension or by owner put everything in one
    // group: the display opens it as soon as it is there.
    if (!m_level.Group() &&
        (strcmp(module->GetModuleName(), "Extension-Based Classification Plugin") == 0 ||
         strcmp(module->GetModuleName(), "User-Based Classification Plugin") == 0) &&
        m_manager.TryLockResults()) {
        // The list may still be empty; the level then stays at the top and the next update tries
        // again. Once a group is entered, the condition above fails and the lock is no longer
        // taken for this.
        auto* first = module->GetGroupList()->GetHead();
        if (first) m_level.EnterGroup(first->GetValue());
        m_manager.UnlockResults();
    }
    m_liveCategories.Collect();
    RedrawLiveDisplays();
    m_controlPanel->GetStatusList()->UpdateStatusList(&m_manager);
    return 1;
}

// Goes by the manager's total, so TakeOverReport sets that before it creates the pane, whose sync
// ends here; otherwise a loaded report would show the 'Classify' hint.
int ZRK_ClsGui::ShowResultsStatus()
{
    if (m_manager.GetTotalFiles() == 0) {
        m_spaceLabel->setText("Space:");
        m_filesLabel->setText("Files:");
        m_messageLabel->setText("Press the 'Classify' button to start file classification");
        return 1;
    }
    uint32_t files = 0;
    uint64_t space = 0;
    if (GetLevelFigures(&files, &space)) ShowFigures(m_spaceLabel, m_filesLabel, files, space);
    std::string text;
    char path[4096] = "";
    if (ZRK_ClsResultsGroup* group = m_level.Group()) {
        uint32_t length = 0;
        // A group path of "a/b" with class "c" open reads "a/b/c".
        group->BuildFullFilePath(path, sizeof path, &length);
        text = path;
        if (const ZRK_ClsResultsClass* cls = m_level.Class())
            text += std::string("/") + (cls->GetClassName() ? cls->GetClassName() : "");
    } else {
        ZRK_ClsResultsModule* module = m_currentModule ? m_currentModule : m_manager.GetClsReport()->GetResultsModule();
        text = module->GetModuleName();
    }
    m_messageLabel->setText(QString::fromUtf8(text.c_str()));
    return 1;
}
