/*
 * Judges one action of a space monitor against a fresh measurement. Evaluate is the entry point:
 * it asks IsConditionMet, which takes its byte limit from Threshold and UnitBytes, and then
 * decides from the triggered flag and RepeatInterval whether the action fires now. The trigger
 * flag, time and count carry over from one measurement to the next, so measurements have to arrive
 * in time order. Serialize and Deserialize store that state with the settings, which lets a
 * reloaded action continue without firing again at once.
 */
#include "jobs/ZRK_SpaceMonAction.h"

#include "ZRK_Time.h"

#include <cstdint>

namespace
{

// Each unit step is ten bits: 0 gives 1 byte, 3 gives 1 << 30. An unknown unit gives 0, which
// IsConditionMet takes as "never met".
uint64_t UnitBytes(uint32_t units)
{
    return units <= 4 ? 1ULL << (10 * units) : 0;
}

} // namespace

// The product needs more than 64 bits: a 32-bit value in TB can reach about 2^72.
unsigned __int128 ZRK_SpaceMonAction::Threshold() const
{
    return static_cast<unsigned __int128>(m_condValue) * UnitBytes(m_condUnits);
}

int ZRK_SpaceMonAction::IsConditionMet(uint64_t total, uint64_t free) const
{
    // Without this test a volume of size 0 would meet every free-below condition with a limit
    // above 0.
    if (total == 0) return 0;
    // Keeps the subtraction below from wrapping to a huge used figure.
    if (free > total) free = total;
    uint64_t used = total - free;
    // Percent conditions compare in whole bytes: value% of total without rounding.
    switch (m_condType) {
    case ZRK_SPACE_COND_FREE_BELOW: return UnitBytes(m_condUnits) && free < Threshold();
    // With total 1000 and value 10, free 99 is met (9900 < 10000) and free 100 is not.
    case ZRK_SPACE_COND_FREE_PERCENT_BELOW:
        return static_cast<unsigned __int128>(free) * 100 < static_cast<unsigned __int128>(total) * m_condValue;
    case ZRK_SPACE_COND_USED_ABOVE: return UnitBytes(m_condUnits) && used > Threshold();
    case ZRK_SPACE_COND_USED_PERCENT_ABOVE:
        return static_cast<unsigned __int128>(used) * 100 > static_cast<unsigned __int128>(total) * m_condValue;
    default: return 0;
    }
}

// Gives the interval in ticks: value 2 with units 2 is 120 minutes, or 7200 seconds. An unknown
// unit or a value of 0 gives 0, which Evaluate treats as no repeat.
uint64_t ZRK_SpaceMonAction::RepeatInterval() const
{
    uint64_t minutes = 0;
    switch (m_repeatTimeUnits) {
    case 1: minutes = 1; break;
    case 2: minutes = 60; break;
    case 3: minutes = 1440; break;
    default: return 0;
    }
    // Saturated: an interval beyond the tick range simply never comes round.
    unsigned __int128 ticks = static_cast<unsigned __int128>(m_repeatTimeValue) * minutes * 60 * ZRK_TICKS_PER_SECOND;
    return ticks > UINT64_MAX ? UINT64_MAX : static_cast<uint64_t>(ticks);
}

int ZRK_SpaceMonAction::Evaluate(uint64_t total, uint64_t free, uint64_t now)
{
    if (!IsConditionMet(total, free)) {
        // Clearing the flag rearms the action: the next time the condition holds it fires at once,
        // whatever the repeat interval.
        m_triggered = 0;
        m_repStatus = ZRK_REP_STATUS_READY;
        ZRK_SetText(m_repStatusString, "Condition not met");
        return 0;
    }
    bool fire = !m_triggered;
    if (!fire && m_repeatAction) {
        uint64_t interval = RepeatInterval();
        // The order test guards the unsigned subtraction: if the clock was set back before the
        // last trigger, the difference would wrap and fire at once.
        fire = interval && now >= m_triggerTime && now - m_triggerTime >= interval;
    }
    m_triggered = 1;
    m_repStatus = ZRK_REP_STATUS_WARNING;
    // The trigger time stays that of the last firing, so the interval is not restarted by
    // measurements in between.
    if (!fire) return 0;
    m_triggerTime = now;
    // Counted before the text is built, so the text includes this trigger.
    AddTrigger();
    char date[ZRK_DATE_SIZE], time[ZRK_DATE_SIZE];
    ZRK_FormatLocalDate(now, date, sizeof date);
    ZRK_FormatLocalTime(now, time, sizeof time);
    ZRK_Format(m_repStatusString, sizeof m_repStatusString, "Triggered %s %s (%u times)", date, time, m_triggerCount);
    return 1;
}

int ZRK_SpaceMonAction::Serialize(ZRK_ConfigObj* obj, int withState) const
{
    if (!obj) return 0;
    int ok = obj->AddField("ActionId", m_actionId, 0) && obj->AddField("CondType", m_condType, 0) &&
             obj->AddField("CondValue", m_condValue, 0) && obj->AddField("CondUnits", m_condUnits, 0) &&
             obj->AddField("SendEmail", m_sendEmail, 0) && obj->AddField("EmailFormat", m_emailFormat, 0) &&
             obj->AddField("EmailAddress", m_emailAddress, 0) && obj->AddField("ExecuteCommand", m_executeCommand, 0) &&
             obj->AddField("CommandType", m_commandType, 0) && obj->AddField("CommandName", m_commandName, 0) &&
             obj->AddField("RepeatAction", m_repeatAction, 0) &&
             obj->AddField("RepeatTimeValue", m_repeatTimeValue, 0) &&
             obj->AddField("RepeatTimeUnits", m_repeatTimeUnits, 0);
    if (!ok || !withState) return ok;
    return obj->AddField("Triggered", m_triggered, 0) && obj->AddField("TriggerTime", m_triggerTime, 0) &&
           obj->AddField("TriggerCount", m_triggerCount, 0) && obj->AddField("RepStatus", m_repStatus, 0) &&
           obj->AddField("RepStatusString", m_repStatusString, 0);
}

int ZRK_SpaceMonAction::Deserialize(ZRK_ConfigObj* obj)
{
    if (!obj) return 0;
    // Reading into a copy leaves this action unchanged when a required field is missing. The other
    // fields are optional and keep their current values.
    ZRK_SpaceMonAction read(*this);
    if (!obj->GetField("CondType", &read.m_condType) || !obj->GetField("CondValue", &read.m_condValue)) return 0;
    obj->GetField("ActionId", &read.m_actionId);
    obj->GetField("CondUnits", &read.m_condUnits);
    obj->GetField("SendEmail", &read.m_sendEmail);
    obj->GetField("EmailFormat", &read.m_emailFormat);
    obj->GetField("EmailAddress", read.m_emailAddress, sizeof read.m_emailAddress);
    obj->GetField("ExecuteCommand", &read.m_executeCommand);
    obj->GetField("CommandType", &read.m_commandType);
    obj->GetField("CommandName", read.m_commandName, sizeof read.m_commandName);
    obj->GetField("RepeatAction", &read.m_repeatAction);
    obj->GetField("RepeatTimeValue", &read.m_repeatTimeValue);
    obj->GetField("RepeatTimeUnits", &read.m_repeatTimeUnits);
    obj->GetField("Triggered", &read.m_triggered);
    obj->GetField("TriggerTime", &read.m_triggerTime);
    obj->GetField("TriggerCount", &read.m_triggerCount);
    obj->GetField("RepStatus", &read.m_repStatus);
    obj->GetField("RepStatusString", read.m_repStatusString, sizeof read.m_repStatusString);
    *this = read;
    return 1;
}
