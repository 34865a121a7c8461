/*
 * Gathers what a file search finds and the settings it ran with. The search calls AddTotalDirs,
 * AddTotalFiles and AddTotalSpace for what it walks and AddResult for what matches, while readers
 * take the sums through plain getters. Texts sit in fixed arrays inside the object, and the
 * collections are handed out as pointers to members that callers fill directly. The record pool is
 * a separate object, made when UseFilePool is first called.
 */
#pragma once
// The report of one file search ("File Search", type 208): its texts, the
// totals searched, the results found, the result tree and records, the
// directories of the results and the per-owner totals.
//
// Owns its file pool; not copyable (the pool, path table and owners would be
// shared and freed twice). No lock.
#include "WPQ_PathHash.h"
#include "ZRK_ConfigObj.h"
#include "ZRK_List.h"
#include "ZRK_Object.h"
#include "ZRK_SearchFilePool.h"
#include "ZRK_UserList.h"

#include <cstdint>

enum : uint32_t {
    ZRK_SEARCH_REPORT_TYPE = 208,
};

class ZRK_SearchReport : public ZRK_Object
{
  public:
    // The sizes count the terminating zero, so a text holds up to 259, 63 or 4095 bytes.
    enum : uint32_t { kTextSize = 260, kVersionSize = 64, kCommentSize = 4096 };

    ZRK_SearchReport() = default;
    ~ZRK_SearchReport() override;
    ZRK_SearchReport(const ZRK_SearchReport&) = delete;
    ZRK_SearchReport& operator=(const ZRK_SearchReport&) = delete;

    uint32_t GetType() const { return ZRK_SEARCH_REPORT_TYPE; }
    int IsSaved() const { return m_saved; }
    void SetSaved(int value) { m_saved = value; }
    int IsLoaded() const { return m_loaded; }
    void SetLoaded(int value) { m_loaded = value; }
    // Either flag is enough: saved 0 and loaded 1 gives 1, since || binds tighter than the
    // conditional.
    int IsPersistent() const { return m_saved || m_loaded ? 1 : 0; }

    // The text getters return pointers into the report: never null, valid only while the report
    // lives, and showing new text after the matching setter runs.
    const char* GetDate() const { return m_date; }
    void SetDate(const char* text);
    const char* GetTime() const { return m_time; }
    void SetTime(const char* text);
    const char* GetVersion() const { return m_version; }
    void SetVersion(const char* text);
    const char* GetHostName() const { return m_hostName; }
    void SetHostName(const char* text);
    const char* GetUserName() const { return m_userName; }
    const char* GetUserNameA() const { return m_userName; }
    void SetUserName(const char* text);
    const char* GetReportTitle() const { return m_reportTitle; }
    void SetReportTitle(const char* text);
    const char* GetCommandName() const { return m_commandName; }
    void SetCommandName(const char* text);
    const char* GetLabel() const { return m_label; }
    void SetLabel(const char* text);
    const char* GetComment() const { return m_comment; }
    void SetComment(const char* text);
    const char* GetInputSignature() const { return m_inputSignature; }
    void SetInputSignature(const char* text);
    const char* GetInputDescription() const { return m_inputDescription; }
    void SetInputDescription(const char* text);

    uint32_t GetTotalDirs() const { return m_totalDirs; }
    // The totals are counted separately: adding a file does not add its size, so AddTotalSpace
    // needs its own call.
    void AddTotalDirs() { ++m_totalDirs; }
    uint32_t GetTotalFiles() const { return m_totalFiles; }
    void AddTotalFiles() { ++m_totalFiles; }
    uint64_t GetTotalSpace() const { return m_totalSpace; }
    void AddTotalSpace(uint64_t bytes) { m_totalSpace += bytes; }
    uint32_t GetResultDirs() const { return m_resultDirs; }
    uint32_t GetResultFiles() const { return m_resultFiles; }
    // Rises together with GetResultFiles, as AddResult is the one place that changes either.
    uint32_t GetResultCount() const { return m_resultCount; }
    uint64_t GetResultSpace() const { return m_resultSpace; }
    // Counts one more match: a file of size bytes, in a new directory when newDir.
    void AddResult(uint64_t size, int newDir);
    uint64_t GetProcessTime() const { return m_processTime; }
    void SetProcessTime(uint64_t value) { m_processTime = value; }
    double GetFilesPerSec() const { return m_filesPerSec; }
    // Stored as given; nothing here derives it from the file total and the process time.
    void SetFilesPerSec(double value) { m_filesPerSec = value; }
    uint32_t GetSearchFlags() const { return m_searchFlags; }
    void SetSearchFlags(uint32_t value) { m_searchFlags = value; }
    uint32_t GetMaxDisplayResult() const { return m_maxDisplayResult; }
    // Kept for the reader: AddResult goes on counting past this number.
    void SetMaxDisplayResult(uint32_t value) { m_maxDisplayResult = value; }

    // The report keeps ownership of the members it hands out by pointer; callers must not delete
    // them.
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
    int m_saved = 0;
    int m_loaded = 0;
    // The text arrays take 9 * 260 + 64 + 4096 = 6500 bytes inside the object, which counts when a
    // report is placed on the stack.
    char m_date[kTextSize] = "";
    char m_time[kTextSize] = "";
    char m_version[kVersionSize] = "";
    char m_hostName[kTextSize] = "";
    char m_userName[kTextSize] = "";
    char m_reportTitle[kTextSize] = "";
    char m_commandName[kTextSize] = "";
    char m_label[kTextSize] = "";
    char m_comment[kCommentSize] = "";
    char m_inputSignature[kTextSize] = "";
    char m_inputDescription[kTextSize] = "";
    // The 32-bit counters wrap to 0 after 4294967295; the byte sums are 64 bits wide.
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
    // Null until UseFilePool succeeds; the destructor's delete accepts null.
    ZRK_SearchFilePool* m_filePool = nullptr;
    WPQ_PathHash m_pathHash;
    ZRK_UserList m_users;
    int m_showUsers = 0;
};
