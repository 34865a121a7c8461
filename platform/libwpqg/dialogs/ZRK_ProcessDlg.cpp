/*
 * Follows a running process manager from the GUI thread and turns its outcome into the dialog's
 * result. StartProcess starts the timer, Poll refreshes the display and, once IsFinished agrees,
 * calls Finish, which fixes the final state and may close the dialog. Stop only asks for the end
 * and leaves the closing to the same path. m_finished and m_stopped steer the whole: they decide
 * what the Stop button, Escape and the close button do, and whether the result is Accepted or
 * Rejected.
 */
#include "dialogs/ZRK_ProcessDlg.h"

#include "ZRK_ProcessStatus.h"
#include "ZRK_ThreadObj.h"
#include "base/WPQ_DialogKit.h"
#include "base/WPQ_Mnemonics.h"
#include "base/WPQ_Style.h"
#include "dialogs/ZRK_ProcessLogDlg.h"
#include "run/WPQ_ProcManager.h"
#include "run/ZRK_ProcessLog.h"
#include "widgets/ZRK_StatusLabel.h"
#include "widgets/ZRK_StatusList.h"
#include "window/WPQ_MainWindow.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{

// Bits of the mode mask; 282 is 256 + 16 + 8 + 2, so it has all four set.
enum : uint32_t {
    kShowStatusTable = 0x2,
    kShowPause = 0x8,
    kShowPercent = 0x10,
    kShowErrors = 0x100,
};

// Paused and pending runs count as under way, so pausing does not end the dialog; any other status
// counts as ended.
bool IsUnderWay(uint32_t status)
{
    return status == ZRK_STATUS_RUNNING || status == ZRK_STATUS_PAUSED || status == ZRK_STATUS_PENDING;
}

} // namespace

// The cast leaves m_thread null for a manager that is no ZRK_ThreadObj, and IsFinished then goes
// by the status alone. Window flags of 0 leave the choice to Qt's defaults. Widgets the mode
// leaves out stay null, which is why later code tests m_list, m_errors and m_pause.
ZRK_ProcessDlg::ZRK_ProcessDlg(QWidget* parent, uint32_t windowFlags, WPQ_MainWindow* mainWindow, WPQ_Config*,
                               WPQ_ConfigUser*, WPQ_ProcManager* manager, const char* title, uint32_t mode)
    : QDialog(parent, windowFlags ? Qt::Dialog | Qt::WindowFlags(int(windowFlags)) : Qt::WindowFlags()),
      m_mainWindow(mainWindow), m_manager(manager), m_thread(dynamic_cast<ZRK_ThreadObj*>(manager)), m_mode(mode),
      m_title(QString::fromUtf8(title ? title : ""))
{
    QVBoxLayout* layout = WPQ_DialogKit::NewFrame(this, title, nullptr);
    m_status = new ZRK_StatusLabel(this);
    m_status->setMinimumHeight(36);
    layout->addWidget(m_status);
    m_bar = new QProgressBar(this);
    m_bar->setFixedHeight(18);
    m_bar->setTextVisible(false);
    // An equal minimum and maximum make Qt show a moving busy bar, until Poll gets a percentage.
    m_bar->setRange(0, 0);
    layout->addWidget(m_bar);
    if (m_mode & kShowStatusTable) {
        m_list = new ZRK_StatusList(this, 130, 1);
        m_list->setMinimumHeight(140);
        layout->addWidget(m_list, 1);
    }
    auto* row = new QHBoxLayout();
    row->setSpacing(6);
    if (m_mode & kShowErrors) {
        m_errors = new QPushButton(WPQ_Style::Icon("error_log_16px.png"), "View Errors ...", this);
        m_errors->setObjectName("errors");
        m_errors->setAutoDefault(false);
        m_errors->setEnabled(false);
        connect(m_errors, &QPushButton::clicked, this, &ZRK_ProcessDlg::ViewErrors);
        row->addWidget(m_errors);
    }
    row->addStretch(1);
    if (m_mode & kShowPause) {
        m_pause = new QPushButton(WPQ_Style::Icon("pause_16px.png"), "Pause", this);
        m_pause->setObjectName("pause");
        m_pause->setAutoDefault(false);
        m_pause->setMinimumWidth(96);
        connect(m_pause, &QPushButton::clicked, this, &ZRK_ProcessDlg::PauseOrContinue);
        row->addWidget(m_pause);
    }
    m_stop = new QPushButton(WPQ_Style::Icon("stop_16px.png"), "Stop", this);
    m_stop->setObjectName("stop");
    m_stop->setAutoDefault(false);
    m_stop->setMinimumWidth(96);
    // One button with two roles: it stops the run until Finish has set m_finished, then closes the
    // dialog.
    connect(m_stop, &QPushButton::clicked, this, [this] {
        if (m_finished)
            accept();
        else
            Stop();
    });
    row->addWidget(m_stop);
    // Return never stops the run; Close becomes the default at its end.
    WPQ_DialogKit::SetNoDefaultButton(this);
    layout->addLayout(row);
    resize(480, m_list ? 330 : 150);
    setMinimumWidth(420);
    m_timer.setInterval(200);
    connect(&m_timer, &QTimer::timeout, this, &ZRK_ProcessDlg::Poll);
}

