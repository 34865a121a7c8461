#pragma once
// Modal progress of a long operation whose worker thread the caller has just
// started (a loader, reporter, classifier or exporter). The dialog polls the
// object on a Qt timer every 100 ms, so the window stays responsive while the
// work runs on the object's own thread; it never stops the object itself.
//
// exec returns Accepted once the operation has ended: its process status has
// left 11 and, for a worker thread, its ThreadFunc has returned. It returns
// Rejected when the user cancels; the object's status is then still 11 and
// the caller stops it. closeWhenDone 1 closes the dialog as soon as the work
// has ended; 0 keeps it open with the final status until the user closes it.
// cancelable 1 offers Cancel (also Escape and the window's close button);
// with 0 the dialog can only be left when the work has ended.
//
// ZRK_ProgressDlg shows the status text with a moving bar; ZRK_ProgressDlgEx
// adds the percentage and the elapsed time, for objects that report progress.
// The object is borrowed and must outlive the dialog. GUI thread only.
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdint>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class ZRK_ProgressObj;
class ZRK_StatusLabel;
class ZRK_ThreadObj;

class ZRK_ProgressDlg : public QDialog
{
    Q_OBJECT

  public:
    ZRK_ProgressDlg(QWidget* parent, ZRK_ProgressObj* object, int closeWhenDone = 1, int cancelable = 1);
    ~ZRK_ProgressDlg() override;

    // Starts following the object. 0 (the dialog must not be run) when there
    // is no object.
    int StartProcess();
    // 1 once the operation has ended (see above).
    int IsFinished() const;
    int WasCanceled() const { return m_canceled; }

  protected:
    // For dialogs over another progress interface: adapter is the dialog's
    // own ZRK_ProgressObj over it, thread the worker whose end is awaited
    // (null when there is none to wait for).
    ZRK_ProgressDlg(QWidget* parent, std::unique_ptr<ZRK_ProgressObj> adapter, ZRK_ThreadObj* thread, int closeWhenDone,
                    int cancelable);
    // Shows the percentage; ZRK_ProgressDlgEx uses it.
    void ShowPercent(bool show);
    // Whether an ended operation of that status closes the dialog as
    // accepted (closeWhenDone 1) or rejected. Every status by default.
    virtual bool AcceptsEnd(uint32_t status) const;
    void reject() override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void Build();
    void Poll();
    void Finish();

    std::unique_ptr<ZRK_ProgressObj> m_adapter;
    ZRK_ProgressObj* m_object;
    ZRK_ThreadObj* m_thread;
    int m_closeWhenDone;
    int m_cancelable;
    int m_canceled = 0;
    bool m_finished = false;
    bool m_percent = false;
    QTimer m_timer;
    QElapsedTimer m_clock;
    ZRK_StatusLabel* m_status;
    QProgressBar* m_bar;
    QLabel* m_elapsed;
    QPushButton* m_button;
};
