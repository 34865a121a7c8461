#pragma once
// Settings of one disk-space analysis: the inputs (folders, value 0, or
// single files, value 1, named by path), the scanner, the order of each
// directory's entries, the performance mode, the report options and the
// threshold actions.
//
// Copies are deep (inputs, actions and the e-mail options are copied). Text
// setters refuse (0, field unchanged) a text that does not fit its buffer.
// The serialised form: the base fields of WPQ_Command, one field per member
// named after its accessor, and the children "Inputs", "SendReportOptions"
// and "SizeActions".
#include "ZRK_String.h"
#include "commands/WPQ_Command.h"
#include "commands/ZRK_EmailOptions.h"
#include "size/ZRK_SizeActionList.h"

class ZRK_SizeCommand : public WPQ_Command
{
  public:
    explicit ZRK_SizeCommand(WPQ_ConfigUser* userConfig = nullptr);
    ZRK_SizeCommand(const ZRK_SizeCommand& other) = default;
    ZRK_SizeCommand& operator=(const ZRK_SizeCommand& other) = default;
    ~ZRK_SizeCommand() override = default;

    // 0: the scanner picks its thread count (one per core, more while the
    // disk keeps them waiting).
    uint32_t GetMaxScanThreads() const { return m_maxScanThreads; }
    void SetMaxScanThreads(uint32_t n) { m_maxScanThreads = n; }
    uint32_t GetDirScanMode() const { return m_dirScanMode; }
    void SetDirScanMode(uint32_t mode) { m_dirScanMode = mode; }
    // ZRK_SIZE_SORT_BY_* of every directory's entries.
    uint32_t GetSortingMode() const { return m_sortingMode; }
    void SetSortingMode(uint32_t mode) { m_sortingMode = mode; }
    uint32_t GetDscMode() const { return m_dscMode; }
    void SetDscMode(uint32_t mode) { m_dscMode = mode; }
    // Mode 1 gives file and block delay 1 and 1, mode 2 50 and 20, any other 0 and 0.
    void SetPerfMode(uint32_t mode) override;
    uint32_t GetPerfMode() override { return m_perfMode; }
    uint32_t GetFileDelay() override { return m_fileDelay; }
    void SetFileDelay(uint32_t ms) { m_fileDelay = ms; }
    uint32_t GetBlockDelay() override { return m_blockDelay; }
    void SetBlockDelay(uint32_t ms) { m_blockDelay = ms; }
    uint32_t GetFilesPerDir() const { return m_filesPerDir; }
    void SetFilesPerDir(uint32_t n) { m_filesPerDir = n; }
    uint32_t GetReportLevels() const { return m_reportLevels; }
    void SetReportLevels(uint32_t n) { m_reportLevels = n; }
    uint32_t GetReportHistory() const { return m_reportHistory; }
    void SetReportHistory(uint32_t n) { m_reportHistory = n; }
    const char* GetReportTitle() const { return m_reportTitle; }
    int SetReportTitle(const char* title);
    int GetSaveReport() const { return m_saveReport; }
    void SetSaveReport(int flag) { m_saveReport = flag; }
    uint32_t GetSaveReportFormat() const { return m_saveReportFormat; }
    void SetSaveReportFormat(uint32_t format) { m_saveReportFormat = format; }
    const char* GetSaveReportFile() const { return m_saveReportFile; }
    int SetSaveReportFile(const char* path);
    int GetSendReport() const { return m_sendReport; }
    void SetSendReport(int flag) { m_sendReport = flag; }
    uint32_t GetSendReportFormat() const { return m_sendReportFormat; }
    void SetSendReportFormat(uint32_t format) { m_sendReportFormat = format; }
    const char* GetSendReportAddress() const { return m_sendReportAddress; }
    int SetSendReportAddress(const char* address);
    ZRK_EmailOptions* GetSendReportOptions() { return &m_sendReportOptions; }
    const char* GetHostName() const { return m_hostName; }
    int SetHostName(const char* name);
    uint32_t GetExportLevels() const { return m_exportLevels; }
    void SetExportLevels(uint32_t n) { m_exportLevels = n; }
    uint32_t GetExportPerLevel() const { return m_exportPerLevel; }
    void SetExportPerLevel(uint32_t n) { m_exportPerLevel = n; }
    uint32_t GetLastTaskId() const { return m_lastTaskId; }
    void SetLastTaskId(uint32_t id) { m_lastTaskId = id; }
    uint32_t GetLastReportId() const { return m_lastReportId; }
    void SetLastReportId(uint32_t id) { m_lastReportId = id; }
    const char* GetLastStartDate() const { return m_lastStartDate; }
    int SetLastStartDate(const char* date);
    const char* GetLastStartTime() const { return m_lastStartTime; }
    int SetLastStartTime(const char* time);
    uint32_t GetTotalFiles() const { return m_totalFiles; }
    void SetTotalFiles(uint32_t n) { m_totalFiles = n; }
    uint64_t GetTotalSpace() const { return m_totalSpace; }
    void SetTotalSpace(uint64_t n) { m_totalSpace = n; }
    int GetShowUsers() const { return m_showUsers; }
    void SetShowUsers(int flag) { m_showUsers = flag; }

    // Inputs: value WPQ_INPUT_DIRECTORY (0) or WPQ_INPUT_FILE (1), name = path.
    ZRK_List<uint32_t>* GetInputs() { return &m_inputs; }
    int AddInput(uint32_t type, const char* path) { return WPQ_Command::AddInput(&m_inputs, type, path); }
    int AddInputDir(const char* path) { return AddInput(WPQ_INPUT_DIRECTORY, path); }
    ZRK_SizeActionList* GetActionList() { return &m_actions; }

    int Serialize(ZRK_ConfigObj* object) override;
    // All or nothing.
    int Deserialize(ZRK_ConfigObj* object) override;

  private:
    static const WPQ_FieldDesc* Fields(size_t* count);

    uint32_t m_maxScanThreads = 0;
    uint32_t m_dirScanMode = 0;
    uint32_t m_sortingMode = 0;
    uint32_t m_dscMode = 0;
    uint32_t m_perfMode = WPQ_PERF_FULL;
    uint32_t m_fileDelay = 0;
    uint32_t m_blockDelay = 0;
    uint32_t m_filesPerDir = 0;
    uint32_t m_reportLevels = 0;
    uint32_t m_reportHistory = 0;
    char m_reportTitle[ZRK_NAME_SIZE] = "";
    int m_saveReport = 0;
    uint32_t m_saveReportFormat = 0;
    char m_saveReportFile[ZRK_PATH_SIZE] = "";
    int m_sendReport = 0;
    uint32_t m_sendReportFormat = 0;
    char m_sendReportAddress[ZRK_NAME_SIZE] = "";
    ZRK_EmailOptions m_sendReportOptions;
    char m_hostName[ZRK_NAME_SIZE] = "";
    uint32_t m_exportLevels = 0;
    uint32_t m_exportPerLevel = 0;
    uint32_t m_lastTaskId = 0;
    uint32_t m_lastReportId = 0xFFFFFFFF;
    char m_lastStartDate[64] = "";
    char m_lastStartTime[64] = "";
    uint32_t m_totalFiles = 0;
    uint64_t m_totalSpace = 0;
    int m_showUsers = 0;
    ZRK_List<uint32_t> m_inputs;
    ZRK_SizeActionList m_actions;
};
