#pragma once
// The report of one file search ("File Search", type 208): its texts, the
// totals searched, the results found, the result tree and records, the
// directories of the results and the per-owner totals.
//
// The report owns everything its results name: the records and their file
// names (file pool), the directory paths (path table) and the owners (user
// list), so it stays valid after the searched reports are gone.
//
// Owns its file pool; not copyable (the pool, path table and owners would be
// shared and freed twice). No lock: a search fills it on its own thread and
// the caller reads it after the search has ended.
#include "ZRK_ConfigObj.h"
#include "ZRK_List.h"
#include "ZRK_Object.h"
#include "analysis/ZRK_SearchFilePool.h"
#include "base/WPQ_ReportHeader.h"
#include "report/WPQ_PathHash.h"
#include "report/ZRK_UserList.h"

#include <cstdint>

class WPQ_Config;
class WPQ_ConfigUser;
class ZRK_SearchCommand;
struct tagWPQ_FILE_EX;

enum : uint32_t {
    ZRK_SEARCH_REPORT_TYPE = 208,
};

// The header texts are those of every report (WPQ_ReportHeader).
class ZRK_SearchReport : public ZRK_Object, public WPQ_ReportHeader
{
  public:
    enum : uint32_t { kTextSize = 260, kVersionSize = 64, kCommentSize = 4096 };

    // The configurations and parameters are not owned and may be null.
    explicit ZRK_SearchReport(WPQ_Config* config = nullptr, WPQ_ConfigUser* userConfig = nullptr,
                              ZRK_ConfigObj* params = nullptr);
    ~ZRK_SearchReport() override;
    ZRK_SearchReport(const ZRK_SearchReport&) = delete;
    ZRK_SearchReport& operator=(const ZRK_SearchReport&) = delete;

    uint32_t GetType() const { return ZRK_SEARCH_REPORT_TYPE; }
    int IsSaved() const { return m_saved; }
    void SetSaved(int value) { m_saved = value; }
    int IsLoaded() const { return m_loaded; }
    void SetLoaded(int value) { m_loaded = value; }
    int IsPersistent() const { return m_saved || m_loaded ? 1 : 0; }

    const char* GetVersion() const { return m_version; }
    void SetVersion(const char* text);
    const char* GetComment() const { return m_comment; }
    void SetComment(const char* text);

    uint32_t GetTotalDirs() const { return m_totalDirs; }
    void AddTotalDirs() { ++m_totalDirs; }
    uint32_t GetTotalFiles() const { return m_totalFiles; }
    void AddTotalFiles() { ++m_totalFiles; }
    uint64_t GetTotalSpace() const { return m_totalSpace; }
    void AddTotalSpace(uint64_t bytes) { m_totalSpace += bytes; }
    uint32_t GetResultDirs() const { return m_resultDirs; }
    uint32_t GetResultFiles() const { return m_resultFiles; }
    uint32_t GetResultCount() const { return m_resultCount; }
    uint64_t GetResultSpace() const { return m_resultSpace; }
    // Stores one found file: a record with its own copy of the entry's name,
    // size, attributes and times, its directory interned in this report's path
    // table, and its owner (when the report shows users and owner is not
    // empty) counted in the user list; the result counters grow by it (the
    // result directories when the directory is new to the report). The
    // entry's own ids are not used. 1 on success; 0 with err
    // ZRK_ERR_NO_MEMORY or ZRK_ERR_INVALID_ARG, the counters unchanged.
    int AddResultFile(const char* dirPath, const tagWPQ_FILE_EX& entry, const char* owner, uint64_t position,
                      uint32_t* err);
    // The directory path of a result record, or null.
    const char* GetResultDir(const tagZRK_SEARCH_FILE* record) const { return m_pathHash.GetPath(record->dirId); }

    // Completes the report after a search run and records the run in the
    // command (may be null): date, time, host, user, command name and title
    // are filled where still empty; the totals searched (dirs, files, bytes)
    // are taken from the arguments only where the search did not count them
    // itself; process time and files per second are those given (a rate that
    // is not a finite number becomes files per second of the totals and the
    // time). The command's search flags, display limit and inputs are taken
    // over, and the result tree and the command's last-run figures rebuilt, so
    // the operation may be called again after every run. 1 on success; 0 when
    // the result tree cannot be built.
    int UpdateResults(ZRK_SearchCommand* command, uint32_t dirs, uint32_t files, uint64_t bytes, uint64_t processTime,
                      double filesPerSec);
    uint64_t GetProcessTime() const { return m_processTime; }
    void SetProcessTime(uint64_t value) { m_processTime = value; }
    double GetFilesPerSec() const { return m_filesPerSec; }
    void SetFilesPerSec(double value) { m_filesPerSec = value; }
    uint32_t GetSearchFlags() const { return m_searchFlags; }
    void SetSearchFlags(uint32_t value) { m_searchFlags = value; }
    uint32_t GetMaxDisplayResult() const { return m_maxDisplayResult; }
    void SetMaxDisplayResult(uint32_t value) { m_maxDisplayResult = value; }

    WPQ_Config* GetConfig() const { return m_config; }
    WPQ_ConfigUser* GetUserConfig() const { return m_userConfig; }
    ZRK_ConfigObj* GetParams() const { return m_params; }
    ZRK_ConfigObj* GetResults() { return &m_results; }
    ZRK_List<uint32_t>* GetInputs() { return &m_inputs; }
    // Null until the search stores its first result record.
    ZRK_SearchFilePool* GetFilePool() const { return m_filePool; }
    // The file pool, made on first use; null when memory runs out.
    ZRK_SearchFilePool* UseFilePool();
    WPQ_PathHash* GetPathHash() { return &m_pathHash; }
    ZRK_UserList* GetUserList() { return &m_users; }
    int GetShowUsers() const { return m_showUsers; }
    void SetShowUsers(int value) { m_showUsers = value; }

  private:
    void FillHeader(ZRK_SearchCommand* command);

    WPQ_Config* m_config;
    WPQ_ConfigUser* m_userConfig;
    ZRK_ConfigObj* m_params;
    int m_saved = 0;
    int m_loaded = 0;
    char m_version[kVersionSize] = "";
    char m_comment[kCommentSize] = "";
    uint32_t m_totalDirs = 0;
    uint32_t m_totalFiles = 0;
    uint64_t m_totalSpace = 0;
    uint32_t m_resultDirs = 0;
    uint32_t m_resultFiles = 0;
    uint32_t m_resultCount = 0;
    uint64_t m_resultSpace = 0;
    uint64_t m_processTime = 0;
    double m_filesPerSec = 0;
    uint32_t m_searchFlags = 0;
    uint32_t m_maxDisplayResult = 0;
    ZRK_ConfigObj m_results{"Results"};
    ZRK_List<uint32_t> m_inputs;
    ZRK_SearchFilePool* m_filePool = nullptr;
    WPQ_PathHash m_pathHash;
    ZRK_UserList m_users;
    int m_showUsers = 0;
};
