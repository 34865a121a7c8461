#pragma once
// The user configuration common to every program: limits and modes, the
// low-memory guard, proxy, mail and ODBC settings, report settings, running
// totals, logs and notifications, window state, keyboard shortcuts, advanced
// options, the classification plug-ins, rules, input statistics, server users
// and the server and client connection settings.
//
// File: "<name><suffix>_user.qzc" in the configuration folder (WPQ_Paths),
// a configuration-object image enciphered under the file key (ZRK_GetDck),
// mode 0600, written atomically. The passwords (mail, ODBC, server, client
// connection) are sealed again inside the serialised form, so that exports
// and messages never carry them in the clear; SerializeParts can leave them
// out altogether. A damaged file is kept beside it as "<file>.bak" before
// anything overwrites it, the two backups before it as "<file>.bak.1" and
// "<file>.bak.2". A file larger than a configuration may be is refused
// (EFBIG, not damage) and left as it is.
//
// Parts (WPQ_CFG_PART_*) select what Deserialize and SetConfig take; a part
// missing from the object leaves that part unchanged. Deserialize either
// takes every selected part or changes nothing.
//
// Ownership: the configuration owns its collections; it points at (never
// owns) its product configuration and option object. Not copyable
// member-wise (lists of owned objects, an event); Clone makes a deep copy.
// No lock: the owner decides how threads share it. (The one exception is
// internal: the plug-in list that the defaults put off is read under a lock
// of its own, so threads that only read may still share the object.)
#include "ZRK_ConfigObj.h"
#include "ZRK_List.h"
#include "ZRK_StdMutex.h"
#include "ZRK_String.h"
#include "base/WPQ_WalkOptions.h"
#include "commands/ZRK_EmailOptions.h"
#include "commands/ZRK_LogOptions.h"
#include "config/WPQ_ConfigFile.h"
#include "config/ZRK_CrashLog.h"
#include "config/ZRK_KeyCommand.h"
#include "config/ZRK_WpqUserList.h"
#include "jobs/ZRK_InputStats.h"
#include "modules/ZRK_ClsModuleList.h"
#include "rules/ZRK_SearchRuleList.h"

#include <cstdint>
#include <string>

class WPQ_Command;
class WPQ_Config;
class WPQ_MemberTable;

enum : uint32_t {
    WPQ_CFG_PART_GENERAL = 0x0001, // limits, reports, totals, logs, notifications, window state, reports folder
    WPQ_CFG_PART_EMAIL = 0x0002,   // SMTP account
    WPQ_CFG_PART_ODBC = 0x0004,    // ODBC data source
    WPQ_CFG_PART_SHORTCUTS = 0x0008,
    WPQ_CFG_PART_ADVANCED = 0x0010, // advanced options, EXIF tags, excluded directories
    WPQ_CFG_PART_PLUGINS = 0x0020,
    WPQ_CFG_PART_RULES = 0x0040, // rules and custom rules
    WPQ_CFG_PART_INPUT_STATS = 0x0080,
    WPQ_CFG_PART_USERS = 0x0100,
    WPQ_CFG_PART_SERVER = 0x0200, // server and client connection settings
    WPQ_CFG_PART_COMMANDS = 0x0400,
    WPQ_CFG_PART_JOBS = 0x0800,
    WPQ_CFG_PART_MONITORS = 0x1000,
    WPQ_CFG_PART_SHARES = 0x2000,
    WPQ_CFG_PART_SOUNDS = 0x4000,
    WPQ_CFG_PART_ALL = 0xFFFFFFFF,
};

// What SerializeParts writes of the passwords (its withSecrets argument).
enum : int {
    WPQ_SECRETS_MARKED = 0, // only whether each is set ("...Set")
    WPQ_SECRETS_SEALED = 1, // every one, sealed
    // Sealed those that hold a value, the others only marked. A client's copy
    // of a server's configuration holds none of the stored passwords: what it
    // sends back carries only the ones typed into it, and the server keeps
    // the others.
    WPQ_SECRETS_GIVEN = 2,
};

