#pragma once
// Exports a report in one of the system's report formats on its own thread,
// or runs an operation on the SQL report database; callers start it and poll
// GetProcessStatus() (11 while running, 1 success, 0 failure).
//
// Threads: the worker writes progress, status and texts; the caller reads
// them through the accessors while the status is 11 and reads results only
// after it has left 11. The report and the file name given to StartExport
// must stay unchanged until then.
//
// Formats: 3 (native report file) and every format of WPQ_ReportWriter (HTML,
// text, CSV, XML, PDF, Excel reports and summaries), optionally packed into a
// zip archive (SetCompress). The output file appears only when complete; a
// failed or stopped export leaves no file. Database operations (StartProcess):
// 16 stores the report in the SQL report database (one transaction), 8 loads
// the stored report id into the report.
#include "ZRK_NameHashTable.h"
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
struct tagZRK_CLS_CATEGORY;

enum : uint32_t {
    ZRK_REPORT_FORMAT_NATIVE = 3,
    ZRK_REPORTER_SQL_LOAD = 8,
    ZRK_REPORTER_SQL_SAVE = 16,
};

class ZRK_ClsReporter : public ZRK_ProgressObj, public ZRK_ThreadObj
{
  public:
    ZRK_ClsReporter(WPQ_Config* config, WPQ_ConfigUser* userConfig, ZRK_ConfigObj* params);
    ~ZRK_ClsReporter() override;

    uint32_t GetProgress() override { return m_progress.load(); }
    void SetProgress(uint32_t progress) override { m_progress.store(progress > 100 ? 100 : progress); }
    uint32_t GetProcessStatus() override { return m_processStatus.load(); }
    void SetProcessStatus(uint32_t status) { m_processStatus.store(status); }
    const char* GetStatusString() override { return m_statusText.Get(); }
    // Why the last run failed ("No space left on device", the database's
    // message, ...); empty after a run that succeeded. Read once the status
    // has left 11.
    const char* GetFailureReason() const { return m_failureReason; }
    void SetStatusString(const char* text);
    virtual const char* GetOperationName() { return m_operationName; }
    void Destroy() override { delete this; }

    int GetManageReports() const { return m_manageReports; }
    void SetManageReports(int value) { m_manageReports = value; }
    WPQ_Config* GetConfig() const { return m_config; }
    WPQ_ConfigUser* GetUserConfig() const { return m_userConfig; }
    ZRK_ConfigObj* GetParams() const { return m_params; }
    uint32_t GetReportId() const { return m_reportId; }
    void SetReportId(uint32_t id) { m_reportId = id; }
    // After a failed save into the database: 1 when the report was there
    // already (GetReportId is then the stored one's id).
    int IsAlreadyStored() const { return m_alreadyStored; }
    int GetCompress() const { return m_compress; }
    void SetCompress(int value) { m_compress = value; }
    int IsFilterActive() const { return m_filterActive; }
    void SetFilterActive(int value) { m_filterActive = value; }
    uint32_t GetExportLevels() const { return m_exportLevels; }
    void SetExportLevels(uint32_t value) { m_exportLevels = value; }
    uint32_t GetFilesPerClass() const { return m_filesPerClass; }
    void SetFilesPerClass(uint32_t value) { m_filesPerClass = value; }
    ZRK_NameHashTable<tagZRK_CLS_CATEGORY*>* GetCategories() const { return m_categories; }
    void SetCategories(ZRK_NameHashTable<tagZRK_CLS_CATEGORY*>* categories) { m_categories = categories; }
    uint64_t GetCatSpace() const { return m_catSpace; }
    void SetCatSpace(uint64_t value) { m_catSpace = value; }
    uint32_t GetCatFiles() const { return m_catFiles; }
    void SetCatFiles(uint32_t value) { m_catFiles = value; }
    uint32_t GetCatMode() const { return m_catMode; }
    void SetCatMode(uint32_t value) { m_catMode = value; }
    // Name of the category mode: 0 "File Extension", 2 "File Size", 3 "User
    // Name", 4 to 12 the time, date and day modes, 16 "Directory", else "Category".
    const char* GetCatModeDescription() const;

    // Starts writing report in format to file. 0 when a run is under way or the
    // arguments are missing; an unsupported format fails the run (status 0).
    int StartExport(ZRK_ClsReport* report, uint32_t format, const char* file);
    // Runs operation 16 (save report into the database; id is not used and the
    // new database id is kept in GetReportId) or 8 (load report id into
    // report) on the manager's connection, which must stay open and unused by
    // others until the run ends. 0 when a run is under way, an argument is
    // missing or the operation is unknown.
    int StartProcess(ZRK_SqlManager* manager, ZRK_ClsReport* report, uint32_t id, uint32_t operation);
    // Stops the worker and sets the status back to 10.
    int StopAll();

    uint32_t ThreadFunc() override;

  private:
    int Begin(const char* operation);
    int RunExport(uint32_t* err);
    int RunDatabase(uint32_t* err);
    int IsStopRequested();

    ZRK_SqlManager* m_manager = nullptr;
    uint32_t m_operation = 0; // 0 file export, else the database operation
    std::atomic<uint32_t> m_progress{0};
    std::atomic<uint32_t> m_processStatus{ZRK_STATUS_IDLE};
    ZRK_StatusText m_statusText;
    char m_operationName[260] = "";
    char m_failureReason[260] = "";
    int m_alreadyStored = 0;
    int m_manageReports = 0;
    WPQ_Config* m_config;
    WPQ_ConfigUser* m_userConfig;
    ZRK_ConfigObj* m_params;
    ZRK_ClsReport* m_report = nullptr;
    uint32_t m_format = 0;
    char m_file[4096] = "";
    uint32_t m_reportId = 0;
    int m_compress = 0;
    int m_filterActive = 0;
    uint32_t m_exportLevels = 0;
    uint32_t m_filesPerClass = 0;
    ZRK_NameHashTable<tagZRK_CLS_CATEGORY*>* m_categories = nullptr;
    uint64_t m_catSpace = 0;
    uint32_t m_catFiles = 0;
    uint32_t m_catMode = 0;
};
