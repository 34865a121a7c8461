#pragma once
// Runs the file action of a classification command on the files of a report
// selection (or of a whole report): the engine behind the results views'
// link, copy, move, delete, compress and custom-command actions, and the
// action stage of a classification run.
//
// Lifecycle: Init (or InitReport) on the owner's thread, then StartProcess;
// the manager's thread runs the command's stream count of workers and ends
// with status 1 (completed; per-file failures are in the process log) or 0
// (the action could not start or its archive failed). StopProcess ends the
// run early; Pause and Continue hold the workers between files.
//
// Ownership: the command, the path table and the selection (and the report
// they point into) are borrowed and must stay unchanged until the run ended.
// Threads: the owner starts and stops; anyone may poll the counters and the
// status table; the counter adders are atomic adds. A copy takes the
// counters, texts, results and process log of its source, not its run.
#include "ZRK_ConfigObj.h"
#include "ZRK_Event.h"
#include "ZRK_List.h"
#include "ZRK_String.h"
#include "ZRK_ThreadObj.h"
#include "actions/WPQ_FileAction.h"
#include "actions/ZRK_ZipFile.h"
#include "commands/ZRK_ClsSelect.h"
#include "run/WPQ_ProcManager.h"
#include "run/WPQ_RunState.h"
#include "run/ZRK_ProcessLog.h"

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class WPQ_Config;
class WPQ_ConfigUser;
class WPQ_PathHash;
class ZRK_ClsCommand;
class ZRK_ClsProcW;
class ZRK_ClsReport;

class ZRK_ClsProc : public WPQ_ProcManager, public ZRK_ThreadObj
{
  public:
    ZRK_ClsProc(WPQ_Config* config, WPQ_ConfigUser* userConfig);
    ZRK_ClsProc(const ZRK_ClsProc& other);
    ZRK_ClsProc& operator=(const ZRK_ClsProc& other);
    ~ZRK_ClsProc() override;

    // The files of the selection under the command's process mode. 0 for
    // display-only, an unknown mode or an unknown selection mode, or while
    // running.
    int Init(ZRK_ClsCommand* command, WPQ_PathHash* paths, tagZRK_CLS_SELECT* select);
    // Every file of the report (the run's action stage); the report's inputs
    // are the trusted roots of its source folders.
    int InitReport(ZRK_ClsCommand* command, ZRK_ClsReport* report);
    // Runs a whole report's action and waits for it; the process log's
    // operations are copied into log (may be null). A set stopEvent (may be
    // null; the caller's own stop event) stops the action. 1 when the run
    // completed (per-file failures are in the log); else 0 with err saying
    // why (the output could not be made, the archive not finished, stopped).
    // done (may be null) receives the files and bytes the action completed and
    // the files it could not process.
    // skippedFiles: files left alone without an error (links an earlier
    // move and link made).
    struct ActionTotals {
        uint32_t doneFiles = 0;
        uint32_t errorFiles = 0;
        uint32_t skippedFiles = 0;
        uint64_t doneSpace = 0;
    };
    // progress (may be empty) is called on the caller's thread about every
    // 100 ms with the totals so far.
    using ActionProgress = std::function<void(const ActionTotals&)>;
    static int RunReportAction(WPQ_Config* config, WPQ_ConfigUser* userConfig, ZRK_ClsCommand* command,
                               ZRK_ClsReport* report, ZRK_ProcessLog* log, ZRK_Event* stopEvent, uint32_t* err,
                               ActionTotals* done = nullptr, const ActionProgress& progress = ActionProgress());

