#pragma once
// A classification command (a "profile" on the desktop): inputs, plug-in,
// rules, scan and performance settings, report options, automatic saving or
// mailing of the report, and the file action after the classification with
// its copy and delete settings.
//
// Copies are deep (Clone, SetContent, the copy constructor): every embedded
// list and object is the copy's own. Text setters refuse a text that does
// not fit (0, field unchanged). Performance mode: medium gives file delay 1
// and block delay 1, low 50 and 20, any other mode 0 and 0 (the mode itself
// is kept as given).
#include "commands/WPQ_Command.h"
#include "commands/ZRK_CopyCommand.h"
#include "commands/ZRK_DelCommand.h"
#include "commands/ZRK_EmailOptions.h"

class WPQ_Config;

// Process modes: the action after the classification.
enum : uint32_t {
    ZRK_PROCESS_CLASSIFY = 0,
    ZRK_PROCESS_LINK = 1,
    ZRK_PROCESS_COPY = 2,
    ZRK_PROCESS_MOVE = 3,
    ZRK_PROCESS_MOVE_AND_LINK = 4,
    ZRK_PROCESS_EXECUTE = 5,
    ZRK_PROCESS_DELETE = 6,
    ZRK_PROCESS_ZIP = 7,
    ZRK_PROCESS_ZIP_COPY = 8,
    ZRK_PROCESS_ZIP_MOVE = 9,
};

class ZRK_ClsCommand : public WPQ_Command
{
  public:
    explicit ZRK_ClsCommand(WPQ_ConfigUser* userConfig = nullptr);
    ZRK_ClsCommand(const ZRK_ClsCommand& other) = default;
    ZRK_ClsCommand& operator=(const ZRK_ClsCommand& other) = default;
    ~ZRK_ClsCommand() override = default;

    uint32_t GetProcessMode() const { return m_processMode; }
    void SetProcessMode(uint32_t mode) { m_processMode = mode; }
    const char* GetProcessModeName() const { return GetProcessModeName(m_processMode); }
    static const char* GetProcessModeName(uint32_t mode);
    // Scanner threads; 0 (the default) lets the engine choose: one per core,
    // more while the walk waits on the disk (ZRK_FileScanner).
    uint32_t GetDirScanThreads() const { return m_dirScanThreads; }
    void SetDirScanThreads(uint32_t n) { m_dirScanThreads = n; }
    uint32_t GetDirScanMode() const { return m_dirScanMode; }
    void SetDirScanMode(uint32_t mode) { m_dirScanMode = mode; }
    uint32_t GetSortingMode() const { return m_sortingMode; }
    void SetSortingMode(uint32_t mode) { m_sortingMode = mode; }
    uint32_t GetDscMode() const { return m_dscMode; }
    void SetDscMode(uint32_t mode) { m_dscMode = mode; }
    uint32_t GetReportLevels() const { return m_reportLevels; }
    void SetReportLevels(uint32_t n) { m_reportLevels = n; }
    uint32_t GetFilesPerClass() const { return m_filesPerClass; }
    void SetFilesPerClass(uint32_t n) { m_filesPerClass = n; }
    uint32_t GetStreamCount() const { return m_streamCount; }
    void SetStreamCount(uint32_t n) { m_streamCount = n; }
    void SetPerfMode(uint32_t mode) override;
    uint32_t GetPerfMode() override { return m_perfMode; }
    uint32_t GetFileDelay() override { return m_fileDelay; }
    void SetFileDelay(uint32_t delay) { m_fileDelay = delay; }
    uint32_t GetBlockDelay() override { return m_blockDelay; }
    void SetBlockDelay(uint32_t delay) { m_blockDelay = delay; }
    uint32_t GetLastTaskId() const { return m_lastTaskId; }
    void SetLastTaskId(uint32_t id) { m_lastTaskId = id; }
    uint32_t GetLastReportId() const { return m_lastReportId; }
    void SetLastReportId(uint32_t id) { m_lastReportId = id; }
    uint32_t GetTotalFiles() const { return m_totalFiles; }
    void SetTotalFiles(uint32_t n) { m_totalFiles = n; }
    uint64_t GetTotalSpace() const { return m_totalSpace; }
    void SetTotalSpace(uint64_t bytes) { m_totalSpace = bytes; }
    const char* GetLastStartDate() const { return m_lastStartDate; }
    int SetLastStartDate(const char* date);
    const char* GetLastStartTime() const { return m_lastStartTime; }
    int SetLastStartTime(const char* time);
    int GetShowUsers() const { return m_showUsers; }
    void SetShowUsers(int flag) { m_showUsers = flag; }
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
    uint32_t GetReportHistory() const { return m_reportHistory; }
    void SetReportHistory(uint32_t n) { m_reportHistory = n; }
    uint32_t GetExportLevels() const { return m_exportLevels; }
    void SetExportLevels(uint32_t n) { m_exportLevels = n; }
    uint32_t GetExportPerLevel() const { return m_exportPerLevel; }
    void SetExportPerLevel(uint32_t n) { m_exportPerLevel = n; }
    const char* GetReportTitle() const { return m_reportTitle; }
    int SetReportTitle(const char* title);
    const char* GetActionValue() const { return m_actionValue; }
    int SetActionValue(const char* value);
    const char* GetPluginName() const { return m_pluginName; }
    int SetPluginName(const char* name);
    const char* GetHostName() const { return m_hostName; }
    int SetHostName(const char* name);
    ZRK_CopyCommand* GetCopyCommand() { return &m_copyCommand; }
    ZRK_DelCommand* GetDelCommand() { return &m_delCommand; }
    uint32_t GetCopyMetaData() const { return m_copyCommand.GetCopyMetaData(); }
    int AreAdminPrivilegesRequired() const { return m_copyCommand.AreAdminPrivilegesRequired(); }

