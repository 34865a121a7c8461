/*
 * Follows one classification command on the server and lets the user start, pause, stop and slow
 * it. UpdateProcessStatus makes the first refresh and waits for it; after that each timer tick or
 * button goes through StartPoll, whose reply comes back to a callback. Both fill a Poll through
 * AskStatus and hand it to ShowPoll, which compares it with m_lastTaskId and m_lastStatus to
 * decide what to redraw. FillDialog has to come before exec, which returns at once when m_closed
 * is already set.
 */
#include "admin/ZRK_ClsProcessDlg.h"

#include "ZRK_ConfigObj.h"
#include "ZRK_Report.h"
#include "ZRK_String.h"
#include "base/WPQ_DialogKit.h"
#include "base/WPQ_Prompter.h"
#include "base/WPQ_Style.h"
#include "dialogs/ZRK_ProcessLogDlg.h"
#include "protocol/ZRK_VandraInterface.h"
#include "run/ZRK_ProcessLog.h"
#include "scan/WPQ_ScanProgress.h"
#include "session/ZRK_ClnDialogPoll.h"
#include "session/ZRK_ClnSession.h"
#include "session/ZRK_ClnSteps.h"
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

// What the dialog shows for one command status: the sentence and the kind passed with it to the
// status label.
struct StatusRow {
    uint32_t status;
    const char* text;
    uint32_t kind;
};

// Searched by status value, so the order of the rows is free. Status 22, for example, gives "File
// Classification Completed With Errors" with kBusy.
const StatusRow kStatuses[] = {
    {kFailed, "File Classification Failed", ZRK_StatusLabel::kFailed},
    {kCompleted, "File Classification Successfully Completed", ZRK_StatusLabel::kDone},
    {kIdle, "Press the 'Start' Button to Begin File Classification", ZRK_StatusLabel::kInfo},
    {kRunning, "File Classification In Progress", ZRK_StatusLabel::kBusy},
    {kPaused, "Press the 'Start' Button to Resume File Classification", ZRK_StatusLabel::kBusy},
    {kPending, "File Classification is Pending", ZRK_StatusLabel::kBusy},
    {kCanceled, "File Classification Canceled", ZRK_StatusLabel::kBusy},
    {kWithErrors, "File Classification Completed With Errors", ZRK_StatusLabel::kBusy},
    {kAborted, "File Classification Aborted", ZRK_StatusLabel::kFailed},
};

// Null for a status that has no row, so callers need a fallback.
const StatusRow* FindStatus(uint32_t status)
{
    for (const StatusRow& row : kStatuses)
        if (row.status == status) return &row;
    return nullptr;
}

} // namespace

