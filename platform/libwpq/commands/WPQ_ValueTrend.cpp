/*
 * Keeps a list of heap-allocated time and value records, with a separate pointer into that list
 * for the last one. Copy construction and assignment both rebuild the list record by record
 * through AddValue, and a copy that runs out of memory marks the object through m_valid.
 */
#include "commands/WPQ_ValueTrend.h"

#include "ZRK_OwnedValues.h"
#include "ZRK_String.h"

#include <new>

WPQ_ValueTrend::WPQ_ValueTrend(const WPQ_ValueTrend& other) : ZRK_Object(other)
{
    if (!CopyFrom(other)) m_valid = 0;
}

WPQ_ValueTrend& WPQ_ValueTrend::operator=(const WPQ_ValueTrend& other)
{
    // CopyFrom empties this object first, so assigning it to itself would destroy the records
    // before they were read.
    if (this != &other && !CopyFrom(other)) m_valid = 0;
    return *this;
}

WPQ_ValueTrend::~WPQ_ValueTrend()
{
    ClearAll();
}

void WPQ_ValueTrend::SetTrendString(const char* text)
{
    ZRK_SetText(m_trendString, text);
}

int WPQ_ValueTrend::AddValue(uint64_t absTime, uint64_t value)
{
    tagZRK_TREND_VALUE* record = new (std::nothrow) tagZRK_TREND_VALUE{absTime, value};
    if (!record || !m_values.AddItemToTail(record)) {
        delete record;
        return 0;
    }
    m_lastValue = record;
    return 1;
}

void WPQ_ValueTrend::ClearAll()
{
    ZRK_DeleteValues(m_values);
    m_lastValue = nullptr;
}

int WPQ_ValueTrend::CopyFrom(const WPQ_ValueTrend& other)
{
    ClearAll();
    m_statusCode = other.m_statusCode;
    m_statusTrend = other.m_statusTrend;
    ZRK_SetText(m_trendString, other.m_trendString);
    tagZRK_TREND_VALUE* last = nullptr;
    for (auto* item = other.m_values.GetHead(); item; item = item->GetNext()) {
        if (!AddValue(item->GetValue()->absTime, item->GetValue()->value)) return 0;
        // Each AddValue moves m_lastValue, so the copy matching the source's last record is noted
        // here and restored after the loop.
        if (item->GetValue() == other.m_lastValue) last = m_lastValue;
    }
    // The copy's last value is the copy of the source's last value.
    m_lastValue = last;
    return 1;
}
