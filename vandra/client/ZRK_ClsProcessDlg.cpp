/*
 * Drives one file classification command on the server and shows its state. FillDialog makes the
 * first status request and starts a timer; each tick, and each Start, Pause or Stop request, ends
 * in UpdateProcessStatus, which refreshes the labels, buttons, rows, bar and speed box. Requests
 * of this dialog raise m_busy while they wait, so a tick cannot start a second one on top. A
 * failed status request closes the dialog, while other failed requests are only reported. Callers
 * run FillDialog after construction and call exec only if it returned 1.
 */
#include "ZRK_ClsProcessDlg.h"

#include "ZRK_ClnSteps.h"
#include "ZRK_ConfigObj.h"
#include "ZRK_Report.h"
#include "ZRK_String.h"
#include "ZRK_VandraCln.h"
#include "ZRK_VandraInterface.h"
#include "base/WPQ_DialogKit.h"
#include "base/WPQ_Prompter.h"
#include "base/WPQ_Style.h"
#include "dialogs/ZRK_ProcessLogDlg.h"
#include "run/ZRK_ProcessLog.h"
#include "widgets/WPQ_ButtonRow.h"
#include "widgets/ZRK_StatusLabel.h"
#include "widgets/ZRK_StatusList.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QProgressBar>
#include <QTimerEvent>
#include <QVBoxLayout>

#include <memory>

namespace
{

// Command statuses (the system's table).
constexpr uint32_t kFailed = 0, kCompleted = 1, kIdle = 10, kRunning = 11, kPaused = 12, kPending = 14, kCanceled = 17,
                   kWithErrors = 22, kAborted = 24;

// The kind is the number handed to the status label together with the text, so a new row needs a
// value that the label knows.
struct StatusRow {
    uint32_t status;
    const char* text;
    uint32_t kind;
};

const StatusRow kStatuses[] = {
    {kFailed, "File Classification Failed", 5},
    {kCompleted, "File Classification Successfully Completed", 1},
    {kIdle, "Press the 'Start' Button to Begin File Classification", 0},
    {kRunning, "File Classification In Progress", 4},
    {kPaused, "Press the 'Start' Button to Resume File Classification", 4},
    {kPending, "File Classification is Pending", 4},
    {kCanceled, "File Classification Canceled", 4},
    {kWithErrors, "File Classification Completed With Errors", 4},
    {kAborted, "File Classification Aborted", 5},
};

// Returns a pointer into the static table, or null for a code without a row, such as 2. Both
// callers supply their own fallback for null.
const StatusRow* FindStatus(uint32_t status)
{
    for (const StatusRow& row : kStatuses)
        if (row.status == status) return &row;
    return nullptr;
}

} // namespace

ZRK_ClsProcessDlg::ZRK_ClsProcessDlg(QWidget* parent, WPQ_Config*, ZRK_ClsConfigUser*, ZRK_ConfigObj*,
                                     ZRK_VandraCln* window, const char* commandName, int closeWhenDone)
    : QDialog(parent), m_closeWhenDone(closeWhenDone), m_window(window)
{
    // The dialog keeps its own copy of the name, as every command request and error text uses it
    // later. A null name becomes an empty one.
    ZRK_StrnCpy(m_commandName, commandName ? commandName : "", sizeof m_commandName);
    setModal(true);
    setWindowTitle(QString::fromUtf8(m_commandName));
    auto* layout = new QVBoxLayout(this);

    m_statusLabel = new ZRK_StatusLabel(this);
    m_statusLabel->setFixedHeight(48);
    m_statusLabel->SetStatusString(0, "Please Wait, Inquiring Command Status ...");
    layout->addWidget(m_statusLabel);

    m_statusList = new ZRK_StatusList(this, 180, 0);
    layout->addWidget(m_statusList, 1);
    // The share of the walk done (a busy bar while the server has no figure).
    m_progress = new QProgressBar(this);
    m_progress->setFixedHeight(18);
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->setTextVisible(true);
    layout->addWidget(m_progress);
    WPQ_DialogKit::AddLine(this, layout, 10);

    WPQ_ButtonRow row(this, layout);
    m_start = row.Add("Start", "play_16px.png", 60, this, &ZRK_ClsProcessDlg::StartProcess);
    m_pause = row.Add("Pause", "pause_16px.png", 66, this, &ZRK_ClsProcessDlg::PauseProcess);
    m_stop = row.Add("Stop", "stop_32px.png", 60, this, &ZRK_ClsProcessDlg::StopProcess);
    m_speed = row.Add(new QComboBox(this), 1);
    m_speed->setFixedHeight(24);
    m_speed->addItems({"Full Speed", "Medium Speed", "Low Speed"});
    m_errors = row.Add("Errors", "errors_16px.png", 64, this, &ZRK_ClsProcessDlg::ShowErrors);
    m_close = row.Add("Close", nullptr, 60, this, &ZRK_ClsProcessDlg::CloseDialog);
    // Nothing can be pressed until the first status reply: ShowStatus then enables what fits the
    // state. Close stays usable throughout.
    for (QWidget* w : {static_cast<QWidget*>(m_start), static_cast<QWidget*>(m_pause), static_cast<QWidget*>(m_stop),
                       static_cast<QWidget*>(m_speed), static_cast<QWidget*>(m_errors)})
        w->setEnabled(false);
    // Connected only after addItems, because filling an empty combo box selects its first entry
    // and emits currentIndexChanged. Connected earlier, that would send a speed request from the
    // constructor.
    connect(m_speed, &QComboBox::currentIndexChanged, this, &ZRK_ClsProcessDlg::PerfModeChanged);
    setFixedSize(480, 300);
    m_close->setFocus();
}

