#pragma once
// Searches the entries of a classification report by search rules on the
// finder's own thread: status, progress and the totals of the search.
//
// Both start operations walk the given groups (with their sub-groups) and
// classes of the report, or the whole report when both lists are null or
// empty; a class reached twice is searched once. They share one walk and one
// test of what matches, and differ in where a match goes:
// - with a rule list (initialised by the caller), the matching entries are
//   appended to a plain list. The entries belong to the report: the caller
//   keeps it alive and unchanged while it uses them.
// - with a search command, the command's rule list is initialised here with
//   the finder's configurations and parameters, and the search report is
//   filled: the totals searched, one result record per match with its own
//   copy of the name, directory and owner (the search report stays valid
//   after the classification report is gone), the result counters, and at
//   the end of the walk UpdateResults. The command's show-user-names flag
//   makes the report keep the owners; its max search result (0: no limit)
//   ends the walk once the search report holds that many results.
//
// Lifecycle: status 10 (idle) -> 11 on an accepted start -> 1 completed, 17
// stopped or 0 failed when the walk ends. A start is refused (0, nothing
// changed) unless the status is 10; StopAll stops a running walk and returns
// the status to 10 from any state, after which the finder may start again.
//
// Threads: the caller starts, polls and stops; the finder's thread writes the
// counters, the list or the search report, which the caller reads once the
// status has left 11. The report, command, search report and list must stay
// alive and untouched by others until then.
#include "ZRK_ProgressObj.h"
#include "ZRK_StatusText.h"
#include "ZRK_ThreadObj.h"

#include "ZRK_List.h"
#include "report/WPQ_FileRecords.h"

#include <atomic>
#include <cstdint>
#include <vector>

class WPQ_Config;
class WPQ_ConfigUser;
class ZRK_ConfigObj;
class ZRK_ClsReport;
class ZRK_ClsResultsGroup;
class ZRK_ClsResultsClass;
class ZRK_SearchCommand;
class ZRK_SearchReport;
class ZRK_SearchRuleList;

class ZRK_ClsFinder : public ZRK_ProgressObj, public ZRK_ThreadObj
{
  public:
    // The configurations and parameters are not owned and may be null.
    ZRK_ClsFinder(WPQ_Config* config, WPQ_ConfigUser* userConfig, ZRK_ConfigObj* params);
    ~ZRK_ClsFinder() override;
    ZRK_ClsFinder(const ZRK_ClsFinder&) = delete;
    ZRK_ClsFinder& operator=(const ZRK_ClsFinder&) = delete;

    // 1 started; 0 when the status is not 10, report, rules or found is
    // missing, or the thread cannot start (status 0).
    int StartSearch(ZRK_ClsReport* report, ZRK_List<ZRK_ClsResultsGroup*>* groups,
                    ZRK_List<ZRK_ClsResultsClass*>* classes, ZRK_SearchRuleList* rules,
                    ZRK_List<tagWPQ_FILE_EX*>* found);
    // 1 started; 0 when the status is not 10, report, command or search
    // report is missing, the command's rules do not initialise (status code
    // ZRK_ERR_INVALID_ARG), or the thread cannot start (status 0).
    int StartSearch(ZRK_ClsReport* report, ZRK_List<ZRK_ClsResultsGroup*>* groups,
                    ZRK_List<ZRK_ClsResultsClass*>* classes, ZRK_SearchCommand* command,
                    ZRK_SearchReport* searchReport);
    // Stops a running search and returns the finder to idle (10).
    int StopAll();
    uint32_t ThreadFunc() override;

    uint32_t GetProgress() override { return m_progress.load(); }
    void SetProgress(uint32_t progress) override { m_progress.store(progress > 100 ? 100 : progress); }
    uint32_t GetProcessStatus() override { return m_processStatus.load(); }
    void SetProcessStatus(uint32_t status) { m_processStatus.store(status); }
    const char* GetStatusString() override { return m_statusText.Get(); }
    void SetStatusString(const char* text);
    void Destroy() override { delete this; }
    uint32_t GetStatusCode() const { return m_statusCode.load(); }
    void SetStatusCode(uint32_t code) { m_statusCode.store(code); }
    // Files and bytes found by the last search.
    uint32_t GetTotalFiles() const { return m_totalFiles.load(); }
    uint64_t GetTotalSpace() const { return m_totalSpace.load(); }
    void AddFile(uint64_t size)
    {
        ++m_totalFiles;
        m_totalSpace += size;
    }
    // Milliseconds of the last search, and the entries it searched per second.
    uint64_t GetProcessTime() const { return m_processTime.load(); }
    void SetProcessTime(uint64_t ms) { m_processTime.store(ms); }
    double GetFilesPerSec() const { return m_filesPerSec.load(); }
    void SetFilesPerSec(double rate) { m_filesPerSec.store(rate); }
    WPQ_Config* GetConfig() const { return m_config; }
    WPQ_ConfigUser* GetUserConfig() const { return m_userConfig; }
    ZRK_ConfigObj* GetParams() const { return m_params; }

  private:
    enum class WalkEnd { Completed, Stopped, Failed };

    int CanStart();
    int Begin(ZRK_ClsReport* report, ZRK_List<ZRK_ClsResultsGroup*>* groups, ZRK_List<ZRK_ClsResultsClass*>* classes,
              ZRK_SearchRuleList* rules);
    WalkEnd Walk(uint64_t* searched);
    // Hands one match to the list or the search report.
    int Deliver(tagWPQ_FILE_EX* entry, const char* dir, const char* owner, uint64_t position, uint32_t* err);
    int LimitReached() const;

    WPQ_Config* m_config;
    WPQ_ConfigUser* m_userConfig;
    ZRK_ConfigObj* m_params;
    ZRK_StatusText m_statusText;
    std::atomic<uint32_t> m_processStatus{ZRK_STATUS_IDLE};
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
    // Where matches go: the list, or the search report of the command.
    ZRK_List<tagWPQ_FILE_EX*>* m_found = nullptr;
    ZRK_SearchCommand* m_command = nullptr;
    ZRK_SearchReport* m_searchReport = nullptr;
    uint32_t m_maxResults = 0; // 0: no limit
};
