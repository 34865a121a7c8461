#pragma once
// Root of a results tree: the top-level groups and classes with the totals of
// the whole tree.
//
// Ownership: the module owns the groups and classes its lists point to. Not
// copyable (the tree would be freed twice); ZRK_ClsReport::Clone copies a
// whole report. No lock.
#include "report/ZRK_ClsResultsGroup.h"

#include <cstdint>

class ZRK_ClsResultsModule : public ZRK_Object
{
  public:
    enum : uint32_t { kNameSize = 260 };

    ZRK_ClsResultsModule() = default;
    ~ZRK_ClsResultsModule() override;
    ZRK_ClsResultsModule(const ZRK_ClsResultsModule&) = delete;
    ZRK_ClsResultsModule& operator=(const ZRK_ClsResultsModule&) = delete;

    uint32_t GetTotalFiles() const { return m_totalFiles; }
    void SetTotalFiles(uint32_t count) { m_totalFiles = count; }
    uint64_t GetTotalSpace() const { return m_totalSpace; }
    void SetTotalSpace(uint64_t size) { m_totalSpace = size; }
    uint32_t GetFilterFiles() const { return m_filterFiles; }
    void SetFilterFiles(uint32_t count) { m_filterFiles = count; }
    void AddFilterFiles(uint32_t count) { m_filterFiles += count; }
    uint64_t GetFilterSpace() const { return m_filterSpace; }
    void SetFilterSpace(uint64_t size) { m_filterSpace = size; }
    void AddFilterSpace(uint64_t size) { m_filterSpace += size; }
    const char* GetModuleName() const { return m_moduleName; }
    void SetModuleName(const char* name);

    ZRK_List<ZRK_ClsResultsGroup*>* GetGroupList() { return &m_groupList; }
    ZRK_List<ZRK_ClsResultsClass*>* GetClassList() { return &m_classList; }

    int GetClass(const char* name, ZRK_ClsResultsClass** cls) const;
    int GetClass(uint32_t id, ZRK_ClsResultsClass** cls) const;
    int GetGroup(const char* name, ZRK_ClsResultsGroup** group) const;
    int GetGroup(uint32_t id, ZRK_ClsResultsGroup** group) const;
    // Resolves a full group id of ZRK_ClsResultsGroup::BuildFullGroupId
    // ("/3/7"); 0 for a malformed id or one that names no group.
    int GetGroupById(const char* id, ZRK_ClsResultsGroup** group) const;

    int AddGroup(const char* name, ZRK_ClsResultsGroup** group);
    int AddClass(const char* name, ZRK_ClsResultsClass** cls);
    int AttachGroup(ZRK_ClsResultsGroup* group, const char* itemName, uint32_t itemId);
    int AttachClass(ZRK_ClsResultsClass* cls, const char* itemName, uint32_t itemId);

    // Takes one file out of the module's counters (no file pool is touched);
    // 0 and nothing changed when the total files are already 0.
    int RemoveFile(int filtered, const tagWPQ_FILE_EX* file);

    int SortGroupList(uint32_t mode, int filtered);
    int SortClassList(uint32_t mode, int filtered);

    // Deletes the tree and zeroes the counters and the name.
    void ClearAll();

  private:
    uint32_t m_totalFiles = 0;
    uint64_t m_totalSpace = 0;
    uint32_t m_filterFiles = 0;
    uint64_t m_filterSpace = 0;
    char m_moduleName[kNameSize] = "";
    ZRK_List<ZRK_ClsResultsGroup*> m_groupList;
    ZRK_List<ZRK_ClsResultsClass*> m_classList;
};
