#pragma once
// Root of a results tree: the top-level groups and classes with the totals of
// the whole tree.
//
// Ownership: the module owns the groups and classes its lists point to. Not
// copyable (the tree would be freed twice); ZRK_ClsReport::Clone copies a
// whole report. No lock.
#include "report/ZRK_ClsResultsGroup.h"

#include <cstdint>

class ZRK_ClsResultsModule : public WPQ_ResultsBranch
{
  public:
    enum : uint32_t { kNameSize = 260 };

    ZRK_ClsResultsModule() : WPQ_ResultsBranch(nullptr) {}
    ZRK_ClsResultsModule(const ZRK_ClsResultsModule&) = delete;
    ZRK_ClsResultsModule& operator=(const ZRK_ClsResultsModule&) = delete;

    uint32_t GetTotalFiles() const { return m_totalFiles; }
    void SetTotalFiles(uint32_t count) { m_totalFiles = count; }
    uint64_t GetTotalSpace() const { return m_totalSpace; }
    void SetTotalSpace(uint64_t size) { m_totalSpace = size; }
    const char* GetModuleName() const { return m_moduleName; }
    void SetModuleName(const char* name);

    // Lists, lookups, making and sorting of the top-level groups and
    // classes: WPQ_ResultsBranch (their groups have no parent).
    // Resolves a full group id of ZRK_ClsResultsGroup::BuildFullGroupId
    // ("/3/7"); 0 for a malformed id or one that names no group.
    int GetGroupById(const char* id, ZRK_ClsResultsGroup** group) const;

    // Takes one file out of the module's counters (no file pool is touched);
    // 0 and nothing changed when the total files are already 0.
    int RemoveFile(int filtered, const tagWPQ_FILE_EX* file);

    // Deletes the tree and zeroes the counters and the name.
    void ClearAll();

  private:
    uint32_t m_totalFiles = 0;
    uint64_t m_totalSpace = 0;
    char m_moduleName[kNameSize] = "";
};
