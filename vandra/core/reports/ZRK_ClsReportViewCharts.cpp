// The chart series of a report view: the hosts and users pie slices and the
// points of a history chart.
#include "reports/ZRK_ClsReportView.h"

#include "ZRK_Format.h"
#include "ZRK_Report.h"
#include "ZRK_String.h"

// A macro, so that __FILE__ and __LINE__ give the place of the message itself; inside a shared
// function they would name that function for every message.
#define REPORT ZRK_GetReportFunction(__FILE__, __LINE__)

namespace
{
// Bytes go into the series of the space types, file counts into the others.
bool SpaceType(uint32_t type)
{
    // A type outside the four known ones falls to file counts here, while FormatChartLabel shows
    // such a type as the bare name.
    return type == ZRK_CHART_SPACE || type == ZRK_CHART_SPACE_PERCENT;
}
} // namespace

int ZRK_ClsReportView::BuildChartDataHosts(uint32_t type, ZRK_List<uint64_t>* values, uint64_t* total)
{
    values->Clear();
    uint64_t sum = 0;
    // The lambda hands the result of AddItemToTail back to ForEachSelectedHost, so a failed add
    // ends the walk. The values added before it stay in the list, and total is left unwritten.
    const int done = ForEachSelectedHost([&](ZRK_ClsReportHost* host, uint32_t files, uint64_t space) {
        const uint64_t value = SpaceType(type) ? space : files;
        sum += value;
        return values->AddItemToTail(value, host->GetDisplayName());
    });
    if (!done) return 0;
    if (total) *total = sum;
    return 1;
}

int ZRK_ClsReportView::BuildChartDataUsers(uint32_t type, ZRK_List<uint64_t>* values, uint64_t* total)
{
    values->Clear();
    // Callers switch the Selected flags directly, so the totals kept in the users may be out of
    // date. They must be recomputed before the loop reads them.
    ComputeSelectedUsers();
    uint64_t sum = 0;
    for (auto* u = m_users.GetHead(); u; u = u->GetNext()) {
        ZRK_ClsReportUser* user = u->GetValue();
        if (!user->GetSelected()) continue;
        uint64_t value = SpaceType(type) ? user->GetSelectedSpace() : user->GetSelectedFiles();
        if (!values->AddItemToTail(value, user->GetDisplayName())) return 0;
        sum += value;
    }
    if (total) *total = sum;
    return 1;
}

// Works in two passes, because a percent needs the total of the whole series first. With type 0
// and two hosts of 300 and 100 bytes the total is 400 and the slices are 75.0 and 25.0.
int ZRK_ClsReportView::BuildChartData(uint32_t analysisType, uint32_t type, ZRK_List<double>* values)
{
    values->Clear();
    ZRK_List<uint64_t> series;
    uint64_t total = 0;
    switch (analysisType) {
    case ZRK_ANALYSIS_HOSTS:
        if (!BuildChartDataHosts(type, &series, &total)) return 0;
        break;
    case ZRK_ANALYSIS_USERS:
        if (!BuildChartDataUsers(type, &series, &total)) return 0;
        break;
    default:
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportView::BuildChartData: unsupported analysis type - %lu",
               static_cast<unsigned long>(analysisType));
        return 0;
    }
    for (auto* item = series.GetHead(); item; item = item->GetNext()) {
        uint64_t value = item->GetValue();
        // The casts come before the division, since dividing the integers would give 0 for every
        // slice below the total. The test for 0 keeps an all-zero series from dividing by zero.
        double percent = value && total ? double(value) / double(total) * 100.0 : 0.0;
        char label[ZRK_NAME_SIZE];
        // The result is ignored on purpose of the series: a label that does not fit its buffer
        // does not stop the remaining slices.
        BuildChartLabel(item->GetName() ? item->GetName() : "", type, value, percent, label, sizeof label);
        if (!values->AddItemToTail(percent, label)) return 0;
    }
    return 1;
}

int ZRK_ClsReportView::BuildChartLabel(const char* name, uint32_t type, uint64_t value, double percent, char* buf,
                                       uint32_t size)
{
    return ZRK_StrnCpy(buf, FormatChartLabel(name, type, value, percent, 42).c_str(), size);
}

