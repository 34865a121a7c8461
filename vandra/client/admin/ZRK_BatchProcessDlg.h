#pragma once
// The run of one batch command of the connected server: its state in a
// sentence, the counters of submitted, completed and failed tasks, one row
// per task (server, command, shares, state), and Start and Stop. It asks
// the server once a second for six numbers; the task list is read again
// only when a new run began (SessionId) or a task changed state
// (TasksStatus), and an update rewrites only the rows whose state changed.
//
// A request the server refused is logged at level 5 and closes the dialog
// (rejected); so does any failure of FillDialog's first refresh: when it
// failed, or closed the dialog (the task list could not be read), it returns
// 0 and no timer runs, so the caller does not run a dialog that already
// ended. The timer's refreshes wait for a server that does not answer,
// saying so (ZRK_ClnRequestDlg). Closing the dialog leaves the run going on
// the server.
//
// Use: construct on the caller's stack, FillDialog, exec only when it
// returned 1, destroy. Requests go through the session's connection
// (ZRK_ClnRequestDlg). The configurations are not used. GUI thread only.
#include "ZRK_String.h"
#include "admin/ZRK_ClnRequestDlg.h"

#include <cstdint>

class QLabel;
class QTreeWidgetItem;
class WPQ_Config;
class WPQ_ConfigUser;
class ZRK_BatchTaskList;
class ZRK_BatchTasksView;
class ZRK_StatusLabel;
class ZRK_ToolButton;

class ZRK_BatchProcessDlg : public ZRK_ClnRequestDlg
{
    Q_OBJECT

  public:
    static constexpr int kRefreshMs = 1000;

    ZRK_BatchProcessDlg(QWidget* parent, WPQ_Config* config, WPQ_ConfigUser* user, ZRK_ClnSession* session,
                        const char* name);

    // The first refresh, then the timer. 1; 0 (no timer) when that refresh
    // failed or ended the dialog.
    int FillDialog();
    // One refresh: state, buttons, counters, and the task list when it
    // changed. 1; 0 when the status could not be read (the dialog is then
    // closed).
    int UpdateStatus();
    // Rebuilds the task rows, or updates the states of the rows in place. 1;
    // 0 when the tasks could not be read (the dialog is then closed).
    int FillTasksView();
    int UpdateTasksView();

    // Icon, text of a task's status ("INV" out of the table), and the
    // sentence and status-line kind of the batch command's state.
    static const char* GetTaskStatusIcon(uint32_t status);
    static const char* GetTaskStatusText(uint32_t status);
    static const char* GetProcessStatusText(uint32_t status);
    static uint32_t GetProcessStatusKind(uint32_t status);

    ZRK_StatusLabel* GetStatusLabel() const { return m_status; }
    ZRK_BatchTasksView* GetList() const { return m_list; }
    ZRK_ToolButton* GetStartButton() const { return m_start; }
    ZRK_ToolButton* GetStopButton() const { return m_stop; }
    QLabel* GetTasksLabel() const { return m_tasks; }
    QLabel* GetReadyLabel() const { return m_ready; }
    QLabel* GetErrorsLabel() const { return m_errors; }

  public slots:
    void ItemClicked(QTreeWidgetItem* item, int column);
    void StartProcess();
    void StopProcess();

  protected:
    // The timer's refresh: state and the changed tasks in one poll.
    void Poll() override;

  private:
    struct Refresh;
    // The refresh's requests (on the connection's thread): the state, and
    // the tasks when a new run began or a task changed state.
    static int AskRefresh(ZRK_VandraInterface* server, Refresh* refresh);
    // Shows a refresh: state, buttons, counters, rows.
    void ShowRefresh(Refresh* refresh);
    // The tasks, read with the poll's time-out; a failure logged with logLine.
    int ReadTasks(const char* logLine, ZRK_BatchTaskList* tasks);
    // The rows of tasks: rebuilt, or their states updated in place.
    void FillRows(ZRK_BatchTaskList* tasks);
    void UpdateRows(ZRK_BatchTaskList* tasks);
    // Ends the dialog after a failed request (rejected). 0.
    int Close();
    void ShowTaskStatus(QTreeWidgetItem* row, uint32_t status);

    char m_name[ZRK_NAME_SIZE] = "";
    ZRK_StatusLabel* m_status;
    ZRK_BatchTasksView* m_list;
    ZRK_ToolButton* m_start;
    ZRK_ToolButton* m_stop;
    QLabel* m_tasks;
    QLabel* m_ready;
    QLabel* m_errors;
    ZRK_ToolButton* m_close;
    uint32_t m_sessionId = 0xFFFFFFFF;
    uint32_t m_tasksStatus = 0xFFFFFFFF;
    // 1 once a failed request closed the dialog.
    int m_closed = 0;
};
