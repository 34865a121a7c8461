/*
 * Holds reported messages in a bounded list of heap copies. OnReport turns a report into a record
 * and hands it to AddMessage, which links a copy, updates the counters and lets DropOldest trim
 * the head. Serialize pages through the list by message id, while Deserialize builds a separate
 * list and takes the mutex only to swap it in. The list stores plain pointers, so messages are
 * deleted by hand before their items go. DropOldest and DeleteAll do not lock; their callers hold
 * the mutex.
 */
#include "jobs/ZRK_DebugLog.h"

#include "ZRK_Error.h"
#include "ZRK_Report.h"
#include "ZRK_String.h"
#include "ZRK_Time.h"
#include "base/WPQ_ConfigWalk.h"
#include "base/WPQ_Escape.h"
#include "base/WPQ_TextFile.h"

#include <cstdio>
#include <cstring>

namespace
{

// A new session id per log and per clear, so readers can tell a restarted log.
uint32_t NewSessionId(uint32_t previous)
{
    // Counts whole seconds, so a clear within the same second would repeat the id: with previous
    // 1000 and the clock still at 1000 the result is 1001. The constructor passes 0, so no log
    // starts with session id 0.
    uint32_t id = static_cast<uint32_t>(ZRK_GetAbsTime() / ZRK_TICKS_PER_SECOND);
    return id == previous ? id + 1 : id;
}

} // namespace

ZRK_DebugLog::ZRK_DebugLog(uint32_t maximum) : m_maxMessages(maximum), m_sessionId(NewSessionId(0))
{
    m_valid = m_mutex.IsValidObject() ? 1 : 0;
}

ZRK_DebugLog::~ZRK_DebugLog()
{
    // Takes no lock: no other thread may still use the log once it is being destroyed.
    DeleteAll();
}

void ZRK_DebugLog::DeleteAll()
{
    for (auto* item = m_messages.GetHead(); item; item = item->GetNext())
        delete item->GetValue();
    // The id counter is kept: ids never restart within one log.
    uint32_t next = m_messages.GetNextItemId();
    m_messages.Clear();
    m_messages.SetNextItemId(next);
}

// Deletes from the head until the count fits: with a maximum of 3 and 5 messages held, the two
// oldest go. A maximum of 0 empties the list. The error count is not lowered, so it includes
// messages already dropped.
void ZRK_DebugLog::DropOldest()
{
    while (m_messages.Count() > m_maxMessages) {
        delete m_messages.GetHead()->GetValue();
        m_messages.DeleteHeadItem();
    }
}

uint32_t ZRK_DebugLog::GetMessageCount()
{
    ZRK_MutexLock guard(m_mutex);
    return m_messages.Count();
}

uint32_t ZRK_DebugLog::GetMaxDebugMessage()
{
    ZRK_MutexLock guard(m_mutex);
    return m_maxMessages;
}

void ZRK_DebugLog::SetMaxDebugMessage(uint32_t maximum)
{
    ZRK_MutexLock guard(m_mutex);
    m_maxMessages = maximum;
    DropOldest();
}

uint32_t ZRK_DebugLog::GetErrorCount()
{
    ZRK_MutexLock guard(m_mutex);
    return m_errorCount;
}

void ZRK_DebugLog::SetErrorCount(uint32_t count)
{
    ZRK_MutexLock guard(m_mutex);
    m_errorCount = count;
}

uint32_t ZRK_DebugLog::GetLastMessageId()
{
    ZRK_MutexLock guard(m_mutex);
    return m_lastMessageId;
}

uint32_t ZRK_DebugLog::GetSessionId()
{
    ZRK_MutexLock guard(m_mutex);
    return m_sessionId;
}

void ZRK_DebugLog::SetSessionId(uint32_t id)
{
    ZRK_MutexLock guard(m_mutex);
    m_sessionId = id;
}

