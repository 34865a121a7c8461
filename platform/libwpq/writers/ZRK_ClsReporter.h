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
#include "writers/WPQ_Reporter.h"

#include <cstdint>

class ZRK_ClsReport;
class ZRK_SqlManager;

enum : uint32_t {
    ZRK_REPORT_FORMAT_NATIVE = 3,
    ZRK_REPORTER_SQL_LOAD = 8,
    ZRK_REPORTER_SQL_SAVE = 16,
};

// The thread, the status, the texts and the shared options are WPQ_Reporter's.
class ZRK_ClsReporter : public WPQ_Reporter
{
  public:
    ZRK_ClsReporter(WPQ_Config* config, WPQ_ConfigUser* userConfig, ZRK_ConfigObj* params);
    ~ZRK_ClsReporter() override;

    void SetReportId(uint32_t id) { m_reportId = id; }
    // After a failed save into the database: 1 when the report was there
    // already (GetReportId is then the stored one's id).
    int IsAlreadyStored() const { return m_alreadyStored; }
    uint32_t GetFilesPerClass() const { return m_filesPerClass; }
    void SetFilesPerClass(uint32_t value) { m_filesPerClass = value; }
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

    uint32_t ThreadFunc() override;

  private:
    int RunExport(uint32_t* err);
    int RunDatabase(uint32_t* err);

    ZRK_SqlManager* m_manager = nullptr;
    uint32_t m_operation = 0; // 0 file export, else the database operation
    int m_alreadyStored = 0;
    ZRK_ClsReport* m_report = nullptr;
    uint32_t m_filesPerClass = 0;
};
