#pragma once
// A group of a results tree: sub-groups and classes, with counters.
//
// Ownership: a group owns the sub-groups and classes its lists point to and
// deletes them with itself; it points back to its parent without owning it.
// Not copyable (the tree would be freed twice). No lock.
//
// Path texts: BuildFullPath gives "/A/B" from the group names down from the
// top level; BuildFullGroupId gives the list item ids the same way ("/3/7"),
// which ZRK_ClsResultsModule::GetGroupById resolves; BuildFullFilePath gives
// the path as folder names for a class hierarchy on disk, where each name is
// one safe component ('/' becomes '_', and "", "." and ".." become "_", so no
// group name can climb out of the target folder). All three refuse a text that
// does not fit the buffer (0, buffer emptied) and write the length when asked.
#include "report/WPQ_ResultsBranch.h"

#include <cstdint>

class ZRK_ClsResultsGroup : public WPQ_ResultsBranch
{
  public:
    enum : uint32_t { kNameSize = 260 };

    explicit ZRK_ClsResultsGroup(const char* name = nullptr, ZRK_ClsResultsGroup* parent = nullptr);
    ZRK_ClsResultsGroup(const ZRK_ClsResultsGroup&) = delete;
    ZRK_ClsResultsGroup& operator=(const ZRK_ClsResultsGroup&) = delete;

    uint32_t GetFileCount() const { return m_fileCount; }
    void SetFileCount(uint32_t count) { m_fileCount = count; }
    uint64_t GetTotalSize() const { return m_totalSize; }
    void SetTotalSize(uint64_t size) { m_totalSize = size; }
    const char* GetGroupName() const { return m_groupName; }
    void SetGroupName(const char* name);
    const char* GetSortName() const { return m_groupName; }
    uint32_t GetGroupId() const { return m_groupId; }
    void SetGroupId(uint32_t id) { m_groupId = id; }
    ZRK_ClsResultsGroup* GetParentGroup() const { return m_parentGroup; }

    // Lists, lookups, making and sorting of sub-groups and classes:
    // WPQ_ResultsBranch.
    int IsClassInGroup(const char* name) const;
    uint32_t GetTotalClassCount() const;

    int BuildFullPath(char* buffer, uint32_t size, uint32_t* length) const;
    int BuildFullGroupId(char* buffer, uint32_t size, uint32_t* length) const;
    int BuildFullFilePath(char* buffer, uint32_t size, uint32_t* length) const;

    // Deletes every sub-group and class.
    void ClearAll();

    // Where the group hangs: its parent (null at the top level) and its item
    // id in the holder's group list. Set by the holder when it links the group.
    void SetPlace(ZRK_ClsResultsGroup* parent, uint32_t itemId)
    {
        m_parentGroup = parent;
        m_itemId = itemId;
    }
    uint32_t GetItemId() const { return m_itemId; }

  private:
    enum class PathKind { Names, Ids, Folders };
    int BuildPath(PathKind kind, char* buffer, uint32_t size, uint32_t* length) const;

    uint32_t m_fileCount = 0;
    uint64_t m_totalSize = 0;
    char m_groupName[kNameSize] = "";
    uint32_t m_groupId = 0;
    ZRK_ClsResultsGroup* m_parentGroup;
    uint32_t m_itemId = 0xFFFFFFFF;
};
