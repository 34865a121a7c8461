#pragma once
// A file search command: the inputs and rules (in the WPQ_Command base) it
// searches with, the totals and results of its last run, how its report is
// saved or mailed, its actions and its space trend.
//
// Copies are deep (rules, inputs, actions, trend records); the user data is a
// caller's pointer and is copied as it is. The dates of the last search are
// cut to their buffers; the texts of WPQ_Command (title, host, the save file
// and the mail address) are refused (0, field unchanged) when they do not
// fit. The performance mode's medium file delay is 5. No lock.
#include "commands/WPQ_Command.h"
#include "commands/WPQ_ValueTrend.h"
#include "commands/ZRK_SearchActionList.h"

#include <cstdint>

enum : uint32_t {
    ZRK_SEARCH_SHOW_USER_NAMES = 0x2,
    ZRK_SEARCH_SHOW_MATCHING_RULE = 0x4,
    ZRK_SEARCH_SHOW_MATCHING_DATA = 0x8,
};

class ZRK_SearchCommand : public WPQ_Command
{
  public:
    enum : uint32_t { kTextSize = 260, kPathSize = 4096 };

    explicit ZRK_SearchCommand(WPQ_ConfigUser* userConfig = nullptr);
    ZRK_SearchCommand(const ZRK_SearchCommand&) = default;
    ZRK_SearchCommand& operator=(const ZRK_SearchCommand&) = default;

    uint32_t GetTotalDirs() const { return m_totalDirs; }
    void SetTotalDirs(uint32_t value) { m_totalDirs = value; }
    uint32_t GetResultDirs() const { return m_resultDirs; }
    void SetResultDirs(uint32_t value) { m_resultDirs = value; }
    uint32_t GetResultFiles() const { return m_resultFiles; }
    void SetResultFiles(uint32_t value) { m_resultFiles = value; }
    uint32_t GetResultCount() const { return m_resultCount; }
    void SetResultCount(uint32_t value) { m_resultCount = value; }
    uint64_t GetResultSpace() const { return m_resultSpace; }
    void SetResultSpace(uint64_t value) { m_resultSpace = value; }
    const char* GetLastSearchDate() const { return m_lastSearchDate; }
    void SetLastSearchDate(const char* text);
    const char* GetLastSearchTime() const { return m_lastSearchTime; }
    void SetLastSearchTime(const char* text);
    uint32_t GetSearchMode() const { return m_searchMode; }
    void SetSearchMode(uint32_t value) { m_searchMode = value; }

    uint32_t GetSearchFlags() const { return m_searchFlags; }
    void SetSearchFlags(uint32_t flags) { m_searchFlags = flags; }
    void AddSearchFlags(uint32_t flags) { m_searchFlags |= flags; }
    // The bit itself when set, else 0.
    int GetShowUserNames() const { return int(m_searchFlags & ZRK_SEARCH_SHOW_USER_NAMES); }
    int GetShowMatchingRule() const { return int(m_searchFlags & ZRK_SEARCH_SHOW_MATCHING_RULE); }
    int GetShowMatchingData() const { return int(m_searchFlags & ZRK_SEARCH_SHOW_MATCHING_DATA); }

    uint32_t GetMaxSearchResult() const { return m_maxSearchResult; }
    void SetMaxSearchResult(uint32_t value) { m_maxSearchResult = value; }
    uint32_t GetMaxDisplayResult() const { return m_maxDisplayResult; }
    void SetMaxDisplayResult(uint32_t value) { m_maxDisplayResult = value; }
    uint32_t GetDirScanThreads() const { return m_dirScanThreads; }
    void SetDirScanThreads(uint32_t value) { m_dirScanThreads = value; }

    // The inputs, the stream count, the files and bytes searched, the scan
    // mode, the report's title and host, saving and mailing it, and the last
    // task and report are WPQ_Command's.
    ZRK_SearchActionList* GetActionList() { return &m_actions; }

    int IsRunning() const { return m_running; }
    void SetRunning(int value) { m_running = value; }
    uint32_t GetSessionId() const { return m_sessionId; }
    void SetSessionId(uint32_t value) { m_sessionId = value; }
    void UpdateSessionId() { ++m_sessionId; }
    void* GetUserData() const { return m_userData; }
    void SetUserData(void* data) { m_userData = data; }
    WPQ_ValueTrend* GetSpaceTrend() { return &m_spaceTrend; }

    // 1 when the command has at least one rule and one input.
    int IsReadyForStart();

  private:
    uint32_t m_totalDirs = 0;
    uint32_t m_resultDirs = 0;
    uint32_t m_resultFiles = 0;
    uint32_t m_resultCount = 0;
    uint64_t m_resultSpace = 0;
    char m_lastSearchDate[kTextSize] = "";
    char m_lastSearchTime[kTextSize] = "";
    uint32_t m_searchMode = 0;
    uint32_t m_searchFlags = 0;
    uint32_t m_maxSearchResult = 0;
    uint32_t m_maxDisplayResult = 0;
    uint32_t m_dirScanThreads = 0;
    ZRK_SearchActionList m_actions;
    int m_running = 0;
    uint32_t m_sessionId = 0;
    void* m_userData = nullptr;
    WPQ_ValueTrend m_spaceTrend;
};
