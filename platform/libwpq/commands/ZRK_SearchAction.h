#pragma once
// One action of a search command: what to do (type and argument) when the
// search's results reach the action's trigger.
#include "ZRK_Object.h"

#include <cstdint>

class ZRK_SearchAction : public ZRK_Object
{
  public:
    enum : uint32_t { kValueSize = 4096 };

    ZRK_SearchAction() = default;
    ZRK_SearchAction(const ZRK_SearchAction&) = default;
    ZRK_SearchAction& operator=(const ZRK_SearchAction&) = default;

    uint32_t GetActionId() const { return m_actionId; }
    void SetActionId(uint32_t id) { m_actionId = id; }
    uint32_t GetActionOperator() const { return m_actionOperator; }
    void SetActionOperator(uint32_t value) { m_actionOperator = value; }
    uint32_t GetActionTrigger() const { return m_actionTrigger; }
    void SetActionTrigger(uint32_t value) { m_actionTrigger = value; }
    uint32_t GetActionType() const { return m_actionType; }
    void SetActionType(uint32_t value) { m_actionType = value; }
    // "EMAIL-HTML" ... "EMAIL-XLS" for types 0 to 12, else "INV".
    const char* GetActionTypeName() const;
    const char* GetActionValue() const { return m_actionValue; }
    // Refuses (0, value unchanged) a text of 4096 bytes or more: the value can
    // be a path or a command line, which must never be cut.
    int SetActionValue(const char* value);
    int GetEnable() const { return m_enable; }
    void SetEnable(int enable) { m_enable = enable; }

  private:
    uint32_t m_actionId = 0;
    uint32_t m_actionOperator = 0;
    uint32_t m_actionTrigger = 0;
    uint32_t m_actionType = 0;
    char m_actionValue[kValueSize] = "";
    int m_enable = 0;
};