ZRK_ClsProcessDlg::ZRK_ClsProcessDlg(QWidget* parent, WPQ_Config*, ZRK_ClsConfigUser*, ZRK_ConfigObj*,
                                     ZRK_ClnSession* session, const char* commandName, int closeWhenDone)
    : QDialog(parent), m_closeWhenDone(closeWhenDone), m_session(session)
{
    // A null name becomes an empty one, and a name longer than the buffer is cut.
    ZRK_StrnCpy(m_commandName, commandName ? commandName : "", sizeof m_commandName);
    setModal(true);
    setWindowTitle(QString::fromUtf8(m_commandName));
    auto* layout = new QVBoxLayout(this);

    m_statusLabel = new ZRK_StatusLabel(this);
    m_statusLabel->setFixedHeight(48);
    m_statusLabel->SetStatusString(ZRK_StatusLabel::kInfo, "Please Wait, Inquiring Command Status ...");
    // Created after the status label because it takes the label as an argument.
    m_poll = new ZRK_ClnDialogPoll(this, m_session, m_statusLabel);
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
    // Closes the view only: the run goes on on the server.
    WPQ_DialogKit::SetDefaultButton(this, m_close);
    // These stay disabled until the first status arrives and ShowStatus enables what fits it;
    // Close works from the start.
    for (QWidget* w : {static_cast<QWidget*>(m_start), static_cast<QWidget*>(m_pause), static_cast<QWidget*>(m_stop),
                       static_cast<QWidget*>(m_speed), static_cast<QWidget*>(m_errors)})
        w->setEnabled(false);
    // Connected after the items are added: the first item put into an empty combo box changes its
    // current index, which would otherwise send a speed to the server while the dialog is being
    // built.
    connect(m_speed, &QComboBox::currentIndexChanged, this, &ZRK_ClsProcessDlg::PerfModeChanged);
    // The design's 480 x 300 and the progress bar's row: the status table
    // keeps room for all its rows.
    setFixedSize(480, 300 + 24);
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

// A status without a row, such as 13, counts as failed here and reads "Invalid Task Status" in
// GetTaskStatusText.
uint32_t ZRK_ClsProcessDlg::GetTaskStatusKind(uint32_t status)
{
    const StatusRow* row = FindStatus(status);
    return row ? row->kind : uint32_t(ZRK_StatusLabel::kFailed);
}

// The first refresh is waited for, so the dialog has real content before it is shown. When it
// fails the dialog is already closed, no timer is started and 0 is returned.
int ZRK_ClsProcessDlg::FillDialog()
{
    if (!UpdateProcessStatus()) return 0;
    m_timerId = startTimer(kPollMs);
    if (m_timerId == 0) m_timerId = -1;
    return 1;
}

// failure is a printf format with exactly one %s, filled with the command name. m_busy is set for
// the whole wait, so timer ticks that arrive meanwhile start no poll.
int ZRK_ClsProcessDlg::Send(const char* failure, const std::function<int(ZRK_VandraInterface*)>& request)
{
    ZRK_ClnSteps step(m_session, QString());
    m_busy = 1;
    m_poll->Invalidate();
    const int ok = step.Do(QString::fromUtf8(m_commandName), request);
    m_busy = 0;
    if (!ok) step.Report(QString::asprintf(failure, m_commandName));
    return ok;
}

// One poll's requests and what they brought.
struct ZRK_ClsProcessDlg::Poll {
    char name[260] = "";
    // The task whose rows are already shown; 0xFFFFFFFF stands for no task.
    uint32_t knownTaskId = 0xFFFFFFFF;
    uint32_t status = 0, lastTaskId = 0, lastReportId = 0, totalFiles = 0, errorCount = 0, perfMode = 0;
    std::unique_ptr<ZRK_ConfigObj> statusList;
    std::unique_ptr<ZRK_ConfigObj> labels;
    // Tells labels that were asked for and not received (1 with null labels) from labels that were
    // not needed (0).
    int labelsAsked = 0;
};

// Works on the Poll alone and touches nothing of the dialog, so the same code serves the waiting
// refresh and the background poll. Returns 0 only when the status itself could not be read;
// missing labels do not fail the poll.
int ZRK_ClsProcessDlg::AskStatus(ZRK_VandraInterface* server, Poll* poll)
{
    ZRK_ConfigObj* received = nullptr;
    const int ok = server->GetCommandStatusFull(poll->name, &poll->status, &poll->lastTaskId, &poll->lastReportId,
                                                &poll->totalFiles, &poll->errorCount, &poll->perfMode, &received);
    // Ownership is taken before ok is checked, so an object received with a failed request is
    // freed as well.
    poll->statusList.reset(received);
    if (!ok) return 0;
    // A new task's rows come with its first status (a failure to get them
    // leaves the rows empty, as a refresh does).
    if (poll->lastTaskId != 0xFFFFFFFF && poll->lastTaskId != poll->knownTaskId) {
        // With task 7 known and 8 reported, the labels of 8 are requested here; once ShowPoll has
        // stored 8, later polls of that task skip this.
        ZRK_ConfigObj* labels = nullptr;
        poll->labelsAsked = 1;
        if (server->GetTaskStatusLabels(poll->lastTaskId, &labels))
            poll->labels.reset(labels);
        else
            delete labels;
    }
    return 1;
}

int ZRK_ClsProcessDlg::UpdateProcessStatus()
{
    Poll poll;
    ZRK_SetText(poll.name, m_commandName);
    poll.knownTaskId = m_lastTaskId;
    const int ok = Send("Cannot get command status for - %s", [&](ZRK_VandraInterface* server) {
        // A poll waits only so long: a server that stopped answering ends the
        // wait soon (the late reply is dropped by the connection).
        const uint32_t usual = server->GetReplyTimeout();
        server->SetReplyTimeout(kPollTimeoutMs);
        const int r = AskStatus(server, &poll);
        server->SetReplyTimeout(usual);
        return r;
    });
    // An unanswered or refused first refresh ends the dialog with a message, as a failed poll
    // does.
    if (!ok) {
        CloseProcessDlg(1);
        return 0;
    }
    ShowPoll(&poll, 0);
    return 1;
}

void ZRK_ClsProcessDlg::StartPoll()
{
    // Shared by the request and the callback, so the Poll lives until the last of them is gone,
    // even when the dialog closes first. It carries its own copies of the name and the known task
    // id.
    auto poll = std::make_shared<Poll>();
    ZRK_SetText(poll->name, m_commandName);
    poll->knownTaskId = m_lastTaskId;
    m_poll->Start([poll](ZRK_VandraInterface* server) { return AskStatus(server, poll.get()); },
                  [this, poll](int ok, int resumed) {
                      // The reply can arrive after the dialog has closed; it is then dropped
                      // without a log line or a second message.
                      if (m_closed) return;
                      if (!ok) {
                          ZRK_GetReportFunction(__FILE__, __LINE__)(
                              ZRK_LEVEL_ERROR, "Cannot get command status for - %s", m_commandName);
                          CloseProcessDlg(1);
                          return;
                      }
                      // resumed goes in as force, so the status line is written again even when
                      // the status is the one last shown.
                      ShowPoll(poll.get(), resumed);
                  });
}

// Labels go first because UpdateStatusList fills in the rows that ShowLabels creates. Returns 0
// when a completed run closed the dialog, otherwise 1.
int ZRK_ClsProcessDlg::ShowPoll(Poll* poll, int force)
{
    if (poll->labelsAsked) {
        ShowLabels(poll->labels.get());
        if (!poll->labels) {
            ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "Cannot get task status labels - %ld",
                                                      long(poll->lastTaskId));
        }
        // Stored even when the labels could not be read, so they are requested once per task and
        // the error is not logged at each tick.
        m_lastTaskId = poll->lastTaskId;
    }
    const uint32_t status = poll->status;
    // A change of status redraws everything, and kFailed does so at each poll. Running followed by
    // running takes the branch below, which renews only the rows and the bar; paused followed by
    // paused redraws neither.
    if (status != m_lastStatus || status == kFailed || force) {
        m_lastStatus = status;
        ShowStatus(status, poll->errorCount);
        UpdateStatusList(poll->statusList.get());
        // Before a completed run closes the dialog: its bar is full then.
        ShowProgress(status, poll->statusList.get());
        // A run that completed with 0 files keeps the dialog open even when closeWhenDone is set,
        // so the user sees the result.
        if (status == kCompleted && poll->totalFiles > 0 && m_closeWhenDone) {
            CloseProcessDlg(0);
            return 0;
        }
    } else if (status == kRunning) {
        UpdateStatusList(poll->statusList.get());
        ShowProgress(status, poll->statusList.get());
    }
    if (m_speed->currentIndex() != int(poll->perfMode)) {
        // setCurrentIndex calls PerfModeChanged at once; without the guard the mode just read
        // would be sent back to the server as if the user had picked it.
        m_speedGuard = 1;
        m_speed->setCurrentIndex(int(poll->perfMode));
        m_speedGuard = 0;
    }
    return 1;
}

