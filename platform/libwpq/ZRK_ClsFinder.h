#pragma once
// Searches the files of a report by a search command's rules into a search
// report: status, progress and the totals of the search, and the search run
// on the finder's own thread. Numbers are atomics written by the worker and
// polled by the caller; the status text and the found entries are read after
// the status has left 11 (1 done, 17 stopped, 0 failed).
//
// StartSearch walks the given groups (with their sub-groups) and classes of
// the report, or the whole report when both lists are null or empty, and
// appends every entry that passes the initialised rule list to found, once
// (a class reached twice is searched once). The entries belong to the report:
// the caller keeps it alive and unchanged while the search runs and while it
// uses them.
#include "ZRK_ProgressObj.h"
#include "ZRK_ThreadObj.h"

#include "WPQ_FileRecords.h"
#include "ZRK_List.h"

#include <atomic>
#include <cstdint>
#include <vector>

class WPQ_Config;
class WPQ_ConfigUser;
class ZRK_ConfigObj;
class ZRK_ClsReport;
class ZRK_ClsResultsGroup;
class ZRK_ClsResultsClass;
class ZRK_SearchRuleList;

class ZRK_ClsFinder : public ZRK_ProgressObj, public ZRK_ThreadObj
{
  public:
    ZRK_ClsFinder(WPQ_Config* config, WPQ_ConfigUser* userConfig, ZRK_ConfigObj* params);
    ~ZRK_ClsFinder() override;
    ZRK_ClsFinder(const ZRK_ClsFinder&) = delete;
    ZRK_ClsFinder& operator=(const ZRK_ClsFinder&) = delete;

    // 0 when a search runs or report, rules or found is missing.
    int StartSearch(ZRK_ClsReport* report, ZRK_List<ZRK_ClsResultsGroup*>* groups,
                    ZRK_List<ZRK_ClsResultsClass*>* classes, ZRK_SearchRuleList* rules,
                    ZRK_List<tagWPQ_FILE_EX*>* found);
    // Stops a running search and returns the finder to idle afterwards.
    int StopAll();
    uint32_t ThreadFunc() override;

    uint32_t GetProgress() override { return m_progress.load(); }
    void SetProgress(uint32_t progress) override { m_progress.store(progress > 100 ? 100 : progress); }
    uint32_t GetProcessStatus() override { return m_processStatus.load(); }
    void SetProcessStatus(uint32_t status) { m_processStatus.store(status); }
    const char* GetStatusString() override { return m_statusString; }
    void SetStatusString(const char* text);
    void Destroy() override { delete this; }
    uint32_t GetStatusCode() const { return m_statusCode.load(); }
    void SetStatusCode(uint32_t code) { m_statusCode.store(code); }
    uint32_t GetTotalFiles() const { return m_totalFiles.load(); }
    uint64_t GetTotalSpace() const { return m_totalSpace.load(); }
    void AddFile(uint64_t size)
    {
        ++m_totalFiles;
        m_totalSpace += size;
    }
    uint64_t GetProcessTime() const { return m_processTime.load(); }
    void SetProcessTime(uint64_t ticks) { m_processTime.store(ticks); }
    double GetFilesPerSec() const { return m_filesPerSec.load(); }
    void SetFilesPerSec(double rate) { m_filesPerSec.store(rate); }
    WPQ_Config* GetConfig() const { return m_config; }
    WPQ_ConfigUser* GetUserConfig() const { return m_userConfig; }
    ZRK_ConfigObj* GetParams() const { return m_params; }

  private:
    WPQ_Config* m_config;
    WPQ_ConfigUser* m_userConfig;
    ZRK_ConfigObj* m_params;
    char m_statusString[260] = "";
    std::atomic<uint32_t> m_processStatus{10};
    std::atomic<uint32_t> m_statusCode{0};
    std::atomic<uint32_t> m_progress{0};
    std::atomic<uint32_t> m_totalFiles{0};
    std::atomic<uint64_t> m_totalSpace{0};
    std::atomic<uint64_t> m_processTime{0};
    std::atomic<double> m_filesPerSec{0};
    ZRK_ClsReport* m_report = nullptr;
    std::vector<ZRK_ClsResultsClass*> m_classes; // the classes to search, each once
    ZRK_SearchRuleList* m_rules = nullptr;
    uint32_t m_ruleFlags = 0;
    ZRK_List<tagWPQ_FILE_EX*>* m_found = nullptr;
};
