#pragma once
// The actions of a search command, item id = action id. Owns its actions;
// copies are deep (WPQ_ActionList). No lock.
#include "commands/WPQ_ActionList.h"
#include "commands/ZRK_SearchAction.h"

#include <cstdint>

class ZRK_SearchActionList : public WPQ_ActionList<ZRK_SearchAction>
{
  public:
    // The number of enabled actions whose trigger is at least count.
    uint32_t GetTriggeredActionCount(uint32_t count) const;
};
