#pragma once
// Runs one disk-space analysis: walks the inputs of a size command with the
// engine's scanner and builds the size report's directory tree, with the
// totals of every subtree and each directory's entries in the command's
// order. A WPQ_ProcManager, so the process dialogs show and stop it.
//
// Lifecycle: Init(command) takes a copy of the command; StartProcess starts
// the manager's thread (status 11); the thread ends with status 1 (done), 22
// (done, but folders or files could not be read: see the process log), 17
// (stopped), 24 (no input could be read) or 0 (no memory). StopProcess(1)
// stops the walk. The tree is read once the status has left 11 and the
// thread has ended (a process dialog waits for both).
//
// Inputs: folders (value 0) and single files (value 1). An input that is
// another input or lies inside a folder input is left out (with a warning),
// so nothing is counted twice; hard links count once per name (du -l).
//
// Threads: the owner calls every operation; the getters of the counters and
// the status table may be read from any thread while the run goes on. Not
// copyable: it owns a running thread, its scanner and its report.
#include "ZRK_ProcessStatus.h"
#include "ZRK_StatusText.h"
#include "ZRK_StdMutex.h"
#include "ZRK_ThreadObj.h"
#include "ZRK_ThreadSafety.h"
#include "run/WPQ_ProcManager.h"
#include "run/ZRK_ProcessLog.h"
#include "scan/ZRK_FileScanner.h"
#include "size/WPQ_SizeTreeBuilder.h"
#include "size/ZRK_SizeCommand.h"
#include "size/ZRK_SizeReport.h"

#include <atomic>
#include <cstdint>
#include <memory>

class WPQ_Config;
class WPQ_ConfigUser;
class ZRK_FileTask;

class ZRK_SizeManager : public WPQ_ProcManager, public ZRK_ThreadObj
{
  public:
    enum : uint32_t { kStatusRows = 9, kMaxLoggedErrors = 1000 };
    typedef int (*FileCallback)(ZRK_FileTask* task, void* context);

    // All three are borrowed; any may be null.
    ZRK_SizeManager(WPQ_Config* config, WPQ_ConfigUser* userConfig, ZRK_ConfigObj* results);
    ~ZRK_SizeManager() override;
    ZRK_SizeManager(const ZRK_SizeManager&) = delete;
    ZRK_SizeManager& operator=(const ZRK_SizeManager&) = delete;

    // Takes a copy of command. 0 (reported) while a run is going on, without
    // inputs, or for what this version does not carry out: threshold
    // actions, and saving or mailing the report by itself (callers save it
    // with ZRK_SizeReporter).
    int Init(ZRK_SizeCommand* command);

    int StartProcess() override;
    int Pause() override;
    int Continue() override;
    int StopProcess(int reason) override;
    int IsProgressReported() override { return 0; }
    uint32_t GetProgress() override { return 0; }
    uint32_t GetProcessStatus() override { return m_processStatus.load(); }
    const char* GetStatusString() override;
    // "Total: <size>, Files: <count>"; 1.
    int UpdateStatusString() override;
    ZRK_ProcessLog* GetProcessLog() override { return &m_processLog; }
    WPQ_Command* GetCommand() override { return &m_command; }
    ZRK_ConfigObj* GetResults() override { return m_report.GetResults(); }
    uint32_t GetTotalFiles() override { return m_totalFiles.load(); }
    uint64_t GetTotalSpace() override { return m_totalSpace.load(); }
    uint32_t GetStatusCount() override { return kStatusRows; }
    int GetStatusInfo(uint32_t index, char* name, char* value) override;
    int GetStatusValue(uint32_t index, char* value) override;
    const char* GetStatusIcon(uint32_t index) override;
    void Destroy() override { delete this; }

    ZRK_SizeReport* GetSizeReport() { return &m_report; }
    ZRK_SizeTree* GetSizeTree() { return m_report.GetSizeTree(); }
    int GetDirectory(const char* path, ZRK_SizeTree** out) { return m_report.GetDirectory(path, out); }
    ZRK_SizeCommand* GetSizeCommand() { return &m_command; }
    ZRK_FileScanner* GetFileScanner() { return &m_scanner; }

