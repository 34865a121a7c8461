#pragma once
// Sorts files into categories by a classification mode and counts files and
// bytes per category: a whole report (DoClassify, on the caller's thread), a
// part of a report (ClassifyModule, on the classifier's own thread, which the
// caller polls) or one live file task (ClassifyFile).
//
// The category texts of each mode are WPQ_CategoryNamer's.
//
// Report files are counted by a team of workers (one per core, at most
// kMaxWorkers), each over pieces of the classes' file pools with counts of
// its own, merged into the categories at the end: a million entries take a
// fraction of a second. The namer is read-only while they run.
//
// Threads: ClassifyModule runs on the classifier's thread (and its workers);
// the caller polls GetProcessStatus and reads the categories after it has
// left 11. The caller
// serialises ClassifyFile calls (the desktop holds its category lock), and
// stops the classifier before ClearAll. Not copyable.
#include "ZRK_MemPool1.h"
#include "ZRK_Mutex.h"
#include "ZRK_NameHashTable.h"
#include "analysis/WPQ_CategoryCounts.h"
#include "analysis/WPQ_CategoryFile.h"
#include "analysis/WPQ_CategoryNamer.h"
#include "analysis/WPQ_CategoryTable.h"
#include "analysis/WPQ_Classifier.h"
#include "commands/ZRK_ClsCommand.h"
#include "engine/ZRK_ClsEngineModes.h"
#include "modules/ZRK_ClsModule.h"

#include <atomic>
#include <cstdint>
#include <vector>

class WPQ_Config;
class WPQ_ConfigUser;
class ZRK_ConfigObj;
class ZRK_ClsReport;
class ZRK_ClsResultsGroup;
class ZRK_ClsResultsClass;
class ZRK_FileTask;
class ZRK_SearchRuleSet;

// Orders categories in place: sorting modes of the results (0 space
// descending, 1 files descending, 2 space ascending, 3 files ascending; ties
// by name). 0 for another mode (order unchanged).
int ZRK_SortCategories(tagZRK_CLS_CATEGORY** array, uint32_t count, uint32_t mode);

class ZRK_ClsClassifier : public WPQ_Classifier
{
  public:
    enum : uint32_t {
        kMaxCategoriesPerFile = WPQ_CategoryNamer::kMaxCategoriesPerFile,
        kMaxWorkers = 16,
        kPieceEntries = 16384, // entries of one piece of work
    };

    // All four are kept, not owned; any may be null.
    ZRK_ClsClassifier(WPQ_Config* config, WPQ_ConfigUser* userConfig, ZRK_ConfigObj* params,
                      ZRK_SearchRuleSet* customRules);
    ~ZRK_ClsClassifier() override;
    ZRK_ClsClassifier(const ZRK_ClsClassifier&) = delete;
    ZRK_ClsClassifier& operator=(const ZRK_ClsClassifier&) = delete;

    int Init() { return 1; }
    // Prepares the custom rule lists for mode 13; 0 when one cannot be initialised.
    int InitCustomRules() { return m_namer.InitCustomRules(); }
    // Adds every file of the report (filtered files only when filtered) to the
    // categories; returns when done. Several reports may be added in turn.
    int DoClassify(ZRK_ClsReport* report, uint32_t mode, int filtered = 0);
    // Starts classifying one part of a report (a class, else a group, else the
    // whole report) on the classifier's thread; 0 when it cannot start.
    int ClassifyModule(ZRK_ClsReport* report, ZRK_ClsResultsGroup* group, ZRK_ClsResultsClass* cls, uint32_t mode,
                       int filtered);
    // Adds one file task (its user data may point at its ZRK_ClsResultsClass).
    int ClassifyFile(ZRK_FileTask* task, uint32_t mode);
    // Live file tasks counted apart, for engine threads that must not queue
    // for the caller's lock once a file: StartLive fixes the mode and the
    // reference time of the ages (before the tasks come); GatherFile counts
    // one task into counts and may run on many threads at once (it only
    // reads the namer); AddCounts adds counts into the categories and empties
    // them, serialised by the caller as ClassifyFile is. The categories are
    // those ClassifyFile gives each task. 0 from AddCounts when memory ran out.
    void StartLive(uint32_t mode);
    int GatherFile(ZRK_FileTask* task, WPQ_CategoryCounts* counts) const;
    int AddCounts(WPQ_CategoryCounts* counts);
    // Drops every category (stop a running classification first).
    int ClearAll();

