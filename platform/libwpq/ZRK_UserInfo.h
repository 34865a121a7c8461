#pragma once
// Per-owner totals of a classification report: the owner's name with the
// files and bytes counted for it. Report file entries refer to a record by its
// item id in the report's ZRK_UserList (0: no owner).
#include "ZRK_Object.h"

#include <cstdint>

class ZRK_UserInfo : public ZRK_Object
{
  public:
    enum : uint32_t { kNameSize = 260 };

    explicit ZRK_UserInfo(const char* name = nullptr);
    ZRK_UserInfo(const ZRK_UserInfo&) = default;
    ZRK_UserInfo& operator=(const ZRK_UserInfo&) = default;

    const char* GetUserName() const { return m_userName; }
    const char* GetUserNameA() const { return m_userName; }
    // Cuts a name longer than 259 bytes.
    void SetUserName(const char* name);
    uint32_t GetUserId() const { return m_userId; }
    void SetUserId(uint32_t id) { m_userId = id; }
    uint32_t GetTotalFiles() const { return m_totalFiles; }
    void SetTotalFiles(uint32_t count) { m_totalFiles = count; }
    uint64_t GetTotalSpace() const { return m_totalSpace; }
    void SetTotalSpace(uint64_t size) { m_totalSpace = size; }
    // One more file of size bytes (both counters wrap at their widths).
    void AddFile(uint64_t size)
    {
        ++m_totalFiles;
        m_totalSpace += size;
    }

  private:
    char m_userName[kNameSize] = "";
    uint32_t m_userId = 0;
    uint32_t m_totalFiles = 0;
    uint64_t m_totalSpace = 0;
};
