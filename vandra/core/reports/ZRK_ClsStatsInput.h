#pragma once
// The reports of one input (scanned source) of one host in report
// statistics, and the totals of the latest of them.
//
// The input borrows its records (the caller's list owns them) and must not
// outlive them. Not copyable. No lock: built and read on one thread.
#include "ZRK_List.h"
#include "ZRK_Object.h"
#include "ZRK_String.h"
#include "reports/ZRK_ClsReportInfo.h"

#include <cstdint>

class ZRK_ClsStatsInput : public ZRK_Object
{
  public:
    ZRK_ClsStatsInput(const char* signature, const char* description);
    ~ZRK_ClsStatsInput() override { ClearAll(); }
    ZRK_ClsStatsInput(const ZRK_ClsStatsInput&) = delete;
    ZRK_ClsStatsInput& operator=(const ZRK_ClsStatsInput&) = delete;

    // Appends the record with its report id as item id; 0 only when memory ran out.
    int AddReport(ZRK_ClsReportInfo* info);
    // The latest report: the first record with the greatest time (a record of
    // time 0 is never chosen so), else the last record; the totals are its
    // files and bytes (processed, or found when nothing was processed). 1.
    int UpdateStats();
    // Empties the report list (the records stay; ids start again at 0); 1.
    int ClearAll();

    const char* GetInputSignature() const { return m_signature; }
    void SetInputSignature(const char* text) { ZRK_SetText(m_signature, text); }
    const char* GetInputDescription() const { return m_description; }
    void SetInputDescription(const char* text) { ZRK_SetText(m_description, text); }
    ZRK_List<ZRK_ClsReportInfo*>* GetReportList() { return &m_reports; }
    uint32_t GetReportCount() const { return m_reports.Count(); }
    // Null before UpdateStats.
    ZRK_ClsReportInfo* GetLastReport() const { return m_last; }
    uint32_t GetTotalFiles() const { return m_totalFiles; }
    void SetTotalFiles(uint32_t files) { m_totalFiles = files; }
    uint64_t GetTotalSpace() const { return m_totalSpace; }
    void SetTotalSpace(uint64_t space) { m_totalSpace = space; }

  private:
    char m_signature[ZRK_NAME_SIZE] = "";
    char m_description[ZRK_NAME_SIZE] = "";
    ZRK_List<ZRK_ClsReportInfo*> m_reports;
    ZRK_ClsReportInfo* m_last = nullptr;
    uint32_t m_totalFiles = 0;
    uint64_t m_totalSpace = 0;
};
