#pragma once
// A threshold action of a size command: when a directory (the whole
// analysis, every directory, or one named directory) crosses a condition on
// its files or space, what is to be done (mail or write a report, run a
// command).
//
// Copies are member-wise (fixed texts only). Text setters refuse (0, field
// unchanged) a text that does not fit: the texts are paths and command lines.
#include "ZRK_Object.h"

#include <cstdint>

class ZRK_ConfigObj;
class ZRK_ConfigSink;

class ZRK_SizeAction : public ZRK_Object
{
  public:
    enum : uint32_t { kTextSize = 4096 };

    ZRK_SizeAction() = default;
    ZRK_SizeAction(const ZRK_SizeAction&) = default;
    ZRK_SizeAction& operator=(const ZRK_SizeAction&) = default;

    uint32_t GetActionId() const { return m_actionId; }
    void SetActionId(uint32_t id) { m_actionId = id; }
    // 0 "EID", 1 "EDU", 2 "DIR".
    uint32_t GetCondMode() const { return m_condMode; }
    void SetCondMode(uint32_t mode) { m_condMode = mode; }
    const char* GetCondDir() const { return m_condDir; }
    int SetCondDir(const char* path);
    // 0 "GT", 1 "LT", 2 "EQ".
    uint32_t GetCondType() const { return m_condType; }
    void SetCondType(uint32_t type) { m_condType = type; }
    uint32_t GetCondValue() const { return m_condValue; }
    void SetCondValue(uint32_t value) { m_condValue = value; }
    // 0 "FILES", 1 "MBYTES", 2 "GBYTES", 3 "TBYTES", 4 "MSPACE", 5 "GSPACE",
    // 6 "TSPACE", 7 "PSPACE".
    uint32_t GetCondUnits() const { return m_condUnits; }
    void SetCondUnits(uint32_t units) { m_condUnits = units; }
    // 0 "EMAIL-HTML" ... 10 "REPORT-PDF".
    uint32_t GetActionType() const { return m_actionType; }
    void SetActionType(uint32_t type) { m_actionType = type; }
    const char* GetActionValue() const { return m_actionValue; }
    int SetActionValue(const char* value);

    // The names of the codes; "INV" for a code outside the tables.
    const char* GetCondModeName() const;
    const char* GetCondTypeName() const;
    const char* GetUnitsName() const;
    const char* GetActionTypeName() const;

    // Fields named after the accessors ("ActionId", "CondMode", ...).
    int Serialize(ZRK_ConfigObj* object) const;
    int Serialize(ZRK_ConfigSink& sink) const;
    // All or nothing.
    int Deserialize(const ZRK_ConfigObj* object);

  private:
    uint32_t m_actionId = 0;
    uint32_t m_condMode = 0;
    char m_condDir[kTextSize] = "";
    uint32_t m_condType = 0;
    uint32_t m_condValue = 0;
    uint32_t m_condUnits = 0;
    uint32_t m_actionType = 0;
    char m_actionValue[kTextSize] = "";

    friend struct ZRK_SizeActionFields;
};
