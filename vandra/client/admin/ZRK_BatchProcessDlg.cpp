/*
 * Watches one batch command on the server, shows its state, counts and tasks, and starts or stops
 * it. FillDialog makes the first refresh with UpdateStatus, which waits for its replies; Poll
 * makes a refresh through m_poll and gets its outcome in a callback. Both fill a Refresh and hand
 * it to ShowRefresh. The task list is fetched only when the session id or the tasks status differs
 * from the stored m_sessionId and m_tasksStatus. Any failed request ends the dialog through Close.
 */
#include "admin/ZRK_BatchProcessDlg.h"

#include "ZRK_Report.h"
#include "admin/ZRK_BatchTasksView.h"
#include "base/WPQ_DialogKit.h"
#include "base/WPQ_Style.h"
#include "jobs/ZRK_BatchTaskList.h"
#include "protocol/ZRK_VandraInterface.h"
#include "session/ZRK_ClnDialogPoll.h"
#include "session/ZRK_ClnSession.h"
#include "widgets/WPQ_ButtonRow.h"
#include "widgets/ZRK_StatusLabel.h"

#include <QLabel>
#include <QVBoxLayout>

namespace
{

// A task's state (a command status code) as its row shows it.
struct TaskState {
    uint32_t status;
    const char* icon;
    const char* text;
};

// Codes without a row, such as 12, are shown with kInvalidTask.
const TaskState kTaskStates[] = {
    {0, "error_16px.png", "Failed"},
    {1, "ready_16px.png", "Completed"},
    {10, "idle_16px.png", "Idle"},
    {11, "gar_16px.png", "Running"},
    {14, "idle_16px.png", "Pending"},
    {17, "warning_16px.png", "Canceled"},
    {22, "warning_16px.png", "Completed With Errors"},
    {24, "error_16px.png", "Aborted"},
};
// Its status code is in no table row, so this entry is reached only as the fallback.
const TaskState kInvalidTask = {0xFFFFFFFF, "errors_16px.png", "INV"};

// Returns a reference that is always valid, so callers can read the icon or text without a null
// check.
const TaskState& FindTaskState(uint32_t status)
{
    for (const TaskState& state : kTaskStates)
        if (state.status == status) return state;
    return kInvalidTask;
}

// The batch command's state (its ProcessStatus) as the status line says it.
struct ProcessState {
    uint32_t status;
    const char* sentence;
    uint32_t kind;
};

// Several states share a kind: 17 and 22 use kBusy just like the running state 11. Code that needs
// to know whether the command runs must therefore test the status and not the kind.
const ProcessState kProcessStates[] = {
    {0, "Batch Command Failed", ZRK_StatusLabel::kFailed},
    {1, "Batch Command Successfully Completed", ZRK_StatusLabel::kDone},
    {10, "Press the 'Start' Button to Start Batch Command", ZRK_StatusLabel::kAction},
    {11, "Please Wait, Batch Command is Running ...", ZRK_StatusLabel::kBusy},
    {14, "Please Wait, Batch Command is Pending ...", ZRK_StatusLabel::kInfo},
    {17, "Batch Command Canceled", ZRK_StatusLabel::kBusy},
    {22, "Batch Command Completed With Errors", ZRK_StatusLabel::kBusy},
    {24, "Batch Command Aborted", ZRK_StatusLabel::kFailed},
};
const ProcessState kInvalidProcess = {0xFFFFFFFF, "Invalid Process Status", ZRK_StatusLabel::kAction};

// Like FindTaskState, falls back to a fixed entry and so always gives a sentence and a kind: 12
// yields "Invalid Process Status" with kAction.
const ProcessState& FindProcessState(uint32_t status)
{
    for (const ProcessState& state : kProcessStates)
        if (state.status == status) return state;
    return kInvalidProcess;
}

} // namespace

