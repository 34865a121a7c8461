#pragma once
// What the classifiers of search results and of disk-space analyses share:
// each file goes through the category namer (the same texts as the report
// classifier) into a category table, files and bytes counted per category.
// The modes of the plug-in's classes (1, 14, 20, 24 and up) place a file by
// the module's FindClass: the owner may fill the module; left empty, the
// plug-in the owner names (the default one when it names none) is loaded
// for such a run, and without one the files fall back to their extensions.
//
// Threads: one thread adds files; the counters are atomics that others may
// read while it does, the table only once it is done.
#include "analysis/WPQ_CategoryFile.h"
#include "analysis/WPQ_CategoryNamer.h"
#include "analysis/WPQ_CategoryTable.h"
#include "modules/ZRK_ClsModule.h"

#include <atomic>
#include <cstdint>
#include <unordered_map>

class ZRK_ClsClass;

class WPQ_FileCategorizer
{
  public:
    // Nothing is owned; any may be null. owner names the classifier in reports.
    WPQ_FileCategorizer(WPQ_Config* config, WPQ_ConfigUser* userConfig, ZRK_ConfigObj* params,
                        ZRK_SearchRuleSet* customRules, const char* owner);
    WPQ_FileCategorizer(const WPQ_FileCategorizer&) = delete;
    WPQ_FileCategorizer& operator=(const WPQ_FileCategorizer&) = delete;

    WPQ_CategoryNamer* GetNamer() { return &m_namer; }
    ZRK_ClsModule* GetModule() { return &m_module; }
    ZRK_NameHashTable<tagZRK_CLS_CATEGORY*>* GetCatHash() { return m_categories.GetHash(); }
    tagZRK_CLS_CATEGORY** GetCategoryArray(uint32_t* count) const { return m_categories.NewArray(count); }

    // Loads the plug-in pluginName names for a module mode when the module is
    // empty (reported at level 4 when that fails).
    void EnsureModule(uint32_t mode, const char* pluginName);
    // Before a run of mode: takes the time of now and maps the module's
    // classes to their top-level groups.
    void Begin(uint32_t mode);
    // Counts one file (its class and group are looked up here for a module
    // mode). 0 when memory ran out.
    int AddFile(uint32_t mode, WPQ_CategoryFile& file);
    // Drops every category and zeroes the counters.
    void Clear();

    uint32_t GetTotalCategories() const { return m_totalCategories.load(); }
    uint32_t GetTotalFiles() const { return m_totalFiles.load(); }
    uint64_t GetTotalSpace() const { return m_totalSpace.load(); }

  private:
    const char* m_owner;
    WPQ_CategoryNamer m_namer;
    WPQ_CategoryTable m_categories;
    ZRK_ClsModule m_module;
    // The top-level group of each class of the module (mode 14).
    std::unordered_map<const ZRK_ClsClass*, const char*> m_topGroups;
    uint64_t m_now = 0;
    std::atomic<uint32_t> m_totalCategories{0};
    std::atomic<uint32_t> m_totalFiles{0};
    std::atomic<uint64_t> m_totalSpace{0};
};
