#pragma once
// A network search, followed or looked back at.
//
// Follow (the fourth argument 1): StartProcess starts following the
// manager's running search: its progress, status text, the number of
// shares found so far and its log (the servers are read once it ended:
// the workers fill them meanwhile). The dialog accepts itself when the
// search completes with something found; when nothing answered it stays
// open on its log and Close rejects it. "Stop" ends the search early and
// accepts with what was found; Cancel rejects. With the third argument 1
// (several hosts searched) the log is shown from the start.
//
// Look back (the fourth argument 0): UpdateDialog shows the finished
// search's log and counts; Close ends it.
//
// The manager is borrowed; the caller stops it (StopAll) afterwards, as
// before reading its results. GUI thread only.
#include <QDialog>

#include <cstdint>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class QTreeWidget;
class ZRK_NetEnumManager;
class ZRK_StatusLabel;

class ZRK_NetEnumDlg : public QDialog
{
    Q_OBJECT

  public:
    ZRK_NetEnumDlg(QWidget* parent, ZRK_NetEnumManager* manager, int showLog, int follow);

    // 0 when there is no search to follow.
    int StartProcess();
    // Reads the log and counts once; 1.
    int UpdateDialog();

    QTreeWidget* GetLog() const { return m_log; }
    QPushButton* GetStopButton() const { return m_stop; }
    QPushButton* GetCloseButton() const { return m_close; }

  private:
    void Poll();
    void ReadLog();
    void ShowCounts();

    ZRK_NetEnumManager* m_manager;
    int m_follow;
    uint32_t m_lastId = 0;
    ZRK_StatusLabel* m_status;
    QLabel* m_counts;
    QProgressBar* m_progress;
    QTreeWidget* m_log;
    QPushButton* m_stop;
    QPushButton* m_close;
    QTimer* m_timer;
};
