#pragma once
// What became of one threshold action in an analysis: the action, the
// directory whose totals met its condition, those totals, when, and the
// outcome. A size report keeps them in its action results list, which owns
// them.
#include "ZRK_Object.h"
#include "ZRK_String.h"

#include <cstdint>

class ZRK_SizeActionResult : public ZRK_Object
{
  public:
    ZRK_SizeActionResult() = default;
    ZRK_SizeActionResult(const ZRK_SizeActionResult&) = default;
    ZRK_SizeActionResult& operator=(const ZRK_SizeActionResult&) = default;

    uint32_t GetActionId() const { return m_actionId; }
    void SetActionId(uint32_t id) { m_actionId = id; }
    const char* GetDirectory() const { return m_directory; }
    // A path that does not fit is refused (0).
    int SetDirectory(const char* path) { return ZRK_SetPath(m_directory, path ? path : ""); }
    uint32_t GetTotalFiles() const { return m_totalFiles; }
    void SetTotalFiles(uint32_t n) { m_totalFiles = n; }
    uint64_t GetTotalSpace() const { return m_totalSpace; }
    void SetTotalSpace(uint64_t n) { m_totalSpace = n; }
    // When the action ran (100-ns ticks since 1601).
    uint64_t GetAbsTime() const { return m_absTime; }
    void SetAbsTime(uint64_t ticks) { m_absTime = ticks; }
    // A command status code: 1 done, 0 failed.
    uint32_t GetStatus() const { return m_status; }
    void SetStatus(uint32_t status) { m_status = status; }
    const char* GetMessage() const { return m_message; }
    // Cut to the 260-byte buffer (a message, never a path).
    void SetMessage(const char* text) { ZRK_StrnCpy(m_message, text ? text : "", sizeof m_message); }

  private:
    uint32_t m_actionId = 0;
    char m_directory[ZRK_PATH_SIZE] = "";
    uint32_t m_totalFiles = 0;
    uint64_t m_totalSpace = 0;
    uint64_t m_absTime = 0;
    uint32_t m_status = 0;
    char m_message[ZRK_NAME_SIZE] = "";
};
