#pragma once
// The client's session with one server: the connection and its thread, the
// copies of the server's two configurations, what the login told (user id,
// permissions, product, version, hosts, service account), the connection's
// state as the user reads it, and the status poll that keeps that state
// true. The main window owns it and shows it; every dialog that talks to the
// server is given it and sends its requests here, never through a pointer
// of its own.
//
// One poll, one truth. The window's tick polls the server through the
// session (StartPoll) whether a dialog is open or not; a poll in hand for
// longer than kSlowPollMs shows the server as not responding, one that gets
// no answer within kPollTimeoutMs drops the connection, and the window
// connects again. StateChanged tells every change of the state: the window
// writes it in its status bar, a dialog that polls says it in its own status
// line, so the user reads the same thing wherever they look.
//
// Threads and the connection. Everything here runs on the GUI thread but
// the network work, which runs on the connection's thread
// (ZRK_ClnServerThread), one job at a time, so that a server that stops
// answering never freezes a window. Who may use the connection is one state
// (Link), and the session keeps its rules itself:
// - The connection exists exactly while IsConnected. Requests go through the
//   connection's thread: ServerRequest sends one and waits for it with the
//   window painted; StartRequest queues one and returns at once (for a
//   dialog's poll, which must not wait). A request waits for a poll in hand
//   (CheckConnected), and no poll starts meanwhile: it goes first.
// - The connection may be dropped (a failed poll) whenever the GUI thread
//   runs an event loop: a dialog's exec, a wait in ServerRequest or in
//   CheckConnected itself. Code that runs one calls CheckConnected again
//   afterwards; nothing keeps the connection across but a Loan.
// - While an action lends the server copies to a dialog it holds a Borrow:
//   a connection made anew meanwhile leaves the copies as they are (the new
//   server's come in when the last Borrow ends), and IsSameConnection tells
//   the action that its edits may not go back.
// - A Loan hands the connection to another thread (the report loader), once
//   the poll and the requests in hand have ended. Until it ends no poll
//   starts and requests are refused (ServerRequest 0, StartRequest done(0,
//   0)); a drop meanwhile shuts the connection's transport down at once (the
//   thread's work on it fails) and deletes it when the loan ends.
#include "config/WPQ_Config.h"
#include "config/ZRK_ClsConfigUser.h"
#include "engine/WPQ_Product.h"
#include "session/ZRK_ClnConnectJob.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QSocketNotifier;
class WPQ_MainWindow;
class ZRK_ClnActions;
class ZRK_ClnPollJob;
class ZRK_ClnServerThread;
class ZRK_ConfigObj;
class ZRK_VandraInterface;

class ZRK_ClnSession : public QObject
{
    Q_OBJECT

  public:
    using Request = std::function<int(ZRK_VandraInterface*)>;
    // result: the request's; answered: the server answered it (0 also when
    // the connection was dropped before it could be sent).
    using Done = std::function<void(int result, int answered)>;

    // Poll time-out: a server that has not answered a status poll within it
    // is shown as not responding and the connection is made again.
    static constexpr uint32_t kPollTimeoutMs = 5000;
    // A poll in hand for longer shows the server as not responding already.
    static constexpr int kSlowPollMs = 1500;

    // window: the parent of the session's boxes and waits; options: the
    // program's command line, which the dialogs read. Both outlive it.
    ZRK_ClnSession(WPQ_MainWindow* window, ZRK_ConfigObj* options);
    // Ends the connection's thread first: no job outlives what it uses.
    ~ZRK_ClnSession() override;
    ZRK_ClnSession(const ZRK_ClnSession&) = delete;
    ZRK_ClnSession& operator=(const ZRK_ClnSession&) = delete;

    // Who may use the connection: the session's one state.
    enum class Link {
        kDown,    // no connection
        kIdle,    // connected; requests go through the connection's thread
        kPolling, // the status poll is on the connection's thread
        kAwaited, // ... and a request of the GUI thread waits for it: no poll starts
        kClaimed, // the caller that waited (for the poll, or a loan for every
                  // job in hand) goes first: no poll starts
        kLent,    // a Loan has the connection: no poll, no request
    };
    Link GetLink() const { return m_link; }