int ZRK_DebugLog::GetMessageByPos(uint32_t pos, tagZRK_ERROR_DESCR** message)
{
    ZRK_MutexLock guard(m_mutex);
    return message ? m_messages.GetItemByPos(pos, message) : 0;
}

int ZRK_DebugLog::CopyMessageByPos(uint32_t pos, tagZRK_ERROR_DESCR* message, uint32_t* id)
{
    ZRK_MutexLock guard(m_mutex);
    auto* item = m_messages.GetListItemByPos(pos);
    if (!item || !message) return 0;
    *message = *item->GetValue();
    if (id) *id = item->GetId();
    return 1;
}

int ZRK_DebugLog::AddMessage(const tagZRK_ERROR_DESCR* message, uint32_t id)
{
    if (!message) return 0;
    ZRK_MutexLock guard(m_mutex);
    auto* copy = new tagZRK_ERROR_DESCR(*message);
    // Texts from outside may lack their terminator.
    copy->date[sizeof copy->date - 1] = '\0';
    copy->time[sizeof copy->time - 1] = '\0';
    copy->text[sizeof copy->text - 1] = '\0';
    // With 0xFFFFFFFF the list picks the id and writes it back, so the lines below work with the
    // real id in both cases.
    int added = id == 0xFFFFFFFF ? m_messages.AddItemToTail(copy, &id) : m_messages.AddItemToTail(copy, id);
    if (!added) {
        delete copy;
        return 0;
    }
    // An id given by the caller may run ahead of the counter: 50 while the next id is 10 moves the
    // counter to 51, so later automatic ids do not collide with it.
    if (id >= m_messages.GetNextItemId()) m_messages.SetNextItemId(id + 1);
    m_lastMessageId = id;
    if (message->level >= ZRK_LEVEL_ERROR) ++m_errorCount;
    DropOldest();
    return 1;
}

int ZRK_DebugLog::Clear()
{
    ZRK_MutexLock guard(m_mutex);
    DeleteAll();
    m_errorCount = 0;
    m_sessionId = NewSessionId(m_sessionId);
    return 1;
}

int ZRK_DebugLog::Serialize(ZRK_ConfigObj* obj, uint32_t count, uint32_t lastMessageId)
{
    if (!obj) return 0;
    ZRK_MutexLock guard(m_mutex);
    if (!obj->AddField("SessionId", m_sessionId, 0) || !obj->AddField("LastMessageId", m_lastMessageId, 0) ||
        !obj->AddField("ErrorCount", m_errorCount, 0) || !obj->AddField("MaxMessages", m_maxMessages, 0))
        return 0;
    uint32_t written = 0;
    // Skipped messages do not use up count. With ids 5 to 9 held, lastMessageId 6 and count 2,
    // this writes 7 and 8; a following call with 8 gets 9.
    for (auto* item = m_messages.GetHead(); item && written < count; item = item->GetNext()) {
        if (lastMessageId != 0xFFFFFFFF && item->GetId() <= lastMessageId) continue;
        const tagZRK_ERROR_DESCR* message = item->GetValue();
        ZRK_ConfigObj* child = obj->AddConfigObj("Message");
        if (!child || !child->AddField("Id", item->GetId(), 0) || !child->AddField("Level", message->level, 0) ||
            !child->AddField("Date", message->date, 0) || !child->AddField("Time", message->time, 0) ||
            !child->AddField("Text", message->text, 0))
            return 0;
        ++written;
    }
    return 1;
}

