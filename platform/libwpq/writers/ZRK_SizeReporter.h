#pragma once
// Writes a disk-space analysis report to a file on its own thread: HTML,
// text, CSV, XML, PDF or Excel (report or summary codes alike), optionally
// packed into a zip archive; callers start it and poll the progress
// interface (status 11 while running, then 1 done or 0 failed).
//
// What is written: the report's export tree (the whole analysis when none
// is set) down to the export levels, at most "export per level"
// sub-directories and files of each directory (0: all), and the owners.
// The native report format (3) and the report database (4) are not written
// for an analysis: StartExport refuses them.
//
// Threads: the worker writes the progress and the texts; the caller reads
// them through the accessors (the status text under a lock) and reads the
// outcome after the status left 11. The report and the file name must stay
// unchanged until then. Not copyable.
#include "ZRK_NameHashTable.h"
#include "ZRK_ProgressObj.h"
#include "ZRK_StatusText.h"
#include "ZRK_StdMutex.h"
#include "ZRK_String.h"
#include "ZRK_ThreadObj.h"
#include "ZRK_ThreadSafety.h"

#include <atomic>
#include <cstdint>

class WPQ_Config;
class WPQ_ConfigUser;
class ZRK_ConfigObj;
class ZRK_SizeReport;
struct tagZRK_CLS_CATEGORY;

class ZRK_SizeReporter : public ZRK_ProgressObj, public ZRK_ThreadObj
{
  public:
    ZRK_SizeReporter(WPQ_Config* config, WPQ_ConfigUser* userConfig, ZRK_ConfigObj* params);
    ~ZRK_SizeReporter() override;

    uint32_t GetProgress() override { return m_progress.load(); }
    void SetProgress(uint32_t progress) override { m_progress.store(progress > 100 ? 100 : progress); }
    uint32_t GetProcessStatus() override { return m_processStatus.load(); }
    void SetProcessStatus(uint32_t status) { m_processStatus.store(status); }
    // A copy taken under the lock, valid until the next call on this thread.
    const char* GetStatusString() override;
    void SetStatusString(const char* text);
    const char* GetOperationName() const { return m_operationName; }
    // Why the last export failed; empty after one that succeeded. Read once
    // the status has left 11.
    const char* GetFailureReason() const { return m_failureReason; }
    void Destroy() override { delete this; }

    WPQ_Config* GetConfig() const { return m_config; }
    WPQ_ConfigUser* GetUserConfig() const { return m_userConfig; }
    ZRK_ConfigObj* GetParams() const { return m_params; }
    int GetManageReports() const { return m_manageReports; }
    void SetManageReports(int value) { m_manageReports = value; }
    uint32_t GetDateFormat() const { return m_dateFormat; }
    void SetDateFormat(uint32_t format) { m_dateFormat = format; }
    const char* GetDateDelimiter() const { return m_dateDelimiter; }
    void SetDateDelimiter(const char* text) { ZRK_StrnCpy(m_dateDelimiter, text ? text : "", sizeof m_dateDelimiter); }
    uint32_t GetReportId() const { return m_reportId; }
    int GetCompress() const { return m_compress; }
    void SetCompress(int value) { m_compress = value; }
    int IsFilterActive() const { return m_filterActive; }
    void SetFilterActive(int value) { m_filterActive = value; }
    uint32_t GetExportLevels() const { return m_exportLevels; }
    void SetExportLevels(uint32_t value) { m_exportLevels = value; }
    uint32_t GetExportPerLevel() const { return m_exportPerLevel; }
    void SetExportPerLevel(uint32_t value) { m_exportPerLevel = value; }
    // Categories of the analysis that a caller keeps with the reporter; the
    // report lists the tree (ZRK_CatExporter writes category tables).
    ZRK_NameHashTable<tagZRK_CLS_CATEGORY*>* GetCategories() const { return m_categories; }
    void SetCategories(ZRK_NameHashTable<tagZRK_CLS_CATEGORY*>* categories) { m_categories = categories; }
    uint64_t GetCatSpace() const { return m_catSpace; }
    void SetCatSpace(uint64_t value) { m_catSpace = value; }
    uint32_t GetCatFiles() const { return m_catFiles; }
    void SetCatFiles(uint32_t value) { m_catFiles = value; }
    uint32_t GetCatMode() const { return m_catMode; }
    void SetCatMode(uint32_t value) { m_catMode = value; }
    // Modes 0 to 12 by name ("File Extension" ... "Last Access Days"), every
    // other mode "Category".
    const char* GetCatModeDescription() const;

    // Starts writing report (its export tree) in format to file. 0 when a
    // run is under way, an argument is missing, the file name does not fit,
    // or the format is not written for an analysis.
    int StartExport(ZRK_SizeReport* report, uint32_t format, const char* file);
    // Stops the worker and sets a running status back to 10.
    int StopAll();

    uint32_t ThreadFunc() override;

  private:
    WPQ_Config* m_config;
    WPQ_ConfigUser* m_userConfig;
    ZRK_ConfigObj* m_params;
    int m_manageReports = 0;
    std::atomic<uint32_t> m_progress{0};
    std::atomic<uint32_t> m_processStatus{10};
    ZRK_StatusText m_statusText;
    char m_operationName[ZRK_NAME_SIZE] = "";
    char m_failureReason[ZRK_NAME_SIZE] = "";
    char m_file[ZRK_PATH_SIZE] = "";
    uint32_t m_dateFormat = 0;
    char m_dateDelimiter[64] = "-";
    ZRK_SizeReport* m_report = nullptr;
    uint32_t m_format = 0;
    uint32_t m_reportId = 0;
    int m_compress = 0;
    int m_filterActive = 0;
    uint32_t m_exportLevels = 0;
    uint32_t m_exportPerLevel = 0;
    ZRK_NameHashTable<tagZRK_CLS_CATEGORY*>* m_categories = nullptr;
    uint64_t m_catSpace = 0;
    uint32_t m_catFiles = 0;
    uint32_t m_catMode = 0;
};
