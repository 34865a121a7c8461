#pragma once
// The index record of one report: its identity, the file that holds it, its
// status and time, the counts of the run and the descriptive texts. It is the
// unit of the report index file, of the report requests, of report views and
// of the summaries.
//
// Serialised form: 25 fields in a fixed order (ZRK_ClsReportInfo.cpp holds the
// one table of keys); Deserialize reads them by name and keeps the current
// value of a field that is missing, so defaults stand.
//
// Texts: titles and names are cut to their 260 (dates 64) bytes; the file name
// is a path and is refused whole when it does not fit (SetFileName 0).
// Copies are whole (no pointers). No lock: one thread at a time.
#include "ZRK_Object.h"
#include "ZRK_String.h"
#include "base/WPQ_ReportHeader.h"
#include "base/WPQ_ReportTotals.h"

#include <cstdint>

class ZRK_ConfigObj;

constexpr uint32_t ZRK_REPORT_ID_NONE = 0xFFFFFFFF;
constexpr uint32_t ZRK_REPORT_DEFAULT_LEVELS = 1000000;

// The header texts and the run's totals are those of every report
// (WPQ_ReportHeader, WPQ_ReportTotals); the record keeps no comment, and its
// process time and rate are not part of the index.
class ZRK_ClsReportInfo : public ZRK_Object, public WPQ_ReportHeader, public WPQ_ReportTotals
{
  public:
    ZRK_ClsReportInfo() = default;
    ZRK_ClsReportInfo(const ZRK_ClsReportInfo&) = default;
    ZRK_ClsReportInfo& operator=(const ZRK_ClsReportInfo&) = default;
    ~ZRK_ClsReportInfo() override = default;

    // Adds the 25 fields to obj in the order of the index file; always 1.
    int Serialize(ZRK_ConfigObj* obj) const;
    // Reads the 25 fields by name; a missing one keeps its value; always 1
    // (0 only for a null obj).
    int Deserialize(ZRK_ConfigObj* obj);
    // Takes every field of other through the serialised form; 1.
    int SetContent(const ZRK_ClsReportInfo* other);
    // A new record with the same fields, owned by the caller; null when it
    // cannot be made.
    ZRK_ClsReportInfo* Clone() const;

    uint32_t GetReportId() const { return m_reportId; }
    void SetReportId(uint32_t id) { m_reportId = id; }
    uint32_t GetCommandId() const { return m_commandId; }
    void SetCommandId(uint32_t id) { m_commandId = id; }
    uint32_t GetReportStatus() const { return m_reportStatus; }
    void SetReportStatus(uint32_t status) { m_reportStatus = status; }
    const char* GetFileName() const { return m_fileName; }
    int SetFileName(const char* path) { return ZRK_SetPath(m_fileName, path); }
    uint32_t GetReportLevels() const { return m_reportLevels; }
    void SetReportLevels(uint32_t value) { m_reportLevels = value; }
    uint32_t GetFilesPerClass() const { return m_filesPerClass; }
    void SetFilesPerClass(uint32_t value) { m_filesPerClass = value; }

  private:
    // Calls visit(key, member) for the 25 fields in the order of the file.
    template <class Self, class Visit> static void ForEachField(Self& self, Visit&& visit);

    uint32_t m_reportId = 0;
    uint32_t m_commandId = 0;
    uint32_t m_reportStatus = 0;
    char m_fileName[ZRK_NAME_SIZE] = "";
    uint32_t m_reportLevels = ZRK_REPORT_DEFAULT_LEVELS;
    uint32_t m_filesPerClass = ZRK_REPORT_DEFAULT_LEVELS;
};