    void SetProcessStatus(uint32_t status) { m_processStatus.store(status); }
    void SetProgress(uint32_t progress) { m_progress.store(progress > 100 ? 100 : progress); }

    void SetClsMode(uint32_t mode) { m_clsMode = mode; }
    const char* GetClsModeDescription() const { return ZRK_GetClsModeDescription(m_clsMode); }
    static const char* GetClsModeDescription(uint32_t mode) { return ZRK_GetClsModeDescription(mode); }

    uint32_t GetCatCount() const { return m_catCount.load(); }
    uint32_t GetTotalFiles() const { return m_totalFiles.load(); }
    uint64_t GetTotalSpace() const { return m_totalSpace.load(); }
    // Counted as files enter the categories.
    void AddCategory() { ++m_catCount; }
    void AddFile(uint64_t size)
    {
        ++m_totalFiles;
        m_totalSpace += size;
    }
    void AddFiles(uint32_t files, uint64_t space)
    {
        m_totalFiles += files;
        m_totalSpace += space;
    }
    // How many workers classify a report (0: one per core, the default).
    uint32_t GetWorkerCount() const { return m_workerCount; }
    void SetWorkerCount(uint32_t count) { m_workerCount = count; }
    void ResetCounters()
    {
        m_catCount = 0;
        m_totalFiles = 0;
        m_totalSpace = 0;
        m_progress = 0;
    }

    ZRK_NameHashTable<tagZRK_CLS_CATEGORY*>* GetCatHash() { return m_categories.GetHash(); }
    // Every category in a new array the caller frees with delete[]; count gets their number.
    tagZRK_CLS_CATEGORY** GetCategoryArray(uint32_t* count) const { return m_categories.NewArray(count); }
    ZRK_ClsModule* GetModule() { return &m_module; }
    ZRK_ClsCommand* GetCommand() { return &m_command; }
    ZRK_MemPool1* GetMemPool() { return m_categories.GetPool(); }
    ZRK_Mutex* GetLock() { return &m_lock; }
    WPQ_Config* GetConfig() const { return m_config; }
    WPQ_ConfigUser* GetUserConfig() const { return m_userConfig; }
    ZRK_ConfigObj* GetParams() const { return m_params; }
    ZRK_SearchRuleSet* GetCustomRules() const { return m_namer.GetCustomRules(); }
    const WPQ_CategoryNamer* GetNamer() const { return &m_namer; }

    // The category texts of one file in a mode (WPQ_CategoryNamer); now is
    // the reference time of the ages. Returns the number written (0..12).
    uint32_t BuildCategories(uint32_t mode, const WPQ_CategoryFile& file, uint64_t now, char names[][260]) const
    {
        return m_namer.BuildCategories(mode, file, now, names);
    }

    uint32_t ThreadFunc() override;

    // One part of the work of a report: entries [begin, end) of a class's pool.
    struct Piece {
        ZRK_ClsResultsClass* cls;
        const char* groupName; // top-level group, for the category modes of the results
        uint32_t begin;
        uint32_t end;
    };

  private:
    class Worker;

    int AddCategoryFile(uint32_t mode, const WPQ_CategoryFile& file);
    int AddToCategory(const char* name, const char* key, uint64_t size);
    void AddClassPieces(ZRK_ClsResultsClass* cls, const char* groupName);
    void AddGroupPieces(ZRK_ClsResultsGroup* group, const char* topName);
    // Counts the pieces into the categories with the workers; 0 when memory
    // ran out or the run was stopped (stop may be null: the caller's thread).
    int RunPieces(ZRK_ClsReport* report, uint32_t mode, int filtered, ZRK_Event* stop);

    WPQ_Config* m_config;
    WPQ_ConfigUser* m_userConfig;
    ZRK_ConfigObj* m_params;
    ZRK_ClsModule m_module;
    ZRK_ClsCommand m_command;
    std::atomic<uint32_t> m_catCount{0};
    std::atomic<uint32_t> m_totalFiles{0};
    std::atomic<uint64_t> m_totalSpace{0};
    WPQ_CategoryTable m_categories;
    ZRK_Mutex m_lock;
    WPQ_CategoryNamer m_namer;
    uint64_t m_now = 0;
    // What the thread works on (set by ClassifyModule).
    ZRK_ClsReport* m_workReport = nullptr;
    ZRK_ClsResultsGroup* m_workGroup = nullptr;
    ZRK_ClsResultsClass* m_workClass = nullptr;
    int m_workFiltered = 0;
    uint32_t m_workerCount = 0;
    std::vector<Piece> m_pieces;
};
