#pragma once
// What the copy and delete managers share (ZRK_CopyManager, ZRK_DelManager):
// a WPQ_ProcManager whose worker thread runs one WPQ_FileOpRun over a
// command's inputs (the manager's file scanner walks them, a worker pool
// applies the action to every file), with its run state (WPQ_RunState),
// results object, process log, file scanner, counters and pace, and the six
// rows of its status table: total dirs, files and space (what the walk
// found), process time, performance, errors (the process log's).
//
// Lifecycle: Init (the derived manager's) with the command, StartProcess,
// poll, and StopProcess or let it end: status 1 when the run went through
// (per-file failures are counted and logged), 0 when it could not start or
// its archive failed, 10 after a stop, which keeps the last progress line.
// Pause and Continue hold the workers between files.
//
// Threads: the owner starts and stops; any thread polls; the counters are
// atomics that the worker thread and the adders write without a lock. Not
// copyable: the manager owns a running thread, its scanner and its log.
#include "ZRK_ConfigObj.h"
#include "ZRK_ThreadObj.h"
#include "actions/WPQ_FileOpRun.h"
#include "run/WPQ_ProcManager.h"
#include "run/WPQ_RunState.h"
#include "run/ZRK_ProcessLog.h"
#include "scan/ZRK_FileScanner.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class WPQ_ConfigUser;
class ZRK_ClsCommand;

class WPQ_FileOpManager : public WPQ_ProcManager, public ZRK_ThreadObj
{
  public:
    WPQ_FileOpManager(const WPQ_FileOpManager&) = delete;
    WPQ_FileOpManager& operator=(const WPQ_FileOpManager&) = delete;

    int StartProcess() override;
    int Pause() override;
    int Continue() override;
    int StopProcess(int canceled) override;
    uint32_t GetProgress() override { return m_progress.load(); }
    uint32_t GetProcessStatus() override { return m_run.status.load(); }
    // The progress line of the last UpdateStatusString (the worker's or a
    // poller's) until the run ends, then its final text (WPQ_RunState).
    const char* GetStatusString() override { return m_run.GetText(); }
    ZRK_ProcessLog* GetProcessLog() override { return &m_processLog; }
    ZRK_ConfigObj* GetResults() override { return &m_results; }
    uint32_t GetTotalFiles() override { return m_totalFiles.load(); }
    uint64_t GetTotalSpace() override { return m_totalSpace.load(); }
    uint32_t GetStatusCount() override { return kStatusRows; }
    int GetStatusInfo(uint32_t index, char* name, char* value) override;
    int GetStatusValue(uint32_t index, char* value) override;
    const char* GetStatusIcon(uint32_t index) override;
    void Destroy() override { delete this; }

    uint32_t GetTotalDirs() const { return m_totalDirs.load(); }
    void SetTotalDirs(uint32_t count) { m_totalDirs.store(count); }
    int IsCanceled() const { return m_run.canceled.load(); }
    void SetCanceled(int canceled) { m_run.canceled.store(canceled); }
    double GetMBPerSec() const { return m_pace.mbPerSec.load(); }
    double GetFilesPerSec() const { return m_pace.filesPerSec.load(); }
    uint64_t GetProcessTime() const { return m_pace.processTime.load(); }
    // The scanner that walks the folder inputs. Before StartProcess a caller
    // may set its thread count (automatic, 0, unless set) and folders to
    // leave out (AddExcludeDir); a run sets the rest (WPQ_FileOpRun). While
    // a run goes on, only its counters and its task callback's reports may
    // be read.
    ZRK_FileScanner* GetFileScanner() { return &m_fileScanner; }
    // Adds to the total space (the scout's figure replaces it on the next tick).
    void AddTotalSpace(uint64_t bytes) { m_totalSpace.fetch_add(bytes); }
    // Once the run has ended (status left 11 and the thread returned): the
    // full paths of the files this run moved or deleted and of the folders
    // it removed (WPQ_FileOpRun::TakeRemovedPaths), in no order. Empty
    // after a copy and before a run.
    const std::vector<std::string>& GetRemovedPaths() const { return m_removedPaths; }

  protected:
    enum : uint32_t { kStatusRows = 6 };
    // What the "Performance" row shows: megabytes or files per second.
    enum class Rate { kMegabytes, kFiles };

    // results (may be null) is the caller's results object, kept for the
    // caller; resultsName names the manager's own; owner names the manager
    // in messages; userConfig (borrowed, may be null) goes to the scanner.
    WPQ_FileOpManager(WPQ_ConfigUser* userConfig, ZRK_ConfigObj* results, const char* resultsName, const char* owner,
                      Rate rate);
    // Stops the worker (a derived destructor's first step).
    void EndThread();
    // Takes results (when not null) as the caller's results object.
    void SetCallerResults(ZRK_ConfigObj* results)
    {
        if (results) m_callerResults = results;
    }

    // The worker thread's run: clears the previous run's counters and log
    // (Begin); runs action (its process mode and settings)
    // over inputs with `streams` workers (at least 1), pacing it by the
    // command's delays, ticking every 100 ms (Run); ends the run (End).
    void Begin();
    int Run(ZRK_ClsCommand* action, WPQ_Command* command, ZRK_List<uint32_t>* inputs, uint32_t streams,
            int deleteEmptyDirs, uint64_t startMs, uint32_t* err);
    uint32_t End(int ok) { return m_run.Finish(ok); }
    // The counters from the walk and the workers, the pace, the progress
    // and the progress line; SyncCounters first gives the derived manager
    // its turn.
    void Tick(uint64_t startMs);
    virtual void SyncCounters() {}

    ZRK_ConfigObj* m_callerResults;
    ZRK_ConfigObj m_results;
    WPQ_RunState m_run;
    ZRK_ProcessLog m_processLog;
    ZRK_FileScanner m_fileScanner;
    tagWPQ_FILE_OP_STATS m_stats;
    tagWPQ_FILE_OP_PACE m_pace;
    std::atomic<uint32_t> m_progress{0};
    std::atomic<uint32_t> m_totalDirs{0};
    std::atomic<uint32_t> m_totalFiles{0};
    std::atomic<uint64_t> m_totalSpace{0};
    std::vector<std::string> m_removedPaths; // the worker's while it runs

  private:
    const char* m_owner;
    const Rate m_rate;
};