    int StartProcess() override;
    int Pause() override;
    int Continue() override;
    int StopProcess(int canceled) override;
    int IsProgressReported() override { return 1; }
    uint32_t GetProgress() override;
    uint32_t GetProcessStatus() override { return m_run.status.load(); }
    void SetProcessStatus(uint32_t status) { m_run.status.store(status); }
    // The progress line of the last UpdateStatusString (the worker's or a
    // poller's) until the run ends, then its final text (WPQ_RunState).
    const char* GetStatusString() override { return m_run.GetText(); }
    // The final text of the 260-byte status line: a longer text is cut to
    // 259 bytes (a status line, never a path that is used). 1.
    int SetStatusString(const char* text)
    {
        m_run.SetFinalText(text);
        return 1;
    }
    int UpdateStatusString() override;
    ZRK_ProcessLog* GetProcessLog() override { return &m_processLog; }
    WPQ_Command* GetCommand() override;
    ZRK_ClsCommand* GetClsCommand() { return m_command; }
    ZRK_ConfigObj* GetResults() override { return &m_results; }
    uint32_t GetTotalFiles() override { return m_totalFiles; }
    uint64_t GetTotalSpace() override { return m_totalSpace.load(); }
    uint32_t GetStatusCount() override { return 5; }
    int GetStatusInfo(uint32_t index, char* name, char* value) override;
    int GetStatusValue(uint32_t index, char* value) override;
    const char* GetStatusIcon(uint32_t index) override;
    void Destroy() override { delete this; }

    int IsCanceled() const { return m_run.canceled.load(); }
    void SetCanceled(int canceled) { m_run.canceled.store(canceled); }
    uint32_t GetAbortStatusCode() const { return m_abortStatusCode; }
    void SetAbortStatusCode(uint32_t code) { m_abortStatusCode = code; }
    uint64_t GetProcessTime() const { return m_processTime.load(); }
    double GetFilesPerSec() const { return m_filesPerSec.load(); }
    uint32_t GetDoneFiles() const { return m_doneFiles.load(); }
    uint32_t GetErrorFiles() const { return m_errorFiles.load(); }
    uint32_t GetSkippedFiles() const { return m_skippedFiles.load(); }
    uint64_t GetDoneSpace() const { return m_doneSpace.load(); }
    // After the run ended: the report entries of the files that are no longer
    // where the report saw them because this run moved or deleted them (each
    // checked by the action before it acted); files that failed, were
    // skipped or only copied are not among them.
    std::vector<const tagWPQ_FILE_EX*> GetRemovedEntries() const;
    ZRK_Event* GetPauseEvent() { return &m_run.pauseEvent; }
    ZRK_ZipFile* GetZipFile() { return m_action ? m_action->GetZipFile() : nullptr; }

    // Atomic adds: no lock.
    void AddTotalSpace(uint64_t bytes) { m_totalSpace.fetch_add(bytes); }
    void AddDoneFile() { m_doneFiles.fetch_add(1); }
    void AddErrorFile() { m_errorFiles.fetch_add(1); }

    uint32_t ThreadFunc() override;

  private:
    friend class ZRK_ClsProcW;
    int Prepare(ZRK_ClsCommand* command);
    // The worker's loop: the next file, until none is left or the run stops.
    void WorkerRun(ZRK_ThreadObj* worker);
    int WaitWhilePaused(ZRK_ThreadObj* worker);
    void CopyState(const ZRK_ClsProc& other);
    void UpdateRates(uint64_t startMs);

    WPQ_Config* m_config;
    WPQ_ConfigUser* m_userConfig;
    ZRK_ConfigObj m_results;
    uint32_t m_abortStatusCode = 0;
    uint32_t m_totalFiles = 0;
    std::atomic<uint64_t> m_totalSpace{0};
    std::atomic<uint64_t> m_processTime{0};
    std::atomic<double> m_filesPerSec{0};
    std::atomic<uint32_t> m_doneFiles{0};
    std::atomic<uint32_t> m_errorFiles{0};
    std::atomic<uint32_t> m_skippedFiles{0};
    std::atomic<uint64_t> m_doneSpace{0};
    ZRK_ProcessLog m_processLog;
    WPQ_RunState m_run;
    ZRK_ClsCommand* m_command = nullptr;
    std::vector<tagWPQ_ACTION_ITEM> m_items;
    std::vector<uint8_t> m_removed; // by item: its source was moved or deleted
    std::vector<std::string> m_roots;
    std::atomic<size_t> m_next{0};
    std::unique_ptr<WPQ_FileAction> m_action;
    ZRK_List<ZRK_ClsProcW*> m_workers;
};
