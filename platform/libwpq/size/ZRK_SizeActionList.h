#pragma once
// The threshold actions of a size command (item id = action id) and how they
// are applied (the actions mode). Owns its actions; copies are deep
// (WPQ_ActionList). No lock.
#include "commands/WPQ_ActionList.h"
#include "size/ZRK_SizeAction.h"

#include <cstdint>

class ZRK_ConfigSink;

class ZRK_SizeActionList : public WPQ_ActionList<ZRK_SizeAction>
{
  public:
    uint32_t GetActionsMode() const { return m_actionsMode; }
    void SetActionsMode(uint32_t mode) { m_actionsMode = mode; }

    // "ActionsMode" and one child "SizeAction" per action.
    int Serialize(ZRK_ConfigObj* object) const;
    int Serialize(ZRK_ConfigSink& sink) const;
    // All or nothing.
    int Deserialize(const ZRK_ConfigObj* object);

  private:
    uint32_t m_actionsMode = 0;
};
