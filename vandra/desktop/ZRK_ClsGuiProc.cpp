// The desktop window: local classification runs, from the choice of the
// profile to the end of the run, and the engine callbacks that feed the
// live categories.
#include "ZRK_ClsGui.h"

#include "ZRK_Report.h"
#include "ZRK_String.h"
#include "ZRK_System.h"
#include "base/WPQ_DialogKit.h"
#include "base/WPQ_Prompter.h"
#include "base/WPQ_Style.h"
#include "dialogs/ZRK_ClsDlg.h"
#include "dialogs/ZRK_FileNavigatorDlg.h"
#include "dialogs/ZRK_ProcessLogDlg.h"
#include "report/ZRK_ClsResultsModule.h"
#include "scan/ZRK_FileScanTask.h"
#include "widgets/ZRK_StatusIcon.h"
#include "widgets/ZRK_StatusLabel.h"
#include "widgets/ZRK_StatusList.h"

#include "ZRK_ClsControlPanel.h"
#include "results/ZRK_ClsView.h"
#include "results/ZRK_FilterView.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QToolButton>

#include <new>

namespace
{

// The status icon's state and the status text of a finished run.
struct EndState {
    // Passed as it is to the status icon's SetStatus; 4 is also what StartClassification and
    // ContinueProcess set for a run in progress.
    uint32_t icon;
    const char* text;
};

EndState EndStateOf(uint32_t status)
{
    switch (status) {
    case ZRK_STATUS_COMPLETED: return {1, "Ready"};
    case ZRK_STATUS_RUNNING: return {4, "Running"};
    case ZRK_STATUS_CANCELED: return {4, "Canceled"};
    case ZRK_STATUS_COMPLETED_WITH_ERRORS: return {4, "Completed With Errors"};
    case ZRK_STATUS_ABORTED: return {5, "Aborted"};
    default: return {3, "Idle"};
    }
}

// The sound of a finished run: 3 failed, 1 completed, 2 with errors, none else.
uint32_t EndSound(uint32_t status)
{
    // The numbers are ids in the user's sound list, where 0 is played at the start of a run. A
    // cancelled run gets 0xFFFFFFFF, which PlayNotificationSound turns away, so it ends silently.
    switch (status) {
    case ZRK_STATUS_FAILED:
    case ZRK_STATUS_ABORTED: return 3;
    case ZRK_STATUS_COMPLETED: return 1;
    case ZRK_STATUS_COMPLETED_WITH_ERRORS: return 2;
    default: return 0xFFFFFFFF;
    }
}

} // namespace

// ---- choosing the profile ----------------------------------------------------

ZRK_ClsCommand* ZRK_ClsGui::GetProfileToRun()
{
    // The control panel's selection goes before the default profile. The caller does not own the
    // result and should not keep it across the event loop; the callers here store its id instead.
    ZRK_ClsCommand* profile = nullptr;
    if (m_controlPanel->GetSelectedCommand(&profile) && profile) return profile;
    if (userConfig.GetCommand(ZRK_DEFAULT_PROFILE, &profile) && profile) return profile;
    return nullptr;
}

void ZRK_ClsGui::ClassifyFiles()
{
    // The same command also resumes: during a paused run it continues that run, and during an
    // unpaused one it does nothing.
    if (m_runActive) {
        if (m_paused) ContinueProcess();
        return;
    }
    // With both flags cleared, StartClassification treats this as a start from the window and
    // shows the profile dialog.
    m_startedFromCommandLine = 0;
    commandLineRun = 0;
    ZRK_ClsCommand* profile = GetProfileToRun();
    if (!profile) {
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "Cannot access the default profile");
        return;
    }
    // The id is kept, not the pointer, because DoProcess runs later from the event loop and looks
    // the profile up again.
    m_selectedCommandId = profile->GetId();
    m_controlPanel->SelectCommand(m_selectedCommandId, 1, ZRK_ClsControlPanel::kFolderIcon);
    QTimer::singleShot(0, this, &ZRK_ClsGui::DoProcess);
}

