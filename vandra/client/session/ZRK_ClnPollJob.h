#pragma once
// One status poll of the client main window: GetStatusEx, and the server's
// debug log after lastDebugMessageId when its newest id differs, with a
// short reply time-out, so that a server that stops answering is noticed
// within it. Run does the network work (on the connection's thread, while
// the GUI thread leaves the connection alone); the window reads the results
// afterwards.
#include "ZRK_ConfigObj.h"
#include "jobs/ZRK_DebugLog.h"

#include <cstdint>
#include <memory>

class ZRK_VandraInterface;

class ZRK_ClnPollJob
{
  public:
    // The most messages one poll fetches.
    static constexpr uint32_t kLogPage = 500;

    ZRK_ClnPollJob(ZRK_VandraInterface* server, uint32_t lastDebugMessageId, uint32_t timeoutMs);
    void Run();

    // 1 when GetStatusEx answered; else timedOut tells a server that did not
    // answer in time from a connection that failed.
    int ok = 0;
    int timedOut = 0;
    std::unique_ptr<ZRK_ConfigObj> status;
    std::unique_ptr<ZRK_ConfigObj> commands;
    std::unique_ptr<ZRK_ConfigObj> monitors;
    // Filled when the log was asked for and came (logFetched 1).
    int logFetched = 0;
    uint32_t logSessionId = 0;
    std::unique_ptr<ZRK_DebugLog> log;

  private:
    ZRK_VandraInterface* m_server;
    uint32_t m_lastDebugMessageId;
    uint32_t m_timeoutMs;
};