ZRK_BatchProcessDlg::ZRK_BatchProcessDlg(QWidget* parent, WPQ_Config*, WPQ_ConfigUser*, ZRK_ClnSession* session,
                                         const char* name)
    : ZRK_ClnRequestDlg(parent, session)
{
    // The dialog keeps its own copy of the name, which identifies the batch command in every
    // request. A null name becomes an empty one.
    ZRK_SetText(m_name, name ? name : "");
    setModal(true);
    setSizeGripEnabled(true);
    setWindowTitle(QString::fromUtf8(m_name));
    auto* layout = new QVBoxLayout(this);

    m_status = AddStatusLine(layout, ZRK_StatusLabel::kAction, "Idle");
    m_list = new ZRK_BatchTasksView(this);
    m_list->SetColumns({{"", 22}, {"Server", 100}, {"Command", 140}, {"Shares", 60}, {"Status", 60}});
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, &ZRK_BatchProcessDlg::ItemClicked);
    AddList(layout, m_list);

    WPQ_ButtonRow row(this, layout);
    m_start = row.Add("Start", "play_16px.png", 60, this, &ZRK_BatchProcessDlg::StartProcess);
    m_stop = row.Add("Stop", "stop_16px.png", 60, this, &ZRK_BatchProcessDlg::StopProcess);
    m_tasks = row.Add(WPQ_DialogKit::NewCountLabel(this, "Tasks:"), 1);
    m_ready = row.Add(WPQ_DialogKit::NewCountLabel(this, "Ready:"), 1);
    m_errors = row.Add(WPQ_DialogKit::NewCountLabel(this, "Errors:"), 1);
    // This button ends the dialog with accept, while Close after a failed request ends it with
    // reject, so the result of exec tells the two apart.
    m_close = row.Add("Close", nullptr, 60, this, &QDialog::accept);

    setMinimumSize(480, 244);
    resize(480, 244);
    // Enter closes, as the focus starts there: the batch command runs on
    // at the server whether this dialog watches it or not.
    WPQ_DialogKit::SetDefaultButton(this, m_close);
    m_close->setFocus();
}

const char* ZRK_BatchProcessDlg::GetTaskStatusIcon(uint32_t status)
{
    return FindTaskState(status).icon;
}

const char* ZRK_BatchProcessDlg::GetTaskStatusText(uint32_t status)
{
    return FindTaskState(status).text;
}

const char* ZRK_BatchProcessDlg::GetProcessStatusText(uint32_t status)
{
    return FindProcessState(status).sentence;
}

uint32_t ZRK_BatchProcessDlg::GetProcessStatusKind(uint32_t status)
{
    return FindProcessState(status).kind;
}

int ZRK_BatchProcessDlg::FillDialog()
{
    // A first refresh that closed the dialog (its task list could not be
    // read) is a failure too: the caller must not run an ended dialog.
    if (!UpdateStatus() || m_closed) return 0;
    // Polling starts only after a successful first refresh, so the rows and stored ids are in
    // place when the next one compares against them.
    return StartPolling(kRefreshMs);
}

// Returns 0 in every case, so a failing caller can write "return Close();". The flag is raised
// first: FillDialog checks it, and a poll reply that arrives later is dropped because of it.
int ZRK_BatchProcessDlg::Close()
{
    m_closed = 1;
    reject();
    return 0;
}

// One refresh's requests and what they brought.
struct ZRK_BatchProcessDlg::Refresh {
    // A copy of the dialog's name, so AskRefresh needs nothing but this struct while its requests
    // are under way.
    char name[ZRK_NAME_SIZE] = "";
    // What the dialog had stored when the refresh began; AskRefresh compares the reply with these
    // to decide whether the tasks are needed.
    uint32_t knownSession = 0xFFFFFFFF, knownTasksStatus = 0xFFFFFFFF;
    uint32_t sessionId = 0, processStatus = 0, tasksStatus = 0, submitted = 0, completed = 0, errors = 0;
    // Tells ShowRefresh whether tasks was fetched. Without it, an unfetched list would look the
    // same as a run without tasks.
    int tasksRead = 0;
    ZRK_BatchTaskList tasks;
};

// Makes up to two requests for one refresh and touches only r, no member of the dialog. Returns 0
// if either fails, and Poll then shows nothing of r.
int ZRK_BatchProcessDlg::AskRefresh(ZRK_VandraInterface* server, Refresh* r)
{
    if (!server->GetBatchCommandStatus(r->name, &r->sessionId, &r->processStatus, &r->tasksStatus, &r->submitted,
                                       &r->completed, &r->errors))
        return 0;
    // Saves the second request while nothing has changed. With session 7 and tasks status 3
    // stored, a reply of 7 and 3 ends here, while 7 and 4, or a new session 8, goes on to read the
    // tasks.
    if (r->sessionId == r->knownSession && r->tasksStatus == r->knownTasksStatus) return 1;
    r->tasksRead = 1;
    return server->GetBatchCommandTasks(r->name, &r->tasks);
}

