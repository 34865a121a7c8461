#pragma once
// The message log of a program: the newest N reported messages, each with a
// stable id. The server points reporting at it (it is a ZRK_ReportSink) and
// clients read it page by page after the last id they hold.
//
// Ids: a message added with id 0xFFFFFFFF gets the id after the last one;
// ids keep rising across Clear, so a reader that holds an id never mistakes a
// new message for one it has. Clear gives the log a new session id.
//
// Threads: every operation takes the log's mutex, so messages may be added and
// read from several threads at once. GetMessageByPos hands out a pointer into
// the log, valid only until the next add or clear; readers on other threads
// use CopyMessageByPos. Not copyable.
#include "ZRK_ConfigObj.h"
#include "ZRK_List.h"
#include "ZRK_Mutex.h"
#include "ZRK_Object.h"
#include "ZRK_Report.h"

#include <cstdint>
#include <string>
#include <vector>

// One reported message.
struct tagZRK_ERROR_DESCR {
    uint32_t level;  // 2 debug, 3 information, 4 warning, 5 error
    char date[12];   // local "YYYY/MM/DD"
    char time[12];   // local "HH:MM:SS"
    char text[1024]; // longer texts are cut
};

class ZRK_DebugLog : public ZRK_Object, public ZRK_ReportSink
{
  public:
    // An empty log that keeps at most maximum messages.
    explicit ZRK_DebugLog(uint32_t maximum);
    ~ZRK_DebugLog() override;
    ZRK_DebugLog(const ZRK_DebugLog&) = delete;
    ZRK_DebugLog& operator=(const ZRK_DebugLog&) = delete;

    // The list itself, for the owner's single-threaded use.
    ZRK_List<tagZRK_ERROR_DESCR*>* GetMessageList() { return &m_messages; }
    uint32_t GetMessageCount();
    uint32_t GetMaxDebugMessage();
    // Drops the oldest messages beyond the new maximum at once.
    void SetMaxDebugMessage(uint32_t maximum);
    // Error messages (level 5 and above) added since the last Clear.
    uint32_t GetErrorCount();
    void SetErrorCount(uint32_t count);
    // Id of the newest message added; 0xFFFFFFFF before the first.
    uint32_t GetLastMessageId();
    uint32_t GetSessionId();
    void SetSessionId(uint32_t id);

    int GetMessageByPos(uint32_t pos, tagZRK_ERROR_DESCR** message);
    // Copies of every message, oldest first, taken at one moment.
    std::vector<tagZRK_ERROR_DESCR> CopyMessages();
    // Copies the message at pos (0 oldest) and its id (may be null); 0 when none.
    int CopyMessageByPos(uint32_t pos, tagZRK_ERROR_DESCR* message, uint32_t* id);

    // Appends a copy of the message under id (0xFFFFFFFF: the next id) and
    // drops the oldest message when the log is full. 0 for a null message or
    // when no memory.
    int AddMessage(const tagZRK_ERROR_DESCR* message, uint32_t id);
    int Clear();

    // Writes the messages whose ids follow lastMessageId (0xFFFFFFFF: from the
    // oldest kept), at most count of them, oldest first.
    int Serialize(ZRK_ConfigObj* obj, uint32_t count, uint32_t lastMessageId);
    // Replaces the log's messages, ids, counters and session id with those of
    // obj; all or nothing.
    int Deserialize(ZRK_ConfigObj* obj);

    // One line per message, oldest first: level tag, date, time and the text
    // in the printable form of WPQ_Escape (control and odd bytes as "\xHH"),
    // so a text can neither add a line nor hide what it holds.
    std::string GetTextReport();
    // The same text as a file. 0 with err when the file cannot be written.
    int SaveTextReport(const char* file, uint32_t* err = nullptr);
    void Show();

    // Reporting sink: every reported message becomes a log message.
    void OnReport(const ZRK_ReportMessage& message) override;

  private:
    void DropOldest() ZRK_REQUIRES(m_mutex);
    void DeleteAll() ZRK_REQUIRES(m_mutex);

    ZRK_Mutex m_mutex;
    ZRK_List<tagZRK_ERROR_DESCR*> m_messages ZRK_GUARDED_BY(m_mutex);
    uint32_t m_maxMessages ZRK_GUARDED_BY(m_mutex);
    uint32_t m_errorCount ZRK_GUARDED_BY(m_mutex) = 0;
    uint32_t m_lastMessageId ZRK_GUARDED_BY(m_mutex) = 0xFFFFFFFF;
    uint32_t m_sessionId;
};
