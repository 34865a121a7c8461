#pragma once
// Sorts the files of a disk-space analysis (a size report's tree, or one
// directory of it) into categories by a classification mode, counting files
// and bytes per category, with the texts of the report classifier
// (WPQ_CategoryNamer). Owners are looked up by the files' uids (mode 3, when
// fetching user names is on); plug-in modes load the plug-in of the embedded
// command when the module is empty.
//
// DoClassify runs on the caller's thread; ClassifyTree on the classifier's
// own thread, which the caller polls (GetProcessStatus: 11 running, then 1
// done, 0 failed or stopped; GetProgress 0 to 100). Several trees may be
// added in turn; ClearAll starts over.
//
// Ownership: the categories belong to the classifier (GetCatHash lends
// them); the report is borrowed and must not change while a run reads it.
// Not copyable.
#include "ZRK_ThreadObj.h"
#include "analysis/WPQ_FileCategorizer.h"
#include "commands/ZRK_ClsCommand.h"
#include "run/ZRK_ViewClassifier.h"
#include "size/ZRK_SizeModes.h"

#include <atomic>
#include <cstdint>

class ZRK_SizeReport;
class ZRK_SizeTree;

class ZRK_SizeClassifier : public ZRK_ThreadObj, public ZRK_ViewClassifier
{
  public:
    // All four are kept, not owned; any may be null (custom rules: mode 13).
    ZRK_SizeClassifier(WPQ_Config* config, WPQ_ConfigUser* userConfig, ZRK_ConfigObj* params,
                       ZRK_SearchRuleSet* customRules = nullptr);
    ~ZRK_SizeClassifier() override;
    ZRK_SizeClassifier(const ZRK_SizeClassifier&) = delete;
    ZRK_SizeClassifier& operator=(const ZRK_SizeClassifier&) = delete;

    // Prepares the custom rule lists for mode 13; 0 when one cannot be initialised.
    int InitCustomRules() { return m_files.GetNamer()->InitCustomRules(); }
    // Adds every file below node (the whole tree when null); returns when
    // done. 0 while a run goes on, without a report, or when memory ran out.
    int DoClassify(ZRK_SizeReport* report, ZRK_SizeTree* node, uint32_t mode);
    // The same on the classifier's thread; 0 when it cannot start.
    int ClassifyTree(ZRK_SizeReport* report, ZRK_SizeTree* node, uint32_t mode);
    // Drops every category; 0 while a run goes on.
    int ClearAll();
    // Ends a running classification (status 0) and returns to idle (10).
    int StopProcess();

    uint32_t GetProcessStatus() override { return m_processStatus.load(); }
    uint32_t GetProgress() override { return m_progress.load(); }
    uint32_t GetClsMode() const { return m_clsMode; }
    static const char* GetClsModeDescription(uint32_t mode) { return ZRK_GetSizeModeDescription(mode); }
    uint32_t GetHistoryDays() { return m_files.GetNamer()->GetHistoryDays(); }
    void SetHistoryDays(uint32_t days) { m_files.GetNamer()->SetHistoryDays(days); }
    int GetFetchUserNames() const { return m_fetchUserNames; }
    void SetFetchUserNames(int value) { m_fetchUserNames = value; }
    int GetBuildShortNames() const { return m_buildShortNames; }
    void SetBuildShortNames(int value) { m_buildShortNames = value; }
    int GetPreBuildCategories() const { return m_preBuildCategories; }
    void SetPreBuildCategories(int value) { m_preBuildCategories = value; }
    uint32_t GetMinYear() { return m_files.GetNamer()->GetMinYear(); }
    void SetMinYear(uint32_t year) { m_files.GetNamer()->SetMinYear(year); }
    uint32_t GetMaxYear() { return m_files.GetNamer()->GetMaxYear(); }
    void SetMaxYear(uint32_t year) { m_files.GetNamer()->SetMaxYear(year); }
    uint32_t GetTotalFiles() const { return m_files.GetTotalFiles(); }
    uint64_t GetTotalSpace() const { return m_files.GetTotalSpace(); }
    uint32_t GetCatCount() const { return m_files.GetTotalCategories(); }
    ZRK_ClsModule* GetModule() { return m_files.GetModule(); }
    ZRK_ClsCommand* GetClsCommand() { return &m_command; }
    ZRK_NameHashTable<tagZRK_CLS_CATEGORY*>* GetCatHash() { return m_files.GetCatHash(); }
    // Every category in a new array the caller frees with delete[].
    tagZRK_CLS_CATEGORY** GetCategoryArray(uint32_t* count) const { return m_files.GetCategoryArray(count); }

    uint32_t ThreadFunc() override;

  private:
    int Classify(ZRK_SizeReport* report, ZRK_SizeTree* node, uint32_t mode, int onThread);

    std::atomic<uint32_t> m_processStatus{10};
    std::atomic<uint32_t> m_progress{0};
    uint32_t m_clsMode = 0;
    int m_fetchUserNames = 1;
    int m_buildShortNames = 0;
    int m_preBuildCategories = 0;
    ZRK_ClsCommand m_command;
    WPQ_FileCategorizer m_files;
    ZRK_SizeReport* m_workReport = nullptr; // what the thread classifies
    ZRK_SizeTree* m_workNode = nullptr;
};
