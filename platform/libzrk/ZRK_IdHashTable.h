#pragma once
// ZRK_IdHashTable<T>: maps a 32-bit id to a value over 1024 bucket lists
// chosen by the low ten bits of the id.
//
// Contracts: an added id is never tested for an existing entry, so an id
// added twice keeps answering with its first value. There is no removal.
// Copies are deep (ZRK_HashBuckets). No lock.
#include "ZRK_HashBuckets.h"
#include "ZRK_List.h"

#include <cstdint>

template <class T> class ZRK_IdHashTable : public ZRK_HashBuckets<T, 1024>
{
  public:
    static uint32_t GetBucketIndex(uint32_t id) { return id & 0x3FF; }

    // Appends an entry (no name, the id as item id, the value). 0 when the
    // bucket list or the entry cannot be allocated; nothing is linked then.
    int AddItem(T value, uint32_t id)
    {
        ZRK_List<T>* bucket = this->UseBucket(GetBucketIndex(id));
        if (!bucket) return 0;
        return bucket->AddItemToTail(value, id);
    }

    // The value of the first entry with this id; 0 when there is none.
    int GetItem(uint32_t id, T* out) const
    {
        ZRK_List<T>* bucket = this->FindBucket(GetBucketIndex(id));
        if (!bucket || !out) return 0;
        return bucket->GetItem(id, out);
    }
};