// The "FileType" field of the user configuration file: a file of another
// type is refused when it is read.
enum : uint32_t { WPQ_USER_CONFIG_FILE_TYPE = 1011 };

// One advanced option with its default.
struct tagWPQ_ADVANCED_OPTION {
    const char* name;
    int value;
    const char* description;
};

class WPQ_ConfigUser : public WPQ_ConfigFile
{
  public:
    WPQ_ConfigUser(WPQ_Config* config, ZRK_ConfigObj* options);
    ~WPQ_ConfigUser() override;
    WPQ_ConfigUser(const WPQ_ConfigUser&) = delete;
    WPQ_ConfigUser& operator=(const WPQ_ConfigUser&) = delete;

    // Names the file for the product configuration and the suffix ("" or
    // "_client"). 1 on success; 0 for a suffix that is not a plain name part.
    int Init(WPQ_Config* config, const char* suffix);
    // Reads the file. A missing file is a first start: the defaults are set
    // and saved (FirstStart 1). 0 when the file cannot be read, is larger
    // than any configuration (EFBIG) or is damaged, err telling which
    // (ZRK_IsDamageError); a damaged file has then been kept as
    // "<file>.bak". The configuration is unchanged on 0.
    virtual int LoadConfig(WPQ_Config* config, uint32_t* err = nullptr);
    virtual int SaveConfig();
    int SaveConfig(uint32_t* err);
    virtual int InitDefConfig(WPQ_Config* config) = 0;
    // Checks the keyboard shortcuts: every action below actionCount bound at
    // most once, every key text non-empty and used once. With fix != 0,
    // bad and duplicate bindings are dropped and missing actions get their
    // default keys; then 1. Without fix: 1 when all were valid.
    virtual int ValidateShortcuts(uint32_t actionCount, int fix) = 0;
    virtual int GetCommandByKey(const char* key, WPQ_Command** command);
    // Copies up to max default options into options; *count gets how many
    // there are in all. 1.
    virtual int GetDefaultAdvancedOptions(uint32_t productType, tagWPQ_ADVANCED_OPTION* options, uint32_t max,
                                          uint32_t* count);
    virtual uint32_t GetCommandCount() = 0;
    virtual const char* GetKeyDescription(uint32_t key);

    // The start-up sequence of every program: load; when the file is damaged
    // report the corruption at level 4, set the defaults and save them. 0
    // (reported at level 5) when the file cannot be read for another reason
    // (permission, I/O: nothing is reset) or when the reset fails.
    // *wasReset (may be null) tells.
    int LoadOrReset(WPQ_Config* config, int* wasReset);

    // Every part, passwords sealed.
    int Serialize(ZRK_ConfigObj* obj) { return SerializeParts(obj, WPQ_CFG_PART_ALL, 1); }
    int SerializeParts(ZRK_ConfigObj* obj, uint32_t parts, int withSecrets);
    int Deserialize(WPQ_Config* config, ZRK_ConfigObj* obj, uint32_t parts);
    int SerializeShortcuts(ZRK_ConfigObj* obj);
    int DeserializeShortcuts(ZRK_ConfigObj* obj);

    // Inline lookups.
    uint32_t GetProductType() const;
    // 1 or 0; 0 for an option the file does not hold (a dialog then offers it
    // unticked).
    int GetAdvancedOption(const char* name) const;
    // The same, but an option the file does not hold (written before the
    // option existed) has its default: what a run acts on.
    int GetAdvancedOptionOrDefault(const char* name) const;
    // The walk's settings among them (each with its default when missing).
    WPQ_WalkOptions GetWalkOptions() const;
    // The program's own advanced options (the settings of its window) with
    // their defaults, beside the common ones: the defaults of a new
    // configuration hold them, GetDefaultAdvancedOptions lists them after
    // the common ones and GetAdvancedOptionOrDefault knows their defaults.
    // Set before LoadConfig; options is a static table the configuration
    // keeps (not owned).
    void SetProgramOptions(const tagWPQ_ADVANCED_OPTION* options, uint32_t count)
    {
        m_programOptions = options;
        m_programOptionCount = options ? count : 0;
    }
    const tagWPQ_ADVANCED_OPTION* GetProgramOptions(uint32_t* count) const
    {
        *count = m_programOptionCount;
        return m_programOptions;
    }
    int SetAdvancedOption(const char* name, int value);
    int ToggleAdvancedOption(const char* name);
    const char* GetExifTagDescription(uint32_t tag) const;
    int IsKeyboardShortcutExists(uint32_t command) const;

