#pragma once
// One keyboard shortcut: a key sequence text as the GUI prints it, bound to
// a program action (ZRK_KeyAction).
#include "ZRK_Object.h"
#include "ZRK_String.h"

#include <cstdint>

class ZRK_ConfigObj;

enum ZRK_KeyAction : uint32_t {
    ZRK_KEY_ABOUT = 0,
    ZRK_KEY_START,
    ZRK_KEY_PAUSE,
    ZRK_KEY_CONTINUE,
    ZRK_KEY_STOP,
    ZRK_KEY_SAVE,
    ZRK_KEY_LOAD,
    ZRK_KEY_VIEW,
    ZRK_KEY_CHARTS,
    ZRK_KEY_REPORTS,
    ZRK_KEY_DATABASE,
    ZRK_KEY_NETWORK,
    ZRK_KEY_EDIT,
    ZRK_KEY_COPY,
    ZRK_KEY_UNUSED_14,
    ZRK_KEY_RENAME,
    ZRK_KEY_DELETE,
    ZRK_KEY_OPTIONS,
    ZRK_KEY_CONSOLE,
    ZRK_KEY_ERRORS,
    ZRK_KEY_LAYOUT,
    ZRK_KEY_HELP,
    ZRK_KEY_EXIT,
    ZRK_KEY_ACTION_COUNT,
};

class ZRK_KeyCommand : public ZRK_Object
{
  public:
    explicit ZRK_KeyCommand(uint32_t cmdId = 0, const char* key = nullptr);
    ZRK_KeyCommand(const ZRK_KeyCommand&) = default;
    ZRK_KeyCommand& operator=(const ZRK_KeyCommand&) = default;
    ~ZRK_KeyCommand() override = default;

    uint32_t GetCmdId() const { return m_cmdId; }
    void SetCmdId(uint32_t id) { m_cmdId = id; }
    const char* GetKey() const { return m_key; }
    // 0 (the key unchanged) when the text does not fit 259 bytes.
    int SetKey(const char* key);

    // Short name of an action number ("ABOUT" .. "EXIT"; "INV" for 14 and above 22).
    static const char* GetCmdName(uint32_t command);
    const char* GetName() const { return GetCmdName(m_cmdId); }

    int Serialize(ZRK_ConfigObj* object) const;
    int Deserialize(ZRK_ConfigObj* object);

  private:
    uint32_t m_cmdId;
    char m_key[ZRK_NAME_SIZE] = {};
};