    // ---- the connection ----------------------------------------------------------
    // 1 while there is a connection, also while it is lent.
    int IsConnected() const { return m_link != Link::kDown ? 1 : 0; }
    // 1 when the GUI thread may send (after a poll in hand has ended);
    // otherwise 0: while the connection is lent, or after the "not
    // connected" box when showMessage is not 0 and there is none.
    int CheckConnected(int showMessage);
    // Runs request on the connection's thread and returns its result, the
    // window painted meanwhile (ZRK_ClnServerThread::Run). 0 without running
    // it when not connected or lent; 0 when the user cancelled the wait (the
    // connection is then dropped: its state is unknown). Call CheckConnected
    // again afterwards before the next request.
    int ServerRequest(const Request& request);
    // Queues request on the connection's thread and returns at once; done
    // runs on the GUI thread afterwards unless context was destroyed
    // meanwhile. Not connected or lent: done(0, 0) at once. The request may
    // only use what it owns and the interface it is given. A request that
    // timed out tells what a poll that timed out tells: the server is not
    // responding, and the connection is dropped (to be made anew).
    void StartRequest(QObject* context, Request request, Done done);
    // Takes the connection of a job that connected and what its login told
    // (a connection in hand is dropped first). The server copies come in at
    // once, or when the last Borrow ends. 1.
    int Attach(ZRK_ClnConnectJob* job);
    // Drops the connection and shows state (the invitation to connect when
    // empty); Dropped follows. Work in hand on it ends first; a lent
    // connection has its transport shut down now and is deleted when its
    // loan ends. 1.
    int Drop(const QString& state = QString());
    // Reads the server's two configurations into the copies. 1 when both
    // were read.
    int LoadServerConfig();
    // Counts the connections made and dropped: a job of an older one is no
    // longer the session's.
    uint32_t GetSerial() const { return m_serial; }
    // Makes the jobs in hand no longer the session's (a connect of the
    // window's own that replaces them).
    void ForgetJobs() { ++m_serial; }
    // The connection's thread, for the window's connect attempts.
    ZRK_ClnServerThread* GetThread() const { return m_thread.get(); }

    // ---- the state as the user reads it ---------------------------------------------
    // icon: a resource name (null: the idle icon); text: empty for the
    // invitation to connect. Emits StateChanged.
    void SetState(const char* icon, const QString& text);
    const char* GetStateIcon() const { return m_stateIcon; }
    // The state's text, the invitation to connect when none was set.
    QString GetStateText() const;
    // 1 while connected and no poll waits longer than kSlowPollMs.
    int IsResponding() const { return IsConnected() && m_trouble.isEmpty() ? 1 : 0; }
    // Why the server is not heard from ("Vandra Server @ ... is not
    // responding", "The connection to Vandra Server @ ... was lost"), from
    // the moment a poll waits too long or failed until a poll answers or a
    // connection is made anew; empty while it answers.
    const QString& GetTrouble() const { return m_trouble; }

    // ---- the poll ----------------------------------------------------------------
    // Queues one status poll (debug log after lastDebugMessageId) unless one
    // is in hand, a request waits to go first, the connection is lent or
    // there is none (Link kIdle only). Its end: Polled with the results, or
    // the connection dropped. 1 when queued.
    int StartPoll(uint32_t lastDebugMessageId);
    // One poll, waited for: 1 after Polled, 0 when not connected or it
    // failed (the connection is then dropped).
    int PollNow(uint32_t lastDebugMessageId);
    // Shows a poll in hand for longer than kSlowPollMs as not responding
    // (once). Called by the window's tick.
    void CheckSlowPoll();
    int IsPollRunning() const { return m_link == Link::kPolling || m_link == Link::kAwaited ? 1 : 0; }

    // Holds off replacing the server copies while an action lends them to a
    // dialog (see above). Made on the action's stack.
    class Borrow
    {
      public:
        explicit Borrow(ZRK_ClnSession* session);
        ~Borrow();
        Borrow(const Borrow&) = delete;
        Borrow& operator=(const Borrow&) = delete;
        // 1 when the connection of the start is still the one in hand.
        int IsSameConnection() const;

      private:
        ZRK_ClnSession* m_session;
        uint32_t m_serial;
    };

    // Hands the connection to another thread while it lives. Made on the
    // stack of the one who starts the thread, before it.
    class Loan
    {
      public:
        // Waits for the work in hand on the connection (the poll, requests
        // of dialogs; the window painted, no poll starting meanwhile), then
        // takes the connection: none when there is none or it is lent.
        explicit Loan(ZRK_ClnSession* session);
        // Gives the connection back; one the session dropped meanwhile is
        // deleted now. The thread it was lent to has ended.
        ~Loan();
        Loan(const Loan&) = delete;
        Loan& operator=(const Loan&) = delete;
        // The connection lent; null when none was, and once the session
        // dropped it (the object lives on until the loan ends, its transport
        // shut down, so a thread that still holds it ends on an error).
        ZRK_VandraInterface* GetServer() const;

      private:
        ZRK_ClnSession* m_session;
        uint32_t m_serial = 0; // the connection's, when one was lent
        bool m_lent = false;
    };
    // 1 while a Loan has the connection.
    int IsLent() const { return m_link == Link::kLent ? 1 : 0; }

