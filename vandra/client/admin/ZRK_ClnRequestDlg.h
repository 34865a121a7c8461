#pragma once
// The base of the client's dialogs that talk to the server (batch commands,
// batch runs, periodic jobs): their requests through the session's
// connection, each failure logged with its reason, and, for those that
// follow the server on a timer of their own, the timer.
//
// Requests go through ZRK_ClnSession::ServerRequest, never a pointer of the
// dialog's own: a connection dropped meanwhile fails the next request, and a
// new one is used as soon as the window has it. While a request waits, the
// window runs an event loop: the timer's ticks that come meanwhile are
// skipped (Poll is never entered twice). A poll waits for its reply at most
// kPollTimeoutMs, so a server that stopped answering ends it soon.
//
// The timer is started by the derived dialog's FillDialog and killed when
// the dialog closes or is destroyed. Its polls go through the dialog's
// ZRK_ClnDialogPoll (made with the status line): they never wait on the GUI
// thread, and while the server does not answer the status line says so and
// the dialog waits for it. GUI thread only.
#include <QDialog>

#include <cstdint>
#include <functional>

class QCloseEvent;
class QTimerEvent;
class QTreeWidget;
class QVBoxLayout;
class ZRK_ClnDialogPoll;
class ZRK_StatusLabel;
class ZRK_ToolButton;
class ZRK_ClnSession;
class ZRK_VandraInterface;

class ZRK_ClnRequestDlg : public QDialog
{
    Q_OBJECT

  public:
    using Request = std::function<int(ZRK_VandraInterface*)>;

    // How long one poll may wait for its reply.
    static constexpr uint32_t kPollTimeoutMs = 5000;

    ZRK_ClnRequestDlg(QWidget* parent, ZRK_ClnSession* session);
    ~ZRK_ClnRequestDlg() override;

    // 1 while the timer runs.
    int IsPolling() const { return m_timerId != -1 ? 1 : 0; }

  protected:
    // Starts the timer (ms between ticks). 1 when it runs.
    int StartPolling(int ms);
    void StopPolling();
    // One tick; not called while a request of the dialog or a poll of
    // m_poll waits.
    virtual void Poll() {}

    // Sends request (step says what it does: "reading the periodic jobs") on
    // the session's connection. A failure is logged at level 5 with logLine,
    // the step and why it failed (the server's reason, or what became of the
    // request), unless logLine is null. 1 when the server did it.
    int Send(const char* step, const char* logLine, const Request& request);
    // The same with the poll's reply time-out.
    int SendPoll(const char* step, const char* logLine, const Request& request);
    // 1 when the last failed request got no answer at all (the connection
    // is gone or the server did not answer in time).
    int LastFailureUnanswered() const { return m_unanswered; }

    // The parts of these dialogs, top to bottom: the status line (48 high,
    // showing text with the icon of kind; m_poll says the waits there), the list with a sunken line
    // under it, and the row of Add, Edit and Delete, a stretch and the
    // button that ends the dialog (closeText; it has the focus). The
    // caller connects the buttons.
    ZRK_StatusLabel* AddStatusLine(QVBoxLayout* layout, uint32_t kind, const char* text);
    void AddList(QVBoxLayout* layout, QTreeWidget* list);
    struct EditButtons {
        ZRK_ToolButton* add;
        ZRK_ToolButton* edit;
        ZRK_ToolButton* remove;
        ZRK_ToolButton* close;
    };
    EditButtons AddEditButtons(QVBoxLayout* layout, const char* closeText);

    void timerEvent(QTimerEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;

    ZRK_ClnSession* m_session;
    // The timer's polls (null until AddStatusLine).
    ZRK_ClnDialogPoll* m_poll = nullptr;

  private:
    int m_timerId = -1;
    int m_busy = 0;
    int m_unanswered = 0;
};
