#pragma once
// One classification report in memory: the totals and texts of a run, its
// inputs, the owners of its files, the results configuration object and the
// results tree whose classes hold the file entries.
//
// Memory: file entries live in the report's page pool (GetMemPool) and name
// their directory by a path id of the report's path table (GetPathHash), so a
// report of millions of files costs under 90 bytes per file beyond its name.
//
// Storage: Save/Load write and read the native report file (".qzr") and the
// configuration-object form that the control protocol carries (one data field
// "ReportImage" holding the same image). A load that fails leaves the report
// empty (as after ClearAll) with an error: never half-loaded. Save(file) is
// atomic: the old file stays until the new one is complete on disk.
//
// Not copyable: the tree, the entries and the pools would be freed twice;
// Clone makes an independent copy. No lock: one thread at a time.
#include "ZRK_ConfigObj.h"
#include "ZRK_List.h"
#include "ZRK_MemPool2.h"
#include "ZRK_Object.h"
#include "base/WPQ_ReportHeader.h"
#include "base/WPQ_ReportTotals.h"
#include "report/WPQ_PathHash.h"
#include "report/ZRK_ClsResultsModule.h"
#include "report/ZRK_UserList.h"

#include <cstdint>
#include <vector>

class WPQ_Config;
class WPQ_ConfigUser;
class ZRK_ProgressObj;
class WPQ_ReportCodec;

enum : uint32_t {
    ZRK_CLS_REPORT_TYPE = 203, // "File Classification" in the SQL report index
};

// The header texts and the run's totals are those of every report
// (WPQ_ReportHeader, WPQ_ReportTotals).
class ZRK_ClsReport : public ZRK_Object, public WPQ_ReportHeader, public WPQ_ReportTotals
{
  public:
    enum : uint32_t { kNameSize = 260, kDateSize = 64, kCommentSize = 4096 };

    // config and userConfig are not owned and may be null.
    explicit ZRK_ClsReport(WPQ_Config* config = nullptr, WPQ_ConfigUser* userConfig = nullptr);
    ~ZRK_ClsReport() override;
    ZRK_ClsReport(const ZRK_ClsReport&) = delete;
    ZRK_ClsReport& operator=(const ZRK_ClsReport&) = delete;

    // An independent copy (tree, entries, paths, users, results), or null.
    ZRK_ClsReport* Clone();

    // ---- storage ---------------------------------------------------------
    // loadFiles 0 reads everything but the file entries and the path table
    // (classes then keep no file pool): the fast way to read a report's header
    // and totals. 1 on success; 0 with err and a level 5 message otherwise.
    // progress (not owned, may be null) is the caller's progress object (an
    // exporter's), told 0..100 as the entries go out or come in.
    int Load(const char* file, int loadFiles, uint32_t* err = nullptr);
    int Save(const char* file, ZRK_ProgressObj* progress, uint32_t* err = nullptr);
    int Load(ZRK_ConfigObj* object, ZRK_ProgressObj* progress, uint32_t* err = nullptr);
    int Save(ZRK_ConfigObj* object, ZRK_ProgressObj* progress, uint32_t* err = nullptr);
    // The last load or save error in words ("section 7 (FILE) ...: checksum mismatch").
    const char* GetLastErrorText() const { return m_errorText; }

    // Empties the report: tree, entries, paths, users, inputs, results, texts and counters.
    int ClearAll();
    // 1 when the report was made on this host.
    int IsLocal() const;
    // 1 when the report is of today: made by a run of this process, or
    // loaded and made on today's (local) date. A report of an earlier day
    // may show files that have changed or gone since.
    int IsCurrent() const;

    uint32_t GetType() const { return ZRK_CLS_REPORT_TYPE; }