void ZRK_ClsGui::OpenFileNavigator()
{
    auto report = ZRK_GetReportFunction(__FILE__, __LINE__);
    // A run in progress has to end first, since the profile whose inputs are rewritten below may
    // be the one it is working on.
    if (!ConfirmStopClassification()) return;
    ZRK_FileNavigatorDlg dialog(this, &productConfig, &userConfig, "Select Disks or Directories to Classify",
                                "Classify ", "vandrag_16px.png");
    dialog.FillDialog();
    ZRK_List<uint32_t> chosen;
    if (dialog.exec() != 1 || !dialog.GetSelectedInputs(&chosen)) return;
    m_startedFromCommandLine = 0;
    commandLineRun = 0;
    ZRK_ClsCommand* profile = GetProfileToRun();
    if (!profile) {
        report(ZRK_LEVEL_ERROR, "ZRK_ClsGui::OpenFileNavigator: Cannot access the default profile");
        return;
    }
    // This changes the inputs of the user's own profile, unlike ClassifyNetwork, which puts its
    // shares into a copy.
    profile->GetInputs()->Clear();
    for (auto* item = chosen.GetHead(); item; item = item->GetNext()) {
        if (!profile->GetInputs()->AddItemToTail(item->GetValue(), item->GetName())) {
            report(ZRK_LEVEL_ERROR, "ZRK_ClsGui::OpenFileNavigator: cannot add input - %s", item->GetName());
            return;
        }
    }
    m_selectedCommandId = profile->GetId();
    m_controlPanel->SelectCommand(m_selectedCommandId, 1, ZRK_ClsControlPanel::kFolderIcon);
    QTimer::singleShot(0, this, &ZRK_ClsGui::DoProcess);
}

void ZRK_ClsGui::DoProcess()
{
    // ImportConfiguration sets this value once the profiles have been replaced, so a start still
    // queued from before does nothing.
    if (m_selectedCommandId == 0xFFFFFFFF) return;
    ZRK_ClsCommand* profile = nullptr;
    if (!userConfig.GetCommand(m_selectedCommandId, &profile) || !profile) {
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "Cannot access profile - %u", m_selectedCommandId);
        return;
    }
    StartClassification(profile);
    // Cleared after StartClassification has read them, so that a command-line start counts for one
    // run.
    m_startedFromCommandLine = 0;
    commandLineRun = 0;
}

// Returns 1 before anything has started: the run begins from the event loop, and an unknown id is
// reported there by DoProcess.
int ZRK_ClsGui::StartCommand(uint32_t id)
{
    m_selectedCommandId = id;
    m_startedFromCommandLine = 0;
    commandLineRun = 0;
    QTimer::singleShot(0, this, &ZRK_ClsGui::DoProcess);
    return 1;
}

uint32_t ZRK_ClsGui::GetActiveCommandId()
{
    // Asks the manager rather than m_selectedCommandId, which StartCommand may already have
    // changed to another profile while this one is running.
    return m_manager.GetClsCommand()->GetId();
}

// ---- start, pause, continue, stop ------------------------------------------------

void ZRK_ClsGui::ShowRunControls(int running, int paused)
{
    // A toolbar button follows its own action's state.
    const bool classify = !running || paused;
    // Idle (0, 0) leaves just the classify command enabled, running (1, 0) pause and stop, and
    // paused (1, 1) classify, which then means continue, and stop.
    m_classifyAction->setEnabled(classify);
    m_classifyButton->defaultAction()->setEnabled(classify);
    m_pauseAction->setEnabled(running && !paused);
    m_pauseButton->defaultAction()->setEnabled(running && !paused);
    m_stopAction->setEnabled(running != 0);
    m_stopButton->defaultAction()->setEnabled(running != 0);
}