    ZRK_List<uint32_t>* GetInputs() { return &m_inputs; }
    // Appends an input (duplicates are not refused here); 0 for a path that does not fit.
    int AddInput(uint32_t type, const char* path) { return WPQ_Command::AddInput(&m_inputs, type, path); }
    int AddInputDir(const char* path) { return AddInput(WPQ_INPUT_DIRECTORY, path); }
    int SetInputDirs(ZRK_List<uint32_t>* inputs) { return CopyInputs(&m_inputs, inputs); }
    // 1 when an input is a network path ("//host/share/..." or "smb://...").
    int IncludesNetworkLocations() const;
    // A name for a new command from its first input ("Classify <last component>").
    int GuessCommandName(char* buffer, uint32_t size) const;
    // Records the start of a run: the task id, today's date and the time.
    void UpdateTaskData(uint32_t taskId);

    ZRK_ClsCommand* Clone() const;
    int SetContent(const ZRK_ClsCommand* other);
    int Serialize(ZRK_ConfigObj* object) override;
    int Deserialize(ZRK_ConfigObj* object) override;
    // The command as an XML file (root element "ClsCommand"), written
    // atomically; reading refuses a file that is not one, leaving the command
    // as it was. Reading also takes the brief form a person or a script
    // writes, root "classify" with the attribute name and the children
    // directories (each a "directory"), plugin, scanners and streams: its
    // inputs replace the command's, the settings it names are taken, the
    // others keep their values.
    int ExportXml(WPQ_Config* config, const char* file);
    int ImportXml(WPQ_Config* config, const char* file);
    int ExportXml(pugi::xml_node& parent);
    int ImportXml(const pugi::xml_node& element);

  private:
    static const WPQ_FieldDesc* Fields(size_t* count);
    int ImportBriefXml(const pugi::xml_node& element);

    uint32_t m_processMode = ZRK_PROCESS_CLASSIFY;
    uint32_t m_dirScanThreads = 0;
    uint32_t m_dirScanMode = 0;
    uint32_t m_sortingMode = 0;
    uint32_t m_dscMode = 0;
    uint32_t m_reportLevels = 3;
    uint32_t m_filesPerClass = 100;
    uint32_t m_streamCount = 2;
    uint32_t m_perfMode = WPQ_PERF_FULL;
    uint32_t m_fileDelay = 0;
    uint32_t m_blockDelay = 0;
    uint32_t m_lastTaskId = 0xFFFFFFFF;
    uint32_t m_lastReportId = 0xFFFFFFFF;
    uint32_t m_totalFiles = 0;
    uint64_t m_totalSpace = 0;
    char m_lastStartDate[ZRK_DATE_SIZE] = {};
    char m_lastStartTime[ZRK_DATE_SIZE] = {};
    int m_showUsers = 1;
    int m_saveReport = 0;
    uint32_t m_saveReportFormat = 3;
    char m_saveReportFile[ZRK_PATH_SIZE] = {};
    int m_sendReport = 0;
    uint32_t m_sendReportFormat = 0;
    char m_sendReportAddress[ZRK_NAME_SIZE] = {};
    ZRK_EmailOptions m_sendReportOptions;
    uint32_t m_reportHistory = 10;
    uint32_t m_exportLevels = 3;
    uint32_t m_exportPerLevel = 100;
    char m_reportTitle[ZRK_NAME_SIZE] = {};
    char m_actionValue[ZRK_PATH_SIZE] = {};
    char m_pluginName[ZRK_NAME_SIZE] = {};
    char m_hostName[ZRK_NAME_SIZE] = {};
    ZRK_CopyCommand m_copyCommand;
    ZRK_DelCommand m_delCommand;
    ZRK_List<uint32_t> m_inputs;
};
