#pragma once
// The progress dialog of one classification command on the server: a
// status sentence, the run's status table (rows from its task's status
// labels, values from each poll), and Start (also resumes a paused run),
// Pause, Stop, the speed of the run and its errors.
//
// Use: construct on the caller's stack, FillDialog (the first status poll;
// 0 when it failed, after the user was told: then do not exec), exec (at
// once when the first poll closed it already), destroy. Every 200 ms it
// polls GetCommandStatusFull (and the task's status labels when a new task
// began) without waiting on the GUI thread (ZRK_ClnDialogPoll); with
// closeWhenDone it closes itself once the command completed with files.
// While the server does not answer, the status line says so and the dialog
// waits until the user closes it; it goes on when the server answers again
// (the run goes on on the server meanwhile). A poll the server refused ends
// it with "Cannot communicate with Vandra server".
//
// Requests go through the session's connection, never a pointer of its own:
// a connection dropped meanwhile fails the next poll. The configurations
// and options are not used (the dialogs of the window share one signature).
// GUI thread only.
#include <QDialog>

#include <cstdint>
#include <functional>

class QComboBox;
class QProgressBar;
class QToolButton;
class ZRK_ClnDialogPoll;
class WPQ_Config;
class ZRK_ClsConfigUser;
class ZRK_ConfigObj;
class ZRK_StatusLabel;
class ZRK_StatusList;
class ZRK_ClnSession;
class ZRK_VandraInterface;

class ZRK_ClsProcessDlg : public QDialog
{
    Q_OBJECT

  public:
    // How often the dialog polls, and how long one poll may wait.
    static constexpr int kPollMs = 200;
    static constexpr uint32_t kPollTimeoutMs = 5000;

    ZRK_ClsProcessDlg(QWidget* parent, WPQ_Config* config, ZRK_ClsConfigUser* userConfig, ZRK_ConfigObj* options,
                      ZRK_ClnSession* session, const char* commandName, int closeWhenDone);
    ~ZRK_ClsProcessDlg() override;

    // The first poll, then the timer. 1, or 0 when the poll failed.
    int FillDialog();
    // One poll, waited for. 1, or 0 when GetCommandStatusFull failed (the
    // dialog is then closed with the error box).
    int UpdateProcessStatus();
    // The poll of the timer: queued, shown when the server answers.
    void StartPoll();
    // Replaces the rows with the task's status labels (values "0"). 1, or
    // 0 when the labels could not be had (the list is then empty).
    int UpdateStatusLabels(uint32_t taskId);
    // Writes the values of statusList into the rows of the same label. 1.
    int UpdateStatusList(ZRK_ConfigObj* statusList);
    // Stops the timer, shows the error box when showError is set, rejects. 1.
    int CloseProcessDlg(int showError);
    // Runs the dialog, unless it closed itself already (a run that had
    // completed by the first poll): then it returns at once.
    int exec() override;

    // The sentence of a command status, and the status label's kind for it.
    static const char* GetTaskStatusText(uint32_t status);
    static uint32_t GetTaskStatusKind(uint32_t status);

    ZRK_StatusLabel* GetStatusLabel() const { return m_statusLabel; }
    ZRK_StatusList* GetStatusList() const { return m_statusList; }
    QToolButton* GetStartButton() const { return m_start; }
    QToolButton* GetPauseButton() const { return m_pause; }
    QToolButton* GetStopButton() const { return m_stop; }
    QToolButton* GetErrorsButton() const { return m_errors; }
    QToolButton* GetCloseButton() const { return m_close; }
    QComboBox* GetSpeedBox() const { return m_speed; }
    QProgressBar* GetProgressBar() const { return m_progress; }
    uint32_t GetLastStatus() const { return m_lastStatus; }

  public slots:
    void StartProcess();
    void PauseProcess();
    void StopProcess();
    void PerfModeChanged(int index);
    void ShowErrors();
    void CloseDialog();

  protected:
    void timerEvent(QTimerEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Escape and Enter do nothing: the dialog ends by its buttons.
    void keyPressEvent(QKeyEvent* event) override;

  private:
    struct Poll;
    // The poll's requests (on the connection's thread): the status, and the
    // labels of a task other than knownTaskId.
    static int AskStatus(ZRK_VandraInterface* server, Poll* poll);
    // Replaces the rows with the labels (none when null).
    void ShowLabels(ZRK_ConfigObj* labels);
    // Shows what a poll brought (its labels first). 1; 0 when the dialog
    // closed itself (the run completed).
    int ShowPoll(Poll* poll, int force);
    // Sends request on the session's connection; a failure is logged with
    // failure (a format taking the command name) and the reason. 1 on success.
    int Send(const char* failure, const std::function<int(ZRK_VandraInterface*)>& request);
    // Shows status: sentence, kind, which buttons and the speed box may be used.
    void ShowStatus(uint32_t status, uint32_t errorCount);
    // The share of the run's walk done from a poll's status list (its
    // "Progress" field), or a busy bar while a running walk has none; the
    // bar's tool tip says what the figure is measured against
    // ("ProgressBasis", "ProgressTotal") while the walk runs.
    void ShowProgress(uint32_t status, ZRK_ConfigObj* statusList);
    void StopTimer();

    int m_timerId = -1;
    uint32_t m_lastTaskId = 0xFFFFFFFF;
    uint32_t m_lastStatus = 0xFFFFFFFF;
    int m_speedGuard = 0;
    int m_closeWhenDone;
    // 1 while a request of the dialog waits: a tick then skips its poll.
    int m_busy = 0;
    // 1 once CloseProcessDlg ended the dialog.
    int m_closed = 0;
    ZRK_ClnDialogPoll* m_poll;
    ZRK_ClnSession* m_session;
    char m_commandName[260] = "";
    ZRK_StatusLabel* m_statusLabel;
    ZRK_StatusList* m_statusList;
    QProgressBar* m_progress;
    QToolButton* m_start;
    QToolButton* m_pause;
    QToolButton* m_stop;
    QToolButton* m_errors;
    QToolButton* m_close;
    QComboBox* m_speed;
};