ZRK_ClsProcessDlg::~ZRK_ClsProcessDlg()
{
    StopTimer();
}

const char* ZRK_ClsProcessDlg::GetTaskStatusText(uint32_t status)
{
    const StatusRow* row = FindStatus(status);
    return row ? row->text : "Invalid Task Status";
}

// A code outside the table gets kind 5, the same as Failed and Aborted, so it stands out as an
// error.
uint32_t ZRK_ClsProcessDlg::GetTaskStatusKind(uint32_t status)
{
    const StatusRow* row = FindStatus(status);
    return row ? row->kind : 5;
}

// Must run before exec. On 0 the failed poll has already closed the dialog. A 1 can also mean that
// the command was found complete and the dialog ended at once; exec then returns the stored result
// without showing anything.
int ZRK_ClsProcessDlg::FillDialog()
{
    if (!UpdateProcessStatus()) return 0;
    m_timerId = startTimer(kPollMs);
    // startTimer returns 0 when it fails, while this class marks "no timer" with -1, the value
    // StopTimer tests for.
    if (m_timerId == 0) m_timerId = -1;
    return 1;
}

// Runs one request on the server under the command's name and reports a failure. The failure text
// is a printf format that must hold exactly one %s, filled with the command name. The m_busy flag
// covers only the request and is down again before the report. It is a flag and not a counter, so
// calls must not be nested.
int ZRK_ClsProcessDlg::Send(const char* failure, const std::function<int(ZRK_VandraInterface*)>& request)
{
    ZRK_ClnSteps step(m_window, QString());
    m_busy = 1;
    const int ok = step.Do(QString::fromUtf8(m_commandName), request);
    m_busy = 0;
    if (!ok) step.Report(QString::asprintf(failure, m_commandName));
    return ok;
}