void ZRK_ClsGui::ShowCategoriesBusy(int busy)
{
    m_categoriesStatus->highlight = busy;
    m_categoriesStatus->SetStatusString(busy ? ZRK_StatusLabel::kBusy : ZRK_StatusLabel::kInfo,
                                        busy ? "Classification in Progress ..." : "File Categories", 0);
    m_categoriesProgress->setStyleSheet(busy ? WPQ_Style::kProgressBusy : WPQ_Style::kProgressIdle);
}

// Returns 1 once the run is under way and 0 if it was refused, cancelled or failed to start. The
// questions come first, so a user who backs out keeps the results on screen; ClearForLoad drops
// them after that.
int ZRK_ClsGui::StartClassification(ZRK_ClsCommand* profile)
{
    // A start queued by a zero timer can arrive when another run has already begun.
    if (m_runActive) return 0;
    // Without the lock the engine threads and the window would change and
    // read the live categories at once: no run then.
    if (!m_liveCategories.IsValidObject()) {
        WPQ_Prompter::Ask(this, QMessageBox::Warning, "Error",
                          "Cannot start file classification.\nThe lock of the live categories could not be created.",
                          QMessageBox::Ok);
        return 0;
    }
    if (!m_startedFromCommandLine) {
        ZRK_ClsDlg dialog(this, &productConfig, &userConfig, &commandLine, profile, 0);
        dialog.FillDialog(profile);
        if (dialog.exec() != 1) return 0;
        // The dialog's values go into the object passed in. For a network run that is the copy in
        // m_networkCommand, so the user's profile stays unchanged.
        dialog.UpdateCommand(profile);
    }
    // Checked after the dialog, because the user may have added or removed inputs there.
    if (profile->GetInputs()->Count() == 0) {
        WPQ_Prompter::Ask(this, QMessageBox::Warning, "Error",
                          "Cannot start file classification.\nNo input disks or directories specified.",
                          QMessageBox::Ok);
        return 0;
    }
    // Mode 0 is the one that runs without this question. An answer other than Yes, such as closing
    // the box, cancels the start.
    if (profile->GetProcessMode() != 0 &&
        WPQ_Prompter::Ask(this, QMessageBox::Warning, "Warning",
                          "You have selected to execute an automatic file organizing\noperation, which will physically "
                          "reorganize files on the disk.\nAre you sure you want to perform the selected operation?",
                          QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return 0;
    // A fresh results pane shows the run (the last report's is dropped).
    ClearForLoad();
    m_tickCount = 0;
    // Read once for the whole run: the combo box is disabled below until the run finishes, so the
    // live categories and their display keep to the same mode.
    m_categoryMode = m_categorizeBy->currentData().toUInt();
    m_controlPanel->GetStatusList()->FillStatusList(&m_manager);
    // Labels as wide as the longest ("Processed Space"), the figures beside.
    m_controlPanel->GetStatusList()->resizeColumnToContents(1);
    m_errorsButton->hide();
    const uint32_t copyFlags = profile->GetCopyMetaData();
    // Extra rights are requested just for copying the owner or the access lists. The result is not
    // checked, so the run goes ahead without them if they are refused.
    if (copyFlags & (ZRK_COPY_OWNER | ZRK_COPY_DACL | ZRK_COPY_SACL)) {
        uint32_t err = 0;
        ZRK_ElevatePermissions(copyFlags, &err);
    }
    m_manager.SetWalkOptions(userConfig.GetWalkOptions());
    if (!m_manager.Init(profile)) return 0;
    m_clsDisplay.SetSortMode(profile->GetSortingMode());
    m_filterDisplay.SetSortMode(profile->GetSortingMode());
    // The live categories must be ready before StartProcess, because from then on the engine
    // threads pass files to GatherFile.
    m_liveCategories.Start(m_categoryMode);
    m_clsDisplay.SetLiveRun(&m_manager);
    if (!m_manager.StartProcess()) {
        // Undoes the SetLiveRun above, so the display does not go on following a run that did not
        // start.
        m_clsDisplay.SetLiveRun(nullptr);
        return 0;
    }
    // Even a run that ends at once is finished properly: the watcher only queues RunThreadEnded,
    // which the event loop delivers after this method has returned and m_runActive is set.
    StartEndWatcher();
    PlayNotificationSound(0);
    m_runActive = 1;
    m_paused = 0;
    m_categorizeBy->setEnabled(false);
    ShowRunControls(1, 0);
    m_statusIcon->SetActive(1);
    m_statusIcon->SetStatus(4);
    m_statusText->setText("Running ...");
    ShowResultsStatus();
    m_messageLabel->setText("File Classification in Progress, Please Wait ...");
    ShowCategoriesBusy(1);
    m_controlPanel->SelectCommand(profile->GetId(), 1, "folder_idle_16px.png");
    return 1;
}

void ZRK_ClsGui::PauseProcess()
{
    if (!m_runActive || m_paused) return;
    // The file action that follows a walk cannot pause.
    if (!m_manager.Pause()) return;
    // Set only after the manager has agreed to pause; if it refuses, a later ContinueProcess finds
    // m_paused at 0 and does nothing.
    m_paused = 1;
    m_statusIcon->SetActive(0);
    m_statusText->setText("Paused");
    ShowRunControls(1, 1);
    // The figures as the pause finds them, not those of the last refresh
    // (a question that pauses the run shows over them).
    UpdateStatusLine();
}

void ZRK_ClsGui::ContinueProcess()
{
    if (!m_runActive || !m_paused) return;
    m_manager.Continue();
    m_paused = 0;
    m_statusIcon->SetActive(1);
    m_statusIcon->SetStatus(4);
    m_statusText->setText("Running ...");
    ShowRunControls(1, 0);
}

void ZRK_ClsGui::StopProcess()
{
    // Asks the user first; if the answer is not Yes, the run goes on.
    FinishClassification(1, 1);
}

void ZRK_ClsGui::ViewProcessErrors()
{
    ZRK_ProcessLogDlg dialog(this, m_manager.GetProcessLog());
    dialog.UpdateLogView();
    dialog.exec();
}

void ZRK_ClsGui::RedrawLiveDisplays()
{
    // The two trees have different sources: the results tree reads the manager's report at the
    // current group and class, the filter tree reads the categories gathered in m_classifier.
    m_clsDisplay.UpdateView(m_resultsView, m_manager.GetClsReport()->GetResultsModule(), m_level.Group(),
                            m_level.Class());
    m_filterDisplay.UpdateView(m_filterView, m_classifier.GetCatHash(), m_classifier.GetCatCount(),
                               m_classifier.GetTotalSpace(), m_categoryMode);
}

// Ends the run and moves the window from live display to the finished report. RunThreadEnded calls
// it with (0, 0) after the run has ended by itself, the user's stop with (1, 1). Returns 1 when
// the run was finished here, and 0 when there was none, it is already being finished or the user
// let it go on.
int ZRK_ClsGui::FinishClassification(int reason, int ask)
{
    // The question below runs an event loop in which a second stop or RunThreadEnded can arrive;
    // m_finishing turns those calls away.
    if (!m_runActive || m_finishing) return 0;
    m_finishing = 1;
    if (ask) {
        PauseProcess();
        if (WPQ_Prompter::Ask(this, QMessageBox::Warning, "Warning",
                              "File classification is in progress, do you want to stop?",
                              QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes) {
            m_finishing = 0;
            ContinueProcess();
            return 0;
        }
    }
    // The stop must come before the join: the watcher waits for the run without a time limit, so
    // joining first would block the window until the run ended by itself.
    m_manager.StopProcess(reason);
    JoinEndWatcher();
    // The engine threads have ended: the live classifier takes what they
    // counted last.
    m_liveCategories.Collect();
    // Read after the join, when the run's thread has ended and the status no longer changes.
    const uint32_t status = m_manager.GetProcessStatus();
    // The totals include cancelled and aborted runs, with whatever they had processed; the status
    // is tested only for RememberReport below.
    userConfig.AddTotalTasks();
    userConfig.AddTotalFiles(m_manager.GetTotalFiles());
    userConfig.AddTotalSpace(m_manager.GetTotalSpace());
    userConfig.GetInputStats()->Update(m_manager.GetClsCommand()->GetInputs(), m_manager.GetTotalFiles(),
                                       m_manager.GetTotalSpace());
    // A whole walk is what the next run of the same inputs is measured against.
    if (status == ZRK_STATUS_COMPLETED || status == ZRK_STATUS_COMPLETED_WITH_ERRORS) RememberReport();
    PlayNotificationSound(EndSound(status));
    m_categorizeBy->setEnabled(true);
    ShowRunControls(0, 0);
    ShowCategoriesBusy(0);
    const EndState end = EndStateOf(status);
    m_statusIcon->SetActive(0);
    m_statusIcon->SetStatus(end.icon);
    m_statusText->setText(end.text);
    m_currentModule = m_manager.GetClsReport()->GetResultsModule();
    m_level.Reset();
    // A report with a single group opens inside that group, as a list of one entry would just cost
    // a click; with two or more the view starts at the list of groups.
    if (m_currentModule->GetGroupList()->Count() == 1)
        m_level.EnterGroup(m_currentModule->GetGroupList()->GetHead()->GetValue());
    // The trees show the finished report's categories of the current level
    // until the results pane takes the report over (below), then the
    // displays forget the run.
    m_clsDisplay.SetLiveRun(nullptr);
    WPQ_DialogKit::ShowProgress(m_categoriesProgress, 1, 100);
    m_categoriesProgress->setToolTip(QString());
    // Drawn before the resets below, while the displays and the classifier still hold the run's
    // data.
    RedrawLiveDisplays();
    m_clsDisplay.Reset();
    m_filterDisplay.Reset();
    m_liveCategories.Reset();
    m_controlPanel->GetStatusList()->UpdateStatusList(&m_manager);
    ShowResultsStatus();
    // The flags drop before the results pane is built and the messages are shown, so code reached
    // from there sees the run as over and ConfirmStopClassification lets it pass.
    m_finishing = 0;
    m_runActive = 0;
    m_paused = 0;
    CreateResultsPane(1);
    if (m_manager.GetProcessLog()->GetErrorCount() != 0) m_errorsButton->show();
    // An aborted run shows its own reason, even if it processed no files; the "no files" message
    // is left for the other outcomes.
    if (status == ZRK_STATUS_ABORTED) {
        WPQ_Prompter::Critical(this, QString::fromUtf8(m_manager.GetStatusString()));
    } else if (m_manager.GetProcessedFiles() == 0) {
        // One input gives "directory", two or more give "directories".
        const int one = m_manager.GetClsCommand()->GetInputs()->Count() == 1;
        WPQ_Prompter::Information(this,
                                  QString("There are no files in the specified director%1.").arg(one ? "y" : "ies"));
    }
    return 1;
}

void ZRK_ClsGui::StartEndWatcher()
{
    // Assigning to a std::thread that is still joinable terminates the program, so the previous
    // run's watcher is joined first.
    JoinEndWatcher();
    m_endWatcher = std::thread([this] {
        // Returns once the run's thread has ended: its status is final then.
        m_manager.WaitProcess(0xFFFFFFFF);
        // This is the watcher's thread, which must not touch widgets. The queued call is carried
        // out in the window's thread, and it finds RunThreadEnded by name, so the method must stay
        // invokable under that name.
        QMetaObject::invokeMethod(this, "RunThreadEnded", Qt::QueuedConnection);
    });
}

void ZRK_ClsGui::RunThreadEnded()
{
    // The queued call can arrive late. After a stop by the user m_runActive is already 0, and if a
    // new run has begun since, its status is still running; both leave nothing to do.
    if (m_runActive && !m_finishing && m_manager.GetProcessStatus() != ZRK_STATUS_RUNNING) FinishClassification(0, 0);
}

void ZRK_ClsGui::JoinEndWatcher()
{
    // Does nothing when no watcher was started or it has been joined already, so repeated calls do
    // no harm. The watcher uses this window, so it has to be joined before the window goes away.
    if (m_endWatcher.joinable()) m_endWatcher.join();
}

// Returns 1 when the caller may go on, either because nothing was running or because the run has
// been stopped here; on 0 the caller has to give up its action.
int ZRK_ClsGui::ConfirmStopClassification()
{
    if (!m_runActive) return 1;
    return FinishClassification(1, 1) ? 1 : 0;
}

// Unlike ConfirmStopClassification, this does not offer to stop the run: it tells the user to wait
// and returns 0.
int ZRK_ClsGui::CheckClassificationIdle()
{
    if (!m_runActive) return 1;
    WPQ_Prompter::Ask(this, QMessageBox::Warning, "Message",
                      "File classification is in progress.\nWait for the operation to complete and try again.",
                      QMessageBox::Ok);
    return 0;
}

int ZRK_ClsGui::ResetCategories()
{
    // The classifier is stopped before it is cleared, so that a categories run under way does not
    // work on data being removed.
    m_classifier.StopProcess();
    m_classifier.ClearAll();
    m_filterView->clear();
    ShowCategoriesBusy(0);
    WPQ_DialogKit::ShowProgress(m_categoriesProgress, 1, 0);
    // The category filter goes together with the categories it referred to, and its clear button
    // has nothing left to clear.
    m_level.SetFilter(0);
    m_clearFilterButton->setEnabled(false);
    return 1;
}

// Meant for an idle window, as the manager's report is cleared here; ImportConfiguration checks
// for that before it calls.
int ZRK_ClsGui::ClearResults()
{
    // The pane that read the report goes first (its categories run stops).
    CreateResultsPane(0);
    m_classifier.StopProcess();
    m_classifier.ClearAll();
    m_manager.ClearAll();
    // The level may still point to a group of the report just cleared, so it is reset before
    // anything is drawn again.
    m_level.Reset();
    m_clsDisplay.Reset();
    m_filterDisplay.Reset();
    ResetCategories();
    ShowResultsStatus();
    return 1;
}

// ---- engine callbacks (engine threads) ---------------------------------------------

int ZRK_ClsGui::OnFileTask(ZRK_FileTask* task, void* context)
{
    // The engine calls a plain function; context is the window that the callback was registered
    // with, and the work is done in its method.
    return static_cast<ZRK_ClsGui*>(context)->HandleFileTask(task);
}

int ZRK_ClsGui::OnScanTaskEvent(ZRK_FileScanTask* task, uint32_t kind, void* context)
{
    return static_cast<ZRK_ClsGui*>(context)->HandleScanTaskEvent(task, kind);
}

int ZRK_ClsGui::HandleFileTask(ZRK_FileTask* task)
{
    // Called on engine threads, so no widget is touched here: the file goes into the live
    // categories, whose lock keeps the window from reading them at the same time.
    return m_liveCategories.GatherFile(task);
}

int ZRK_ClsGui::HandleScanTaskEvent(ZRK_FileScanTask* task, uint32_t kind)
{
    // Only the tasks of the profile's inputs are shown.
    if (!task || !task->GetPath()[0] || task->GetParent()) return 1;
    // The event holds copies of the task's path, status and error code, so whoever takes it from
    // the queue does not need the task, which belongs to the engine.
    auto* event = new (std::nothrow) tagZRK_SCAN_TASK_EVENT;
    if (!event) return 0;
    // An input's path always fits (the scanner refuses longer ones); a path
    // is never cut.
    if (!ZRK_StrCpyWhole(event->path, task->GetPath(), sizeof event->path)) {
        delete event;
        return 0;
    }
    event->status = task->GetStatus();
    event->errorCode = task->GetErrorCode();
    event->kind = kind;
    // A successful push hands the event over to the queue; if it is refused, the event still
    // belongs to this method and is freed here.
    if (m_eventQueue.PushItem(event)) return 1;
    delete event;
    return 0;
}
