#pragma once
// The poll of a dialog that follows the server on a timer of its own (a
// run's progress, a batch run, the periodic jobs), as the main window polls:
// it never waits on the GUI thread, says "not responding" in the dialog's
// status line while the session does not hear from the server, keeps
// waiting as long as the dialog is open, and shows the server's state again
// as soon as it answers (after the session has connected anew, when the
// connection was dropped meanwhile).
//
// Each Start queues one poll on the session's connection (request may make
// several requests and fill what it owns); answered then runs on the GUI
// thread with the request's result when the server answered it, 1 or 0 (a
// refusal, which the dialog judges), and whether it ends a wait. A poll that got no answer, or one that
// is not sent because the session is not connected or does not hear from the
// server, only shows the wait. One poll at a time: a Start while one is in
// hand does nothing.
//
// Owned by its dialog (a child of it); GUI thread only.
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>

class ZRK_ClnSession;
class ZRK_StatusLabel;
class ZRK_VandraInterface;

class ZRK_ClnDialogPoll : public QObject
{
    Q_OBJECT

  public:
    using Request = std::function<int(ZRK_VandraInterface*)>;
    // resumed: the status line said the wait until now (the dialog shows
    // its state anew, whether it changed or not).
    using Answered = std::function<void(int result, int resumed)>;

    // line: the dialog's status line, where the wait is said.
    ZRK_ClnDialogPoll(QObject* dialog, ZRK_ClnSession* session, ZRK_StatusLabel* line);

    // Queues one poll (see above). 1 when queued.
    int Start(Request request, Answered answered);
    // 1 while the status line says the wait (until a poll is answered).
    int IsWaiting() const { return m_waiting; }
    // 1 while a poll is in hand.
    int IsInHand() const { return m_inHand; }
    // The dialog sent a request of its own (a button's): the poll in hand
    // may have been answered before it, so its answer is dropped (the next
    // poll shows what the request did).
    void Invalidate() { ++m_generation; }
    // The wait as the status line says it.
    QString WaitText() const;

  private:
    // Says the wait in the status line (when the session has trouble).
    void ShowWait();
    void SessionChanged();

    ZRK_ClnSession* m_session;
    ZRK_StatusLabel* m_line;
    int m_inHand = 0;
    int m_waiting = 0;
    uint32_t m_generation = 0;
};
