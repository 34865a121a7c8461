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
// Inputs: folders (value 0) and single files (value 1), the command's and
// those of an input source (a selection of a report's files, which may be
// millions); the run takes them up on its own thread and lists them in its
// report. An input that is another input or lies inside a folder input is
// left out (with a warning), so nothing is counted twice; hard links count
// once per name (du -l). Single files of one folder are read a run at a
// time (ZRK_FileScanner::AddFileInput) and ordered once (WPQ_SizeTreeBuilder):
// the analysis of n files costs n log n, however they lie. What only the
// walk needs (the scanner's inputs, the tree's builder) is dropped on the
// run's thread at its end.
//
// The run, its counters, status table and final statuses are those of
// WPQ_ScanManager. Threads: the owner calls every operation; the getters of
// the counters and the status table may be read from any thread while the
// run goes on. Not copyable: it owns a running thread, its scanner and its
// report.
#include "engine/WPQ_ScanManager.h"
#include "size/WPQ_SizeTreeBuilder.h"
#include "size/ZRK_SizeCommand.h"
#include "size/ZRK_SizeReport.h"

#include <cstdint>
#include <functional>
#include <memory>

class WPQ_Config;
class WPQ_ConfigUser;
class ZRK_FileTask;

class ZRK_SizeManager : public WPQ_ScanManager
{
  public:
    enum : uint32_t { kMaxLoggedErrors = 1000 };
    typedef int (*FileCallback)(ZRK_FileTask* task, void* context);

    // All three are borrowed; any may be null.
    ZRK_SizeManager(WPQ_Config* config, WPQ_ConfigUser* userConfig, ZRK_ConfigObj* results);
    ~ZRK_SizeManager() override;

    // Takes a copy of command. 0 (reported) while a run is going on, without
    // inputs, or for what this version does not carry out: threshold
    // actions, and saving or mailing the report by itself (callers save it
    // with ZRK_SizeReporter).
    int Init(ZRK_SizeCommand* command);
    // Appends inputs (WPQ_Command::AddInput) to the run's; 1, or 0 to fail
    // the run. Called on the run's thread before the walk, each run.
    using InputSource = std::function<int(ZRK_List<uint32_t>* inputs)>;
    // Set before Init (a command without inputs then passes); what the
    // source reads must stay unchanged until the run has ended.
    void SetInputSource(InputSource source) { m_inputSource = std::move(source); }

    // WPQ_ProcManager beyond the run's (WPQ_ScanManager)
    // "Total: <size>, Files: <count>"; 1.
    int UpdateStatusString() override;
    WPQ_Command* GetCommand() override { return &m_command; }
    ZRK_ConfigObj* GetResults() override { return m_report.GetResults(); }

    ZRK_SizeReport* GetSizeReport() { return &m_report; }
    ZRK_SizeTree* GetSizeTree() { return m_report.GetSizeTree(); }
    int GetDirectory(const char* path, ZRK_SizeTree** out) { return m_report.GetDirectory(path, out); }
    ZRK_SizeCommand* GetSizeCommand() { return &m_command; }
    // Kept for callers that hand file tasks on; the walk of an analysis
    // makes none, so it is never called.
    void SetFileCallback(FileCallback callback, void* context)
    {
        m_fileCallback = callback;
        m_callbackContext = context;
    }

    uint32_t ThreadFunc() override;

  private:
    // WPQ_ScanManager
    // The report's header and the tree's builder, on the caller's thread.
    int PrepareRun() override;
    // The inputs, on the run's thread: 0 (reported) when none can be analysed.
    int AddInputs();
    void SyncTotals() override;
    void FillReportHeader();
    void FillOwners();
    void FillResults();

    ZRK_SizeReport m_report;
    ZRK_SizeCommand m_command;
    std::unique_ptr<WPQ_SizeTreeBuilder> m_builder; // made for each run
    InputSource m_inputSource;
    FileCallback m_fileCallback = nullptr;
    void* m_callbackContext = nullptr;
};
