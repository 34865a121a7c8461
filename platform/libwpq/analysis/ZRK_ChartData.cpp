/*
 * Holds a chart's values and prepares them for drawing. AddValue collects the values,
 * CalcChartData sorts, merges and weighs them in place, and InitDisplayList then copies them into
 * the list to draw. The copies take the percents as they stand, so the display list has to be
 * built again after a calculation to show the new ones.
 */
#include "analysis/ZRK_ChartData.h"

#include "ZRK_OwnedValues.h"

#include <algorithm>
#include <new>
#include <vector>

const char* const ZRK_ChartData::kOthers = "Others";

tagZRK_CHART_VALUE* ZRK_ChartData::NewValue(const char* name, uint64_t value, double percent)
{
    auto* record = new (std::nothrow) tagZRK_CHART_VALUE{value, percent, 0.0, {}};
    if (record) ZRK_StrnCpy(record->name, name ? name : "", sizeof record->name);
    return record;
}

void ZRK_ChartData::DeleteAll(ZRK_List<tagZRK_CHART_VALUE*>* list)
{
    ZRK_DeleteValues(*list);
}

void ZRK_ChartData::ClearAll()
{
    DeleteAll(&m_values);
    DeleteAll(&m_display);
    m_total = 0;
}

int ZRK_ChartData::AddValue(const char* name, uint64_t value, double percent)
{
    tagZRK_CHART_VALUE* record = NewValue(name, value, percent);
    if (!record || !m_values.AddItemToTail(record)) {
        delete record;
        return 0;
    }
    return 1;
}

int ZRK_ChartData::CalcChartData(uint32_t maxValues, int sort)
{
    std::vector<tagZRK_CHART_VALUE*> values;
    try {
        // Reserved up front so that the later push_back calls, the one for "Others" included, stay
        // within the capacity and cannot throw.
        values.reserve(m_values.Count());
    } catch (const std::bad_alloc&) {
        return 0;
    }
    m_total = 0;
    for (auto* item = m_values.GetHead(); item; item = item->GetNext()) {
        values.push_back(item->GetValue());
        m_total += item->GetValue()->value;
    }
    // An empty chart, or one of zeros, has a total of 0; its shares are then 0 instead of a
    // division by zero.
    auto share = [this](uint64_t value) { return m_total ? double(value) * 100.0 / double(m_total) : 0.0; };
    if (sort)
        std::stable_sort(values.begin(), values.end(),
                         [](const tagZRK_CHART_VALUE* a, const tagZRK_CHART_VALUE* b) { return a->value > b->value; });
    // One place is kept for the sum: 8 values with maxValues 5 leave 4 as they are and merge the
    // last 4. With maxValues 0 nothing is kept and the sum is dropped too.
    if (maxValues != 0xFFFFFFFF && values.size() > maxValues) {
        // The smallest (last) values go into one "Others" value.
        size_t keep = maxValues ? maxValues - 1 : 0;
        uint64_t rest = 0;
        for (size_t i = keep; i < values.size(); ++i)
            rest += values[i]->value;
        tagZRK_CHART_VALUE* others = NewValue(kOthers, rest, 0);
        // This comes before the first delete, so a failure here leaves the value list whole.
        if (!others) return 0;
        for (size_t i = keep; i < values.size(); ++i)
            delete values[i];
        values.resize(keep);
        if (maxValues)
            values.push_back(others);
        else
            delete others;
    }
    m_values.Clear();
    for (tagZRK_CHART_VALUE* v : values) {
        // Shares are worked out after the merge, so "Others" gets its percent from its sum.
        v->percent = share(v->value);
        v->percentCorrection = 0;
        if (!m_values.AddItemToTail(v)) {
            delete v;
            return 0;
        }
    }
    return 1;
}

int ZRK_ChartData::InitDisplayList(uint32_t n)
{
    DeleteAll(&m_display);
    const uint32_t count = m_values.Count();
    // Ten values with n = 8 show 7 and sum 3; with n = 0 the display list stays empty.
    const uint32_t shown = count <= n ? count : (n ? n - 1 : 0);
    uint32_t index = 0;
    uint64_t restValue = 0;
    double restPercent = 0;
    for (auto* item = m_values.GetHead(); item; item = item->GetNext(), ++index) {
        const tagZRK_CHART_VALUE* v = item->GetValue();
        if (index >= shown) {
            restValue += v->value;
            restPercent += v->percent;
            continue;
        }
        tagZRK_CHART_VALUE* copy = NewValue(v->name, v->value, v->percent);
        if (!copy || !m_display.AddItemToTail(copy)) {
            delete copy;
            DeleteAll(&m_display);
            return 0;
        }
    }
    if (count > n && n > 0) {
        tagZRK_CHART_VALUE* others = NewValue(kOthers, restValue, restPercent);
        if (!others || !m_display.AddItemToTail(others)) {
            delete others;
            DeleteAll(&m_display);
            return 0;
        }
    }
    return 1;
}