// The buttons follow the status: paused enables Start, Stop and the speed box, while idle enables
// Start alone. Errors needs a nonzero count and status 0, 17 or 22, so an aborted run (24) does
// not offer its log.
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
    // A stopped or failed walk has no share of its own to send. While the
    // walk runs the tool tip says what the figure is measured against.
    uint32_t basis = 0;
    // The tool tip needs both fields; when either is absent it is cleared, so no text of an
    // earlier poll remains.
    uint64_t total = 0;
    if ((status == kRunning || status == kPaused) && statusList && statusList->GetField("ProgressBasis", &basis) &&
        statusList->GetField("ProgressTotal", &total))
        m_progress->setToolTip(QString::fromStdString(WPQ_ScanProgress::DescribeBasis(basis, total)));
    else
        m_progress->setToolTip(QString());
    if (status == kCanceled || status == kFailed || status == kAborted) return WPQ_DialogKit::StopProgress(m_progress);
    // A figure from the server is shown for whatever status gets this far. Without one, running
    // and paused show the busy bar, and others, such as idle, leave the bar as it was.
    uint32_t percent = 0;
    if (statusList && statusList->GetField("Progress", &percent))
        WPQ_DialogKit::ShowProgress(m_progress, 1, percent);
    else if (status == kRunning || status == kPaused)
        WPQ_DialogKit::ShowProgress(m_progress, 0, 0);
}

