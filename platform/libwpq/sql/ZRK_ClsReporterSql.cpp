/*
 * Connects the worker's export and import to a report store made for the one call; the progress
 * callback also carries the stop request.
 */
#include "sql/ZRK_ClsReporterSql.h"

#include "sql/WPQ_SqlReportStore.h"

int ZRK_ClsReporterSql::DoExportReport()
{
    WPQ_SqlReportStore store(GetManager());
    uint32_t id = 0;
    int ok = store.SaveReport(GetReport(), 0, 0xFFFFFFFF, &id, [this](uint32_t value) {
        SetProgress(value);
        return IsStopRequested() ? 0 : 1;
    });
    // After a failed save the id given to StartProcess stays.
    if (ok) SetReportId(id);
    return ok;
}

int ZRK_ClsReporterSql::DoImportReport()
{
    WPQ_SqlReportStore store(GetManager());
    return store.LoadReport(GetReportId(), GetReport(), [this](uint32_t value) {
        SetProgress(value);
        return IsStopRequested() ? 0 : 1;
    });
}
