#pragma once
// One worker thread of a ZRK_FileScanner as its scanner list shows it: the
// worker's number in its walk and the directory tasks it has finished.
//
// The scanner makes and owns it for one walk. The count is written by the
// worker alone and may be read from any thread.
#include "ZRK_Object.h"

#include <atomic>
#include <cstdint>

class ZRK_FileScannerW : public ZRK_Object
{
  public:
    explicit ZRK_FileScannerW(uint32_t id) : m_id(id) {}
    ZRK_FileScannerW(const ZRK_FileScannerW&) = delete;
    ZRK_FileScannerW& operator=(const ZRK_FileScannerW&) = delete;

    // 0 for the first worker of a walk, then in the order they started.
    uint32_t GetId() const { return m_id; }
    // Directory tasks (inputs included) this worker has finished.
    uint32_t GetTaskCount() const { return m_tasks.load(std::memory_order_relaxed); }
    void AddTask() { m_tasks.fetch_add(1, std::memory_order_relaxed); }

  private:
    const uint32_t m_id;
    std::atomic<uint32_t> m_tasks{0};
};
