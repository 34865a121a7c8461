#pragma once
// One action of a disk space monitor: a condition on the watched volume's
// space and what to do when it is met (send an e-mail, run a command), once
// or repeated while the condition lasts.
//
// Codes:
//   condition type   0 free space below the value, 1 free percent below the
//                    value, 2 used space above the value, 3 used percent above
//   condition units  0 bytes, 1 KB, 2 MB, 3 GB, 4 TB (1024-based; unused for
//                    the percent conditions)
//   command type     0 the monitor's default classification command, 1 the
//                    command named by the action
//   repeat units     1 minutes, 2 hours, 3 days
//   reported status  1 condition not met, 4 triggered, 7 not checked yet
// Not thread-safe: the monitor list's ready event guards it.
#include "ZRK_ConfigObj.h"
#include "ZRK_Object.h"
#include "ZRK_String.h"

#include <cstdint>

enum : uint32_t {
    ZRK_SPACE_COND_FREE_BELOW = 0,
    ZRK_SPACE_COND_FREE_PERCENT_BELOW = 1,
    ZRK_SPACE_COND_USED_ABOVE = 2,
    ZRK_SPACE_COND_USED_PERCENT_ABOVE = 3,
};

enum : uint32_t {
    ZRK_SPACE_CMD_DEFAULT = 0,
    ZRK_SPACE_CMD_NAMED = 1,
};

enum : uint32_t {
    ZRK_REP_STATUS_READY = 1,
    ZRK_REP_STATUS_WARNING = 4,
    ZRK_REP_STATUS_ERROR = 5,
    ZRK_REP_STATUS_IDLE = 7,
};

class ZRK_SpaceMonAction : public ZRK_Object
{
  public:
    ZRK_SpaceMonAction() = default;
    ZRK_SpaceMonAction(const ZRK_SpaceMonAction& other) = default;
    ZRK_SpaceMonAction& operator=(const ZRK_SpaceMonAction& other) = default;
    ~ZRK_SpaceMonAction() override = default;

    uint32_t GetActionId() const { return m_actionId; }
    void SetActionId(uint32_t id) { m_actionId = id; }
    int IsTriggered() const { return m_triggered; }
    void SetTriggered(int triggered) { m_triggered = triggered; }
    uint64_t GetTriggerTime() const { return m_triggerTime; }
    void SetTriggerTime(uint64_t time) { m_triggerTime = time; }
    uint32_t GetTriggerCount() const { return m_triggerCount; }
    void SetTriggerCount(uint32_t count) { m_triggerCount = count; }
    void AddTrigger() { ++m_triggerCount; }
    uint32_t GetCondType() const { return m_condType; }
    void SetCondType(uint32_t type) { m_condType = type; }
    uint32_t GetCondValue() const { return m_condValue; }
    void SetCondValue(uint32_t value) { m_condValue = value; }
    uint32_t GetCondUnits() const { return m_condUnits; }
    void SetCondUnits(uint32_t units) { m_condUnits = units; }
    uint32_t GetRepStatus() const { return m_repStatus; }
    void SetRepStatus(uint32_t status) { m_repStatus = status; }
    const char* GetRepStatusString() const { return m_repStatusString; }
    void SetRepStatusString(const char* text) { ZRK_SetText(m_repStatusString, text); }
    int GetSendEmail() const { return static_cast<int>(m_sendEmail); }
    void SetSendEmail(uint32_t send) { m_sendEmail = send; }
    uint32_t GetEmailFormat() const { return m_emailFormat; }
    void SetEmailFormat(uint32_t format) { m_emailFormat = format; }
    const char* GetEmailAddress() const { return m_emailAddress; }
    void SetEmailAddress(const char* address) { ZRK_SetText(m_emailAddress, address); }
    int GetExecuteCommand() const { return static_cast<int>(m_executeCommand); }
    void SetExecuteCommand(uint32_t execute) { m_executeCommand = execute; }
    uint32_t GetCommandType() const { return m_commandType; }
    void SetCommandType(uint32_t type) { m_commandType = type; }
    const char* GetCommandName() const { return m_commandName; }
    void SetCommandName(const char* name) { ZRK_SetText(m_commandName, name); }
    int GetRepeatAction() const { return static_cast<int>(m_repeatAction); }
    void SetRepeatAction(uint32_t repeat) { m_repeatAction = repeat; }
    uint32_t GetRepeatTimeValue() const { return m_repeatTimeValue; }
    void SetRepeatTimeValue(uint32_t value) { m_repeatTimeValue = value; }
    uint32_t GetRepeatTimeUnits() const { return m_repeatTimeUnits; }
    void SetRepeatTimeUnits(uint32_t units) { m_repeatTimeUnits = units; }

    // 1 when the condition holds for a volume of total bytes with free bytes
    // free; 0 for an unknown condition type or an empty volume.
    int IsConditionMet(uint64_t total, uint64_t free) const;
    // Follows a measurement taken at now: 1 when the action is to be carried
    // out now (the condition has just become true, or it lasts and the repeat
    // interval has passed since the last trigger). Keeps the triggered flag,
    // trigger time and count, and the reported status and text.
    int Evaluate(uint64_t total, uint64_t free, uint64_t now);

    // withState 0 writes the settings only, 1 also the trigger state.
    int Serialize(ZRK_ConfigObj* obj, int withState) const;
    // Reads what obj holds over the current values; all or nothing.
    int Deserialize(ZRK_ConfigObj* obj);

  private:
    uint64_t RepeatInterval() const;
    unsigned __int128 Threshold() const;

    uint32_t m_actionId = 0xFFFFFFFF;
    int m_triggered = 0;
    uint64_t m_triggerTime = 0;
    uint32_t m_triggerCount = 0;
    uint32_t m_condType = ZRK_SPACE_COND_FREE_PERCENT_BELOW;
    uint32_t m_condValue = 10;
    uint32_t m_condUnits = 0;
    uint32_t m_repStatus = ZRK_REP_STATUS_IDLE;
    char m_repStatusString[ZRK_NAME_SIZE] = {};
    uint32_t m_sendEmail = 0;
    uint32_t m_emailFormat = 0;
    char m_emailAddress[ZRK_NAME_SIZE] = {};
    uint32_t m_executeCommand = 0;
    uint32_t m_commandType = ZRK_SPACE_CMD_DEFAULT;
    char m_commandName[ZRK_NAME_SIZE] = {};
    uint32_t m_repeatAction = 0;
    uint32_t m_repeatTimeValue = 1;
    uint32_t m_repeatTimeUnits = 3;
};