    // ---- parts -----------------------------------------------------------
    WPQ_Config* GetConfig() const { return m_config; }
    WPQ_ConfigUser* GetUserConfig() const { return m_userConfig; }
    ZRK_ConfigObj* GetResults() { return &m_results; }
    // Item names are the input paths, values the input kinds (0 directory, 1 file).
    ZRK_List<uint32_t>* GetInputs() { return &m_inputs; }
    // File entries name their owner by item id; ids start at 1, as 0 means "no owner".
    ZRK_UserList* GetUserList() { return &m_users; }
    ZRK_ClsResultsModule* GetResultsModule() { return &m_resultsModule; }
    WPQ_PathHash* GetPathHash() { return &m_pathHash; }
    ZRK_MemPool* GetMemPool() { return &m_memPool; }

    // ---- flags -----------------------------------------------------------
    int IsSaved() const { return m_saved; }
    void SetSaved(int saved) { m_saved = saved; }
    int IsLoaded() const { return m_loaded; }
    void SetLoaded(int loaded) { m_loaded = loaded; }
    int IsPersistent() const { return m_saved || m_loaded ? 1 : 0; }
    int GetShowUsers() const { return m_showUsers; }
    void SetShowUsers(int show) { m_showUsers = show; }

    // ---- texts beyond the header (setters cut to the buffer) -------------
    const char* GetComment() const { return m_comment; }
    void SetComment(const char* text);
    const char* GetPluginName() const { return m_pluginName; }
    void SetPluginName(const char* text);

    // Takes the entries out of the tree (their classes' pools), and their
    // files and bytes out of every counter above them: the classes, groups
    // and module (also the filter counters of entries that pass the filter),
    // the report's totals and those of its results object, and their owners'
    // totals (an owner left without files leaves the user list), so the
    // report describes what is still there, whatever is made of it.
    // Entries that are not in the tree are ignored. The number removed.
    // Nobody may read the tree meanwhile (stop its classifiers first); the
    // list views of the classes that changed are dropped (their items with
    // them), so views of their rows are filled anew afterwards.
    uint32_t RemoveEntries(const std::vector<const tagWPQ_FILE_EX*>& entries);

    // ---- export options --------------------------------------------------
    uint32_t GetSortingMode() const { return m_sortingMode; }
    void SetSortingMode(uint32_t value) { m_sortingMode = value; }
    uint32_t GetExportLevels() const { return m_exportLevels; }
    void SetExportLevels(uint32_t value) { m_exportLevels = value; }
    uint32_t GetFilesPerClass() const { return m_filesPerClass; }
    void SetFilesPerClass(uint32_t value) { m_filesPerClass = value; }
    // A group of this report's tree chosen for export; not owned.
    ZRK_ClsResultsGroup* GetExportGroup() const { return m_exportGroup; }
    void SetExportGroup(ZRK_ClsResultsGroup* group) { m_exportGroup = group; }

  private:
    friend class WPQ_ReportCodec;

    int LoadImage(const uint8_t* data, size_t length, int loadFiles, uint32_t* err);
    int FailLoad(const char* source, uint32_t code, uint32_t* err);
    void ClearFields();
    // The results object's totals as the report's are now.
    void TakeResultsTotals();

    WPQ_Config* m_config;
    WPQ_ConfigUser* m_userConfig;
    ZRK_ConfigObj m_results{"Results"};
    ZRK_List<uint32_t> m_inputs;
    ZRK_UserList m_users;
    int m_saved = 0;
    int m_loaded = 0;
    int m_showUsers = 0;
    char m_comment[kCommentSize] = "";
    char m_pluginName[kNameSize] = "";
    uint32_t m_sortingMode = 0;
    uint32_t m_exportLevels = 0;
    uint32_t m_filesPerClass = 0;
    ZRK_ClsResultsGroup* m_exportGroup = nullptr;
    // The tree's file pools point into m_memPool: the module is declared
    // after the pool so that it is destroyed first.
    ZRK_MemPool2 m_memPool;
    WPQ_PathHash m_pathHash;
    ZRK_ClsResultsModule m_resultsModule;
    char m_errorText[kNameSize] = "";
};
