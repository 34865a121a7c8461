#pragma once
// One class of a results tree with the entries of the files sorted into it.
//
// Ownership: the class owns its name (a process-heap copy) and its file pool;
// the entries inside the pool live in the report's page pool. Not copyable: a
// copy would free the pool and the name twice. No lock (the report's owner
// serialises use).
#include "report/WPQ_FilterCounts.h"
#include "report/ZRK_FilePoolEx.h"

#include <cstdint>

class ZRK_MemPool;

class ZRK_ClsResultsClass : public WPQ_FilterCounts
{
  public:
    ZRK_ClsResultsClass() = default;
    ~ZRK_ClsResultsClass() override;
    ZRK_ClsResultsClass(const ZRK_ClsResultsClass&) = delete;
    ZRK_ClsResultsClass& operator=(const ZRK_ClsResultsClass&) = delete;

    const char* GetClassName() const { return m_className; }
    const char* GetClassNameA() const { return m_className; }
    // 1 on success or when the name is cleared (null or ""); 0 when the copy
    // cannot be allocated (the name is then null).
    int SetClassName(const char* name);
    const char* GetSortName() const { return m_className; }

    uint32_t GetClassId() const { return m_classId; }
    void SetClassId(uint32_t id) { m_classId = id; }
    uint32_t GetFileCount() const { return m_fileCount; }
    void SetFileCount(uint32_t count) { m_fileCount = count; }
    uint64_t GetTotalSize() const { return m_totalSize; }
    void SetTotalSize(uint64_t size) { m_totalSize = size; }

    // Null when the class keeps no files.
    ZRK_FilePoolEx* GetFilePool() const { return m_filePool; }
    // Gives the class a file pool over the report's page pool (once; a second
    // call returns the existing pool). 0 when it cannot be made.
    int CreateFilePool(ZRK_MemPool* pool);

    // Takes the file held by the list item out of the counters and the pool.
    // 0 and nothing changed when the file count is already 0.
    int RemoveFile(int filtered, ZRK_ListItem<tagWPQ_FILE_EX*>* item);
    // Adds the other class's file count and total size (filter counters untouched).
    void MergeResults(const ZRK_ClsResultsClass* other);

  private:
    char* m_className = nullptr;
    uint32_t m_classId = 0;
    uint32_t m_fileCount = 0;
    uint64_t m_totalSize = 0;
    ZRK_FilePoolEx* m_filePool = nullptr;
};
