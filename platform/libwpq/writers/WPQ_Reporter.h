#pragma once
// What the classification and disk-space reporters share (ZRK_ClsReporter,
// ZRK_SizeReporter): one operation on a worker thread that callers start and
// poll through the progress interface (status 11 while running, then 1 done
// or 0 failed; 10 again after StopAll), its texts (status, operation name,
// the reason of a failure), the file it writes and the export options, and
// the categories a caller keeps with it.
//
// Threads: the worker writes the progress, the status and the texts; the
// caller reads them through the accessors (the status text as a whole copy)
// and reads the outcome after the status left 11. Setters of the options
// are the caller's, before a start. Not copyable.
#include "ZRK_NameHashTable.h"
#include "ZRK_ProcessStatus.h"
#include "ZRK_ProgressObj.h"
#include "ZRK_StatusText.h"
#include "ZRK_String.h"
#include "ZRK_ThreadObj.h"

#include <atomic>
#include <cstdint>
#include <functional>

class WPQ_Config;
class WPQ_ConfigUser;
class ZRK_ConfigObj;
struct tagZRK_CLS_CATEGORY;

class WPQ_Reporter : public ZRK_ProgressObj, public ZRK_ThreadObj
{
  public:
    ~WPQ_Reporter() override;
    WPQ_Reporter(const WPQ_Reporter&) = delete;
    WPQ_Reporter& operator=(const WPQ_Reporter&) = delete;

    uint32_t GetProgress() override { return m_progress.load(); }
    void SetProgress(uint32_t progress) override { m_progress.store(progress > 100 ? 100 : progress); }
    uint32_t GetProcessStatus() override { return m_processStatus.load(); }
    void SetProcessStatus(uint32_t status) { m_processStatus.store(status); }
    const char* GetStatusString() override { return m_statusText.Get(); }
    void SetStatusString(const char* text) { m_statusText.Set(text); }
    virtual const char* GetOperationName() { return m_operationName; }
    // Why the last run failed ("No space left on device", the database's
    // message, ...); empty after a run that succeeded. Read once the status
    // has left 11.
    const char* GetFailureReason() const { return m_failureReason; }
    void Destroy() override { delete this; }

    WPQ_Config* GetConfig() const { return m_config; }
    WPQ_ConfigUser* GetUserConfig() const { return m_userConfig; }
    ZRK_ConfigObj* GetParams() const { return m_params; }
    int GetManageReports() const { return m_manageReports; }
    void SetManageReports(int value) { m_manageReports = value; }
    uint32_t GetReportId() const { return m_reportId; }
    int GetCompress() const { return m_compress; }
    void SetCompress(int value) { m_compress = value; }
    int IsFilterActive() const { return m_filterActive; }
    void SetFilterActive(int value) { m_filterActive = value; }
    uint32_t GetExportLevels() const { return m_exportLevels; }
    void SetExportLevels(uint32_t value) { m_exportLevels = value; }
    // Categories of a classification that a caller keeps with the reporter
    // (a classifier's table; not owned).
    ZRK_NameHashTable<tagZRK_CLS_CATEGORY*>* GetCategories() const { return m_categories; }
    void SetCategories(ZRK_NameHashTable<tagZRK_CLS_CATEGORY*>* categories) { m_categories = categories; }
    uint64_t GetCatSpace() const { return m_catSpace; }
    void SetCatSpace(uint64_t value) { m_catSpace = value; }
    uint32_t GetCatFiles() const { return m_catFiles; }
    void SetCatFiles(uint32_t value) { m_catFiles = value; }
    uint32_t GetCatMode() const { return m_catMode; }
    void SetCatMode(uint32_t value) { m_catMode = value; }

    // Stops the worker and sets a running status back to 10.
    int StopAll();

  protected:
    // owner names the reporter in messages.
    WPQ_Reporter(WPQ_Config* config, WPQ_ConfigUser* userConfig, ZRK_ConfigObj* params, const char* owner);

    // 0 (reported at level 5 as "<owner>::<caller>: already running.") while
    // the worker runs.
    int IsIdle(const char* caller);
    // Starts the worker for operation (its name): status 11, progress 0;
    // 0 with status 0 and "Operation Failed" when it cannot start.
    int Begin(const char* operation);
    // Ends the worker's run: on failure the reason (the error's words unless
    // one was given), else progress 100; the final text and status. The
    // worker thread's exit code (0 or err).
    uint32_t End(int ok, uint32_t err);
    // 1 once StopAll asked the worker to stop.
    int IsStopRequested();
    // The progress callback of the writers: stores the progress, 0 once a
    // stop was asked.
    std::function<int(uint32_t)> ProgressCallback();

    WPQ_Config* m_config;
    WPQ_ConfigUser* m_userConfig;
    ZRK_ConfigObj* m_params;
    int m_manageReports = 0;
    std::atomic<uint32_t> m_progress{0};
    std::atomic<uint32_t> m_processStatus{ZRK_STATUS_IDLE};
    ZRK_StatusText m_statusText;
    char m_operationName[ZRK_NAME_SIZE] = "";
    char m_failureReason[ZRK_NAME_SIZE] = "";
    char m_file[ZRK_PATH_SIZE] = "";
    uint32_t m_format = 0;
    uint32_t m_reportId = 0;
    int m_compress = 0;
    int m_filterActive = 0;
    uint32_t m_exportLevels = 0;
    ZRK_NameHashTable<tagZRK_CLS_CATEGORY*>* m_categories = nullptr;
    uint64_t m_catSpace = 0;
    uint32_t m_catFiles = 0;
    uint32_t m_catMode = 0;

  private:
    const char* m_owner;
};
