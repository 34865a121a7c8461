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
#include "analysis/WPQ_Classifier.h"
#include "analysis/WPQ_FileCategorizer.h"
#include "commands/ZRK_ClsCommand.h"
#include "size/ZRK_SizeModes.h"

#include <atomic>
#include <cstdint>

class ZRK_SizeReport;
class ZRK_SizeTree;

class ZRK_SizeClassifier : public WPQ_Classifier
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

    static const char* GetClsModeDescription(uint32_t mode) { return ZRK_GetSizeModeDescription(mode); }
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

    ZRK_ClsCommand m_command;
    WPQ_FileCategorizer m_files;
    ZRK_SizeReport* m_workReport = nullptr; // what the thread classifies
    ZRK_SizeTree* m_workNode = nullptr;
};
