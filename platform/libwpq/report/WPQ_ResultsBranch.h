#pragma once
// What a results tree's group and its root module share: the groups and
// classes hung below them, found by name or list item id, made, linked and
// sorted in one way.
//
// Ownership: a branch owns the groups and classes its lists point to and
// deletes them with itself. A group made or linked here learns its parent:
// the one the branch names at construction (null for the module at the root).
// Not copyable (the tree would be freed twice). No lock.
#include "ZRK_List.h"
#include "report/WPQ_FilterCounts.h"
#include "report/ZRK_ClsResultsClass.h"

#include <cstdint>

class ZRK_ClsResultsGroup;

class WPQ_ResultsBranch : public WPQ_FilterCounts
{
  public:
    ~WPQ_ResultsBranch() override;
    WPQ_ResultsBranch(const WPQ_ResultsBranch&) = delete;
    WPQ_ResultsBranch& operator=(const WPQ_ResultsBranch&) = delete;

    ZRK_List<ZRK_ClsResultsClass*>* GetClassList() { return &m_classList; }
    uint32_t GetClassCount() const { return m_classList.Count(); }
    ZRK_List<ZRK_ClsResultsGroup*>* GetGroupList() { return &m_groupList; }
    uint32_t GetGroupCount() const { return m_groupList.Count(); }

    int GetClass(const char* name, ZRK_ClsResultsClass** cls) const;
    int GetClass(uint32_t id, ZRK_ClsResultsClass** cls) const;
    int GetGroup(const char* name, ZRK_ClsResultsGroup** group) const;
    int GetGroup(uint32_t id, ZRK_ClsResultsGroup** group) const;

    // Makes a sub-group or class of that name (also the list item's name),
    // with the next list item id, and hands it out; 0 when memory runs out.
    int AddGroup(const char* name, ZRK_ClsResultsGroup** group);
    int AddClass(const char* name, ZRK_ClsResultsClass** cls);
    // Links an object made by the caller under a given item name (may be
    // null) and item id, as a loader restores them; the branch takes
    // ownership only on success.
    int AttachGroup(ZRK_ClsResultsGroup* group, const char* itemName, uint32_t itemId);
    int AttachClass(ZRK_ClsResultsClass* cls, const char* itemName, uint32_t itemId);

    int SortGroupList(uint32_t mode, int filtered);
    int SortClassList(uint32_t mode, int filtered);

  protected:
    // parent: what the groups below this branch point back to.
    explicit WPQ_ResultsBranch(ZRK_ClsResultsGroup* parent) : m_parent(parent) {}
    // Deletes every group and class below.
    void ClearLists();

    ZRK_List<ZRK_ClsResultsGroup*> m_groupList;
    ZRK_List<ZRK_ClsResultsClass*> m_classList;

  private:
    ZRK_ClsResultsGroup* m_parent;
};
