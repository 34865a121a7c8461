#pragma once
// Sorts the results of a search (a search report's file pool) into
// categories by a classification mode, counting files and bytes per
// category, as the report classifier does for a classification report: the
// same modes and the same category texts (WPQ_CategoryNamer). The modes of
// the plug-in's classes (1, 14, 20, 24 and up) place each file with the
// embedded module's FindClass: the caller may fill it (ZRK_ClsModule::Load or
// CopyFrom); left empty, the plug-in the embedded command names (the default
// one when it names none) is loaded for such a run. A file no class claims,
// or every file when no plug-in could be loaded, falls back to its extension.
//
// DoClassify runs on the caller's thread; ClassifyResults on the
// classifier's own thread, which the caller polls (GetProcessStatus: 11
// running, then 1 done, 0 failed; GetProgress; the ready result count and
// the update id grow while it runs, so a view can show the categories as
// they fill). Several reports may be added in turn; ClearAll starts over.
//
// Ownership: the category records and their names live in the classifier's
// page pool and belong to it; GetCatHash and GetCategoryArray hand out
// borrowed pointers, valid until ClearAll or destruction. The search report
// is not owned and must stay unchanged while a run uses it.
//
// Threads: the caller reads the categories after the status has left 11, and
// stops the classifier before ClearAll or a change of the settings. Not
// copyable: the hash buckets, pool pages and module would be shared and
// freed twice.
#include "ZRK_NameHashTable.h"
#include "analysis/WPQ_Classifier.h"
#include "analysis/WPQ_FileCategorizer.h"
#include "analysis/ZRK_ClsClassifier.h"
#include "commands/ZRK_ClsCommand.h"
#include "modules/ZRK_ClsModule.h"
#include "report/ZRK_ClsResultsModule.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class WPQ_Config;
class WPQ_ConfigUser;
class ZRK_ConfigObj;
class ZRK_SearchReport;
class ZRK_SearchRuleSet;
struct tagZRK_SEARCH_FILE;

class ZRK_SearchClassifier : public WPQ_Classifier
{
  public:
    // All four are kept, not owned; any may be null (custom rules: mode 13).
    ZRK_SearchClassifier(WPQ_Config* config, WPQ_ConfigUser* userConfig, ZRK_ConfigObj* params,
                         ZRK_SearchRuleSet* customRules);
    ~ZRK_SearchClassifier() override;
    ZRK_SearchClassifier(const ZRK_SearchClassifier&) = delete;
    ZRK_SearchClassifier& operator=(const ZRK_SearchClassifier&) = delete;

    // Prepares the custom rule lists for mode 13; 0 when one cannot be initialised.
    int InitCustomRules() { return m_files.GetNamer()->InitCustomRules(); }
    // Adds every result of the report to the categories; returns when done.
    // 0 for a null report or while a run is going on.
    int DoClassify(ZRK_SearchReport* report, uint32_t mode);
    // Starts classifying the report's results on the classifier's thread; 0
    // when it cannot start (running, null report, or no thread: status 0).
    int ClassifyResults(ZRK_SearchReport* report, uint32_t mode);
    // Drops every category and zeroes the counters; 0 while a run is going on.
    int ClearAll();

    void SetClsMode(uint32_t mode) { m_clsMode = mode; }
    const char* GetClsModeDescription() const { return ZRK_GetClsModeDescription(m_clsMode); }

    // Results classified so far (all runs since the last ClearAll).
    uint32_t GetReadyResultCount() const { return m_readyResults.load(); }
    // Changes whenever the categories have changed since it was last read.
    uint32_t GetUpdateId() const { return m_updateId.load(); }
    uint32_t GetTotalCategories() const { return m_files.GetTotalCategories(); }
    uint32_t GetTotalFiles() const { return m_files.GetTotalFiles(); }
    uint64_t GetTotalSpace() const { return m_files.GetTotalSpace(); }

    ZRK_ClsModule* GetModule() { return m_files.GetModule(); }
    ZRK_ClsCommand* GetClsCommand() { return &m_command; }
    // The module name and the totals of what was classified.
    ZRK_ClsResultsModule* GetResultsModule() { return &m_resultsModule; }
    ZRK_NameHashTable<tagZRK_CLS_CATEGORY*>* GetCatHash() { return m_files.GetCatHash(); }
    // Every category in a new array the caller frees with delete[]; count
    // gets their number. Sort it with ZRK_SortCategories.
    tagZRK_CLS_CATEGORY** GetCategoryArray(uint32_t* count) const { return m_files.GetCategoryArray(count); }

    uint32_t ThreadFunc() override;

  private:
    int Classify(ZRK_SearchReport* report, uint32_t mode, int onThread);
    int AddResult(ZRK_SearchReport* report, const tagZRK_SEARCH_FILE* record, uint32_t mode);
    void Publish(uint32_t done, uint32_t total);

    std::atomic<uint32_t> m_readyResults{0};
    std::atomic<uint32_t> m_updateId{0};
    ZRK_ClsCommand m_command;
    ZRK_ClsResultsModule m_resultsModule;
    WPQ_FileCategorizer m_files;
    ZRK_SearchReport* m_workReport = nullptr; // what the thread classifies
};
