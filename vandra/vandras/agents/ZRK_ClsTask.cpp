/*
 * Holds one classification run and turns its status and the scanner's figures into what clients
 * display. The status is set from outside through SetStatus, and the progress methods use it to
 * decide whether the file scanner is asked at all.
 */
#include "agents/ZRK_ClsTask.h"

#include "ZRK_ProcessStatus.h"
#include "config/ZRK_ClsConfigUser.h"
#include "engine/ZRK_ClsManager.h"

#include <new>

ZRK_ClsTask::ZRK_ClsTask(WPQ_Config* config, ZRK_ClsConfigUser* userConfig, ZRK_ConfigObj* options)
    : m_manager(new (std::nothrow) ZRK_ClsManager(config, userConfig, options))
{
    // Callers must check the valid flag before using the task: the allocation may have failed, and
    // the progress methods use the manager without a null test.
    m_valid = ZRK_IsCreated(m_manager.get()) && m_event.IsValidObject() ? 1 : 0;
    if (m_valid && userConfig) m_manager->SetWalkOptions(userConfig->GetWalkOptions());
}

ZRK_ClsTask::~ZRK_ClsTask()
{
    // The manager's own status is asked, not m_status, which only holds what was last stored in
    // the task.
    if (m_manager && m_manager->GetProcessStatus() == ZRK_STATUS_RUNNING) m_manager->StopProcess(1);
}

int ZRK_ClsTask::GetProgress(uint32_t* percent) const
{
    // Read once, so that all tests below judge the same status even if it changes meanwhile. A
    // canceled run, for example, gives 0 percent with return value 1.
    const uint32_t status = GetStatus();
    *percent = 0;
    if (status == ZRK_STATUS_RUNNING || status == ZRK_STATUS_PAUSED) {
        ZRK_FileScanner* scanner = m_manager->GetFileScanner();
        if (!scanner->IsProgressKnown()) return 0;
        *percent = scanner->GetProgress();
    } else if (status == ZRK_STATUS_COMPLETED || status == ZRK_STATUS_COMPLETED_WITH_ERRORS) {
        *percent = 100;
    }
    return 1;
}

int ZRK_ClsTask::GetProgressBasis(uint32_t* basis, uint64_t* total) const
{
    const uint32_t status = GetStatus();
    *basis = 0;
    *total = 0;
    if (status != ZRK_STATUS_RUNNING && status != ZRK_STATUS_PAUSED) return 0;
    return m_manager->GetFileScanner()->GetProgressBasis(basis, total);
}

int ZRK_ClsTask::IsLive(uint32_t status)
{
    return status == ZRK_STATUS_IDLE || status == ZRK_STATUS_RUNNING || status == ZRK_STATUS_PAUSED ||
                   status == ZRK_STATUS_PENDING
               ? 1
               : 0;
}

const char* ZRK_ClsTask::GetStatusName(uint32_t status)
{
    switch (status) {
    case 0:
    // Aborted (24) is shown as plain "Failed" here; GetCodeName catches 22 and 24 before it falls
    // back to this table.
    case 24: return "Failed";
    case 1:
    case 22:
    case 23: return "Completed";
    case 10: return "Idle";
    case 11: return "Running";
    case 12: return "Paused";
    case 14: return "Pending";
    case 17: return "Canceled";
    default: return "INV";
    }
}

const char* ZRK_ClsTask::GetCodeName(uint32_t status)
{
    switch (status) {
    case ZRK_STATUS_COMPLETED_WITH_ERRORS: return "Completed With Errors";
    case ZRK_STATUS_ABORTED: return "Aborted";
    default: return GetStatusName(status);
    }
}