// The waiting form of a refresh, with the same decision as AskRefresh but its own log line for
// each request. Returns 1 when the reply was shown, or the 0 of Close.
int ZRK_BatchProcessDlg::UpdateStatus()
{
    Refresh r;
    ZRK_SetText(r.name, m_name);
    r.knownSession = m_sessionId;
    r.knownTasksStatus = m_tasksStatus;
    if (!SendPoll("reading the batch command's state",
                  "ZRK_BatchProcessDlg::UpdateStatus: Cannot get batch command status.",
                  [&](ZRK_VandraInterface* server) {
                      return server->GetBatchCommandStatus(m_name, &r.sessionId, &r.processStatus, &r.tasksStatus,
                                                           &r.submitted, &r.completed, &r.errors);
                  }))
        return Close();
    // The stored values are still the old ones at this point; ShowRefresh replaces them and needs
    // the difference to choose between new rows and updated ones.
    if (r.sessionId != m_sessionId || r.tasksStatus != m_tasksStatus) {
        if (!ReadTasks(r.sessionId != m_sessionId
                           ? "ZRK_BatchProcessDlg::FillTasksView: Cannot get batch command status."
                           : "ZRK_BatchProcessDlg::UpdateTasksView: Cannot get batch command status.",
                       &r.tasks)) {
            // A new run's rows are emptied before they could be read.
            if (r.sessionId != m_sessionId) m_list->clear();
            return Close();
        }
        r.tasksRead = 1;
    }
    ShowRefresh(&r);
    return 1;
}

// The form of a refresh that does not wait here: the first function makes the requests, the second
// receives the outcome.
void ZRK_BatchProcessDlg::Poll()
{
    // Shared by both functions, so the reply storage lives as long as either of them exists, well
    // past the return of Poll.
    auto r = std::make_shared<Refresh>();
    ZRK_SetText(r->name, m_name);
    r->knownSession = m_sessionId;
    r->knownTasksStatus = m_tasksStatus;
    m_poll->Start([r](ZRK_VandraInterface* server) { return AskRefresh(server, r.get()); },
                  [this, r](int ok, int) {
                      // The dialog may have been closed while the request was under way; its reply
                      // must not change anything then or close the dialog a second time.
                      if (m_closed) return;
                      if (ok) {
                          ShowRefresh(r.get());
                          return;
                      }
                      // The failure is logged here because this path does not go through SendPoll,
                      // which takes the log line in UpdateStatus.
                      ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "%s",
                                                                "ZRK_BatchProcessDlg::UpdateStatus: Cannot get batch "
                                                                "command status.");
                      Close();
                  });
}

// Shows a finished refresh. State, buttons and counts are set each time, the rows only if tasks
// were read. Example: session 5 with tasks status 2 arrives while another session and status are
// stored. This refresh stores 5 and builds the rows; the next still sees a different tasks status,
// stores 2 and updates the rows; the one after that reads no tasks.
void ZRK_BatchProcessDlg::ShowRefresh(Refresh* r)
{
    const uint32_t processStatus = r->processStatus;
    m_status->SetStatusString(GetProcessStatusKind(processStatus), GetProcessStatusText(processStatus));
    // Start and Stop are exact opposites and depend on code 11 alone, so a pending command (14)
    // has Start enabled and Stop disabled.
    m_start->setEnabled(processStatus != 11);
    m_stop->setEnabled(processStatus == 11);
    m_tasks->setText(QString("Tasks: %1").arg(r->submitted));
    m_ready->setText(QString("Ready: %1").arg(r->completed));
    m_errors->setText(QString("Errors: %1").arg(r->errors));
    if (!r->tasksRead) return;
    if (r->sessionId != m_sessionId) {
        // A new run: its rows; the stored TasksStatus stays, so the next
        // refresh brings the states up to date.
        m_sessionId = r->sessionId;
        FillRows(&r->tasks);
    } else {
        // Stored only when the rows are brought to this status, so a refresh that failed earlier
        // does not count as shown.
        m_tasksStatus = r->tasksStatus;
        UpdateRows(&r->tasks);
    }
}

void ZRK_BatchProcessDlg::ShowTaskStatus(QTreeWidgetItem* row, uint32_t status)
{
    row->setIcon(0, WPQ_Style::Icon(GetTaskStatusIcon(status)));
    row->setText(4, GetTaskStatusText(status));
    // The raw code is kept beside the text so that UpdateRows can compare numbers. It sits under
    // column 1 because the same role of column 0 holds the task id.
    row->setData(1, Qt::UserRole, status);
}