    uint32_t GetTotalDirs() const { return m_totalDirs.load(); }
    void SetTotalDirs(uint32_t n) { m_totalDirs = n; }
    void SetTotalFiles(uint32_t n) { m_totalFiles = n; }
    void SetTotalSpace(uint64_t n) { m_totalSpace = n; }
    uint32_t GetProcessedDirs() const { return m_processedDirs.load(); }
    void SetProcessedDirs(uint32_t n) { m_processedDirs = n; }
    uint32_t GetProcessedFiles() const { return m_processedFiles.load(); }
    void SetProcessedFiles(uint32_t n) { m_processedFiles = n; }
    uint64_t GetProcessedSpace() const { return m_processedSpace.load(); }
    void SetProcessedSpace(uint64_t n) { m_processedSpace = n; }
    uint32_t GetExcludedDirs() const { return m_excludedDirs.load(); }
    void SetExcludedDirs(uint32_t n) { m_excludedDirs = n; }
    uint32_t GetExcludedFiles() const { return m_excludedFiles.load(); }
    void SetExcludedFiles(uint32_t n) { m_excludedFiles = n; }
    uint64_t GetExcludedSpace() const { return m_excludedSpace.load(); }
    void SetExcludedSpace(uint64_t n) { m_excludedSpace = n; }
    // Milliseconds.
    uint64_t GetProcessTime() const { return m_processTime.load(); }
    void SetProcessTime(uint64_t ms) { m_processTime = ms; }
    double GetFilesPerSec() const { return m_filesPerSec.load(); }
    void SetFilesPerSec(double rate) { m_filesPerSec = rate; }
    int GetCanceled() const { return m_canceled.load(); }
    void SetCanceled(int flag) { m_canceled = flag; }
    uint32_t GetSkippedFiles() const { return m_skippedFiles.load(); }
    void SetSkippedFiles(uint32_t n) { m_skippedFiles = n; }
    // Kept for callers that hand file tasks on; the walk of an analysis
    // makes none, so it is never called.
    void SetFileCallback(FileCallback callback, void* context)
    {
        m_fileCallback = callback;
        m_callbackContext = context;
    }
    // The walk's advanced settings (from the user configuration, see
    // WPQ_WalkOptions); only while no analysis runs, the next one takes them.
    void SetWalkOptions(const WPQ_WalkOptions& options) { m_scanner.SetWalkOptions(options); }

    uint32_t ThreadFunc() override;

  private:
    int ConfigureRun();
    void FillHeader();
    void FillOwners();
    void FillResults();
    void UpdateRates(uint64_t startMs);
    void LogError(const char* path, uint32_t err, const char* what);
    uint32_t LoggedErrors();
    void SetStatusText(const char* text);

    ZRK_SizeReport m_report;
    ZRK_SizeCommand m_command;
    ZRK_FileScanner m_scanner;
    std::unique_ptr<WPQ_SizeTreeBuilder> m_builder; // made for each run
    ZRK_ProcessLog m_processLog{kMaxLoggedErrors};
    ZRK_StdMutex m_logLock; // the process log, written from the scanner's threads
    ZRK_StatusText m_statusText;
    int m_initialised = 0;
    std::atomic<uint32_t> m_processStatus{ZRK_STATUS_IDLE};
    std::atomic<int> m_canceled{0};
    std::atomic<uint32_t> m_totalDirs{0};
    std::atomic<uint32_t> m_totalFiles{0};
    std::atomic<uint64_t> m_totalSpace{0};
    std::atomic<uint32_t> m_processedDirs{0};
    std::atomic<uint32_t> m_processedFiles{0};
    std::atomic<uint64_t> m_processedSpace{0};
    std::atomic<uint32_t> m_excludedDirs{0};
    std::atomic<uint32_t> m_excludedFiles{0};
    std::atomic<uint64_t> m_excludedSpace{0};
    std::atomic<uint64_t> m_processTime{0};
    std::atomic<double> m_filesPerSec{0};
    std::atomic<uint32_t> m_skippedFiles{0};
    FileCallback m_fileCallback = nullptr;
    void* m_callbackContext = nullptr;
};