// Fetches the full status in one request and applies it in a fixed order: rows for a new task,
// then state, values and progress, then speed. Returns 0 only when the request failed, and the
// dialog is closed by then.
int ZRK_ClsProcessDlg::UpdateProcessStatus()
{
    uint32_t status = 0, lastTaskId = 0, lastReportId = 0, totalFiles = 0, errorCount = 0, perfMode = 0;
    ZRK_ConfigObj* received = nullptr;
    const int ok = Send("Cannot get command status for - %s", [&](ZRK_VandraInterface* server) {
        // A poll waits only so long: a server that stopped answering ends the
        // dialog soon (the late reply is dropped by the connection).
        const uint32_t usual = server->GetReplyTimeout();
        server->SetReplyTimeout(kPollTimeoutMs);
        const int r = server->GetCommandStatusFull(m_commandName, &status, &lastTaskId, &lastReportId, &totalFiles,
                                                   &errorCount, &perfMode, &received);
        server->SetReplyTimeout(usual);
        return r;
    });
    // Takes ownership of the reply at once, so it is freed on every return below.
    std::unique_ptr<ZRK_ConfigObj> statusList(received);
    if (!ok) {
        CloseProcessDlg(1);
        return 0;
    }
    // 0xFFFFFFFF stands for no task and asks for no labels. The rows must exist before
    // UpdateStatusList fills them further down. The id is stored even if the labels could not be
    // read, so a failure is reported once per task and not at every tick.
    if (lastTaskId != 0xFFFFFFFF && lastTaskId != m_lastTaskId) {
        UpdateStatusLabels(lastTaskId);
        m_lastTaskId = lastTaskId;
    }
    // A full redraw happens when the status changes, and at every poll while it is Failed. Going
    // from 11 to 1 redraws everything; 11 followed by 11 refreshes only rows and bar; 10 followed
    // by 10 touches neither.
    if (status != m_lastStatus || status == kFailed) {
        m_lastStatus = status;
        ShowStatus(status, errorCount);
        UpdateStatusList(statusList.get());
        // Before a completed run closes the dialog: its bar is full then.
        ShowProgress(status, statusList.get());
        // Automatic closing needs at least one file: a run that completed with totalFiles 0 stays
        // open, so the user sees its outcome.
        if (status == kCompleted && totalFiles > 0 && m_closeWhenDone) {
            CloseProcessDlg(0);
            return 1;
        }
    } else if (status == kRunning) {
        UpdateStatusList(statusList.get());
        ShowProgress(status, statusList.get());
    }
    if (m_speed->currentIndex() != int(perfMode)) {
        // setCurrentIndex emits currentIndexChanged, and the guard makes PerfModeChanged ignore
        // it. Without it, a mode just read from the server would be sent back as if the user had
        // picked it.
        m_speedGuard = 1;
        m_speed->setCurrentIndex(int(perfMode));
        m_speedGuard = 0;
    }
    return 1;
}

// Enables the controls that suit the state. For example, status 22 with 3 errors leaves Start and
// Errors enabled, while Pause, Stop and the speed box are off; at status 11 it is Pause, Stop and
// the speed box that are on. Start is also the way to resume a paused run.
void ZRK_ClsProcessDlg::ShowStatus(uint32_t status, uint32_t errorCount)
{
    m_statusLabel->SetStatusString(GetTaskStatusKind(status), GetTaskStatusText(status));
    m_start->setEnabled(status != kRunning);
    m_pause->setEnabled(status == kRunning);
    m_stop->setEnabled(status == kRunning || status == kPaused);
    m_errors->setEnabled((status == kFailed || status == kCanceled || status == kWithErrors) && errorCount > 0);
    m_speed->setEnabled(status == kRunning || status == kPaused);
}

void ZRK_ClsProcessDlg::ShowProgress(uint32_t status, ZRK_ConfigObj* statusList)
{
    // The server sends the figure when it has one; a run without one is busy.
    uint32_t percent = 0;
    // With neither a figure nor an active run the bar is left as it was, so a finished command
    // keeps its last position.
    if (statusList && statusList->GetField("Progress", &percent))
        WPQ_DialogKit::ShowProgress(m_progress, 1, percent);
    else if (status == kRunning || status == kPaused)
        WPQ_DialogKit::ShowProgress(m_progress, 0, 0);
}

// Rebuilds the rows for a task from the labels the server has for it. A failure is reported and
// returns 0 but, unlike a failed status request, leaves the dialog open.
int ZRK_ClsProcessDlg::UpdateStatusLabels(uint32_t taskId)
{
    // Cleared first: labels that cannot be had leave no rows of another task.
    m_statusList->clear();
    ZRK_ConfigObj* received = nullptr;
    ZRK_ClnSteps step(m_window, QString());
    m_busy = 1;
    const int ok = step.Do("asking the task's status labels",
                           [&](ZRK_VandraInterface* server) { return server->GetTaskStatusLabels(taskId, &received); });
    m_busy = 0;
    std::unique_ptr<ZRK_ConfigObj> labels(received);
    if (!ok) {
        step.Report(QString("Cannot get task status labels - %1").arg(long(taskId)));
        return 0;
    }
    // The field's value comes first and its name second, followed by "0" as the row's figure until
    // a status list updates it.
    for (ZRK_Field* f = labels->GetFieldList()->GetHead(); f; f = f->GetNext())
        m_statusList->AddStatusRow(f->GetValue(), f->GetName(), "0");
    return 1;
}

