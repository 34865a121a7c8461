#pragma once
// The actions of a search command, item id = action id. Owns its actions;
// copies are deep. No lock.
#include "ZRK_List.h"
#include "commands/ZRK_SearchAction.h"

#include <cstdint>

class ZRK_SearchActionList : public ZRK_List<ZRK_SearchAction*>
{
  public:
    ZRK_SearchActionList() = default;
    ZRK_SearchActionList(const ZRK_SearchActionList& other);
    ZRK_SearchActionList& operator=(const ZRK_SearchActionList& other);
    ~ZRK_SearchActionList() override { ClearAll(); }

    // The action of the first item with that item id; 0 when none (action untouched).
    int GetAction(uint32_t id, ZRK_SearchAction** action) const { return GetItem(id, action); }
    // Appends a copy of action under the next item id, which also becomes the
    // copy's action id; added (when not null) receives the copy.
    int AddAction(const ZRK_SearchAction& action, ZRK_SearchAction** added);
    // The number of enabled actions whose trigger is at least count.
    uint32_t GetTriggeredActionCount(uint32_t count) const;
    void ClearAll();

  private:
    int CopyFrom(const ZRK_SearchActionList& other);
};
