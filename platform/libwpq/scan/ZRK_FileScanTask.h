#pragma once
// The scan task of one input of a scan: its path, and how its walk went.
//
// The scanner owns its tasks (one per input, in input order) and hands them to
// the task callback when an input starts (kind 0) and ends (kind 1). parent is
// null for an input's task; the scanner reports no other tasks, but a consumer
// that must tell them apart tests it. Read the fields only inside the callback
// or after the scan has ended.
#include "ZRK_ProcessStatus.h"

#include <atomic>
#include <cstdint>

enum : uint32_t {
    ZRK_SCAN_TASK_STARTED = 0,
    ZRK_SCAN_TASK_ENDED = 1,
    ZRK_SCAN_TASK_CANCELED = 100123, // error code of an input whose walk was stopped
};

class ZRK_FileScanTask
{
  public:
    // path is borrowed: its owner (the scanner) keeps it while the task lives.
    explicit ZRK_FileScanTask(const char* path) : m_path(path ? path : "") {}
    ZRK_FileScanTask(const ZRK_FileScanTask&) = delete;
    ZRK_FileScanTask& operator=(const ZRK_FileScanTask&) = delete;

    const char* GetPath() const { return m_path; }
    // 10 idle, 11 running, 1 completed, 0 failed, 17 canceled.
    uint32_t GetStatus() const { return m_status; }
    void SetStatus(uint32_t status) { m_status = status; }
    // 0, a system error code (the input could not be read) or ZRK_SCAN_TASK_CANCELED.
    uint32_t GetErrorCode() const { return m_errorCode; }
    void SetErrorCode(uint32_t code) { m_errorCode = code; }
    // Directories not readable below this input (counted by several workers).
    uint32_t GetErrors() const { return m_errors.load(); }
    void AddError() { m_errors.fetch_add(1); }
    ZRK_FileScanTask* GetParent() const { return m_parent; }

  private:
    const char* m_path;
    uint32_t m_status = ZRK_STATUS_IDLE;
    uint32_t m_errorCode = 0;
    std::atomic<uint32_t> m_errors{0};
    ZRK_FileScanTask* m_parent = nullptr;
};
