/*
 * Runs an action's server requests and turns a failure into log entries and a message box. Do
 * passes a request through the session and, on failure, leaves the step and its reason in m_step
 * and m_reason. Fail and Report only read those two, so a failing Do or a SetFailure has to come
 * before them.
 */
#include "session/ZRK_ClnSteps.h"

#include "ZRK_Error.h"
#include "ZRK_Report.h"
#include "base/WPQ_Prompter.h"
#include "protocol/ZRK_VandraInterface.h"
#include "session/ZRK_ClnSession.h"

namespace
{

const char* const kNotConnected = "the client is not connected to Vandra Server (the connection was lost)";

} // namespace

ZRK_ClnSteps::ZRK_ClnSteps(ZRK_ClnSession* session, const QString& headline) : m_session(session), m_headline(headline)
{
}

QString ZRK_ClnSteps::ReasonOf(ZRK_VandraInterface* server)
{
    // The most specific reason wins: the server's own text, then a bare refusal. The transport is
    // looked at only when no answer came.
    if (server->GetServerError()[0]) return QString::fromUtf8(server->GetServerError());
    if (server->WasAnswered()) return "Vandra Server refused the request";
    if (!server->GetNetTransport()->IsConnected()) return "the connection to Vandra Server was lost";
    return QString("Vandra Server did not answer (%1)")
        .arg(QString::fromUtf8(ZRK_GetErrorDescr(server->GetNetTransport()->GetLastError())));
}

QString ZRK_ClnSteps::Quoted(const char* name)
{
    return QString("\"%1\"").arg(QString::fromUtf8(name));
}

int ZRK_ClnSteps::Do(const QString& step, const Request& request)
{
    int ran = 0;
    QString reason;
    // The request's reason is read where it ran, before another request
    // could replace it.
    const int done = m_session->ServerRequest([&](ZRK_VandraInterface* server) {
        // Stays 0 when the session never ran the request; the failure is then told as
        // kNotConnected.
        ran = 1;
        const int ok = request(server);
        if (!ok) reason = ReasonOf(server);
        return ok;
    });
    if (done) return 1;
    return SetFailure(step, ran && !reason.isEmpty() ? reason : QString(kNotConnected));
}

int ZRK_ClnSteps::SetFailure(const QString& step, const QString& reason)
{
    m_step = step;
    // The reason ends the sentence the message puts it in.
    m_reason = reason.trimmed();
    // Fail adds its own full stop, so "Access denied." is kept as "Access denied".
    while (m_reason.endsWith('.'))
        m_reason.chop(1);
    return 0;
}

void ZRK_ClnSteps::OnUndo(const QString& what, Request undo)
{
    m_undo.push_back({what, std::move(undo)});
}

QString ZRK_ClnSteps::RunUndo()
{
    QString told;
    while (!m_undo.empty()) {
        // Taken off the list before it runs, so a failing undo is not tried twice.
        Undo undo = std::move(m_undo.back());
        m_undo.pop_back();
        // A separate object takes the undo's failure; Do on this one would overwrite the m_step
        // and m_reason that Fail has yet to show.
        ZRK_ClnSteps attempt(m_session, QString());
        if (attempt.Do(undo.what, undo.request))
            told += QString("\nUndo: %1 - done.").arg(undo.what);
        else
            told += QString("\nUndo: %1 - failed: %2.").arg(undo.what, attempt.GetReason());
    }
    return told;
}

int ZRK_ClnSteps::Fail(const QString& logLine)
{
    Report(logLine);
    const QString undone = RunUndo();
    m_message = QString("%1\n\nThe step that failed: %2.\nWhy: %3.").arg(m_headline, m_step, m_reason);
    if (!undone.isEmpty()) {
        // undone already starts with a line break, so this one makes a blank line before the undo
        // lines.
        m_message += "\n" + undone;
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_WARNING, "%s", undone.trimmed().toUtf8().constData());
    }
    WPQ_Prompter::Critical(m_session->GetWindow(), m_message);
    return 0;
}

int ZRK_ClnSteps::Report(const QString& logLine)
{
    ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "%s (%s: %s)", logLine.toUtf8().constData(),
                                              m_step.toUtf8().constData(), m_reason.toUtf8().constData());
    return 0;
}