// To be called before exec, since the timer is started only here.
int ZRK_ProcessDlg::StartProcess()
{
    if (!m_manager) return 0;
    if (m_list) m_list->FillStatusList(m_manager);
    ShowRunning();
    m_timer.start();
    // As the progress dialogs: a run that has ended already closes the
    // dialog from exec's own event loop.
    QTimer::singleShot(0, this, &ZRK_ProcessDlg::Poll);
    return 1;
}

int ZRK_ProcessDlg::IsFinished() const
{
    if (!m_manager || IsUnderWay(m_manager->GetProcessStatus())) return 0;
    // The status can change before the thread has returned. In that gap the zero wait does not
    // give OK, the result is 0 and the next poll asks again.
    return !m_thread || m_thread->Wait(0) == ZRK_WAIT_OK ? 1 : 0;
}

// Needs a manager, which Poll checks before it or Finish gets here; a manager without a log counts
// as 0 errors.
uint32_t ZRK_ProcessDlg::ErrorCount() const
{
    ZRK_ProcessLog* log = m_manager->GetProcessLog();
    return log ? log->GetErrorCount() : 0;
}

void ZRK_ProcessDlg::ShowRunning()
{
    // The manager's own status text is written by its thread when the run
    // ends: the dialog reads it only after the thread has ended.
    QString text = m_paused ? "Paused" : m_title.isEmpty() ? "Processing ..." : m_title + " in Progress ...";
    m_status->SetStatusString(m_paused ? ZRK_StatusLabel::kAction : ZRK_StatusLabel::kBusy, text.toUtf8().constData(),
                              0);
}

void ZRK_ProcessDlg::Poll()
{
    // Poll comes from the timer, the single shot and Stop; this test keeps Finish from running
    // twice.
    if (!m_manager || m_finished) return;
    if (m_list) m_list->UpdateStatusList(m_manager);
    bool percent = (m_mode & kShowPercent) && m_manager->IsProgressReported();
    if (percent) {
        m_bar->setRange(0, 100);
        m_bar->setTextVisible(true);
        // Limited while still unsigned, so a progress of 130 shows as 100.
        m_bar->setValue(int(qMin<uint32_t>(m_manager->GetProgress(), 100)));
    }
    if (m_errors) m_errors->setEnabled(ErrorCount() > 0);
    if (IsFinished()) Finish();
}

