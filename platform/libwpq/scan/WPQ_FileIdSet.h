#pragma once
// The files, by device and inode, that a walk has handed on: what counts a
// file with several hard links once. Every walk worker inserts at once, for
// every such file it meets, so the set is split into shards, each under its
// own lock and chosen by a hash of the identity (workers seldom meet on one),
// and a shard is an open-addressing table (no allocation per file; it
// doubles when half full).
//
// Threads: Insert from any number of threads; Clear only while no thread
// inserts.
#include "ZRK_StdMutex.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class WPQ_FileIdSet
{
  public:
    WPQ_FileIdSet() = default;
    WPQ_FileIdSet(const WPQ_FileIdSet&) = delete;
    WPQ_FileIdSet& operator=(const WPQ_FileIdSet&) = delete;

    // true when the file was not in the set (it is now), false when it was.
    bool Insert(uint64_t device, uint64_t inode);
    // Empties the set and gives its memory back.
    void Clear();
    // How many files the set holds.
    size_t Count();

  private:
    struct Slot {
        uint64_t device;
        uint64_t inode;
    };
    struct Shard {
        ZRK_StdMutex lock;
        // Capacity a power of two; a free slot has inode 0 and device 0, so
        // that identity itself is kept aside in zeroHeld.
        // Not "slots": Qt defines that word, and GUI sources include this after Qt.
        std::vector<Slot> table ZRK_GUARDED_BY(lock);
        size_t used ZRK_GUARDED_BY(lock) = 0;
        bool zeroHeld ZRK_GUARDED_BY(lock) = false;
    };
    static constexpr unsigned kShardBits = 6;

    static uint64_t Hash(uint64_t device, uint64_t inode);
    // Puts a file known to be absent into table (capacity a power of two).
    static void Place(std::vector<Slot>& table, uint64_t hash, const Slot& slot);
    static void Grow(Shard& shard) ZRK_REQUIRES(shard.lock);

    Shard m_shards[1u << kShardBits];
};
