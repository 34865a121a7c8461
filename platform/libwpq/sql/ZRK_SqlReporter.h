#pragma once
// A worker that runs one operation on the SQL report database on its own
// thread while a progress dialog polls it: 1 "Delete" (the stored report
// id), 2 "Export" (the report into the database), 3 "Import" (the stored
// report id into the report). Export and import are the work of a derived
// reporter (ZRK_ClsReporterSql for classification reports); this base
// deletes, and fails the others with "Operation Failed".
//
// Start from idle (status 10): StartProcess sets 11 and starts the thread;
// the run ends in 1 or 0; StopAll stops it and sets 10. The caller reads the
// status and texts; the manager's connection belongs to the worker while it
// runs.
#include "ZRK_ProgressObj.h"
#include "ZRK_StatusText.h"
#include "ZRK_ThreadObj.h"

#include <atomic>
#include <cstdint>

class WPQ_Config;
class WPQ_ConfigUser;
class ZRK_ConfigObj;
class ZRK_ClsReport;
class ZRK_SqlManager;

enum : uint32_t {
    ZRK_SQL_OPERATION_DELETE = 1,
    ZRK_SQL_OPERATION_EXPORT = 2,
    ZRK_SQL_OPERATION_IMPORT = 3,
    ZRK_SQL_OPERATION_BACKUP = 4,
    ZRK_SQL_OPERATION_RESTORE = 5,
};

class ZRK_SqlReporter : public ZRK_ProgressObj, public ZRK_ThreadObj
{
  public:
    ZRK_SqlReporter(WPQ_Config* config, WPQ_ConfigUser* userConfig, ZRK_ConfigObj* params, ZRK_SqlManager* manager);
    ~ZRK_SqlReporter() override;

    uint32_t GetProgress() override { return m_progress.load(); }
    void SetProgress(uint32_t progress) override { m_progress.store(progress > 100 ? 100 : progress); }
    uint32_t GetProcessStatus() override { return m_processStatus.load(); }
    void SetProcessStatus(uint32_t status) { m_processStatus.store(status); }
    const char* GetStatusString() override { return m_statusText.Get(); }
    uint32_t GetRepStatus() override { return NarrowRepStatusOf(GetProcessStatus()); }
    void Destroy() override { delete this; }
    // "Delete", "Export", "Import", "Backup", "Restore", else "Operation".
    virtual const char* GetOperationName();

    // report is used by export and import, reportId by delete and import.
    int StartProcess(uint32_t operation, ZRK_ClsReport* report, uint32_t reportId);
    int StopAll();
    // The stored report's id (after an export: its new id).
    uint32_t GetReportId() const { return m_reportId; }
    ZRK_SqlManager* GetManager() const { return m_manager; }

    uint32_t ThreadFunc() override;

  protected:
    virtual int DoExportReport() { return 0; }
    virtual int DoImportReport() { return 0; }
    // 1 once StopAll asked the worker to end.
    int IsStopRequested();
    ZRK_ClsReport* GetReport() const { return m_report; }
    void SetReportId(uint32_t id) { m_reportId = id; }

  private:
    std::atomic<uint32_t> m_progress{0};
    std::atomic<uint32_t> m_processStatus{ZRK_STATUS_IDLE};
    ZRK_StatusText m_statusText{"Operation In Progress, Please Wait ..."};
    ZRK_SqlManager* m_manager;
    uint32_t m_operation = 0;
    ZRK_ClsReport* m_report = nullptr;
    uint32_t m_reportId = 0xFFFFFFFF;
};