// The caller passes the log line, so a failure is logged under the name of the operation that
// needed the tasks.
int ZRK_BatchProcessDlg::ReadTasks(const char* logLine, ZRK_BatchTaskList* tasks)
{
    return SendPoll("reading the batch command's tasks", logLine,
                    [&](ZRK_VandraInterface* server) { return server->GetBatchCommandTasks(m_name, tasks); });
}

// Reads the tasks and rebuilds all rows without asking for the command's state. The list is
// cleared before the request, so a failure leaves it empty.
int ZRK_BatchProcessDlg::FillTasksView()
{
    m_list->clear();
    ZRK_BatchTaskList tasks;
    if (!ReadTasks("ZRK_BatchProcessDlg::FillTasksView: Cannot get batch command status.", &tasks)) return Close();
    FillRows(&tasks);
    return 1;
}

// Reads the tasks but only refreshes existing rows, so they stay in place if the request fails and
// the dialog closes.
int ZRK_BatchProcessDlg::UpdateTasksView()
{
    ZRK_BatchTaskList tasks;
    if (!ReadTasks("ZRK_BatchProcessDlg::UpdateTasksView: Cannot get batch command status.", &tasks)) return Close();
    UpdateRows(&tasks);
    return 1;
}

void ZRK_BatchProcessDlg::FillRows(ZRK_BatchTaskList* tasks)
{
    m_list->clear();
    for (auto* item = tasks->GetHead(); item; item = item->GetNext()) {
        ZRK_BatchTask* task = item->GetValue();
        if (!task) continue;
        auto* row = new QTreeWidgetItem(m_list);
        // The id is what UpdateRows uses to find the task again, so a row stays matched whatever
        // its position in the list.
        row->setData(0, Qt::UserRole, task->GetBatchTaskId());
        row->setText(1, QString::fromUtf8(task->GetHostName()));
        row->setText(2, QString::fromUtf8(task->GetParentCommandName()));
        row->setText(3, QString::number(task->GetShareCount()));
        ShowTaskStatus(row, task->GetProcessStatus());
    }
}

// Brings the states of existing rows up to date, matching tasks by id. It adds and removes no
// rows: a row whose task is not in the reply keeps its last state, and a task without a row is
// passed over until FillRows runs.
void ZRK_BatchProcessDlg::UpdateRows(ZRK_BatchTaskList* tasks)
{
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = m_list->topLevelItem(i);
        ZRK_BatchTask* task = nullptr;
        if (!tasks->GetTask(row->data(0, Qt::UserRole).toUInt(), &task) || !task) continue;
        // Only a changed state is redrawn: a row stored as 11 whose task now reports 1 becomes
        // "Completed", while one still at 11 is left alone.
        if (task->GetProcessStatus() != row->data(1, Qt::UserRole).toUInt())
            ShowTaskStatus(row, task->GetProcessStatus());
    }
}

void ZRK_BatchProcessDlg::ItemClicked(QTreeWidgetItem*, int) {}

void ZRK_BatchProcessDlg::StartProcess()
{
    // The fixed part of the message is 64 characters long, so a name of up to ZRK_NAME_SIZE - 1
    // characters still fits together with the terminating null.
    char line[ZRK_NAME_SIZE + 64];
    ZRK_Format(line, sizeof line, "ZRK_BatchProcessDlg::StartProcess: Cannot start batch command - %s", m_name);
    // Receives the reply of the start request. The rows are not built from it but by the refresh
    // that sees the new session id.
    ZRK_BatchTaskList started;
    if (!Send("starting the batch command", line,
              [&](ZRK_VandraInterface* server) { return server->StartBatchCommand(m_name, &started); })) {
        Close();
        return;
    }
    // The next refresh sets both buttons from the server's state.
    m_start->setEnabled(false);
}

// Asks the server to stop the run. Success means only that the request went through, so the state
// on screen stays until a refresh reports a new one.
void ZRK_BatchProcessDlg::StopProcess()
{
    char line[ZRK_NAME_SIZE + 64];
    ZRK_Format(line, sizeof line, "ZRK_BatchProcessDlg::StopProcess: Cannot stop batch command - %s", m_name);
    if (!Send("stopping the batch command", line,
              [&](ZRK_VandraInterface* server) { return server->StopBatchCommand(m_name); })) {
        Close();
        return;
    }
    // Keeps the user from sending a second stop meanwhile; ShowRefresh enables the button again if
    // the command is still running.
    m_stop->setEnabled(false);
}
