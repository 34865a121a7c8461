#pragma once
// One operation of a process log: date, time, name and description. The
// name and description are the object's own heap texts; copies duplicate
// them, so a copy and its source may both be destroyed.
#include "ZRK_Object.h"

class ZRK_ProcessOp : public ZRK_Object
{
  public:
    ZRK_ProcessOp() = default;
    ZRK_ProcessOp(const ZRK_ProcessOp& other);
    ZRK_ProcessOp& operator=(const ZRK_ProcessOp& other);
    ~ZRK_ProcessOp() override;

    const char* GetDate() const { return m_date; }
    // "YYYY/MM/DD" fits; a longer text is refused (0, unchanged).
    int SetDate(const char* date);
    const char* GetTime() const { return m_time; }
    int SetTime(const char* time);
    // "" when there is none.
    const char* GetName() const { return m_name ? m_name : ""; }
    // Replaces the name; with mask non-zero every ASCII letter becomes 'X'
    // (other bytes stay). A null or empty name leaves none. 0 (and a level 5
    // report) when the copy cannot be allocated.
    int SetName(const char* name, int mask);
    const char* GetDescription() const { return m_description ? m_description : ""; }
    int SetDescription(const char* text);

  private:
    char m_date[12] = {};
    char m_time[12] = {};
    char* m_name = nullptr;
    char* m_description = nullptr;
};
