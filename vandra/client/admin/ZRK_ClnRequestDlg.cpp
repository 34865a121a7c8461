/*
 * Carries a derived dialog's requests and its timer. Send runs a blocking request and marks the
 * dialog busy; timerEvent checks that mark and the poll in hand before it calls Poll, so a derived
 * dialog needs no check of its own. StopPolling is reached from the destructor, closeEvent and
 * done, so it has to bear repeated calls. AddStatusLine also creates the poll object.
 */
#include "admin/ZRK_ClnRequestDlg.h"

#include "base/WPQ_DialogKit.h"
#include "protocol/ZRK_VandraInterface.h"
#include "session/ZRK_ClnDialogPoll.h"
#include "session/ZRK_ClnSession.h"
#include "session/ZRK_ClnSteps.h"
#include "widgets/ZRK_StatusLabel.h"
#include "widgets/ZRK_ToolButton.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QTimerEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

ZRK_ClnRequestDlg::ZRK_ClnRequestDlg(QWidget* parent, ZRK_ClnSession* session) : QDialog(parent), m_session(session) {}

ZRK_ClnRequestDlg::~ZRK_ClnRequestDlg()
{
    StopPolling();
}

int ZRK_ClnRequestDlg::StartPolling(int ms)
{
    StopPolling();
    m_timerId = startTimer(ms);
    // startTimer returns 0 on failure, while -1 means no timer here; without the change IsPolling
    // would report a timer that does not exist.
    if (m_timerId == 0) m_timerId = -1;
    return IsPolling();
}

void ZRK_ClnRequestDlg::StopPolling()
{
    if (m_timerId != -1) killTimer(m_timerId);
    m_timerId = -1;
}

int ZRK_ClnRequestDlg::Send(const char* step, const char* logLine, const Request& request)
{
    // answered is set only when the request itself runs. A step that fails before that leaves it
    // 0, so the failure counts as unanswered. A success returns earlier and leaves m_unanswered as
    // the previous failure set it.
    ZRK_ClnSteps steps(m_session, QString());
    int answered = 0;
    m_busy = 1;
    if (m_poll) m_poll->Invalidate();
    const int ok = steps.Do(QString::fromUtf8(step), [&](ZRK_VandraInterface* server) {
        const int done = request(server);
        answered = server->WasAnswered();
        return done;
    });
    m_busy = 0;
    if (ok) return 1;
    m_unanswered = answered ? 0 : 1;
    if (logLine) steps.Report(QString::fromUtf8(logLine));
    return 0;
}

int ZRK_ClnRequestDlg::SendPoll(const char* step, const char* logLine, const Request& request)
{
    return Send(step, logLine, [&request](ZRK_VandraInterface* server) {
        // The time-out is changed inside the request, around this one call, and put back whatever
        // the request returned, so later requests on the same connection keep their usual wait.
        const uint32_t usual = server->GetReplyTimeout();
        server->SetReplyTimeout(kPollTimeoutMs);
        const int done = request(server);
        server->SetReplyTimeout(usual);
        return done;
    });
}

void ZRK_ClnRequestDlg::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timerId) {
        QDialog::timerEvent(event);
        return;
    }
    // A request of the dialog still waits: the tick after it polls.
    if (!m_busy && !(m_poll && m_poll->IsInHand())) Poll();
}

void ZRK_ClnRequestDlg::closeEvent(QCloseEvent* event)
{
    StopPolling();
    QDialog::closeEvent(event);
}

// accept and reject end here without a close event, so the timer has to be stopped here too.
void ZRK_ClnRequestDlg::done(int result)
{
    StopPolling();
    QDialog::done(result);
}

ZRK_StatusLabel* ZRK_ClnRequestDlg::AddStatusLine(QVBoxLayout* layout, uint32_t kind, const char* text)
{
    auto* status = new ZRK_StatusLabel(this);
    status->setFixedHeight(48);
    status->SetStatusString(kind, text);
    layout->addWidget(status);
    m_poll = new ZRK_ClnDialogPoll(this, m_session, status);
    return status;
}

void ZRK_ClnRequestDlg::AddList(QVBoxLayout* layout, QTreeWidget* list)
{
    layout->addWidget(list, 1);
    WPQ_DialogKit::AddLine(this, layout, 10);
}

ZRK_ClnRequestDlg::EditButtons ZRK_ClnRequestDlg::AddEditButtons(QVBoxLayout* layout, const char* closeText)
{
    EditButtons b;
    b.add = new ZRK_ToolButton(this, "Add", "add_blue_16px.png", 60);
    b.edit = new ZRK_ToolButton(this, "Edit", "options_16px.png", 60);
    b.remove = new ZRK_ToolButton(this, "Delete", "close_16px.png", 68);
    b.close = new ZRK_ToolButton(this, closeText, nullptr, 60);
    auto* row = new QHBoxLayout();
    row->addWidget(b.add);
    row->addWidget(b.edit);
    row->addWidget(b.remove);
    row->addStretch(1);
    row->addWidget(b.close);
    layout->addLayout(row);
    b.close->setFocus();
    return b;
}