    WPQ_Config* GetProductConfig() const { return m_config; }
    ZRK_ConfigObj* GetOptions() const { return m_options; }
    int GetFirstStart() const { return m_firstStart; }
    // The copy of the damaged file that the last LoadConfig kept
    // ("<file>.bak"); empty when it kept none (the file was whole or could
    // not be read, or the copy failed).
    const std::string& GetDamagedCopy() const { return m_damagedCopy; }
    void SetFirstStart(int v) { m_firstStart = v; }
    // The file, its save time and release: WPQ_ConfigFile.

// The accessors of a plain setting: a number of Type, or a text its buffer
// takes through Copy (ZRK_SetText cuts a name, ZRK_SetPath a path).
#define WPQ_VALUE(Type, Name)                                                                                          \
    Type Get##Name() const                                                                                             \
    {                                                                                                                  \
        return m_##Name;                                                                                               \
    }                                                                                                                  \
    void Set##Name(Type v)                                                                                             \
    {                                                                                                                  \
        m_##Name = v;                                                                                                  \
    }
#define WPQ_CHARS(Name, Copy)                                                                                          \
    const char* Get##Name() const                                                                                      \
    {                                                                                                                  \
        return m_##Name;                                                                                               \
    }                                                                                                                  \
    void Set##Name(const char* t)                                                                                      \
    {                                                                                                                  \
        Copy(m_##Name, t);                                                                                             \
    }
#define WPQ_U32(Name) WPQ_VALUE(uint32_t, Name)
#define WPQ_INT(Name) WPQ_VALUE(int, Name)
#define WPQ_U16(Name) WPQ_VALUE(uint16_t, Name)
#define WPQ_TEXT(Name) WPQ_CHARS(Name, ZRK_SetText)
#define WPQ_PATH(Name) WPQ_CHARS(Name, ZRK_SetPath)

    WPQ_U32(MaxLogMessage)
    WPQ_U32(ErrorMode)
    WPQ_U32(DebugLevel)
    WPQ_INT(CheckFreeMemory)
    WPQ_U32(MinFreeMemory)
    WPQ_U32(MaxTotalErrors)
    WPQ_U32(MaxConsErrors)
    WPQ_U32(MaxBatchTasks)
    WPQ_U32(MaxActiveTasks)
    WPQ_U32(ConnectMode)
    WPQ_TEXT(ProxyServer)
    WPQ_U16(ProxyPort)
    WPQ_INT(EnableEmail)
    WPQ_TEXT(EmailServer)
    WPQ_U16(EmailServerPort)
    WPQ_TEXT(EmailAccount)
    WPQ_PATH(EmailPassword)
    WPQ_TEXT(EmailAddress)
    WPQ_U32(EmailConnectMode)
    WPQ_INT(EmailSecureConnect)
    WPQ_INT(EmailLogin)
    WPQ_INT(EnableOdbc)
    WPQ_TEXT(OdbcDataSource)
    WPQ_TEXT(OdbcUser)
    WPQ_PATH(OdbcPassword)
    WPQ_U32(MaxReportFiles)
    WPQ_U32(MaxReportsInDatabase)
    WPQ_U32(CsvReportsDelimiter)
    WPQ_U32(ReportsDateFormat)
    WPQ_INT(SaveCategories)
    WPQ_INT(SaveCompressedReports)
    WPQ_U32(TotalTasks)
    WPQ_U32(TotalFiles)
    WPQ_VALUE(uint64_t, TotalSpace)
    void AddTotalTasks()
    {
        ++m_TotalTasks;
    }
    void AddTotalFiles(uint32_t n)
    {
        m_TotalFiles += n;
    }
    void AddTotalSpace(uint64_t n)
    {
        m_TotalSpace += n;
    }
    WPQ_U32(DiskSpaceError)
    WPQ_U32(DiskSpaceWarning)
    WPQ_INT(SaveErrorLog)
    WPQ_PATH(ErrorLogDirectory)
    ZRK_LogOptions* GetErrorLogOptions()
    {
        return &m_errorLogOptions;
    }
    WPQ_INT(SaveTaskLog)
    WPQ_PATH(TaskLogDirectory)
    ZRK_LogOptions* GetTaskLogOptions()
    {
        return &m_taskLogOptions;
    }
    WPQ_INT(SendErrorNotifications)
    WPQ_TEXT(ErrorNotificationsAddress)
    ZRK_EmailOptions* GetErrorNotificationsOptions()
    {
        return &m_errorNotificationsOptions;
    }
    WPQ_INT(SendStatusNotifications)
    WPQ_TEXT(StatusNotificationsAddress)
    ZRK_EmailOptions* GetStatusNotificationsOptions()
    {
        return &m_statusNotificationsOptions;
    }
    WPQ_INT(SendStatusReports)
    WPQ_U32(StatusReportsInterval)
    WPQ_TEXT(StatusReportsAddress)
    ZRK_EmailOptions* GetStatusReportsOptions()
    {
        return &m_statusReportsOptions;
    }
    WPQ_TEXT(GuiGeometry)
    WPQ_U32(LayoutId)
    WPQ_U32(LastCatMode)
    WPQ_U32(LastRepFormat)
    WPQ_U32(SearchColumns)
    WPQ_U32(CurrentCommandId)

    ZRK_List<ZRK_KeyCommand*>* GetKeyboardShortcuts()
    {
        return &m_shortcuts;
    }
    ZRK_ConfigObj* GetAdvancedOptions()
    {
        return &m_advancedOptions;
    }
    // The plug-in list. The defaults (InitDefConfig, LoadConfig) put the
    // reading of the module folders off to the first call (or the first
    // write of the plug-in part): every module file is parsed in full, which
    // a run that never looks at the list need not pay for.
    ZRK_ClsModuleList* GetPluginList();
    ZRK_ConfigObj* GetExifTags()
    {
        return &m_exifTags;
    }
    ZRK_SearchRuleList* GetRules()
    {
        return &m_rules;
    }
    ZRK_ConfigObj* GetExcludeDirs()
    {
        return &m_excludeDirs;
    }
    ZRK_InputStats* GetInputStats()
    {
        return &m_inputStats;
    }
    ZRK_WpqUserList* GetUserList()
    {
        return &m_users;
    }

    WPQ_TEXT(ServerUserName)
    WPQ_PATH(ServerPassword)
    WPQ_U16(ServerControlPort)
    WPQ_U32(ServerLogonMode)
    WPQ_INT(EnableOsLogon)
    WPQ_U16(WebAccessPort)
    WPQ_INT(EnableWebServer)
    // The web interface serves HTTPS unless WebEnableHttp is 1; plain HTTP
    // listens on loopback only unless WebBindAddress names an address.
    // WebCertFile/WebKeyFile: PEM files of the web server's certificate
    // (empty: the control protocol's). WebSessionTimeout: seconds a web
    // session lasts unused. WebHostNames: names (and addresses) beyond the
    // machine's own under which browsers reach the web interface, separated
    // by blanks or commas (a form posted from any other is refused).
    // WebConnectionsPerAddress: connections one client address may hold (0:
    // no cap; a reverse proxy's clients all come from its address).
    WPQ_INT(WebEnableHttp)
    WPQ_TEXT(WebBindAddress)
    WPQ_PATH(WebCertFile)
    WPQ_PATH(WebKeyFile)
    WPQ_U32(WebSessionTimeout)
    WPQ_TEXT(WebHostNames)
    WPQ_U32(WebConnectionsPerAddress)
    WPQ_TEXT(ConnectHostName)
    WPQ_TEXT(ConnectUserName)
    WPQ_PATH(ConnectPassword)
    WPQ_U16(ConnectControlPort)
    ZRK_CrashLog* GetCrashLog()
    {
        return &m_crashLog;
    }

#undef WPQ_U32
#undef WPQ_INT
#undef WPQ_U16
#undef WPQ_TEXT
#undef WPQ_PATH
#undef WPQ_VALUE
#undef WPQ_CHARS

    // Reloads the plug-in list from the product's modules folder and the
    // administrator's own modules folder, now. 1 unless a folder cannot be read.
    int LoadPlugins(WPQ_Config* config);
    // A fresh object of the same class for this configuration (Clone and the
    // all-or-nothing Deserialize use it).
    virtual WPQ_ConfigUser* NewEmpty() const = 0;

  protected:
    // The base defaults of every program.
    int InitBaseDefaults(WPQ_Config* config);
    // Parts of the base and of subclasses, in and out of the object.
    virtual int WriteParts(ZRK_ConfigObj* obj, uint32_t parts, int withSecrets);
    virtual int ReadParts(ZRK_ConfigObj* obj, uint32_t parts);
    void ClearShortcuts();
    int AddShortcut(uint32_t command, const char* key);
    // Binds every action below actionCount that has no key to its default
    // key, when no other action holds that key. 1 on success.
    int AddMissingDefaultShortcuts(uint32_t actionCount);

    WPQ_Config* m_config;
    ZRK_ConfigObj* m_options;

  private:
    // Sets every plain setting to its default; 1 on success.
    int ApplyDefaultSettings();
    void DescribeGeneral(WPQ_MemberTable& t);
    void DescribeEmail(WPQ_MemberTable& t);
    void DescribeOdbc(WPQ_MemberTable& t);
    void DescribeServer(WPQ_MemberTable& t);
    int KeepDamagedFile();
    // Records the folders LoadPlugins would read and empties the list.
    void DeferPlugins(WPQ_Config* config);
    // Reads the folders DeferPlugins recorded, once.
    void ResolvePlugins();
    // Whether the defaults' plug-in list is still to be read.
    bool PluginsPending();
    void SetPluginsPending(bool pending);

    char m_suffix[ZRK_DATE_SIZE] = "";
    int m_firstStart{};
    std::string m_damagedCopy;

    uint32_t m_MaxLogMessage{};
    uint32_t m_ErrorMode{};
    uint32_t m_DebugLevel{};
    int m_CheckFreeMemory{};
    uint32_t m_MinFreeMemory{};
    uint32_t m_MaxTotalErrors{};
    uint32_t m_MaxConsErrors{};
    uint32_t m_MaxBatchTasks{};
    uint32_t m_MaxActiveTasks{};
    uint32_t m_ConnectMode{};
    char m_ProxyServer[ZRK_NAME_SIZE]{};
    uint16_t m_ProxyPort{};
    int m_EnableEmail{};
    char m_EmailServer[ZRK_NAME_SIZE]{};
    uint16_t m_EmailServerPort{};
    char m_EmailAccount[ZRK_NAME_SIZE]{};
    char m_EmailPassword[ZRK_NAME_SIZE] = "";
    char m_EmailAddress[ZRK_NAME_SIZE]{};
    uint32_t m_EmailConnectMode{};
    int m_EmailSecureConnect{};
    int m_EmailLogin{};
    int m_EnableOdbc{};
    char m_OdbcDataSource[ZRK_NAME_SIZE]{};
    char m_OdbcUser[ZRK_NAME_SIZE]{};
    char m_OdbcPassword[ZRK_NAME_SIZE] = "";
    uint32_t m_MaxReportFiles{};
    uint32_t m_MaxReportsInDatabase{};
    uint32_t m_CsvReportsDelimiter{};
    uint32_t m_ReportsDateFormat{};
    int m_SaveCategories{};
    int m_SaveCompressedReports{};
    uint32_t m_TotalTasks{};
    uint32_t m_TotalFiles{};
    uint64_t m_TotalSpace{};
    uint32_t m_DiskSpaceError{};
    uint32_t m_DiskSpaceWarning{};
    int m_SaveErrorLog{};
    char m_ErrorLogDirectory[ZRK_PATH_SIZE]{};
    ZRK_LogOptions m_errorLogOptions;
    int m_SaveTaskLog{};
    char m_TaskLogDirectory[ZRK_PATH_SIZE]{};
    ZRK_LogOptions m_taskLogOptions;
    int m_SendErrorNotifications{};
    char m_ErrorNotificationsAddress[ZRK_NAME_SIZE]{};
    ZRK_EmailOptions m_errorNotificationsOptions;
    int m_SendStatusNotifications{};
    char m_StatusNotificationsAddress[ZRK_NAME_SIZE]{};
    ZRK_EmailOptions m_statusNotificationsOptions;
    int m_SendStatusReports{};
    uint32_t m_StatusReportsInterval{};
    char m_StatusReportsAddress[ZRK_NAME_SIZE]{};
    ZRK_EmailOptions m_statusReportsOptions;
    char m_GuiGeometry[ZRK_NAME_SIZE]{};
    uint32_t m_LayoutId{};
    uint32_t m_LastCatMode{};
    uint32_t m_LastRepFormat{};
    uint32_t m_SearchColumns{};
    uint32_t m_CurrentCommandId{};

    ZRK_List<ZRK_KeyCommand*> m_shortcuts;
    ZRK_ConfigObj m_advancedOptions{"AdvancedOptions"};
    const tagWPQ_ADVANCED_OPTION* m_programOptions = nullptr;
    uint32_t m_programOptionCount = 0;
    ZRK_ClsModuleList m_plugins;
    // The defaults' LoadPlugins, put off (GetPluginList): the folders to read
    // and whether they still are to be read. The modules read then replace
    // the list unless they are none (as LoadConfig keeps a stored list when no
    // folder gives any); a plug-in part read in the meantime cancels it.
    ZRK_StdMutex m_pluginsLock;
    bool m_pluginsPending ZRK_GUARDED_BY(m_pluginsLock) = false;
    std::string m_pendingInstalled ZRK_GUARDED_BY(m_pluginsLock);
    std::string m_pendingUser ZRK_GUARDED_BY(m_pluginsLock);
    ZRK_ConfigObj m_exifTags{"ExifTags"};
    ZRK_SearchRuleList m_rules;
    ZRK_ConfigObj m_excludeDirs{"ExcludeDirs"};
    ZRK_InputStats m_inputStats;
    ZRK_WpqUserList m_users;

    char m_ServerUserName[ZRK_NAME_SIZE]{};
    char m_ServerPassword[ZRK_NAME_SIZE] = "";
    uint16_t m_ServerControlPort{};
    uint32_t m_ServerLogonMode{};
    int m_EnableOsLogon{};
    uint16_t m_WebAccessPort{};
    int m_EnableWebServer{};
    int m_WebEnableHttp{};
    char m_WebBindAddress[ZRK_NAME_SIZE]{};
    char m_WebCertFile[ZRK_NAME_SIZE]{};
    char m_WebKeyFile[ZRK_NAME_SIZE]{};
    uint32_t m_WebSessionTimeout{};
    char m_WebHostNames[ZRK_NAME_SIZE]{};
    uint32_t m_WebConnectionsPerAddress{};
    char m_ConnectHostName[ZRK_NAME_SIZE]{};
    char m_ConnectUserName[ZRK_NAME_SIZE]{};
    char m_ConnectPassword[ZRK_NAME_SIZE] = "";
    uint16_t m_ConnectControlPort{};
    ZRK_CrashLog m_crashLog;
};
