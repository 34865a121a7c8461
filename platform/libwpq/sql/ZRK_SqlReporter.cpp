/*
 * Runs one database operation on a worker thread while another thread polls its progress.
 * StartProcess stores the inputs, sets the running state and starts the thread through Lock;
 * ThreadFunc picks the work by operation and leaves progress, text and status behind. StopAll ends
 * a running thread through Unlock and sets the status back to idle, which the next StartProcess
 * needs.
 */
#include "sql/ZRK_SqlReporter.h"

#include "ZRK_Report.h"
#include "ZRK_String.h"
#include "sql/ZRK_SqlManager.h"

ZRK_SqlReporter::ZRK_SqlReporter(WPQ_Config* config, WPQ_ConfigUser* userConfig, ZRK_ConfigObj* params,
                                 ZRK_SqlManager* manager)
    : m_manager(manager)
{
}

ZRK_SqlReporter::~ZRK_SqlReporter()
{
    StopAll();
}

const char* ZRK_SqlReporter::GetOperationName()
{
    switch (m_operation) {
    case ZRK_SQL_OPERATION_DELETE: return "Delete";
    case ZRK_SQL_OPERATION_EXPORT: return "Export";
    case ZRK_SQL_OPERATION_IMPORT: return "Import";
    case ZRK_SQL_OPERATION_BACKUP: return "Backup";
    case ZRK_SQL_OPERATION_RESTORE: return "Restore";
    default: return "Operation";
    }
}

int ZRK_SqlReporter::StartProcess(uint32_t operation, ZRK_ClsReport* report, uint32_t reportId)
{
    // A finished run still holds completed or failed, so it too is refused here until StopAll has
    // set idle.
    if (GetProcessStatus() != ZRK_STATUS_IDLE || GetStatus() == ZRK_THREAD_RUNNING) {
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "ZRK_SqlReporter::StartProcess: already running.");
        return 0;
    }
    if (!m_manager) return 0;
    // The worker reads these fields without a lock, so they must be set before the thread starts.
    m_operation = operation;
    m_report = report;
    m_reportId = reportId;
    m_statusText.Set("Operation In Progress, Please Wait ...");
    SetProgress(0);
    // Set before Lock: done afterwards, it could overwrite the final status of a very short run.
    SetProcessStatus(ZRK_STATUS_RUNNING);
    uint32_t err = 0;
    if (!Lock(&err)) {
        ZRK_GetReportFunction(__FILE__, __LINE__)(
            ZRK_LEVEL_ERROR, "ZRK_SqlReporter::StartProcess: cannot start process thread (ERR:%lu)",
            static_cast<unsigned long>(err));
        m_statusText.Set("Operation Failed");
        SetProcessStatus(ZRK_STATUS_FAILED);
        return 0;
    }
    return 1;
}

int ZRK_SqlReporter::StopAll()
{
    if (GetStatus() == ZRK_THREAD_RUNNING) Unlock("ZRK_SqlReporter::StopAll");
    // Drops the result as well: a completed run turns idle, while its progress and text stay.
    SetProcessStatus(ZRK_STATUS_IDLE);
    return 1;
}

int ZRK_SqlReporter::IsStopRequested()
{
    // A wait of 0 returns at once, so the progress callbacks can ask at every step without slowing
    // the work.
    return GetStopEvent() && GetStopEvent()->Wait(0) == ZRK_WAIT_OK;
}

uint32_t ZRK_SqlReporter::ThreadFunc()
{
    int ok = 0;
    switch (m_operation) {
    case ZRK_SQL_OPERATION_DELETE: ok = m_manager->DeleteReport(m_reportId); break;
    // Without a report the operation fails here, so the derived methods can count on a non-null
    // one.
    case ZRK_SQL_OPERATION_EXPORT: ok = m_report ? DoExportReport() : 0; break;
    case ZRK_SQL_OPERATION_IMPORT: ok = m_report ? DoImportReport() : 0; break;
    // Backup and restore have names but no case, so they end here with ok still 0.
    default:
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "ZRK_SqlReporter: operation not supported - %s",
                                                  GetOperationName());
        break;
    }
    if (!ok && *m_manager->GetLastError())
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "ZRK_SqlReporter: %s - %s", GetOperationName(),
                                                  m_manager->GetLastError());
    if (ok) SetProgress(100);
    m_statusText.Set(ok ? "Operation Successfully Completed" : "Operation Failed");
    // Comes last, so that a poller that sees the run ended finds the final progress and text in
    // place.
    SetProcessStatus(ok ? ZRK_STATUS_COMPLETED : ZRK_STATUS_FAILED);
    // The thread's result is 0 for success, the reverse of the 1 that the other methods return.
    return ok ? 0 : 1;
}
