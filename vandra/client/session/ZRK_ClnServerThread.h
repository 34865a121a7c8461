#pragma once
// The client's connection thread: runs the network work of the session
// (connecting and logging in, the status poll, requests of its actions) off
// the GUI thread, one job at a time in the order given, so that a server that
// stops answering never freezes the window.
//
// A job is a pair: work, run on the thread, and done, run afterwards on the
// GUI thread (from the event loop, or at once by Finish). The work must
// touch only what the job owns or what the GUI thread leaves alone until
// done runs (the connection in hand: see ZRK_ClnSession). done may be empty.
//
// Run is the form for a caller that needs the result before it goes on: the
// window keeps painting while it waits (user input is held back), shows a
// busy cursor, and after a moment a small modal window with waitText and a
// Cancel button. Cancel calls the caller's cancel (which ends the work
// early, e.g. by shutting the connection's transport down) and Run returns
// once the work has ended; without a cancel, Run returns at once and the
// work goes on alone (it must then own everything it touches).
//
// Threads: every member but the work runs on the GUI thread.
#include "ZRK_StdMutex.h"
#include "ZRK_ThreadSafety.h"

#include <QObject>
#include <QString>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <thread>

class QWidget;

class ZRK_ClnServerThread : public QObject
{
    Q_OBJECT

  public:
    using Work = std::function<void()>;

    // How long Run keeps the window without its waiting window.
    static constexpr int kWaitShowMs = 700;

    explicit ZRK_ClnServerThread(QObject* parent = nullptr);
    // Waits for the jobs in hand (their done is not run) and ends the thread:
    // the owner first ends blocked work (a transport's Shutdown).
    ~ZRK_ClnServerThread() override;
    ZRK_ClnServerThread(const ZRK_ClnServerThread&) = delete;
    ZRK_ClnServerThread& operator=(const ZRK_ClnServerThread&) = delete;

    // Queues a job; its done runs once every job queued before it has run its
    // own. Never blocks.
    void Start(Work work, Work done);
    // 1 while a job is queued, runs, or waits for its done.
    int IsBusy() const { return m_pending > 0 ? 1 : 0; }
    // Waits (blocking, at most ms; 0xFFFFFFFF: for as long as it takes) until
    // every job has run its work, then runs their done in order. 1 when none
    // is left, 0 when the wait ended first.
    int Finish(uint32_t ms);
    // The same, the window painted meanwhile (user input is held back, as in
    // Run): for a caller on the GUI thread that must not freeze the window
    // while a job waits for a server that stopped answering.
    int Settle(int ms);
    // Queues work and returns once it has run (see above); the jobs queued
    // before it run their done first. 1 when the work ran to its end without
    // a Cancel, 0 after a Cancel. parent may be null; cancel may be empty.
    int Run(Work work, QWidget* parent, const QString& waitText, const Work& cancel);

  signals:
    // A job's done has run (on the GUI thread).
    void JobDone();

  private:
    struct Job {
        Work work;
        Work done;
        bool finished = false;
    };

    void ThreadMain();
    bool AllFinished() const ZRK_REQUIRES(m_mutex);
    // Runs the done of the finished jobs at the head, in order. Invoked by
    // name from the thread: Qt then builds the queued call itself (see
    // ZRK_ClsGui::RunThreadEnded).
    Q_INVOKABLE void Deliver();

    ZRK_StdMutex m_mutex;
    std::condition_variable m_wake;     // the thread: a job came or the end
    std::condition_variable m_finished; // Finish: a job's work ended
    std::deque<Job> m_jobs ZRK_GUARDED_BY(m_mutex);
    bool m_stop ZRK_GUARDED_BY(m_mutex) = false;
    // Jobs whose done has not run yet (GUI thread only).
    int m_pending = 0;
    std::thread m_thread;
};
