#pragma once
// Sorts files, or a whole report, into categories by a classification mode
// and keeps the categories by name. This is the classifier's data part:
// settings, counters, the category table and the module and command it
// classifies with. The thread body and the classify operations are the
// engine's (a class derived by the engine supplies ThreadFunc).
//
// Threads: while a run is under way its worker writes the progress, status and
// counters (atomics) and the caller polls them; the category table is read
// only after the status has left 11. Not copyable: the worker thread, the
// lock and the page pool cannot be shared.
#include "ZRK_ClsCommand.h"
#include "ZRK_ClsEngineModes.h"
#include "ZRK_ClsModule.h"
#include "ZRK_MemPool1.h"
#include "ZRK_Mutex.h"
#include "ZRK_NameHashTable.h"
#include "ZRK_ThreadObj.h"
#include "ZRK_ViewClassifier.h"

#include <atomic>
#include <cstdint>

class WPQ_Config;
class WPQ_ConfigUser;
class ZRK_ConfigObj;
class ZRK_SearchRuleSet;
struct tagZRK_CLS_CATEGORY;

class ZRK_ClsClassifier : public ZRK_ThreadObj, public ZRK_ViewClassifier
{
  public:
    // All four are kept, not owned; any may be null.
    ZRK_ClsClassifier(WPQ_Config* config, WPQ_ConfigUser* userConfig, ZRK_ConfigObj* params,
                      ZRK_SearchRuleSet* customRules);
    ~ZRK_ClsClassifier() override;

    uint32_t GetProcessStatus() override { return m_processStatus.load(); }
    void SetProcessStatus(uint32_t status) { m_processStatus.store(status); }
    uint32_t GetProgress() override { return m_progress.load(); }
    void SetProgress(uint32_t progress) { m_progress.store(progress > 100 ? 100 : progress); }

    uint32_t GetClsMode() const { return m_clsMode; }
    void SetClsMode(uint32_t mode) { m_clsMode = mode; }
    const char* GetClsModeDescription() const { return ZRK_GetClsModeDescription(m_clsMode); }
    uint32_t GetHistoryDays() const { return m_historyDays; }
    void SetHistoryDays(uint32_t days) { m_historyDays = days; }
    int GetFetchUserNames() const { return m_fetchUserNames; }
    void SetFetchUserNames(int value) { m_fetchUserNames = value; }
    int GetBuildShortNames() const { return m_buildShortNames; }
    void SetBuildShortNames(int value) { m_buildShortNames = value; }
    int GetPreBuildCategories() const { return m_preBuildCategories; }
    void SetPreBuildCategories(int value) { m_preBuildCategories = value; }
    uint32_t GetMinYear() const { return m_minYear; }
    void SetMinYear(uint32_t year) { m_minYear = year; }
    uint32_t GetMaxYear() const { return m_maxYear; }
    void SetMaxYear(uint32_t year) { m_maxYear = year; }

    uint32_t GetCatCount() const { return m_catCount.load(); }
    uint32_t GetTotalFiles() const { return m_totalFiles.load(); }
    uint64_t GetTotalSpace() const { return m_totalSpace.load(); }
    // Counted by the engine as files enter the categories.
    void AddCategory() { ++m_catCount; }
    void AddFile(uint64_t size)
    {
        ++m_totalFiles;
        m_totalSpace += size;
    }
    void ResetCounters()
    {
        m_catCount = 0;
        m_totalFiles = 0;
        m_totalSpace = 0;
        m_progress = 0;
    }

    ZRK_NameHashTable<tagZRK_CLS_CATEGORY*>* GetCatHash() { return &m_catHash; }
    ZRK_ClsModule* GetModule() { return &m_module; }
    ZRK_ClsCommand* GetCommand() { return &m_command; }
    ZRK_MemPool1* GetMemPool() { return &m_memPool; }
    ZRK_Mutex* GetLock() { return &m_lock; }
    WPQ_Config* GetConfig() const { return m_config; }
    WPQ_ConfigUser* GetUserConfig() const { return m_userConfig; }
    ZRK_ConfigObj* GetParams() const { return m_params; }
    ZRK_SearchRuleSet* GetCustomRules() const { return m_customRules; }

  private:
    WPQ_Config* m_config;
    WPQ_ConfigUser* m_userConfig;
    ZRK_ConfigObj* m_params;
    ZRK_SearchRuleSet* m_customRules;
    std::atomic<uint32_t> m_processStatus{10};
    uint32_t m_clsMode = 0;
    uint32_t m_historyDays = 0;
    int m_fetchUserNames = 0;
    int m_buildShortNames = 0;
    int m_preBuildCategories = 0;
    uint32_t m_minYear = 0;
    uint32_t m_maxYear = 0;
    ZRK_ClsModule m_module;
    ZRK_ClsCommand m_command;
    std::atomic<uint32_t> m_progress{0};
    std::atomic<uint32_t> m_catCount{0};
    std::atomic<uint32_t> m_totalFiles{0};
    std::atomic<uint64_t> m_totalSpace{0};
    ZRK_NameHashTable<tagZRK_CLS_CATEGORY*> m_catHash;
    ZRK_MemPool1 m_memPool;
    ZRK_Mutex m_lock;
};
