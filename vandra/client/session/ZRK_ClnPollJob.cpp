/*
 * Borrows the connection for one poll: shortens its reply time-out, asks for the status, fetches
 * new log messages if there are any, and puts the time-out back.
 */
#include "session/ZRK_ClnPollJob.h"

#include "ZRK_Error.h"
#include "protocol/ZRK_VandraInterface.h"

ZRK_ClnPollJob::ZRK_ClnPollJob(ZRK_VandraInterface* server, uint32_t lastDebugMessageId, uint32_t timeoutMs)
    : m_server(server), m_lastDebugMessageId(lastDebugMessageId), m_timeoutMs(timeoutMs)
{
}

void ZRK_ClnPollJob::Run()
{
    const uint32_t usual = m_server->GetReplyTimeout();
    m_server->SetReplyTimeout(m_timeoutMs);
    ZRK_ConfigObj *s = nullptr, *c = nullptr, *m = nullptr;
    ok = m_server->GetStatusEx(&s, &c, &m);
    if (ok) {
        status.reset(s);
        commands.reset(c);
        monitors.reset(m);
        uint32_t newest = 0;
        status->GetField("LastDebugMessageId", &newest);
        // Tests for a difference, not for growth: with 40 as the last id, both 42 and 3 cause a
        // fetch.
        if (newest != m_lastDebugMessageId) {
            log = std::make_unique<ZRK_DebugLog>(kLogPage);
            logFetched = m_server->GetDebugLog(m_lastDebugMessageId, kLogPage, &logSessionId, log.get());
        }
    } else {
        timedOut = m_server->GetNetTransport()->GetLastError() == ZRK_ERR_TIMEOUT ? 1 : 0;
    }
    // Reached on success and failure alike, so later requests get their usual time-out.
    m_server->SetReplyTimeout(usual);
}
