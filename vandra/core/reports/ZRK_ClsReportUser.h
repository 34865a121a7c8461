#pragma once
// One owner of a report view: the files and bytes the users analysis found
// for it, and those of the last selected-totals pass. Callers switch
// Selected and DisplayName directly.
//
// Copies are whole. No lock: used on the thread that uses its view.
#include "ZRK_Object.h"
#include "ZRK_String.h"

#include <cstdint>

class ZRK_ConfigObj;

class ZRK_ClsReportUser : public ZRK_Object
{
  public:
    // UserName and DisplayName from name; id 0, selected, counters 0.
    explicit ZRK_ClsReportUser(const char* name = "");

    // The user object of the view payload (8 keys); always 1.
    int Serialize(ZRK_ConfigObj* obj) const;
    // Reads the keys that are present; always 1.
    int Deserialize(ZRK_ConfigObj* obj);

    uint32_t GetUserId() const { return m_userId; }
    void SetUserId(uint32_t id) { m_userId = id; }
    const char* GetUserName() const { return m_userName; }
    const char* GetDisplayName() const { return m_displayName; }
    void SetDisplayName(const char* text) { ZRK_SetText(m_displayName, text); }
    int GetSelected() const { return m_selected; }
    void SetSelected(int selected) { m_selected = selected; }
    uint32_t GetTotalFiles() const { return m_totalFiles; }
    uint64_t GetTotalSpace() const { return m_totalSpace; }
    void AddTotals(uint32_t files, uint64_t space)
    {
        m_totalFiles += files;
        m_totalSpace += space;
    }
    uint32_t GetSelectedFiles() const { return m_selectedFiles; }
    uint64_t GetSelectedSpace() const { return m_selectedSpace; }
    void ResetSelected()
    {
        m_selectedFiles = 0;
        m_selectedSpace = 0;
    }
    void AddSelected(uint32_t files, uint64_t space)
    {
        m_selectedFiles += files;
        m_selectedSpace += space;
    }

  private:
    uint32_t m_userId = 0;
    char m_userName[ZRK_NAME_SIZE] = "";
    char m_displayName[ZRK_NAME_SIZE] = "";
    int m_selected = 1;
    uint32_t m_totalFiles = 0;
    uint64_t m_totalSpace = 0;
    uint32_t m_selectedFiles = 0;
    uint64_t m_selectedSpace = 0;
};
