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
    uint32_t GetFilesPerClass() const { return m_filesPerClass; }
    void SetFilesPerClass(uint32_t n) { m_filesPerClass = n; }
    const char* GetActionValue() const { return m_actionValue; }
    int SetActionValue(const char* value);
    const char* GetPluginName() const { return m_pluginName; }
    int SetPluginName(const char* name);
    ZRK_CopyCommand* GetCopyCommand() { return &m_copyCommand; }
    ZRK_DelCommand* GetDelCommand() { return &m_delCommand; }
    uint32_t GetCopyMetaData() const { return m_copyCommand.GetCopyMetaData(); }
    int AreAdminPrivilegesRequired() const { return m_copyCommand.AreAdminPrivilegesRequired(); }

    int SetInputDirs(ZRK_List<uint32_t>* inputs) { return CopyInputs(&m_inputs, inputs); }
    // 1 when an input is a network path ("//host/share/..." or "smb://...").
    int IncludesNetworkLocations() const;
    // A name for a new command from its first input ("Classify <last component>").
    int GuessCommandName(char* buffer, uint32_t size) const;
    // The inputs, the thread counts, the scan, report, save and mail
    // settings and the last run's figures are WPQ_Command's.

    ZRK_ClsCommand* Clone() const;
    int SetContent(const ZRK_ClsCommand* other);
    using WPQ_Command::Serialize;
    int Serialize(ZRK_ConfigSink& sink) override;
    // Starts loading what Serialize reads (WPQ_Prefetch): a list asks for the
    // next command's while it images one.
    void PrefetchImage() const;
    // Asks for the cache lines a command made at memory (sizeof bytes, not
    // yet made) is written to by its constructor, for a reader that makes
    // many in a row: it asks for the next one's while it reads this one.
    static void PrefetchNew(const void* memory);
    int Deserialize(ZRK_ConfigObj* object) override;
    // Reads straight into this command; on 0 it is left part read (see
    // WPQ_Command::DeserializeStaged): for a new command that is thrown away
    // on failure (a list being read).
    int DeserializeNew(ZRK_ConfigObj* object);
    int DeserializeNew(ZRK_ConfigNode object);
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
    uint32_t m_filesPerClass = 100;
    char m_actionValue[ZRK_PATH_SIZE]; // terminated by the constructor (see WPQ_Command::Shared)
    char m_pluginName[ZRK_NAME_SIZE];  // the same
    ZRK_CopyCommand m_copyCommand;
    ZRK_DelCommand m_delCommand;
};
