#pragma once
// One failed operation of a run as its error log keeps it: local date and time,
// the name of what failed (a file, a directory) and a description of why.
//
// Ownership: the operation owns its name and description (heap copies).
// Copies are deep. Not thread-safe: the process log guards its operations.
#include "ZRK_Object.h"
#include "ZRK_String.h"

#include <cstdint>

class ZRK_ProcessOp : public ZRK_Object
{
  public:
    ZRK_ProcessOp() = default;
    ZRK_ProcessOp(const ZRK_ProcessOp& other);
    ZRK_ProcessOp& operator=(const ZRK_ProcessOp& other);
    ~ZRK_ProcessOp() override;

    const char* GetDate() const { return m_date; }
    void SetDate(const char* date) { ZRK_SetText(m_date, date); }
    const char* GetTime() const { return m_time; }
    void SetTime(const char* time) { ZRK_SetText(m_time, time); }
    // "" when there is none.
    const char* GetName() const { return m_name ? m_name : ""; }
    const char* GetDescription() const { return m_description ? m_description : ""; }
    // Replaces the name; null or "" leaves none. With mask non-zero every ASCII
    // letter is stored as 'X' (digits, blanks, punctuation and other bytes
    // stay), so a log can show where a failure was without the names. When no
    // memory is left the name stays empty and the failure is reported.
    void SetName(const char* name, int mask);
    void SetDescription(const char* text);

  private:
    char m_date[12] = {};
    char m_time[12] = {};
    char* m_name = nullptr;
    char* m_description = nullptr;
};
