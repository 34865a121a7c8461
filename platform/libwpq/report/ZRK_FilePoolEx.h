#pragma once
// The container of the file entries of one results class.
//
// Entries are reached by position (GetFileItem) or through the list view
// (GetFileItemList), which the pool builds on first request and keeps in step
// with every later change until ReleaseFileItemList drops it. The list's items
// and values belong to the pool: callers walk it and never delete from it
// except through RemoveFileItem.
//
// No lock: the owner of the report serialises every use.
#include "ZRK_List.h"
#include "ZRK_Object.h"
#include "report/WPQ_FileRecords.h"

class ZRK_FilePoolEx : public ZRK_Object
{
  public:
    // Copies entry and its name into the pool; added (when not null) receives
    // the pool's entry. 0 when memory runs out or the name is missing.
    virtual int AddFileItem(const tagWPQ_FILE_EX* entry, tagWPQ_FILE_EX** added) = 0;
    virtual uint32_t GetFileCount() const = 0;
    // Drops every entry.
    virtual int ClearAll() = 0;
    // Orders the entries: modes 0 and 1 by size descending, 2 and 3 by size
    // ascending (ties by name); 0 and the order unchanged for another mode.
    virtual int SortFileList(uint32_t mode) = 0;
    // Removes the entry held by an item of the list view.
    virtual int RemoveFileItem(ZRK_ListItem<tagWPQ_FILE_EX*>* item) = 0;
    // The entry at a 0-based position; 0 when there is none.
    virtual int GetFileItem(uint32_t pos, tagWPQ_FILE_EX** entry) = 0;
    // Up to count entries from position pos into entries, for readers that
    // walk millions of them (one call a block, so they can fetch ahead);
    // returns how many were written (0 past the end).
    virtual uint32_t GetFileItems(uint32_t pos, uint32_t count, tagWPQ_FILE_EX** entries)
    {
        uint32_t n = 0;
        while (n < count && GetFileItem(pos + n, &entries[n]))
            ++n;
        return n;
    }
    // Frees the list view (the entries stay); the next GetFileItemList builds it again.
    virtual int ReleaseFileItemList() = 0;
    // The list view of the entries in pool order, or null when it cannot be built.
    virtual ZRK_List<tagWPQ_FILE_EX*>* GetFileItemList() = 0;
    // Prepares room for count more entries (a loader knows the count ahead).
    virtual int ReserveFileItems(uint32_t count) = 0;
};
