#pragma once
// The values of one chart: named values (bytes or file counts), their share
// of the total, and the display list that a painter draws: at most a given
// number of entries, the values that do not fit summed into one "Others"
// entry.
//
// Ownership: both lists own their records (display entries are copies, so
// rebuilding the display list never touches the values). Not copyable: the
// records would be freed twice. One thread at a time.
#include "ZRK_List.h"
#include "ZRK_String.h"

#include <cstdint>

struct tagZRK_CHART_VALUE {
    uint64_t value;           // bytes or files (the chart mode says which)
    double percent;           // share of the chart's total, 0 to 100
    double percentCorrection; // added to the percent where a pie slice is sized (set by painters)
    char name[ZRK_NAME_SIZE];
};

class ZRK_ChartData : public ZRK_Object
{
  public:
    enum : uint32_t { kModeBytes = 0, kModeFiles = 1 };

    ZRK_ChartData() = default;
    ~ZRK_ChartData() override { ClearAll(); }
    ZRK_ChartData(const ZRK_ChartData&) = delete;
    ZRK_ChartData& operator=(const ZRK_ChartData&) = delete;

    const char* GetName() const { return m_name; }
    void SetName(const char* text) { ZRK_StrnCpy(m_name, text ? text : "", sizeof m_name); }
    const char* GetTitle() const { return m_title; }
    void SetTitle(const char* text) { ZRK_StrnCpy(m_title, text ? text : "", sizeof m_title); }
    const char* GetFooter() const { return m_footer; }
    void SetFooter(const char* text) { ZRK_StrnCpy(m_footer, text ? text : "", sizeof m_footer); }
    uint32_t GetChartMode() const { return m_chartMode; }
    void SetChartMode(uint32_t mode) { m_chartMode = mode; }
    ZRK_List<tagZRK_CHART_VALUE*>* GetValueList() { return &m_values; }
    ZRK_List<tagZRK_CHART_VALUE*>* GetDisplayList() { return &m_display; }
    // The sum of the values (set by CalcChartData).
    uint64_t GetTotal() const { return m_total; }

    // Appends a value (the name cut to 259 bytes) with the share the caller
    // knows (CalcChartData works it out anew). 0 when no memory.
    int AddValue(const char* name, uint64_t value, double percent);
    // Works out the total and every value's share of it; with sort the
    // values go largest first (equal values keep their order). Beyond
    // maxValues values, the smallest are summed into one "Others" value
    // (0xFFFFFFFF keeps every value). 0 when no memory.
    int CalcChartData(uint32_t maxValues, int sort);
    // Builds the display list from the values in their order: all of them
    // when at most n, else the first n - 1 and an "Others" entry with the
    // rest. 0 when no memory (the list is then empty).
    int InitDisplayList(uint32_t n);
    // Drops every value and display entry.
    void ClearAll();

    static const char* const kOthers; // "Others"

  private:
    static void DeleteAll(ZRK_List<tagZRK_CHART_VALUE*>* list);
    // A new record; null when no memory.
    static tagZRK_CHART_VALUE* NewValue(const char* name, uint64_t value, double percent);

    char m_name[ZRK_NAME_SIZE] = "";
    char m_title[ZRK_NAME_SIZE] = "";
    char m_footer[ZRK_NAME_SIZE] = "";
    ZRK_List<tagZRK_CHART_VALUE*> m_values;
    ZRK_List<tagZRK_CHART_VALUE*> m_display;
    uint64_t m_total = 0;
    uint32_t m_chartMode = kModeBytes;
};
