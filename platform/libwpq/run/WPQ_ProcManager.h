#pragma once
// The process-manager interface a progress dialog drives: start, pause,
// continue and stop one long operation, and poll its status, totals and the
// rows of its status table.
//
// Threads: the owner's thread calls every operation; the manager's own
// threads update what the getters read (a row may mix moments).
// Status codes are the command status codes (ZRK_ProcessStatus.h).
#include <chrono>
#include <cstdint>
#include <thread>

class ZRK_ProcessLog;
class WPQ_Command;
class ZRK_ConfigObj;

class WPQ_ProcManager
{
  public:
    virtual ~WPQ_ProcManager() = default;
    virtual int StartProcess() = 0;
    virtual int Pause() = 0;
    virtual int Continue() = 0;
    // reason 0: the operation ended by itself; 1: cancel it.
    virtual int StopProcess(int reason) = 0;
    virtual int IsProgressReported() = 0;
    virtual uint32_t GetProgress() = 0;
    virtual uint32_t GetProcessStatus() = 0;
    // Waits up to ms while the operation runs, so that a caller polling the
    // status sees its end at once rather than at its next step. This default
    // sleeps ms; a manager that can wait for its end returns earlier.
    virtual void WaitProcess(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
    virtual const char* GetStatusString() = 0;
    virtual int UpdateStatusString() = 0;
    virtual ZRK_ProcessLog* GetProcessLog() = 0;
    virtual WPQ_Command* GetCommand() = 0;
    virtual ZRK_ConfigObj* GetResults() = 0;
    virtual uint32_t GetTotalFiles() = 0;
    virtual uint64_t GetTotalSpace() = 0;
    virtual uint32_t GetStatusCount() = 0;
    // Label and the initial value "0" of a row (buffers of 260 bytes); "NA"
    // in both and 0 outside the table.
    virtual int GetStatusInfo(uint32_t index, char* name, char* value) = 0;
    // The row's current value; "NA" and 0 outside the table.
    virtual int GetStatusValue(uint32_t index, char* value) = 0;
    virtual const char* GetStatusIcon(uint32_t index) { return "ask_16px.png"; }
    // Deletes the object (null-safe through the static form).
    virtual void Destroy() { delete this; }
};