std::string ZRK_ClsReportView::FormatChartLabel(const char* name, uint32_t type, uint64_t value, double percent,
                                                uint32_t maxNameLength)
{
    std::string shown = name ? name : "";
    // Zero skips the shortening, so the name goes into the label whole.
    if (maxNameLength) {
        char shortName[ZRK_NAME_SIZE];
        ZRK_BuildShortName(shown.c_str(), maxNameLength, shortName, sizeof shortName);
        shown = shortName;
    }
    char text[ZRK_NAME_SIZE];
    switch (type) {
    case ZRK_CHART_SPACE: ZRK_FormatSize(value, text, sizeof text); return std::string(text) + " - " + shown;
    case ZRK_CHART_SPACE_PERCENT:
        ZRK_FormatPercent(percent, text, sizeof text);
        return std::string(text) + " of Disk Space - " + shown;
    case ZRK_CHART_FILES:
        ZRK_FormatCount(value, text, sizeof text);
        // Only the value 1 takes the singular; 0 and 2 both give "Files".
        return std::string(text) + (value == 1 ? " File - " : " Files - ") + shown;
    case ZRK_CHART_FILES_PERCENT:
        ZRK_FormatPercent(percent, text, sizeof text);
        return std::string(text) + " of Files - " + shown;
    default: return shown;
    }
}

ZRK_ClsHistoryChart* ZRK_ClsReportView::FindSelectedChart(uint32_t chartId)
{
    ZRK_ClsHistoryChart* chart = nullptr;
    // An id that is unknown, or whose chart is unselected, is no error but falls through to the
    // first selected chart. The order of the tests matters: chart may be read only after GetItem
    // has found it.
    if (chartId != ZRK_FIRST_SELECTED_CHART && m_charts.GetItem(chartId, &chart) && chart->IsSelected()) return chart;
    for (auto* c = m_charts.GetHead(); c; c = c->GetNext())
        if (c->GetValue()->IsSelected()) return c->GetValue();
    return nullptr;
}

int ZRK_ClsReportView::BuildChartDataHistory(uint32_t chartId, uint32_t files, ZRK_List<double>* values, double* min,
                                             double* max, double* avg, char* title, uint32_t titleSize)
{
    *min = *max = *avg = 0;
    // The outputs are reset before the first return, so a caller without a selected chart gets
    // zeros and an empty title. Title may be null; min, max and avg may not.
    if (title && titleSize) title[0] = '\0';
    values->Clear();
    ZRK_ClsHistoryChart* chart = FindSelectedChart(chartId);
    if (!chart) {
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportView::BuildChartDataHistory: no selected history chart - %lu",
               static_cast<unsigned long>(chartId));
        return 0;
    }
    char host[ZRK_NAME_SIZE];
    ZRK_StrCopyToUpper(chart->GetHostName(), host, sizeof host);
    char text[ZRK_PATH_SIZE];
    // The full text is built in a larger buffer first, so that the limit of 80 applies to the
    // whole title, host and label included.
    ZRK_Format(text, sizeof text, files ? "Number of Files History - %s - %s" : "Disk Space Usage History - %s - %s",
               host, chart->GetReportLabel());
    if (title && titleSize) ZRK_BuildShortName(text, 80, title, titleSize);
    double sum = 0;
    for (auto* item = chart->GetReports()->GetHead(); item; item = item->GetNext()) {
        const ZRK_ClsReportInfo* info = item->GetValue();
        // Divides by 1024 * 1024 as a double, which keeps fractions: 1572864 bytes become 1.5.
        double value = files ? double(info->GetTotalFiles()) : double(info->GetTotalSpace()) / 1048576.0;
        char name[ZRK_NAME_SIZE];
        ZRK_Format(name, sizeof name, "%s %s", info->GetDate(), info->GetTime());
        if (!values->AddItemToTail(value, name)) return 0;
        // The first point sets both min and max. Without that, min would stay at its initial 0 for
        // positive values. Points 5, 3 and 10 give min 3, max 10 and avg 6.
        if (item == chart->GetReports()->GetHead() || value < *min) *min = value;
        if (item == chart->GetReports()->GetHead() || value > *max) *max = value;
        sum += value;
    }
    // A chart without reports keeps avg at 0 instead of dividing by zero, and the call still
    // succeeds with an empty series.
    if (values->Count()) *avg = sum / values->Count();
    return 1;
}
