#pragma once
// The totals of one owner in a classification report: the owner's name, its
// file count and bytes.
#include "ZRK_Object.h"
#include "ZRK_String.h"

#include <cstdint>

class ZRK_ConfigObj;

class ZRK_UserInfo : public ZRK_Object
{
  public:
    explicit ZRK_UserInfo(const char* name = nullptr);
    ZRK_UserInfo(const ZRK_UserInfo&) = default;
    ZRK_UserInfo& operator=(const ZRK_UserInfo&) = default;
    ~ZRK_UserInfo() override = default;

    const char* GetUserName() const { return m_userName; }
    // Owner names longer than 259 bytes are cut (a display total, not a path).
    void SetUserName(const char* name) { ZRK_SetText(m_userName, name); }
    uint32_t GetUserId() const { return m_userId; }
    void SetUserId(uint32_t id) { m_userId = id; }
    uint32_t GetTotalFiles() const { return m_totalFiles; }
    void SetTotalFiles(uint32_t files) { m_totalFiles = files; }
    uint64_t GetTotalSpace() const { return m_totalSpace; }
    void SetTotalSpace(uint64_t bytes) { m_totalSpace = bytes; }
    // One more file of size bytes (both totals wrap at their widths).
    void AddFile(uint64_t size)
    {
        ++m_totalFiles;
        m_totalSpace += size;
    }

    int Serialize(ZRK_ConfigObj* object) const;
    int Deserialize(ZRK_ConfigObj* object);

  private:
    char m_userName[ZRK_NAME_SIZE] = {};
    uint32_t m_userId = 0;
    uint32_t m_totalFiles = 0;
    uint64_t m_totalSpace = 0;
};
