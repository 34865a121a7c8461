#pragma once
// The shares of one enumerated server, each item named with the share's
// network path.
//
// Ownership: the list owns its shares (a server's list frees them); a copy is
// deep: it gets shares of its own, equal to the source's. No lock.
#include "ZRK_List.h"
#include "net/ZRK_NetEnumShare.h"

class ZRK_NetEnumShares : public ZRK_List<ZRK_NetEnumShare*>
{
  public:
    ZRK_NetEnumShares() = default;
    ~ZRK_NetEnumShares() override { ClearAll(); }
    ZRK_NetEnumShares(const ZRK_NetEnumShares& source) : ZRK_List<ZRK_NetEnumShare*>() { CopyItemsOf(source); }
    ZRK_NetEnumShares& operator=(const ZRK_NetEnumShares& source);

    // Adds a copy of share at the tail, named with its network path; 0 for
    // an empty path or no memory.
    int AddShare(const ZRK_NetEnumShare& share, ZRK_NetEnumShare** added);
    // The share of that network path (exact match), or null.
    ZRK_NetEnumShare* FindShare(const char* networkPath) const;
    void ClearAll();

  private:
    int CopyItemsOf(const ZRK_NetEnumShares& source);
};