    // ---- what the login told ---------------------------------------------------------
    WPQ_Config* GetServerConfig() { return &m_serverConfig; }
    ZRK_ClsConfigUser* GetServerUserConfig() { return &m_serverUserConfig; }
    ZRK_ConfigObj* GetOptions() const { return m_options; }
    uint32_t GetClientUserId() const { return m_login.clientUserId; }
    uint32_t GetUserPermissions() const { return m_login.permissions; }
    uint32_t GetServerProductType() const { return m_login.productType; }
    const char* GetServerProductName() const { return m_serverProductName; }
    const char* GetServerVersion() const { return m_login.version; }
    const char* GetServerHostName() const { return m_login.hostName; }
    // 1 when the server's service runs under the system account.
    int IsSystemAccount() const { return m_serverSystemAccount; }
    // 1 when the server runs on this machine.
    int IsLocalServer() const { return m_localServer; }
    // 1 while connected over the server's local socket as this account.
    int IsLocalLogin() const { return m_localLogin; }
    // Where the connection goes ("local:<socket>" or "host:port") and as whom.
    const QString& GetPlace() const { return m_place; }
    const QString& GetLoginUser() const { return m_loginUser; }

    // ---- the window's actions that dialogs start ---------------------------------------
    // Null until the window sets them.
    ZRK_ClnActions* GetActions() const { return m_actions; }
    void SetActions(ZRK_ClnActions* actions) { m_actions = actions; }
    // The parent of boxes about the session.
    WPQ_MainWindow* GetWindow() const { return m_window; }

    // The warning that the server's service cannot reach network shares.
    static void ShowSystemAccountWarning(QWidget* parent);

  signals:
    // The state changed (SetState).
    void StateChanged();
    // The connection was dropped; the views of the server empty.
    void Dropped();
    // A poll answered: job holds its results while the signal runs.
    void Polled(ZRK_ClnPollJob* job);
    // The server sent something unasked between two polls (it went, or a
    // late reply came): a poll at once tells which.
    void Activity();

  private:
    // Waits, the window painted and no poll starting, until the poll in
    // hand has ended (everyJob: every job of the connection's thread). 1
    // when the GUI thread may send then.
    int WaitForConnection(int everyJob);
    // The poll's end on the GUI thread: a request that waited goes first.
    void PollEnded();
    // The loans: the connection taken (1, its serial) and given back.
    int Lend(uint32_t* serial);
    void EndLoan(uint32_t serial);
    ZRK_VandraInterface* LentServer(uint32_t serial) const;
    // The watch of the connection on again, unless something else uses it.
    void ResumeWatch();
    int FinishPoll(ZRK_ClnPollJob* job, uint32_t serial);
    void WatchConnection();
    void ConnectionActivity();
    // The copies from the last connect, taken in when no Borrow holds them.
    void TakePendingCopies();

    WPQ_MainWindow* m_window;
    ZRK_ConfigObj* m_options;
    ZRK_ClnActions* m_actions = nullptr;
    std::unique_ptr<ZRK_ClnServerThread> m_thread;
    Link m_link = Link::kDown;
    // The connection, while not kDown.
    std::unique_ptr<ZRK_VandraInterface> m_server;
    // Connections dropped while lent, by the serial they were lent under:
    // each goes when its loan ends.
    std::vector<std::pair<uint32_t, std::unique_ptr<ZRK_VandraInterface>>> m_dropped;
    uint32_t m_serial = 0;
    // The Borrows of the server copies (not of the connection).
    int m_borrowCount = 0;
    // Since when the poll in hand runs; the server shows as not responding
    // (m_trouble) once it waits longer than kSlowPollMs.
    QElapsedTimer m_pollClock;
    QSocketNotifier* m_watch = nullptr;
    QElapsedTimer m_lastActivity;

    // The server did not answer in time: the trouble and the connection dropped.
    void LoseServer(int timedOut);

    const char* m_stateIcon = nullptr;
    QString m_stateText;
    QString m_trouble;

    WPQ_Config m_serverConfig{WPQ_PRODUCT_SERVER};
    ZRK_ClsConfigUser m_serverUserConfig;
    // The copies of a connect made while a Borrow held the others.
    std::unique_ptr<WPQ_Config> m_pendingConfig;
    std::unique_ptr<ZRK_ClsConfigUser> m_pendingUserConfig;
    ZRK_ClnConnectJob::Login m_login;
    int m_serverSystemAccount = 0;
    int m_localServer = 0;
    int m_localLogin = 0;
    char m_serverProductName[260] = "";
    QString m_place;
    QString m_loginUser;
};
