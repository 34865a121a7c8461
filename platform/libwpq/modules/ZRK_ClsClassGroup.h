#pragma once
// A named group of classes and sub-groups inside a classification module.
//
// Ownership: a group owns its sub-groups (deleting it deletes them) but not
// its classes, which belong to the module's class list. Groups are not
// copied: a module is copied whole (ZRK_ClsModule::CopyFrom). No lock.
#include "ZRK_List.h"
#include "ZRK_Object.h"
#include "ZRK_String.h"

#include <cstdint>

class ZRK_ClsClass;

class ZRK_ClsClassGroup : public ZRK_Object
{
  public:
    ZRK_ClsClassGroup(const char* name, uint32_t id, ZRK_ClsClassGroup* parent);
    ~ZRK_ClsClassGroup() override;
    ZRK_ClsClassGroup(const ZRK_ClsClassGroup&) = delete;
    ZRK_ClsClassGroup& operator=(const ZRK_ClsClassGroup&) = delete;

    const char* GetGroupName() const { return m_groupName; }
    void SetGroupName(const char* name) { ZRK_SetText(m_groupName, name); }
    uint32_t GetGroupId() const { return m_groupId; }
    void SetGroupId(uint32_t id) { m_groupId = id; }
    ZRK_ClsClassGroup* GetParentGroup() const { return m_parent; }

    ZRK_List<ZRK_ClsClass*>* GetClassList() { return &m_classes; }
    const ZRK_List<ZRK_ClsClass*>* GetClassList() const { return &m_classes; }
    uint32_t GetClassCount() const { return m_classes.Count(); }
    ZRK_List<ZRK_ClsClassGroup*>* GetGroupList() { return &m_groups; }
    const ZRK_List<ZRK_ClsClassGroup*>* GetGroupList() const { return &m_groups; }
    uint32_t GetGroupCount() const { return m_groups.Count(); }

    // Own classes and sub-groups only (first match by exact name; 0 for null).
    int GetClass(const char* name, ZRK_ClsClass** cls) const;
    int GetGroup(const char* name, ZRK_ClsClassGroup** group) const;
    // 1 when a class of that name lies in this group or anywhere below it;
    // sub-groups are searched first, depth first.
    int IsClassInGroup(const char* name) const;
    // Classes of this group and all its sub-groups.
    uint32_t GetTotalClassCount() const;

    // Links a class (not owned) or takes a sub-group (owned). 0 when the list
    // item cannot be made; a sub-group that could not be added is deleted.
    int AddClass(ZRK_ClsClass* cls);
    int AddGroup(ZRK_ClsClassGroup* group);

  private:
    char m_groupName[ZRK_NAME_SIZE] = "";
    uint32_t m_groupId = 0;
    ZRK_ClsClassGroup* m_parent = nullptr;
    ZRK_List<ZRK_ClsClass*> m_classes;
    ZRK_List<ZRK_ClsClassGroup*> m_groups;
};
