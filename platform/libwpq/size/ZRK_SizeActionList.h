#pragma once
// The threshold actions of a size command (item id = action id) and how they
// are applied (the actions mode). Owns its actions; copies are deep. No lock.
#include "ZRK_List.h"
#include "size/ZRK_SizeAction.h"

#include <cstdint>

class ZRK_SizeActionList : public ZRK_List<ZRK_SizeAction*>
{
  public:
    ZRK_SizeActionList() = default;
    ZRK_SizeActionList(const ZRK_SizeActionList& other);
    ZRK_SizeActionList& operator=(const ZRK_SizeActionList& other);
    ~ZRK_SizeActionList() override { ClearAll(); }

    uint32_t GetActionsMode() const { return m_actionsMode; }
    void SetActionsMode(uint32_t mode) { m_actionsMode = mode; }
    // The action of the first item with that item id; 0 when none.
    int GetAction(uint32_t id, ZRK_SizeAction** action) const { return GetItem(id, action); }
    // Appends a copy of action under the next item id, which also becomes the
    // copy's action id; added (may be null) receives the copy.
    int AddAction(const ZRK_SizeAction& action, ZRK_SizeAction** added);
    void ClearAll();

    // "ActionsMode" and one child "SizeAction" per action.
    int Serialize(ZRK_ConfigObj* object) const;
    // All or nothing.
    int Deserialize(const ZRK_ConfigObj* object);

  private:
    int CopyFrom(const ZRK_SizeActionList& other);

    uint32_t m_actionsMode = 0;
};
