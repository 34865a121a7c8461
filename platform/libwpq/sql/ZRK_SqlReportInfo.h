/*
 * Holds the columns of one report row as plain values, with no link back to the database. A loader
 * creates an empty record and fills it through the setters; readers then use the getters. The
 * setters check nothing but text length, so the values are as good as what the loader passes in.
 */
#pragma once
// One report stored in the SQL report database, as the report lists show it.
// Text setters cut to 259 bytes. Copies are member-wise (texts whole).
#include "ZRK_DateRecord.h"
#include "ZRK_Object.h"

#include <cstdint>

class ZRK_SqlReportInfo : public ZRK_Object
{
  public:
    // 259 bytes of text and the terminating zero.
    enum : uint32_t { kTextSize = 260 };

    ZRK_SqlReportInfo() = default;

    uint32_t GetReportId() const { return m_reportId; }
    void SetReportId(uint32_t id) { m_reportId = id; }
    uint32_t GetReportType() const { return m_reportType; }
    void SetReportType(uint32_t type) { m_reportType = type; }
    // 201 "Duplicate Files", 202 "Disk Space Analysis", 203 "File
    // Classification", 204 "Disk Change Monitor", 208 "File Search", any
    // other "Invalid Report Type".
    const char* GetTypeDescription() const;
    uint32_t GetReportStatus() const { return m_reportStatus; }
    void SetReportStatus(uint32_t status) { m_reportStatus = status; }
    // Points into the record, so a write through it changes the record and it ends with the
    // record; GetTime does the same.
    tagZRK_DATE* GetDate() { return &m_date; }
    // The date is copied, so the caller's may be temporary, but it must not be null.
    void SetDate(const tagZRK_DATE* date) { m_date = *date; }
    tagZRK_TIME* GetTime() { return &m_time; }
    void SetTime(const tagZRK_TIME* time) { m_time = *time; }
    // Each text getter returns the record's own buffer: a later call of the matching setter
    // changes a text already handed out.
    const char* GetHostName() const { return m_hostName; }
    void SetHostName(const char* text);
    const char* GetUserName() const { return m_userName; }
    void SetUserName(const char* text);
    const char* GetReportTitle() const { return m_reportTitle; }
    void SetReportTitle(const char* text);
    const char* GetLabel() const { return m_label; }
    void SetLabel(const char* text);
    const char* GetInputSignature() const { return m_inputSignature; }
    void SetInputSignature(const char* text);
    const char* GetInputDescription() const { return m_inputDescription; }
    void SetInputDescription(const char* text);
    uint32_t GetTotalFiles() const { return m_totalFiles; }
    void SetTotalFiles(uint32_t count) { m_totalFiles = count; }
    // 64 bits, since a sum of bytes soon passes the 4 GiB that 32 bits can count.
    uint64_t GetTotalSpace() const { return m_totalSpace; }
    void SetTotalSpace(uint64_t size) { m_totalSpace = size; }

  private:
    uint32_t m_reportId = 0;
    uint32_t m_reportType = 0;
    uint32_t m_reportStatus = 0;
    // Stays all zero when the loader cannot read a date.
    tagZRK_DATE m_date{};
    tagZRK_TIME m_time{};
    char m_hostName[kTextSize] = "";
    char m_userName[kTextSize] = "";
    char m_reportTitle[kTextSize] = "";
    char m_label[kTextSize] = "";
    char m_inputSignature[kTextSize] = "";
    char m_inputDescription[kTextSize] = "";
    uint32_t m_totalFiles = 0;
    uint64_t m_totalSpace = 0;
};
