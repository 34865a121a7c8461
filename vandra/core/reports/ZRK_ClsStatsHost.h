#pragma once
// One host in report statistics: its inputs (one per input signature, in the
// order of their first record) and the sum of their latest totals.
//
// The host owns its inputs; the records stay the caller's. Not copyable. No
// lock: built and read on one thread.
#include "reports/ZRK_ClsStatsInput.h"

class ZRK_ClsStatsHost : public ZRK_Object
{
  public:
    explicit ZRK_ClsStatsHost(const char* hostName);
    ~ZRK_ClsStatsHost() override { ClearAll(); }
    ZRK_ClsStatsHost(const ZRK_ClsStatsHost&) = delete;
    ZRK_ClsStatsHost& operator=(const ZRK_ClsStatsHost&) = delete;

    // Files the record under the input of its signature (made when missing)
    // and counts it; 0 with a level 5 message when the input cannot be made.
    int AddReport(ZRK_ClsReportInfo* info);
    // Updates every input and sums their totals; 0 at the first that fails.
    int UpdateStats();
    // The latest report over the inputs' latest reports (greatest time; on
    // equal times the later input); needs UpdateStats first. 1, or 0 and
    // null when no input has one.
    int GetLastReport(ZRK_ClsReportInfo** info) const;
    // Deletes every input; 1.
    int ClearAll();

    const char* GetHostName() const { return m_hostName; }
    void SetHostName(const char* text) { ZRK_SetText(m_hostName, text); }
    uint32_t GetReportCount() const { return m_reportCount; }
    void SetReportCount(uint32_t count) { m_reportCount = count; }
    uint32_t GetTotalFiles() const { return m_totalFiles; }
    void SetTotalFiles(uint32_t files) { m_totalFiles = files; }
    uint64_t GetTotalSpace() const { return m_totalSpace; }
    void SetTotalSpace(uint64_t space) { m_totalSpace = space; }
    // Item names are the input signatures.
    ZRK_List<ZRK_ClsStatsInput*>* GetInputList() { return &m_inputs; }
    uint32_t GetInputCount() const { return m_inputs.Count(); }

  private:
    char m_hostName[ZRK_NAME_SIZE] = "";
    uint32_t m_reportCount = 0;
    uint32_t m_totalFiles = 0;
    uint64_t m_totalSpace = 0;
    ZRK_List<ZRK_ClsStatsInput*> m_inputs;
};
