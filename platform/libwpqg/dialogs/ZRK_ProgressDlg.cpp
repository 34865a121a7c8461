/*
 * Follows a running operation by polling it and ends the dialog when the work is over. The caller
 * builds the dialog, calls StartProcess and then runs exec; from there a timer drives Poll, which
 * copies the object's state into the widgets until IsFinished says so, and Finish then sets the
 * final look and may close the dialog. Finish sets m_finished, which decides what the button,
 * reject and closeEvent mean: cancel before it, close after it.
 */
#include "dialogs/ZRK_ProgressDlg.h"

#include "ZRK_ProgressObj.h"
#include "ZRK_ThreadObj.h"
#include "base/WPQ_Style.h"
#include "widgets/ZRK_StatusLabel.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

// The cast finds out whether the object is also a worker thread. If it is not, m_thread is null
// and IsFinished goes by the status alone.
ZRK_ProgressDlg::ZRK_ProgressDlg(QWidget* parent, ZRK_ProgressObj* object, int closeWhenDone, int cancelable)
    : QDialog(parent), m_object(object), m_thread(dynamic_cast<ZRK_ThreadObj*>(object)), m_closeWhenDone(closeWhenDone),
      m_cancelable(cancelable)
{
    Build();
}

// m_object must be read from m_adapter, since the parameter is empty after the move. This relies
// on m_adapter being declared before m_object in the class, because members are initialized in
// that order.
ZRK_ProgressDlg::ZRK_ProgressDlg(QWidget* parent, std::unique_ptr<ZRK_ProgressObj> adapter, ZRK_ThreadObj* thread,
                                 int closeWhenDone, int cancelable)
    : QDialog(parent), m_adapter(std::move(adapter)), m_object(m_adapter.get()), m_thread(thread),
      m_closeWhenDone(closeWhenDone), m_cancelable(cancelable)
{
    Build();
}

// Defined here, where ZRK_ProgressObj is a complete type, as the unique_ptr needs to delete it;
// the header just declares the class.
ZRK_ProgressDlg::~ZRK_ProgressDlg() = default;

void ZRK_ProgressDlg::Build()
{
    setWindowTitle("Please Wait");
    setModal(true);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);
    m_status = new ZRK_StatusLabel(this);
    m_status->setMinimumHeight(40);
    layout->addWidget(m_status);
    m_bar = new QProgressBar(this);
    // A range of 0 to 0 makes Qt show a moving busy bar instead of a position.
    m_bar->setRange(0, 0);
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(18);
    layout->addWidget(m_bar);
    layout->addStretch(1);
    auto* row = new QHBoxLayout();
    m_elapsed = new QLabel(this); // empty unless the percentage is shown
    row->addWidget(m_elapsed, 1);
    m_button = new QPushButton(m_cancelable ? "Cancel" : "Close", this);
    m_button->setEnabled(m_cancelable != 0);
    m_button->setMinimumWidth(80);
    connect(m_button, &QPushButton::clicked, this, [this] {
        // Decided at the click, so one button serves first as Cancel and later as Close.
        if (m_finished)
            accept();
        else
            reject();
    });
    row->addWidget(m_button);
    layout->addLayout(row);
    setFixedSize(420, 150);
    m_timer.setInterval(100);
    connect(&m_timer, &QTimer::timeout, this, &ZRK_ProgressDlg::Poll);
}

void ZRK_ProgressDlg::ShowPercent(bool show)
{
    m_percent = show;
    m_bar->setRange(0, show ? 100 : 0);
    m_bar->setTextVisible(show);
    if (!show) m_elapsed->clear();
}

int ZRK_ProgressDlg::StartProcess()
{
    if (!m_object) return 0;
    m_clock.start();
    m_timer.start();
    // The first look comes from the event loop that exec runs, so that an
    // operation that has ended already closes the dialog there, not before
    // exec has begun (exec would then wait for the user).
    QTimer::singleShot(0, this, &ZRK_ProgressDlg::Poll);
    return 1;
}

int ZRK_ProgressDlg::IsFinished() const
{
    if (!m_object || m_object->GetProcessStatus() == ZRK_STATUS_RUNNING) return 0;
    // A worker thread may still be on its way out after its last status: the
    // dialog ends only when ThreadFunc has returned.
    return !m_thread || m_thread->Wait(0) == ZRK_WAIT_OK ? 1 : 0;
}

void ZRK_ProgressDlg::Poll()
{
    // The single shot from StartProcess and the timer both lead here; the check on m_finished
    // keeps Finish from running twice.
    if (!m_object || m_finished) return;
    const char* text = m_object->GetStatusString();
    m_status->SetStatusString(ZRK_StatusLabel::kBusy, text && *text ? text : "Please Wait ...", 0);
    if (m_percent) {
        m_bar->setValue(int(qMin<uint32_t>(m_object->GetProgress(), 100)));
        // 3725 seconds give 1 hour, 62 % 60 = 2 minutes and 5 seconds, shown as 01:02:05.
        qint64 seconds = m_clock.elapsed() / 1000;
        m_elapsed->setText(QString("Elapsed Time: %1:%2:%3")
                               .arg(seconds / 3600, 2, 10, QChar('0'))
                               .arg(seconds / 60 % 60, 2, 10, QChar('0'))
                               .arg(seconds % 60, 2, 10, QChar('0')));
    }
    if (IsFinished()) Finish();
}

void ZRK_ProgressDlg::Finish()
{
    // Must be set before the dialog is closed below, because reject reads it.
    m_finished = true;
    m_timer.stop();
    uint32_t status = m_object->GetProcessStatus();
    const char* text = m_object->GetStatusString();
    uint32_t kind = status == ZRK_STATUS_COMPLETED ? 1 : status == ZRK_STATUS_COMPLETED_WITH_ERRORS ? 7 : 5;
    m_status->SetStatusString(kind, text && *text ? text : "Operation Finished", 0);
    m_bar->setRange(0, 100);
    m_bar->setValue(100);
    m_button->setText("Close");
    m_button->setEnabled(true);
    if (!m_closeWhenDone) return;
    if (AcceptsEnd(status))
        accept();
    else
        QDialog::reject();
}

bool ZRK_ProgressDlg::AcceptsEnd(uint32_t) const
{
    return true;
}

// Cancel, Escape and the window's close button all end up here. Once the work has ended, leaving
// counts as accepted; before that it is a cancel, or does nothing if the dialog is not cancelable.
void ZRK_ProgressDlg::reject()
{
    if (m_finished) {
        accept();
        return;
    }
    if (!m_cancelable) return;
    m_canceled = 1;
    m_timer.stop();
    QDialog::reject();
}

void ZRK_ProgressDlg::closeEvent(QCloseEvent* event)
{
    if (!m_finished && !m_cancelable) {
        event->ignore();
        return;
    }
    // The result is left to reject, so closing the window gives the same outcome as the button.
    event->accept();
    reject();
}

void ZRK_ProgressDlg::keyPressEvent(QKeyEvent* event)
{
    // Enter must not end the dialog while the work runs.
    if (!m_finished && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) return;
    QDialog::keyPressEvent(event);
}
