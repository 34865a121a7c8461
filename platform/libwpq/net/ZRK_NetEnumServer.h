#pragma once
// One server or NAS device found by a network enumeration, with its shares.
//
// Status: kStatusFound (found, shares not asked for), kStatusListing (its
// shares are being listed), kStatusReady (shares listed, every disk share
// opened), kStatusPartial (shares listed, some could not be opened),
// kStatusFailed (the server could not be reached or refused the account).
// The list reports colour 0, 1, 4 and 5.
//
// Disk space: a server's figures add those of its disk shares that were
// opened. With distinct = 1 each volume counts once: shares whose volume
// reports the same total and free bytes are taken for one volume, as shares
// of one disk are (the servers dialog shows these in its size columns);
// with distinct = 0 every share counts.
//
// Ownership: the server owns its share list; a copy is deep (shares of its
// own). Texts are cut at 259 bytes. No lock: the enumeration fills servers
// under its own lock and hands them out only when it has ended.
#include "ZRK_Object.h"
#include "ZRK_String.h"
#include "net/ZRK_NetEnumShares.h"

#include <cstdint>

class ZRK_NetEnumServer : public ZRK_Object
{
  public:
    enum : uint32_t {
        kStatusFound = 0,
        kStatusReady = 1,
        kStatusListing = 2,
        kStatusPartial = 4,
        kStatusFailed = 5,
    };

    ZRK_NetEnumServer() { m_valid = 1; }
    ZRK_NetEnumServer(const ZRK_NetEnumServer&) = default;
    ZRK_NetEnumServer& operator=(const ZRK_NetEnumServer&) = default;

    uint32_t GetStatus() const { return m_status; }
    void SetStatus(uint32_t status) { m_status = status; }
    int IsSelected() const { return m_selected; }
    void SetSelected(int selected) { m_selected = selected ? 1 : 0; }
    // "host" or "host:port": what the shares' network paths start with.
    const char* GetHostName() const { return m_hostName; }
    void SetHostName(const char* name) { ZRK_SetText(m_hostName, name); }
    // Where the server was found: "SMB", "mDNS" or "Host List".
    const char* GetProvider() const { return m_provider; }
    void SetProvider(const char* provider) { ZRK_SetText(m_provider, provider); }
    const char* GetComment() const { return m_comment; }
    void SetComment(const char* comment) { ZRK_SetText(m_comment, comment); }
    // Why the server could not be listed (0 when it could).
    uint32_t GetErrorCode() const { return m_errorCode; }
    void SetErrorCode(uint32_t err) { m_errorCode = err; }

    ZRK_NetEnumShares* GetShareList() { return &m_shares; }
    const ZRK_NetEnumShares* GetShareList() const { return &m_shares; }
    uint32_t GetShareCount() const { return m_shares.Count(); }

    uint64_t GetTotalDiskSpace(int distinct) const;
    uint64_t GetUsedDiskSpace(int distinct) const;
    uint64_t GetFreeDiskSpace(int distinct) const;
    // Free space in percent of the total, volumes counted once (0 without
    // any figure).
    double GetFreeSpacePercent() const;
    // The lowest free space in percent over the shares with a known total
    // (100 when none has one).
    double GetMinFreeSpacePercent() const;

    uint32_t GetSelectedShareCount() const;
    // Selects (1) or unselects (0) every accessible share; the others stay unselected.
    void SelectAllShares(int select);
    // Appends one item per selected share, named with its network path
    // (value 0, the input type of a directory). 0 when an item cannot be added.
    int GetSelectedShares(ZRK_List<uint32_t>* list) const;

  private:
    void SumSpace(int distinct, uint64_t* total, uint64_t* free) const;

    uint32_t m_status = kStatusFound;
    int m_selected = 0;
    char m_hostName[ZRK_NAME_SIZE] = "";
    char m_provider[ZRK_NAME_SIZE] = "";
    char m_comment[ZRK_NAME_SIZE] = "";
    uint32_t m_errorCode = 0;
    ZRK_NetEnumShares m_shares;
};
