#pragma once
// The progress interface of a file operation (copy, move, delete, file
// actions of a report selection) as a process dialog polls it.
//
// Threads: the owner starts, pauses, continues and stops the operation; any
// thread may poll the readers while it runs. Readers take no lock, so one
// status line may show counters from slightly different moments.
// Status table: GetStatusCount rows; GetStatusInfo writes a row's label and
// the initial value "0" (1), or "NA" into both beyond the table (0);
// GetStatusValue writes the row's current value into a 260-byte buffer (1),
// or "NA" beyond the table (0).
#include "ZRK_ConfigObj.h"

#include <cstdint>

class WPQ_Command;
class ZRK_ProcessLog;

class WPQ_ProcManager
{
  public:
    virtual ~WPQ_ProcManager() = default;

    virtual int StartProcess() = 0;
    virtual int Pause() = 0;
    virtual int Continue() = 0;
    // canceled != 0 marks the run as cancelled by the user.
    virtual int StopProcess(int canceled) = 0;
    virtual int IsProgressReported() = 0;
    // 0 to 100.
    virtual uint32_t GetProgress() = 0;
    // 10 idle, 11 running, 1 completed, 0 failed.
    virtual uint32_t GetProcessStatus() = 0;
    virtual const char* GetStatusString() = 0;
    virtual int UpdateStatusString() = 0;
    virtual ZRK_ProcessLog* GetProcessLog() = 0;
    virtual WPQ_Command* GetCommand() = 0;
    virtual ZRK_ConfigObj* GetResults() = 0;
    virtual uint32_t GetTotalFiles() = 0;
    virtual uint64_t GetTotalSpace() = 0;
    virtual uint32_t GetStatusCount() = 0;
    virtual int GetStatusInfo(uint32_t index, char* name, char* value) = 0;
    virtual int GetStatusValue(uint32_t index, char* value) = 0;
    virtual const char* GetStatusIcon(uint32_t index) { return "ask_16px.png"; }
    virtual void Destroy() { delete this; }
    static void DestroyObject(WPQ_ProcManager* manager)
    {
        if (manager) manager->Destroy();
    }
};
