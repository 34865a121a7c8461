#pragma once
// What the product and the user configuration keep of their own file: its
// path, when it was last saved and by which release; and the start of a save
// that both make. No lock: the configuration's owner decides.
#include "ZRK_Object.h"
#include "ZRK_String.h"

#include <cstdint>

class WPQ_ConfigFile : public ZRK_Object
{
  public:
    uint64_t GetSaveTime() const { return m_saveTime; }
    void SetSaveTime(uint64_t v) { m_saveTime = v; }
    const char* GetConfigFileName() const { return m_configFileName; }
    void SetConfigFileName(const char* t) { ZRK_SetPath(m_configFileName, t); }
    const char* GetSavedProductVersion() const { return m_savedProductVersion; }
    void GetSavedProductVersion(const char* t) { ZRK_SetText(m_savedProductVersion, t); }

  protected:
    // The start of a save: the file is named and its folder exists (made
    // when missing); then the save time and this release are stamped, and
    // previous gets the save time before, which the caller puts back when
    // the write fails. 0 with err otherwise, nothing stamped.
    int BeginSave(uint64_t* previous, uint32_t* err);

    uint64_t m_saveTime = 0;
    char m_configFileName[ZRK_NAME_SIZE] = "";
    char m_savedProductVersion[ZRK_NAME_SIZE] = "";
};
