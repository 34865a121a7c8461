#pragma once
// Marks the files of a report that pass a rule list (their entry's filtered
// flag) and writes the filter counters of the classes, groups and the results
// module, on the filter's own thread.
//
// SetClsFilter covers one part of the report: a class, else a group, else the
// whole report. Entries outside that part are unmarked and every filter
// counter outside it is 0, so the tree's filter totals always describe one
// filter. The caller polls GetProcessStatus (11 while running, then 1, or 0 on
// a failure or a stop) and reads the report only after it has left 11; it
// keeps the report and the rule list alive and unchanged meanwhile.
#include "ZRK_DateRecord.h"
#include "ZRK_ThreadObj.h"
#include "run/ZRK_ViewClassifier.h"

#include <atomic>
#include <cstdint>

class WPQ_Config;
class WPQ_ConfigUser;
class ZRK_ConfigObj;
class ZRK_ClsReport;
class ZRK_ClsResultsGroup;
class ZRK_ClsResultsClass;
class ZRK_SearchRuleList;

class ZRK_ClsFilter : public ZRK_ThreadObj, public ZRK_ViewClassifier
{
  public:
    ZRK_ClsFilter(WPQ_Config* config, WPQ_ConfigUser* userConfig, ZRK_ConfigObj* params);
    ~ZRK_ClsFilter() override;
    ZRK_ClsFilter(const ZRK_ClsFilter&) = delete;
    ZRK_ClsFilter& operator=(const ZRK_ClsFilter&) = delete;

    // rules must be initialised (ZRK_SearchRuleList::Init). 0 when a filter
    // runs already or an argument is missing.
    int SetClsFilter(ZRK_ClsReport* report, ZRK_ClsResultsGroup* group, ZRK_ClsResultsClass* cls,
                     ZRK_SearchRuleList* rules);
    int StopProcess();

    uint32_t GetProcessStatus() override { return m_processStatus.load(); }
    void SetProcessStatus(uint32_t status) { m_processStatus.store(status); }
    uint32_t GetProgress() override { return m_progress.load(); }
    void SetProgress(uint32_t progress) { m_progress.store(progress > 100 ? 100 : progress); }
    uint32_t GetTotalFiles() const { return m_totalFiles.load(); }
    uint64_t GetTotalSpace() const { return m_totalSpace.load(); }
    void AddFile(uint64_t size)
    {
        ++m_totalFiles;
        m_totalSpace += size;
    }
    void ResetCounters()
    {
        m_totalFiles = 0;
        m_totalSpace = 0;
        m_progress = 0;
    }
    WPQ_Config* GetConfig() const { return m_config; }
    WPQ_ConfigUser* GetUserConfig() const { return m_userConfig; }
    ZRK_ConfigObj* GetParams() const { return m_params; }

    // year x 365 + month x 30 + day, as the filter's day arithmetic counts;
    // month and day are taken as they are.
    static uint32_t CalcDays(const tagZRK_DATE* date);

    uint32_t ThreadFunc() override;

  private:
    int MarkGroup(ZRK_ClsResultsGroup* group, bool inside);
    int MarkClass(ZRK_ClsResultsClass* cls, bool inside, uint32_t* files, uint64_t* space);

    WPQ_Config* m_config;
    WPQ_ConfigUser* m_userConfig;
    ZRK_ConfigObj* m_params;
    std::atomic<uint32_t> m_processStatus{ZRK_STATUS_IDLE};
    std::atomic<uint32_t> m_progress{0};
    std::atomic<uint32_t> m_totalFiles{0};
    std::atomic<uint64_t> m_totalSpace{0};
    ZRK_ClsReport* m_report = nullptr;
    ZRK_ClsResultsGroup* m_group = nullptr;
    ZRK_ClsResultsClass* m_class = nullptr;
    ZRK_SearchRuleList* m_rules = nullptr;
    uint32_t m_ruleFlags = 0;
    uint32_t m_done = 0;
    uint32_t m_all = 0;
};