// A reply may come without a list; the rows then keep their values.
int ZRK_ClsProcessDlg::UpdateStatusList(ZRK_ConfigObj* statusList)
{
    if (statusList) m_statusList->UpdateStatusList(statusList);
    return 1;
}

// May be called repeatedly, as the -1 left behind turns later calls into no-ops. The destructor,
// closeEvent and CloseProcessDlg all rely on that.
void ZRK_ClsProcessDlg::StopTimer()
{
    if (m_timerId != -1) killTimer(m_timerId);
    m_timerId = -1;
}

// A dialog that ended during FillDialog must not be shown again, which QDialog::exec would do. Its
// stored result is returned instead.
int ZRK_ClsProcessDlg::exec()
{
    return m_closed ? result() : QDialog::exec();
}

// The flag is set and the timer stopped before the message appears, so no further poll can fail
// behind it and raise another. The dialog ends through reject in every case, also after a
// successful run, so the result code does not tell success from failure.
int ZRK_ClsProcessDlg::CloseProcessDlg(int showError)
{
    m_closed = 1;
    StopTimer();
    if (showError) WPQ_Prompter::Critical(this, "Cannot communicate with Vandra server");
    reject();
    return 1;
}

// ---- slots ---------------------------------------------------------------------------

void ZRK_ClsProcessDlg::StartProcess()
{
    uint32_t taskId = 0;
    Send("Cannot start command - %s",
         [&](ZRK_VandraInterface* server) { return server->StartCommand(m_commandName, 1, 0, &taskId); });
    // Polls at once, so the buttons follow the new state without waiting for the next tick. This
    // also happens after a failed request: if the server cannot be reached at all, the poll closes
    // the dialog.
    UpdateProcessStatus();
}

void ZRK_ClsProcessDlg::PauseProcess()
{
    Send("Cannot pause command - %s", [&](ZRK_VandraInterface* server) { return server->PauseCommand(m_commandName); });
    UpdateProcessStatus();
}

void ZRK_ClsProcessDlg::StopProcess()
{
    Send("Cannot stop command - %s", [&](ZRK_VandraInterface* server) { return server->StopCommand(m_commandName); });
    UpdateProcessStatus();
}

// The index of the box is the mode sent to the server: 0 for Full Speed, 1 for Medium Speed, 2 for
// Low Speed. The order of the entries must therefore stay as it is. An index below 0 means no
// entry is selected.
void ZRK_ClsProcessDlg::PerfModeChanged(int index)
{
    if (m_speedGuard || index < 0) return;
    // The box is not set back on a failure: the next poll shows the run's mode.
    Send("Cannot change performance mode for command - %s",
         [&](ZRK_VandraInterface* server) { return server->SetCommandPerfMode(m_commandName, uint32_t(index)); });
}

void ZRK_ClsProcessDlg::ShowErrors()
{
    // The log view works on a pointer to this local log, which outlives it because it is declared
    // first. m_busy is down again while the view is open, so status polls go on behind it.
    ZRK_ProcessLog log(1000);
    if (!Send("Cannot get error log for command - %s",
              [&](ZRK_VandraInterface* server) { return server->GetCommandErrors(m_commandName, &log); }))
        return;
    ZRK_ProcessLogDlg dialog(this, &log);
    dialog.UpdateLogView();
    dialog.exec();
}

void ZRK_ClsProcessDlg::CloseDialog()
{
    CloseProcessDlg(0);
}

// ---- events --------------------------------------------------------------------------

void ZRK_ClsProcessDlg::timerEvent(QTimerEvent* event)
{
    // Timers other than the poll timer are passed on to QDialog.
    if (event->timerId() != m_timerId) {
        QDialog::timerEvent(event);
        return;
    }
    // A request of a button still waits: its own poll follows it.
    if (!m_busy) UpdateProcessStatus();
}

void ZRK_ClsProcessDlg::closeEvent(QCloseEvent* event)
{
    // Closing through the window frame does not pass through CloseProcessDlg, so polling has to be
    // stopped here as well.
    StopTimer();
    event->accept();
}

// Swallows keys that reach the dialog, so QDialog's own handling does not run: Escape does not
// reject the dialog and Enter does not click a default button.
void ZRK_ClsProcessDlg::keyPressEvent(QKeyEvent*) {}
