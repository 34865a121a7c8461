#pragma once
// The value history of a command (its space trend): one record per value,
// the last one at hand, and the trend read from them.
//
// Owns its records; copies are deep. No lock.
#include "ZRK_List.h"
#include "ZRK_Object.h"

#include <cstdint>

// One value of a history: when it was taken (absolute time) and the value.
struct tagZRK_TREND_VALUE {
    uint64_t absTime;
    uint64_t value;
};

class WPQ_ValueTrend : public ZRK_Object
{
  public:
    enum : uint32_t { kTextSize = 260 };

    WPQ_ValueTrend() = default;
    WPQ_ValueTrend(const WPQ_ValueTrend& other);
    WPQ_ValueTrend& operator=(const WPQ_ValueTrend& other);
    ~WPQ_ValueTrend() override;

    uint32_t GetStatusCode() const { return m_statusCode; }
    void SetStatusCode(uint32_t code) { m_statusCode = code; }
    double GetStatusTrend() const { return m_statusTrend; }
    void SetStatusTrend(double trend) { m_statusTrend = trend; }
    const char* GetTrendString() const { return m_trendString; }
    void SetTrendString(const char* text);
    // The newest record, or null.
    tagZRK_TREND_VALUE* GetLastValue() const { return m_lastValue; }
    ZRK_List<tagZRK_TREND_VALUE*>* GetValues() { return &m_values; }
    // Appends a record and makes it the last value; 0 when memory runs out.
    int AddValue(uint64_t absTime, uint64_t value);
    void ClearAll();

  private:
    int CopyFrom(const WPQ_ValueTrend& other);

    uint32_t m_statusCode = 0;
    double m_statusTrend = 0;
    char m_trendString[kTextSize] = "";
    tagZRK_TREND_VALUE* m_lastValue = nullptr;
    ZRK_List<tagZRK_TREND_VALUE*> m_values;
};
