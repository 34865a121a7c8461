#pragma once
// The header of a report as every kind of report keeps it: when it was made
// (absolute time in 100-ns ticks since 1601, and the local date and time as
// texts), on which host and by which account, its title, the command that
// made it, a label, and the signature and description of its inputs.
//
// A plain value that the reports and the report index records derive from.
// Text setters cut the text to its buffer (names 260 bytes, date and time
// 64) and answer 0 when they cut; a null text is empty. No lock.
#include "ZRK_String.h"

#include <cstdint>

class WPQ_ReportHeader
{
  public:
    uint64_t GetAbsTime() const { return m_absTime; }
    void SetAbsTime(uint64_t ticks) { m_absTime = ticks; }
    const char* GetDate() const { return m_date; }
    int SetDate(const char* text) { return ZRK_SetText(m_date, text); }
    const char* GetTime() const { return m_time; }
    int SetTime(const char* text) { return ZRK_SetText(m_time, text); }
    const char* GetHostName() const { return m_hostName; }
    int SetHostName(const char* text) { return ZRK_SetText(m_hostName, text); }
    const char* GetUserName() const { return m_userName; }
    const char* GetUserNameA() const { return m_userName; }
    int SetUserName(const char* text) { return ZRK_SetText(m_userName, text); }
    const char* GetReportTitle() const { return m_reportTitle; }
    char* GetReportTitle() { return m_reportTitle; }
    int SetReportTitle(const char* text) { return ZRK_SetText(m_reportTitle, text); }
    const char* GetCommandName() const { return m_commandName; }
    int SetCommandName(const char* text) { return ZRK_SetText(m_commandName, text); }
    const char* GetLabel() const { return m_label; }
    int SetLabel(const char* text) { return ZRK_SetText(m_label, text); }
    const char* GetInputSignature() const { return m_inputSignature; }
    int SetInputSignature(const char* text) { return ZRK_SetText(m_inputSignature, text); }
    const char* GetInputDescription() const { return m_inputDescription; }
    int SetInputDescription(const char* text) { return ZRK_SetText(m_inputDescription, text); }

    // Empties every text and the time.
    void ClearHeader() { *this = WPQ_ReportHeader(); }

  protected:
    uint64_t m_absTime = 0;
    char m_date[ZRK_DATE_SIZE] = "";
    char m_time[ZRK_DATE_SIZE] = "";
    char m_hostName[ZRK_NAME_SIZE] = "";
    char m_userName[ZRK_NAME_SIZE] = "";
    char m_reportTitle[ZRK_NAME_SIZE] = "";
    char m_commandName[ZRK_NAME_SIZE] = "";
    char m_label[ZRK_NAME_SIZE] = "";
    char m_inputSignature[ZRK_NAME_SIZE] = "";
    char m_inputDescription[ZRK_NAME_SIZE] = "";
};
