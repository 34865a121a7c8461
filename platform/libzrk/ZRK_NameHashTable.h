#pragma once
// ZRK_NameHashTable<T>: maps a NUL-terminated byte text to a value over 256
// bucket lists chosen by the byte sum of the key.
//
// Contracts: keys are compared exactly (case-sensitive, byte for byte); an
// added key is never tested for an existing entry, so a key added twice keeps
// answering with its first value. There is no removal: entries live until the
// table dies. Copies are deep (ZRK_HashBuckets). No lock.
#include "ZRK_HashBuckets.h"
#include "ZRK_List.h"

#include <cstdint>

template <class T> class ZRK_NameHashTable : public ZRK_HashBuckets<T, 256>
{
  public:
    // The byte sum of key modulo 256: "abc" lies in 38, "" in 0.
    static uint32_t GetBucketIndex(const char* key)
    {
        uint8_t sum = 0;
        for (const unsigned char* p = reinterpret_cast<const unsigned char*>(key); *p; ++p)
            sum += *p;
        return sum;
    }

    // Appends an entry (a heap copy of key, the value, no item id). 0 for a
    // null key, or when the bucket list, the entry or the key copy cannot be
    // allocated; nothing is linked then. newItem (when not null) receives the
    // entry's list item, whose name is the table's copy of the key.
    int AddItem(T value, const char* key, ZRK_ListItem<T>** newItem = nullptr)
    {
        if (!key) return 0;
        ZRK_List<T>* bucket = this->UseBucket(GetBucketIndex(key));
        if (!bucket) return 0;
        return bucket->AddItemToTail(value, key, newItem);
    }

    // The value of the first entry with exactly this key; 0 when there is
    // none or key is null (out is then not written).
    int GetItem(const char* key, T* out) const
    {
        ZRK_ListItem<T>* item = GetListItem(key);
        if (!item || !out) return 0;
        *out = item->GetValue();
        return 1;
    }

    // The first entry with exactly this key, or null.
    ZRK_ListItem<T>* GetListItem(const char* key) const
    {
        if (!key) return nullptr;
        ZRK_List<T>* bucket = this->FindBucket(GetBucketIndex(key));
        return bucket ? bucket->GetListItem(key) : nullptr;
    }
};
