#pragma once
// Report statistics: index records grouped by host name and, within a host,
// by input signature. Each input counts the totals of its latest report, each
// host the sum of its inputs, the statistics the sum of the hosts: how much
// space and how many files each host holds now, over many reports of the
// same sources. The summaries build one: AddReportList, UpdateStats, then
// SortHosts(3) (largest space first).
//
// Names are compared byte for byte (case-sensitive); an empty host name or
// signature is a name like any other. The statistics own their hosts and
// inputs and borrow the records, which must outlive them. Not copyable. No
// lock: built and read on one thread.
#include "reports/ZRK_ClsStatsHost.h"

// Orders of SortHosts.
enum : uint32_t {
    ZRK_STATS_NAME_UP = 0,
    ZRK_STATS_NAME_DOWN = 1,
    ZRK_STATS_SPACE_UP = 2,
    ZRK_STATS_SPACE_DOWN = 3,
    ZRK_STATS_FILES_UP = 4,
    ZRK_STATS_FILES_DOWN = 5,
};

class ZRK_ClsStats : public ZRK_Object
{
  public:
    ZRK_ClsStats() = default;
    ~ZRK_ClsStats() override { ClearAll(); }
    ZRK_ClsStats(const ZRK_ClsStats&) = delete;
    ZRK_ClsStats& operator=(const ZRK_ClsStats&) = delete;

    // Files the record under its host (made when missing) and counts it; 0
    // with a level 5 message when a host or input cannot be made (the count
    // is then not raised).
    int AddReport(ZRK_ClsReportInfo* info);
    // AddReport for each record in order; 0 at the first failure.
    int AddReportList(ZRK_List<ZRK_ClsReportInfo*>* list);
    // Recomputes every total; 0 at the first host that fails.
    int UpdateStats();
    // Reorders the hosts by one of the orders above (hosts of equal keys in
    // no defined order); fewer than two hosts: 1 at once. 0 with a level 5
    // message for another mode or when memory runs out (order unchanged).
    int SortHosts(uint32_t mode);
    // Deletes the hosts with their inputs; the counters keep their values. 1.
    int ClearAll();

    // Item names are the host names.
    ZRK_List<ZRK_ClsStatsHost*>* GetHostList() { return &m_hosts; }
    uint32_t GetHostCount() const { return m_hosts.Count(); }
    uint32_t GetReportCount() const { return m_reportCount; }
    void SetReportCount(uint32_t count) { m_reportCount = count; }
    uint32_t GetTotalFiles() const { return m_totalFiles; }
    void SetTotalFiles(uint32_t files) { m_totalFiles = files; }
    uint64_t GetTotalSpace() const { return m_totalSpace; }
    void SetTotalSpace(uint64_t space) { m_totalSpace = space; }

  private:
    ZRK_List<ZRK_ClsStatsHost*> m_hosts;
    uint32_t m_reportCount = 0;
    uint32_t m_totalFiles = 0;
    uint64_t m_totalSpace = 0;
};
