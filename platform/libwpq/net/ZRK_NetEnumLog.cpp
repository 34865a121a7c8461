/*
 * Collects messages under an event used as a lock and hands out copies. AddMessage numbers and
 * appends, GetMessages lets a poller fetch what came after the last id it saw, and ClearAll
 * empties the list.
 */
#include "net/ZRK_NetEnumLog.h"

#include "ZRK_OwnedValues.h"
#include "ZRK_Report.h"
#include "ZRK_String.h"

#include <new>

ZRK_NetEnumLog::ZRK_NetEnumLog() : m_ready(0, 1)
{
    m_valid = m_ready.GetValidFlag() == 1 ? 1 : 0;
}

ZRK_NetEnumLog::~ZRK_NetEnumLog()
{
    ZRK_DeleteValues(*this);
}

int ZRK_NetEnumLog::AddMessage(uint32_t level, const char* text)
{
    auto* message = new (std::nothrow) tagZRK_NET_ENUM_MESSAGE();
    if (!message) return 0;
    message->level = level;
    message->absTime = ZRK_GetAbsTime();
    ZRK_StrnCpy(message->text, text, sizeof message->text);
    m_ready.Wait(ZRK_INFINITE);
    // Numbered under the lock, so list order and id order agree; a failed append leaves a gap in
    // the ids.
    message->id = ++m_lastMessageId;
    int added = AddItemToTail(message, message->id);
    if (added && level >= ZRK_LEVEL_ERROR) ++m_errorCount;
    m_ready.Set();
    if (!added) delete message;
    return added;
}

std::vector<tagZRK_NET_ENUM_MESSAGE> ZRK_NetEnumLog::GetMessages(uint32_t afterId)
{
    std::vector<tagZRK_NET_ENUM_MESSAGE> copies;
    m_ready.Wait(ZRK_INFINITE);
    for (auto* item = GetHead(); item; item = item->GetNext())
        if (item->GetValue()->id > afterId) copies.push_back(*item->GetValue());
    m_ready.Set();
    return copies;
}

void ZRK_NetEnumLog::ClearAll()
{
    m_ready.Wait(ZRK_INFINITE);
    ZRK_DeleteValues(*this);
    // m_lastMessageId is kept, so a poller's afterId still works after a clear.
    m_errorCount = 0;
    m_ready.Set();
}
