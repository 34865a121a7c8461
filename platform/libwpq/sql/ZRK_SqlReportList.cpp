/*
 * Reads report rows from the database into records that the list owns. Load builds one SELECT,
 * binds the type if one is given, and appends a record per row under its report id. The column
 * numbers of the reads follow the order of the SELECT, so the two must change together. A failed
 * query or row empties the list again, so callers get a whole result or none.
 */
#include "sql/ZRK_SqlReportList.h"

#include "ZRK_OwnedValues.h"
#include "ZRK_SqlStatement.h"
#include "sql/WPQ_SqlText.h"
#include "sql/ZRK_SqlManager.h"

#include <cstdio>
#include <string>

void ZRK_SqlReportList::ClearAll()
{
    ZRK_DeleteValues(*this);
}

int ZRK_SqlReportList::Load(ZRK_SqlManager* manager, uint32_t type, uint32_t maxReports, int newestFirst)
{
    // Comes before the checks, so that an early return leaves the list empty too.
    ClearAll();
    if (!manager || !manager->IsConnected()) return 0;
    std::string pattern = "SELECT id, report_type, report_status, report_date, report_time, host_name, user_name, "
                          "report_title, label, input_signature, input_description, total_files, total_space "
                          "FROM {0}";
    // The placeholder exists only for a non-zero type; the bind below tests the same condition and
    // must stay in step.
    if (type) pattern += " WHERE report_type = ?";
    // Reading stops at maxReports, so the order also picks the rows: of ids 1 to 5 with a maximum
    // of 2, DESC keeps 5 and 4, the other 1 and 2.
    pattern += newestFirst ? " ORDER BY id DESC" : " ORDER BY id";
    char sql[1024];
    if (!manager->FormatSqlString(sql, sizeof sql, pattern.c_str(), ZRK_SQL_TABLE_REPORTS)) return 0;
    ZRK_SqlStatement st(manager);
    if (!st.Prepare(sql) || (type && !st.BindU32(1, type)) || !st.Execute()) return 0;
    std::string text;
    auto read = [&](uint16_t column) {
        st.GetText(column, text);
        return WPQ_SqlText::Decode(text);
    };
    while ((maxReports == 0 || Count() < maxReports) && st.Fetch()) {
        auto* info = new ZRK_SqlReportInfo();
        uint32_t value = 0;
        uint64_t space = 0;
        st.GetU32(1, &value);
        info->SetReportId(value);
        st.GetU32(2, &value);
        info->SetReportType(value);
        st.GetU32(3, &value);
        info->SetReportStatus(value);
        unsigned y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
        // Unless all three numbers are read, the record keeps its zero date; the time below works
        // alike.
        if (sscanf(read(4).c_str(), "%u/%u/%u", &y, &mo, &d) == 3) {
            tagZRK_DATE date{uint16_t(y), uint16_t(mo), uint16_t(d), 0};
            info->SetDate(&date);
        }
        if (sscanf(read(5).c_str(), "%u:%u:%u", &h, &mi, &s) == 3) {
            tagZRK_TIME time{uint16_t(h), uint16_t(mi), uint16_t(s)};
            info->SetTime(&time);
        }
        info->SetHostName(read(6).c_str());
        info->SetUserName(read(7).c_str());
        info->SetReportTitle(read(8).c_str());
        info->SetLabel(read(9).c_str());
        info->SetInputSignature(read(10).c_str());
        info->SetInputDescription(read(11).c_str());
        st.GetU32(12, &value);
        info->SetTotalFiles(value);
        st.GetU64(13, &space);
        info->SetTotalSpace(space);
        // One test covers all column reads of the row. The record is not in the list yet, so
        // ClearAll would miss it.
        if (st.HasFailed() || !AddItemToTail(info, info->GetReportId())) {
            delete info;
            ClearAll();
            return 0;
        }
    }
    // Fetch ends the loop both after the last row and on an error; this tells them apart.
    if (st.HasFailed()) {
        ClearAll();
        return 0;
    }
    return 1;
}
