#pragma once
// One share of a server found by a network enumeration: its network path
// ("//host[:port]/share"), what the server says of it, whether the
// enumeration could open it, and the disk space of its volume.
//
// The two flags the dialogs read: selected (the user's choice, set by the
// selection operations) and accessible (set by the enumeration: 1 for a disk
// share it could open, or, when it was told not to open shares, for every
// disk share; 0 for printers, pipes and shares it could not open). Only an
// accessible share is taken as an input.
//
// Texts are cut at 259 bytes, except the network path, which is refused
// (left empty, result 0) when it does not fit. Copies are whole. No lock.
#include "ZRK_Object.h"
#include "ZRK_String.h"

#include <cstdint>

class ZRK_NetEnumShare : public ZRK_Object
{
  public:
    // Status of a share: not looked at yet, space read, could not be opened.
    enum : uint32_t { kStatusFound = 0, kStatusReady = 1, kStatusFailed = 5 };

    ZRK_NetEnumShare() { m_valid = 1; }
    ZRK_NetEnumShare(const ZRK_NetEnumShare&) = default;
    ZRK_NetEnumShare& operator=(const ZRK_NetEnumShare&) = default;

    int IsSelected() const { return m_selected; }
    void SetSelected(int selected) { m_selected = selected ? 1 : 0; }
    int IsAccessible() const { return m_accessible; }
    void SetAccessible(int accessible) { m_accessible = accessible ? 1 : 0; }
    const char* GetNetworkPath() const { return m_networkPath; }
    int SetNetworkPath(const char* path) { return ZRK_SetPath(m_networkPath, path); }
    const char* GetShareName() const { return m_shareName; }
    void SetShareName(const char* name) { ZRK_SetText(m_shareName, name); }
    const char* GetComment() const { return m_comment; }
    void SetComment(const char* comment) { ZRK_SetText(m_comment, comment); }
    // The server's share type (WPQ_SmbClient::kShareDisk, ...).
    uint32_t GetShareType() const { return m_shareType; }
    void SetShareType(uint32_t type) { m_shareType = type; }
    uint32_t GetStatus() const { return m_status; }
    void SetStatus(uint32_t status) { m_status = status; }
    // Why the share could not be opened (0 when it could).
    uint32_t GetErrorCode() const { return m_errorCode; }
    void SetErrorCode(uint32_t err) { m_errorCode = err; }

    uint64_t GetTotalDiskSpace() const { return m_totalSpace; }
    uint64_t GetFreeDiskSpace() const { return m_freeSpace; }
    uint64_t GetUsedDiskSpace() const { return m_totalSpace > m_freeSpace ? m_totalSpace - m_freeSpace : 0; }
    void SetDiskSpace(uint64_t total, uint64_t free)
    {
        m_totalSpace = total;
        m_freeSpace = free < total ? free : total;
    }
    // Free space in percent of the total (0 when the total is unknown).
    double GetFreeSpacePercent() const { return m_totalSpace ? 100.0 * double(m_freeSpace) / double(m_totalSpace) : 0; }

  private:
    int m_selected = 0;
    int m_accessible = 0;
    char m_networkPath[ZRK_NAME_SIZE] = "";
    char m_shareName[ZRK_NAME_SIZE] = "";
    char m_comment[ZRK_NAME_SIZE] = "";
    uint32_t m_shareType = 0;
    uint32_t m_status = kStatusFound;
    uint32_t m_errorCode = 0;
    uint64_t m_totalSpace = 0;
    uint64_t m_freeSpace = 0;
};