int ZRK_DebugLog::Deserialize(ZRK_ConfigObj* obj)
{
    if (!obj) return 0;
    uint32_t sessionId = 0, lastId = 0xFFFFFFFF, errors = 0;
    // SessionId is the only one of the log's own fields that must be present. MaxMessages is not
    // read: the log keeps its own maximum, and DropOldest applies it to the new messages at the
    // end.
    if (!obj->GetField("SessionId", &sessionId)) return 0;
    obj->GetField("LastMessageId", &lastId);
    obj->GetField("ErrorCount", &errors);
    ZRK_List<tagZRK_ERROR_DESCR*> read;
    int ok = WPQ_ForEachChildObj(obj, "Message", [&](ZRK_ConfigObj* child) {
        tagZRK_ERROR_DESCR message = {};
        uint32_t id = 0;
        if (!child->GetField("Id", &id) || !child->GetField("Level", &message.level)) return 0;
        child->GetField("Date", message.date, sizeof message.date);
        child->GetField("Time", message.time, sizeof message.time);
        if (!child->GetField("Text", message.text, sizeof message.text)) return 0;
        auto* copy = new tagZRK_ERROR_DESCR(message);
        if (read.AddItemToTail(copy, id)) return 1;
        delete copy;
        return 0;
    });
    ZRK_MutexLock guard(m_mutex);
    if (!ok) {
        for (auto* item = read.GetHead(); item; item = item->GetNext())
            delete item->GetValue();
        return 0;
    }
    DeleteAll();
    while (auto* item = read.GetHead()) {
        read.RemoveListItem(item);
        m_messages.AppendListItem(item);
        // DeleteAll kept the id counter and this only raises it: with the counter at 40, messages
        // with ids 7 to 9 leave it there, while an id of 100 moves it to 101.
        if (item->GetId() >= m_messages.GetNextItemId()) m_messages.SetNextItemId(item->GetId() + 1);
    }
    m_sessionId = sessionId;
    m_lastMessageId = lastId;
    m_errorCount = errors;
    DropOldest();
    return 1;
}

std::vector<tagZRK_ERROR_DESCR> ZRK_DebugLog::CopyMessages()
{
    ZRK_MutexLock guard(m_mutex);
    std::vector<tagZRK_ERROR_DESCR> copies;
    copies.reserve(m_messages.Count());
    for (auto* item = m_messages.GetHead(); item; item = item->GetNext())
        copies.push_back(*item->GetValue());
    return copies;
}

std::string ZRK_DebugLog::GetTextReport()
{
    ZRK_MutexLock guard(m_mutex);
    std::string text;
    for (auto* item = m_messages.GetHead(); item; item = item->GetNext()) {
        const tagZRK_ERROR_DESCR* m = item->GetValue();
        // One line per message, whatever bytes its text holds.
        text.append(ZRK_GetLevelTag(m->level)).append(" ").append(m->date).append(" ").append(m->time).append(" ");
        WPQ_Escape::AppendPrintable(text, m->text);
        text.append("\n");
    }
    return text;
}

int ZRK_DebugLog::SaveTextReport(const char* file, uint32_t* err)
{
    // GetTextReport has released the mutex before the file is written, so a slow disk does not
    // hold up threads that add messages.
    const std::string text = GetTextReport();
    return WPQ_WriteTextFile(file, err, [&text](FILE* out) { fwrite(text.data(), 1, text.size(), out); });
}

void ZRK_DebugLog::Show()
{
    ZRK_MutexLock guard(m_mutex);
    for (auto* item = m_messages.GetHead(); item; item = item->GetNext()) {
        const tagZRK_ERROR_DESCR* m = item->GetValue();
        printf("%s %s %s %s\n", ZRK_GetLevelTag(m->level), m->date, m->time, m->text);
    }
}

void ZRK_DebugLog::OnReport(const ZRK_ReportMessage& message)
{
    tagZRK_ERROR_DESCR entry = {};
    entry.level = message.level;
    ZRK_FormatLocalDate(message.absTime, entry.date, sizeof entry.date);
    ZRK_FormatLocalTime(message.absTime, entry.time, sizeof entry.time);
    ZRK_StrnCpy(entry.text, ZRK_UserText(message.text.c_str()), sizeof entry.text);
    // AddMessage takes the mutex itself, so the formatting above runs without it. Its result is
    // ignored: a report that cannot be stored is lost.
    AddMessage(&entry, 0xFFFFFFFF);
}
