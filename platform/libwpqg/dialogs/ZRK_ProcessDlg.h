#pragma once
// Modal run of a long file operation (copy, move, delete, a file action, a
// disk-space analysis) on a process manager whose run the caller has just
// started: its status table, progress and state while it runs, Pause and
// Stop, the error log at the end.
//
// Built as (parent, window flags, main window or null, product
// configuration, user configuration, manager, title, mode). The window flags
// are Qt's (0x3000: title bar and system menu). mode is a mask of what the
// dialog shows: 0x2 the status table, 0x8 Pause/Continue, 0x10 the
// percentage when the manager reports progress (else a moving bar), 0x100
// "View Errors" for the run's process log; 282 shows all four. The main
// window, when given, plays its notification sound when the run ends (1
// completed, 2 completed with errors, 3 failed).
//
// The dialog polls the manager on a Qt timer every 200 ms, so the window
// stays responsive while the work runs on the manager's threads. The run has
// ended when the manager's status has left 11 (and 12, 14) and, for a manager
// that is a ZRK_ThreadObj, its ThreadFunc has returned: only then are its
// status text and totals read as final.
//
// exec returns Accepted once the run ended by itself: at once when it
// completed without errors and keepOpen is 0, else when the user closes the
// dialog that shows the outcome. Stop (also Escape and the window's close
// button) stops the run with StopProcess(1), waits until its thread has
// ended and returns Rejected. Everything given is borrowed and must outlive
// the dialog. GUI thread only. The buttons are found by their object names,
// whatever they say: "errors", "pause" (or Continue) and "stop" (Close once
// the run has ended).
#include <QDialog>
#include <QTimer>

#include <cstdint>

class QProgressBar;
class QPushButton;
class WPQ_Config;
class WPQ_ConfigUser;
class WPQ_MainWindow;
class WPQ_ProcManager;
class ZRK_StatusLabel;
class ZRK_StatusList;
class ZRK_ThreadObj;

class ZRK_ProcessDlg : public QDialog
{
    Q_OBJECT

  public:
    ZRK_ProcessDlg(QWidget* parent, uint32_t windowFlags, WPQ_MainWindow* mainWindow, WPQ_Config* config,
                   WPQ_ConfigUser* userConfig, WPQ_ProcManager* manager, const char* title, uint32_t mode);

    // 1 keeps the dialog open with the outcome after a run that completed
    // without errors, until the user closes it; 0 (the default) closes it
    // then. A run that failed or logged errors always stays on screen.
    int keepOpen = 0;

    // Starts following the manager. 0 (the dialog must not be run) without a
    // manager.
    int StartProcess();
    // 1 once the run has ended (see above).
    int IsFinished() const;
    int WasStopped() const { return m_stopped; }

    ZRK_StatusList* GetStatusList() const { return m_list; }
    ZRK_StatusLabel* GetStatusLabel() const { return m_status; }

  protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private slots:
    void Poll();
    void PauseOrContinue();
    void Stop();
    void ViewErrors();

  private:
    void ShowRunning();
    void Finish();
    uint32_t ErrorCount() const;

    WPQ_MainWindow* m_mainWindow;
    WPQ_ProcManager* m_manager;
    ZRK_ThreadObj* m_thread;
    uint32_t m_mode;
    QString m_title;
    QTimer m_timer;
    bool m_finished = false;
    bool m_paused = false;
    int m_stopped = 0;
    ZRK_StatusLabel* m_status;
    QProgressBar* m_bar;
    ZRK_StatusList* m_list = nullptr;
    QPushButton* m_errors = nullptr;
    QPushButton* m_pause = nullptr;
    QPushButton* m_stop;
};
