#pragma once
// The log of a network enumeration: its messages in the order they came, for
// the search log views and the progress dialog.
//
// The ready event is the log's lock (an auto-reset event that starts set:
// Wait takes it, Set gives it back); readers that walk the list take it
// around the walk, or use the copying readers below, which take it
// themselves. Message ids start at 1 and never repeat within a log; a
// message of level 5 counts as an error.
//
// Ownership: the log owns its messages. Not copyable (the event would be
// shared); a copy of the messages comes from GetMessages. Thread-safe through
// the ready event.
#include "ZRK_Event.h"
#include "ZRK_List.h"
#include "ZRK_Time.h"

#include <atomic>
#include <cstdint>
#include <vector>

struct tagZRK_NET_ENUM_MESSAGE {
    uint32_t id;
    uint32_t level;   // 2 debug, 3 information, 4 warning, 5 error
    uint64_t absTime; // 100-ns ticks since 1601 UTC
    char text[512];
};

class ZRK_NetEnumLog : public ZRK_List<tagZRK_NET_ENUM_MESSAGE*>
{
  public:
    ZRK_NetEnumLog();
    ~ZRK_NetEnumLog() override;
    ZRK_NetEnumLog(const ZRK_NetEnumLog&) = delete;
    ZRK_NetEnumLog& operator=(const ZRK_NetEnumLog&) = delete;

    ZRK_Event* GetReady() { return &m_ready; }
    uint32_t GetErrorCount() const { return m_errorCount.load(); }
    void SetErrorCount(uint32_t count) { m_errorCount = count; }
    uint32_t GetLastMessageId() const { return m_lastMessageId.load(); }
    void SetLastMessageId(uint32_t id) { m_lastMessageId = id; }

    // Adds a message (the text is cut to 511 bytes); 0 when memory runs out.
    int AddMessage(uint32_t level, const char* text);
    // Copies of the messages with an id above afterId, in order.
    std::vector<tagZRK_NET_ENUM_MESSAGE> GetMessages(uint32_t afterId);
    void ClearAll();

  private:
    ZRK_Event m_ready;
    // Read without the lock by pollers.
    std::atomic<uint32_t> m_errorCount{0};
    std::atomic<uint32_t> m_lastMessageId{0};
};