int ZRK_ClsProcessDlg::UpdateStatusLabels(uint32_t taskId)
{
    // Cleared first: labels that cannot be had leave no rows of another task.
    m_statusList->clear();
    ZRK_ConfigObj* received = nullptr;
    ZRK_ClnSteps step(m_session, QString());
    m_busy = 1;
    const int ok = step.Do("asking the task's status labels",
                           [&](ZRK_VandraInterface* server) { return server->GetTaskStatusLabels(taskId, &received); });
    m_busy = 0;
    // Taken over before the check, so the labels are freed on the failure path too.
    std::unique_ptr<ZRK_ConfigObj> labels(received);
    if (!ok) {
        step.Report(QString("Cannot get task status labels - %1").arg(long(taskId)));
        return 0;
    }
    ShowLabels(labels.get());
    return 1;
}

// Null labels leave the list empty. The field's value is passed before its name, and each row
// starts at "0" until a status list brings its figure.
void ZRK_ClsProcessDlg::ShowLabels(ZRK_ConfigObj* labels)
{
    m_statusList->clear();
    for (ZRK_Field* f = labels ? labels->GetFieldList()->GetHead() : nullptr; f; f = f->GetNext())
        m_statusList->AddStatusRow(f->GetValue(), f->GetName(), "0");
}

// A poll without a status list leaves the rows with their last figures.
int ZRK_ClsProcessDlg::UpdateStatusList(ZRK_ConfigObj* statusList)
{
    if (statusList) m_statusList->UpdateStatusList(statusList);
    return 1;
}

// Can be called repeatedly: after the first call the id is -1 and there is nothing to kill.
void ZRK_ClsProcessDlg::StopTimer()
{
    if (m_timerId != -1) killTimer(m_timerId);
    m_timerId = -1;
}

// FillDialog may already have closed the dialog, through a failed refresh or a run found
// completed. QDialog::exec would show it again, so the stored result is returned instead.
int ZRK_ClsProcessDlg::exec()
{
    return m_closed ? result() : QDialog::exec();
}

// m_closed is set and the timer stopped before the message appears, so a poll that returns while
// it is open does nothing. The dialog ends as rejected in every case, a completed run included.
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
    // Only receives the id and is not used further; the new task is noticed through lastTaskId in
    // the poll that follows. That poll starts even after a refused start, so the dialog shows the
    // server's actual state.
    uint32_t taskId = 0;
    Send("Cannot start command - %s",
         [&](ZRK_VandraInterface* server) { return server->StartCommand(m_commandName, 1, 0, &taskId); });
    StartPoll();
}

void ZRK_ClsProcessDlg::PauseProcess()
{
    Send("Cannot pause command - %s", [&](ZRK_VandraInterface* server) { return server->PauseCommand(m_commandName); });
    // Polls at once, so the buttons need not wait for the next tick to match the new state.
    StartPoll();
}

void ZRK_ClsProcessDlg::StopProcess()
{
    Send("Cannot stop command - %s", [&](ZRK_VandraInterface* server) { return server->StopCommand(m_commandName); });
    StartPoll();
}

void ZRK_ClsProcessDlg::PerfModeChanged(int index)
{
    // The guard marks changes made by ShowPoll, and -1 means no entry is selected. Otherwise the
    // index itself is the mode sent: 0 full, 1 medium, 2 low.
    if (m_speedGuard || index < 0) return;
    // The box is not set back on a failure: the next poll shows the run's mode.
    Send("Cannot change performance mode for command - %s",
         [&](ZRK_VandraInterface* server) { return server->SetCommandPerfMode(m_commandName, uint32_t(index)); });
}

void ZRK_ClsProcessDlg::ShowErrors()
{
    // Lives on the stack and is lent to the log dialog, which is finished before it goes. When the
    // request fails nothing opens and, unlike after a failed poll, this dialog stays.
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
    if (event->timerId() != m_timerId) {
        QDialog::timerEvent(event);
        return;
    }
    // A request of a button still waits: its own poll follows it.
    if (!m_busy) StartPoll();
}

void ZRK_ClsProcessDlg::closeEvent(QCloseEvent* event)
{
    // Stopped first, so a window that has been closed starts no further polls.
    StopTimer();
    event->accept();
}

// Swallows the keys that reach the dialog, so Escape does not reject it and Enter does not press
// the default button.
void ZRK_ClsProcessDlg::keyPressEvent(QKeyEvent*) {}
