#pragma once
// A file search command: the inputs and rules (in the WPQ_Command base) it
// searches with, the totals and results of its last run, how its report is
// saved or mailed, its actions and its space trend.
//
// Copies are deep (rules, inputs, actions, trend records); the user data is a
// caller's pointer and is copied as it is. Text setters cut names and titles
// and refuse (0, field unchanged) a path that does not fit. No lock.
#include "commands/WPQ_Command.h"
#include "commands/WPQ_ValueTrend.h"
#include "commands/ZRK_EmailOptions.h"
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
    uint32_t GetTotalFiles() const { return m_totalFiles; }
    void SetTotalFiles(uint32_t value) { m_totalFiles = value; }
    uint64_t GetTotalSpace() const { return m_totalSpace; }
    void SetTotalSpace(uint64_t value) { m_totalSpace = value; }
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
    uint32_t GetDirScanMode() const { return m_dirScanMode; }
    void SetDirScanMode(uint32_t value) { m_dirScanMode = value; }

    // Any mode is stored; 1 gives file delay 5 and block delay 1, 2 gives 50
    // and 20, any other 0 and 0.
    void SetPerfMode(uint32_t mode) override;
    uint32_t GetPerfMode() override { return m_perfMode; }
    uint32_t GetFileDelay() override { return m_fileDelay; }
    void SetFileDelay(uint32_t value) { m_fileDelay = value; }
    uint32_t GetBlockDelay() override { return m_blockDelay; }
    void SetBlockDelay(uint32_t value) { m_blockDelay = value; }
    uint32_t GetStreamCount() const { return m_streamCount; }
    void SetStreamCount(uint32_t value) { m_streamCount = value; }

    const char* GetReportTitle() const { return m_reportTitle; }
    void SetReportTitle(const char* text);
    const char* GetHostName() const { return m_hostName; }
    void SetHostName(const char* text);
    int GetSaveReport() const { return m_saveReport; }
    void SetSaveReport(int value) { m_saveReport = value; }
    uint32_t GetSaveReportFormat() const { return m_saveReportFormat; }
    void SetSaveReportFormat(uint32_t value) { m_saveReportFormat = value; }
    const char* GetSaveReportFile() const { return m_saveReportFile; }
    int SetSaveReportFile(const char* path);
    int GetSendReport() const { return m_sendReport; }
    void SetSendReport(int value) { m_sendReport = value; }
    uint32_t GetSendReportFormat() const { return m_sendReportFormat; }
    void SetSendReportFormat(uint32_t value) { m_sendReportFormat = value; }
    const char* GetSendReportAddress() const { return m_sendReportAddress; }
    void SetSendReportAddress(const char* text);
    ZRK_EmailOptions* GetSendReportOptions() { return &m_sendReportOptions; }
    ZRK_SearchActionList* GetActionList() { return &m_actions; }

    int IsRunning() const { return m_running; }
    void SetRunning(int value) { m_running = value; }
    uint32_t GetSessionId() const { return m_sessionId; }
    void SetSessionId(uint32_t value) { m_sessionId = value; }
    void UpdateSessionId() { ++m_sessionId; }
    void* GetUserData() const { return m_userData; }
    void SetUserData(void* data) { m_userData = data; }
    WPQ_ValueTrend* GetSpaceTrend() { return &m_spaceTrend; }

    // One item per input: value = input type (0 directory, 1 file), name = path.
    ZRK_List<uint32_t>* GetInputs() { return &m_inputs; }
    int AddInput(uint32_t type, const char* path)
    {
        WPQ_Command::AddInput(&m_inputs, type, path);
        return 1;
    }
    int AddInputDir(const char* path) { return AddInput(WPQ_INPUT_DIRECTORY, path); }
    // 1 when the command has at least one rule and one input.
    int IsReadyForStart();
    uint32_t GetLastTaskId() const { return m_lastTaskId; }
    void SetLastTaskId(uint32_t value) { m_lastTaskId = value; }
    uint32_t GetLastReportId() const { return m_lastReportId; }
    void SetLastReportId(uint32_t value) { m_lastReportId = value; }

  private:
    uint32_t m_totalDirs = 0;
    uint32_t m_totalFiles = 0;
    uint64_t m_totalSpace = 0;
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
    uint32_t m_dirScanMode = 0;
    uint32_t m_perfMode = 0;
    uint32_t m_fileDelay = 0;
    uint32_t m_blockDelay = 0;
    uint32_t m_streamCount = 0;
    char m_reportTitle[kTextSize] = "";
    char m_hostName[kTextSize] = "";
    int m_saveReport = 0;
    uint32_t m_saveReportFormat = 0;
    char m_saveReportFile[kPathSize] = "";
    int m_sendReport = 0;
    uint32_t m_sendReportFormat = 0;
    char m_sendReportAddress[kTextSize] = "";
    ZRK_EmailOptions m_sendReportOptions;
    ZRK_SearchActionList m_actions;
    int m_running = 0;
    uint32_t m_sessionId = 0;
    void* m_userData = nullptr;
    WPQ_ValueTrend m_spaceTrend;
    ZRK_List<uint32_t> m_inputs;
    uint32_t m_lastTaskId = 0xFFFFFFFF;
    uint32_t m_lastReportId = 0xFFFFFFFF;
};
