/*
 * Fills and empties the owning share list; copy construction and assignment both go through
 * CopyItemsOf and AddShare, which allocates each share anew.
 */
#include "net/ZRK_NetEnumShares.h"

#include "ZRK_OwnedValues.h"

#include <new>

ZRK_NetEnumShares& ZRK_NetEnumShares::operator=(const ZRK_NetEnumShares& source)
{
    // Self-assignment must be skipped, since ClearAll would delete the very shares to be copied.
    if (this != &source) {
        ClearAll();
        CopyItemsOf(source);
    }
    return *this;
}

int ZRK_NetEnumShares::CopyItemsOf(const ZRK_NetEnumShares& source)
{
    m_valid = 1;
    for (auto* item = source.GetHead(); item; item = item->GetNext())
        if (!item->GetValue() || !AddShare(*item->GetValue(), nullptr)) {
            // Copying ends at the first failure; earlier items stay, and m_valid marks the list as
            // incomplete.
            m_valid = 0;
            return 0;
        }
    return 1;
}

int ZRK_NetEnumShares::AddShare(const ZRK_NetEnumShare& share, ZRK_NetEnumShare** added)
{
    if (!share.GetNetworkPath()[0]) return 0;
    auto* copy = new (std::nothrow) ZRK_NetEnumShare(share);
    if (!copy) return 0;
    if (!AddItemToTail(copy, copy->GetNetworkPath())) {
        // The list did not take the copy, so it is freed here.
        delete copy;
        return 0;
    }
    if (added) *added = copy;
    return 1;
}

ZRK_NetEnumShare* ZRK_NetEnumShares::FindShare(const char* networkPath) const
{
    ZRK_NetEnumShare* share = nullptr;
    return networkPath && GetItem(networkPath, &share) ? share : nullptr;
}

void ZRK_NetEnumShares::ClearAll()
{
    ZRK_DeleteValues(*this);
}
