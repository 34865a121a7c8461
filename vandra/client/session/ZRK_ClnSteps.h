#pragma once
// The requests of one action of the main window, sent one after the other
// through the session's connection (ZRK_ClnSession::ServerRequest), with what
// the user is told when one fails.
//
// An action that changes the server in several requests (a command added,
// then its settings set; the commands of an import one after the other)
// either completes or leaves the server as it found it: after each step that
// made something, the action registers how to take it back (OnUndo); when a
// later step fails, Fail sends those undo requests in reverse order and shows
// which step failed, why (the server's reason, or what happened to the
// connection) and what was undone or could not be. Commit keeps what was
// done (the undo requests are forgotten). Report only logs a failure, for
// actions of one request, whose reason reaches the message console.
//
// Made on the action's stack; GUI thread only. The requests run on the
// connection's thread and may only use the interface they are given.
#include <QString>

#include <functional>
#include <vector>

class ZRK_ClnSession;
class ZRK_VandraInterface;

class ZRK_ClnSteps
{
  public:
    using Request = std::function<int(ZRK_VandraInterface*)>;

    // headline: what did not happen, as the box begins ("The command "X"
    // was not added.").
    ZRK_ClnSteps(ZRK_ClnSession* session, const QString& headline);
    ZRK_ClnSteps(const ZRK_ClnSteps&) = delete;
    ZRK_ClnSteps& operator=(const ZRK_ClnSteps&) = delete;

    // Sends one step (step says what it does: "saving the command's
    // settings"). 1 when the server did it; 0 with the step and its reason
    // kept for Fail or Report.
    int Do(const QString& step, const Request& request);
    // Takes a failure the client found itself (a file that does not read)
    // as the failed step. 0.
    int SetFailure(const QString& step, const QString& reason);
    // How to take back what the last step made; what says it ("deleting the
    // command "X"").
    void OnUndo(const QString& what, Request undo);
    // Forgets the undo requests: what was done stays.
    void Commit() { m_undo.clear(); }

    // Undoes (newest first), logs logLine with the failed step and its
    // reason at level 5 and shows the whole story in an "Error" box. 0.
    int Fail(const QString& logLine);
    // Logs logLine with the reason at level 5, nothing else. 0.
    int Report(const QString& logLine);

    const QString& GetFailedStep() const { return m_step; }
    const QString& GetReason() const { return m_reason; }
    // The text Fail showed (empty before).
    const QString& GetMessage() const { return m_message; }

    // Why the last request on server failed: the server's own reason, else
    // what became of the request (refused, unanswered, connection lost).
    static QString ReasonOf(ZRK_VandraInterface* server);
    // A name as the messages quote it: "name".
    static QString Quoted(const char* name);

  private:
    struct Undo {
        QString what;
        Request request;
    };
    // Sends the undo requests; the lines that tell how each went.
    QString RunUndo();

    ZRK_ClnSession* m_session;
    QString m_headline;
    QString m_step;
    QString m_reason;
    QString m_message;
    std::vector<Undo> m_undo;
};
