#pragma once
// The web task of a report export: saves a stored report as a report file
// in the reports folder (type 0) or into the SQL report database (type 1).
// Type 2 (load a database report) has no work here and fails.
//
// The export works on a copy of the stored report, taken under the report
// store's holder, so the store is free while the file is written and the
// stored report keeps its title.
//
// The file name is a plain name inside the reports folder; a name with a
// folder in it is refused.
#include "ZRK_String.h"
#include "web/ZRK_WebTask.h"

#include <cstdint>

class ZRK_ClsReport;
class ZRK_ClsReporter;

enum : uint32_t {
    ZRK_WEB_TASK_SAVE_REPORT_FILE = 0,
    ZRK_WEB_TASK_SAVE_DATABASE_REPORT = 1,
    ZRK_WEB_TASK_LOAD_DATABASE_REPORT = 2,
};

class ZRK_WebTaskReport : public ZRK_WebTask
{
  public:
    ZRK_WebTaskReport(WPQ_Config* config, ZRK_ClsConfigUser* userConfig, ZRK_ConfigObj* params,
                      ZRK_VandraCtrl* controller, uint32_t type);
    ~ZRK_WebTaskReport() override;

    uint32_t GetReportId() const { return m_reportId; }
    void SetReportId(uint32_t id) { m_reportId = id; }
    uint32_t GetReportsMode() const { return m_reportsMode; }
    void SetReportsMode(uint32_t mode) { m_reportsMode = mode; }
    uint32_t GetReportFormat() const { return m_reportFormat; }
    void SetReportFormat(uint32_t format) { m_reportFormat = format; }
    uint32_t GetReportLevels() const { return m_reportLevels; }
    void SetReportLevels(uint32_t levels) { m_reportLevels = levels; }
    uint32_t GetFilesPerClass() const { return m_filesPerClass; }
    void SetFilesPerClass(uint32_t count) { m_filesPerClass = count; }
    const char* GetReportTitle() const { return m_reportTitle; }
    // 0 when the text does not fit (refused, never cut).
    int SetReportTitle(const char* title)
    {
        return ZRK_StrCpyWhole(m_reportTitle, title ? title : "", sizeof m_reportTitle);
    }
    const char* GetFileName() const { return m_fileName; }
    int SetFileName(const char* name) { return ZRK_StrCpyWhole(m_fileName, name ? name : "", sizeof m_fileName); }

    void GetTaskName(char* name, size_t size) override;
    void GetStatusText(char* text, size_t textSize, char* link, size_t linkSize) override;
    uint32_t GetLinkCount(tagZRK_HTTP_WEB_DATA*) override { return 1; }
    // "Close", back to the report list of the task's reports mode.
    int GetCloseLink(tagZRK_HTTP_WEB_DATA* context, uint32_t index, char* label, size_t labelSize, char* link,
                     size_t linkSize) override;

  protected:
    int Run() override;

  private:
    int SaveReportFile();
    int SaveDatabaseReport();
    // A copy of the stored report of the mode; null (reported) when none.
    ZRK_ClsReport* CopyReport(uint32_t reportsMode, const char* caller);
    // The task's export settings: no compression, levels and files per class.
    void Prepare(ZRK_ClsReporter* reporter, int manageReports);
    // Polls the reporter until it ends or the task is stopped; 1 when it succeeded.
    int WaitReporter(ZRK_ClsReporter* reporter);

    uint32_t m_reportId = 0xFFFFFFFF;
    uint32_t m_reportsMode = 0;
    uint32_t m_reportFormat = 0;
    uint32_t m_reportLevels = 1000000;
    uint32_t m_filesPerClass = 1000000;
    char m_reportTitle[ZRK_NAME_SIZE] = "File Classification Report";
    char m_fileName[ZRK_PATH_SIZE] = "";
};