void ZRK_ProcessDlg::Finish()
{
    // Set first, so that from here on Poll, Stop and PauseOrContinue return at once and closing
    // means accept.
    m_finished = true;
    m_timer.stop();
    if (m_list) m_list->UpdateStatusList(m_manager);
    uint32_t status = m_manager->GetProcessStatus();
    uint32_t errors = ErrorCount();
    const char* text = m_manager->GetStatusString();
    // Kind 5 stands for every outcome but completion, and 0xFFFFFFFF for no sound. A completed run
    // with 3 logged errors gets kind 7, sound 2 and the suffix " (3 errors)", even if its status
    // is plain completed.
    uint32_t kind = 5;
    uint32_t sound = 0xFFFFFFFF;
    if (status == ZRK_STATUS_COMPLETED || status == ZRK_STATUS_COMPLETED_WITH_ERRORS) {
        bool clean = status == ZRK_STATUS_COMPLETED && errors == 0;
        kind = clean ? 1 : 7;
        sound = clean ? 1 : 2;
    } else if (status == ZRK_STATUS_FAILED || status == ZRK_STATUS_ABORTED) {
        sound = 3;
    }
    // The manager's own text wins even after a stop; the fixed texts are for a null or empty one.
    QString shown = QString::fromUtf8(text && *text ? text : m_stopped ? "Operation Canceled" : "Operation Finished");
    if (errors) shown += QString(" (%1 error%2)").arg(errors).arg(errors == 1 ? "" : "s");
    m_status->SetStatusString(kind, shown.toUtf8().constData(), 0);
    m_bar->setRange(0, 100);
    // A run that did not complete leaves the bar where it stood; a completed one fills it.
    m_bar->setValue(kind == 5 ? m_bar->value() : 100);
    if (m_errors) m_errors->setEnabled(errors > 0);
    if (m_pause) m_pause->setEnabled(false);
    m_stop->setIcon(QIcon());
    WPQ_Mnemonics::Rename(m_stop, "Close");
    m_stop->setDefault(true);
    if (m_mainWindow && !m_stopped && sound != 0xFFFFFFFF) m_mainWindow->PlayNotificationSound(sound);
    // A stop decides the result even if the run managed to complete first. Otherwise only kind 1
    // closes by itself; with errors or a failure the dialog waits for Close.
    if (m_stopped)
        done(Rejected);
    else if (kind == 1 && !keepOpen)
        accept();
}

void ZRK_ProcessDlg::PauseOrContinue()
{
    if (m_finished || !m_manager) return;
    // The flag flips only when the manager reports success, so a refused Pause leaves the button
    // and status text as they were.
    if (m_paused ? m_manager->Continue() : m_manager->Pause()) m_paused = !m_paused;
    WPQ_Mnemonics::Rename(m_pause, m_paused ? "Continue" : "Pause");
    m_pause->setIcon(WPQ_Style::Icon(m_paused ? "play_16px.png" : "pause_16px.png"));
    ShowRunning();
}

void ZRK_ProcessDlg::Stop()
{
    if (m_finished || m_stopped || !m_manager) return;
    // Must be set before Poll below, because Finish reads it to return Rejected and play no sound.
    // It also makes a second Stop, such as Escape pressed again, do nothing.
    m_stopped = 1;
    m_status->SetStatusString(ZRK_StatusLabel::kBusy, "Stopping ...", 0);
    m_stop->setEnabled(false);
    if (m_pause) m_pause->setEnabled(false);
    m_manager->StopProcess(1);
    // The manager waits for its thread; should one still be on its way out,
    // the timer goes on until it has ended.
    Poll();
}

// The log has its own event loop, in which the timer keeps polling, so the run can finish while it
// is open.
void ZRK_ProcessDlg::ViewErrors()
{
    ZRK_ProcessLog* log = m_manager ? m_manager->GetProcessLog() : nullptr;
    if (!log) return;
    ZRK_ProcessLogDlg dialog(this, log);
    dialog.UpdateLogView();
    dialog.exec();
}

// QDialog sends Escape here. During a run it only asks for the stop; after the end it gives
// Accepted, since the run was not canceled.
void ZRK_ProcessDlg::reject()
{
    if (m_finished)
        accept();
    else
        Stop();
}

void ZRK_ProcessDlg::closeEvent(QCloseEvent* event)
{
    // The event is refused so that the window cannot vanish during a run; reject decides whether
    // to stop or to close.
    event->ignore();
    reject();
}

void ZRK_ProcessDlg::keyPressEvent(QKeyEvent* event)
{
    // Enter must not stop the run.
    if (!m_finished && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) return;
    // Once finished, Return gets through to QDialog, which clicks the default button, by then
    // Close.
    QDialog::keyPressEvent(event);
}
