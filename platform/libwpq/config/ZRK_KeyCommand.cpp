/*
 * Binds a key text to an action number and moves the pair to and from a configuration object,
 * measuring a new text before it replaces the stored one.
 */
#include "config/ZRK_KeyCommand.h"

#include "ZRK_ConfigObj.h"
#include "base/WPQ_ConfigWalk.h"

#include <cstring>

namespace
{
// Indexed by ZRK_KeyAction, so the order must match the enum; entry 14 stands for the unused
// action.
const char* const kNames[ZRK_KEY_ACTION_COUNT] = {
    "ABOUT",  "START",   "PAUSE",    "CONTINUE", "STOP",   "SAVE", "LOAD", "VIEW",
    "CHARTS", "REPORTS", "DATABASE", "NETWORK",  "EDIT",   "COPY", "INV",  "RENAME",
    "DELETE", "OPTIONS", "CONSOLE",  "ERRORS",   "LAYOUT", "HELP", "EXIT",
};
} // namespace

ZRK_KeyCommand::ZRK_KeyCommand(uint32_t cmdId, const char* key) : m_cmdId(cmdId)
{
    if (!SetKey(key)) m_valid = 0;
}

int ZRK_KeyCommand::SetKey(const char* key)
{
    if (key && strlen(key) >= sizeof m_key) return 0;
    return ZRK_SetText(m_key, key);
}

const char* ZRK_KeyCommand::GetCmdName(uint32_t command)
{
    return command < ZRK_KEY_ACTION_COUNT ? kNames[command] : "INV";
}

int ZRK_KeyCommand::Serialize(ZRK_ConfigObj* object) const
{
    return object && object->AddField("CmdId", m_cmdId, 0) && object->AddField("Key", m_key, 0);
}

int ZRK_KeyCommand::Deserialize(ZRK_ConfigObj* object)
{
    if (!object) return 0;
    // The text is read into a copy first, so a failed read leaves both the key and the action
    // number as they were.
    char key[sizeof m_key];
    memcpy(key, m_key, sizeof key);
    if (!WPQ_GetOptionalText(object, "Key", key, sizeof key)) return 0;
    memcpy(m_key, key, sizeof key);
    object->GetField("CmdId", &m_cmdId);
    return 1;
}
