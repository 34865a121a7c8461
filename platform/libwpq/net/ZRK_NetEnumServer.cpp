/*
 * Computes a server's disk figures and handles its share selection by walking m_shares afresh on
 * each call, so no stored sum can go stale. The total, used, free and free-percent getters rest on
 * one pass, SumSpace, which decides which shares count; the lowest percentage is taken share by
 * share instead.
 */
#include "net/ZRK_NetEnumServer.h"

#include <utility>
#include <vector>

namespace
{

// Two shares of one volume report the same total; their free space, read a
// moment apart, may differ by what was written meanwhile (up to 1/256 of the
// total is taken for the same volume).
bool SameVolume(const std::pair<uint64_t, uint64_t>& a, const std::pair<uint64_t, uint64_t>& b)
{
    if (a.first != b.first) return false;
    // Takes the smaller from the larger, as the unsigned subtraction would otherwise wrap. With a
    // total of 2560 the tolerance is 10: free figures 1000 and 1010 match, 1000 and 1011 do not.
    uint64_t diff = a.second > b.second ? a.second - b.second : b.second - a.second;
    return diff <= a.first / 256;
}

} // namespace

void ZRK_NetEnumServer::SumSpace(int distinct, uint64_t* total, uint64_t* free) const
{
    *total = *free = 0;
    std::vector<std::pair<uint64_t, uint64_t>> volumes;
    for (auto* item = m_shares.GetHead(); item; item = item->GetNext()) {
        const ZRK_NetEnumShare* share = item->GetValue();
        if (!share || share->GetTotalDiskSpace() == 0) continue;
        std::pair<uint64_t, uint64_t> volume(share->GetTotalDiskSpace(), share->GetFreeDiskSpace());
        if (distinct) {
            bool seen = false;
            // Compares with the volumes already counted, so the first share of a volume supplies
            // its figures and list order can shift the free sum slightly.
            for (const auto& v : volumes)
                seen = seen || SameVolume(v, volume);
            if (seen) continue;
            volumes.push_back(volume);
        }
        *total += volume.first;
        *free += volume.second;
    }
}

uint64_t ZRK_NetEnumServer::GetTotalDiskSpace(int distinct) const
{
    uint64_t total, free;
    SumSpace(distinct, &total, &free);
    return total;
}

uint64_t ZRK_NetEnumServer::GetFreeDiskSpace(int distinct) const
{
    uint64_t total, free;
    SumSpace(distinct, &total, &free);
    return free;
}

uint64_t ZRK_NetEnumServer::GetUsedDiskSpace(int distinct) const
{
    uint64_t total, free;
    SumSpace(distinct, &total, &free);
    // Cannot go below zero: SetDiskSpace caps each share's free figure at its total, and both sums
    // take in the same shares.
    return total - free;
}

double ZRK_NetEnumServer::GetFreeSpacePercent() const
{
    uint64_t total, free;
    SumSpace(1, &total, &free);
    return total ? 100.0 * double(free) / double(total) : 0;
}

double ZRK_NetEnumServer::GetMinFreeSpacePercent() const
{
    double lowest = 100;
    for (auto* item = m_shares.GetHead(); item; item = item->GetNext()) {
        const ZRK_NetEnumShare* share = item->GetValue();
        if (share && share->GetTotalDiskSpace() && share->GetFreeSpacePercent() < lowest)
            lowest = share->GetFreeSpacePercent();
    }
    return lowest;
}

uint32_t ZRK_NetEnumServer::GetSelectedShareCount() const
{
    uint32_t count = 0;
    for (auto* item = m_shares.GetHead(); item; item = item->GetNext())
        if (item->GetValue() && item->GetValue()->IsSelected()) ++count;
    return count;
}

void ZRK_NetEnumServer::SelectAllShares(int select)
{
    // An inaccessible share ends at 0 either way, even if it was selected before.
    for (auto* item = m_shares.GetHead(); item; item = item->GetNext())
        if (item->GetValue()) item->GetValue()->SetSelected(select && item->GetValue()->IsAccessible());
}

int ZRK_NetEnumServer::GetSelectedShares(ZRK_List<uint32_t>* list) const
{
    if (!list) return 0;
    for (auto* item = m_shares.GetHead(); item; item = item->GetNext()) {
        const ZRK_NetEnumShare* share = item->GetValue();
        // Items added before a failure stay in the caller's list.
        if (share && share->IsSelected() && !list->AddItemToTail(0u, share->GetNetworkPath())) return 0;
    }
    return 1;
}
