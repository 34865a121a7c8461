/*
 * Remembers device and inode pairs in 64 separately locked hash tables. Insert hashes the pair
 * once: the top six bits pick the shard, the low bits the slot where a linear probe starts.
 * Growing rehashes one shard under its own lock, leaving the others usable.
 */
#include "scan/WPQ_FileIdSet.h"

namespace
{

constexpr size_t kFirstCapacity = 64;

} // namespace

uint64_t WPQ_FileIdSet::Hash(uint64_t device, uint64_t inode)
{
    // The finaliser of splitmix64 over both halves: inode numbers of one
    // file system are dense, and both the shard (top bits) and the slot
    // (low bits) need them spread.
    uint64_t h = inode ^ (device * 0x9E3779B97F4A7C15ull);
    h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9ull;
    h = (h ^ (h >> 27)) * 0x94D049BB133111EBull;
    return h ^ (h >> 31);
}

void WPQ_FileIdSet::Place(std::vector<Slot>& table, uint64_t hash, const Slot& slot)
{
    // With a power-of-two capacity the mask wraps the index: in a table of 64, slot 63 is followed
    // by 0. The loop needs a free slot to end, which Insert provides by growing first.
    const size_t mask = table.size() - 1;
    size_t i = size_t(hash) & mask;
    while (table[i].inode != 0 || table[i].device != 0)
        i = (i + 1) & mask;
    table[i] = slot;
}

void WPQ_FileIdSet::Grow(Shard& shard)
{
    std::vector<Slot> larger(shard.table.empty() ? kFirstCapacity : shard.table.size() * 2, Slot{0, 0});
    for (const Slot& s : shard.table)
        if (s.inode != 0 || s.device != 0) Place(larger, Hash(s.device, s.inode), s);
    shard.table.swap(larger);
}

bool WPQ_FileIdSet::Insert(uint64_t device, uint64_t inode)
{
    const uint64_t hash = Hash(device, inode);
    Shard& shard = m_shards[hash >> (64 - kShardBits)];
    ZRK_StdLock guard(shard.lock, ZRK_StdLock::SpinFirst{});
    if (device == 0 && inode == 0) {
        const bool first = !shard.zeroHeld;
        shard.zeroHeld = true;
        return first;
    }
    if (!shard.table.empty()) {
        const size_t mask = shard.table.size() - 1;
        for (size_t i = size_t(hash) & mask; shard.table[i].inode != 0 || shard.table[i].device != 0;
             i = (i + 1) & mask)
            if (shard.table[i].inode == inode && shard.table[i].device == device) return false;
    }
    // Keeps a table at most half full: with 64 slots the 32nd file still fits, the 33rd doubles it
    // to 128. A new shard has no slots, so its first file allocates them.
    if ((shard.used + 1) * 2 > shard.table.size()) Grow(shard);
    Place(shard.table, hash, Slot{device, inode});
    ++shard.used;
    return true;
}

void WPQ_FileIdSet::Clear()
{
    for (Shard& shard : m_shards) {
        ZRK_StdLock guard(shard.lock);
        // Swapping with a temporary releases the memory; clear() would keep the capacity.
        std::vector<Slot>().swap(shard.table);
        shard.used = 0;
        shard.zeroHeld = false;
    }
}

size_t WPQ_FileIdSet::Count()
{
    size_t count = 0;
    for (Shard& shard : m_shards) {
        ZRK_StdLock guard(shard.lock);
        count += shard.used + (shard.zeroHeld ? 1 : 0);
    }
    return count;
}
