/*
 * Fills in, stores and reloads one user's settings, split into parts that a caller selects by bit.
 * The Describe tables name the plain fields once for defaults, writing and reading, while
 * passwords, lists and child objects have code of their own beside them. Init names the file and
 * has to come first; LoadConfig then tries the image on a scratch object, resets this one to the
 * defaults and reads the image again over them. LoadOrReset adds a reset for damaged files. The
 * plug-in folders are read late, on the first GetPluginList, under a lock.
 */
#include "config/WPQ_ConfigUser.h"

#include "ZRK_Dck.h"
#include "ZRK_Error.h"
#include "ZRK_Fd.h"
#include "ZRK_OwnedValues.h"
#include "ZRK_Report.h"
#include "ZRK_Time.h"
#include "base/WPQ_MemberTable.h"
#include "base/WPQ_Paths.h"
#include "base/WPQ_ProductVersion.h"
#include "base/WPQ_Secret.h"
#include "config/WPQ_Config.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <new>
#include <openssl/crypto.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Copies of damaged files kept beside the file: "<file>.bak" the newest,
// then "<file>.bak.1" and "<file>.bak.2".
constexpr int kBackupsKept = 3;

// Decimal value of an option text; a missing or malformed text reads as 0.
long OptionValue(const ZRK_Field* field)
{
    const char* text = field ? field->GetValue() : nullptr;
    return text ? strtol(text, nullptr, 10) : 0;
}

int CopyChild(ZRK_ConfigObj* parent, const char* name, const ZRK_ConfigObj& source)
{
    ZRK_ConfigObj* child = parent->AddConfigObj(name);
    return child && child->CopyFrom(&source);
}

// A password field of a part: sealed with the others, or only "is set".
struct Secret {
    const char* name;
    char* buffer;
    size_t size;
};

// Stores passwords in one of three ways. Sealed puts every one, empty or not, into the "Secrets"
// child; marked writes only a 0 or 1 for each; given writes those marks and then seals just the
// passwords that are not empty. With no password to give, no child is made, so ReadSecrets on the
// other side leaves its own untouched.
int WriteSecrets(ZRK_ConfigObj* part, const Secret* secrets, size_t count, int withSecrets)
{
    if (withSecrets != WPQ_SECRETS_SEALED) {
        for (size_t i = 0; i < count; ++i) {
            std::string mark = std::string(secrets[i].name) + "Set";
            if (!part->AddField(mark.c_str(), secrets[i].buffer[0] ? 1 : 0, 0)) return 0;
        }
        if (withSecrets == WPQ_SECRETS_MARKED) return 1;
    }
    // A reader takes the passwords that the sealed child names and keeps
    // its own for the others.
    const char* names[4];
    // Room for four: the callers pass one or two secrets, and a fifth would run past the arrays.
    const char* values[4];
    size_t sealed = 0;
    for (size_t i = 0; i < count; ++i) {
        if (withSecrets == WPQ_SECRETS_GIVEN && !secrets[i].buffer[0]) continue;
        names[sealed] = secrets[i].name;
        values[sealed++] = secrets[i].buffer;
    }
    if (sealed == 0 && withSecrets == WPQ_SECRETS_GIVEN) return 1;
    return WPQ_Secret::Seal(part, "Secrets", names, values, sealed);
}

// Without a sealed child the passwords stay as they are: a client never
// receives them, so what it sends back has none.
int ReadSecrets(ZRK_ConfigObj* part, const Secret* secrets, size_t count)
{
    if (!part->IsFieldExists("Secrets")) return 1;
    const char* names[4];
    char* buffers[4];
    size_t sizes[4];
    for (size_t i = 0; i < count; ++i) {
        names[i] = secrets[i].name;
        buffers[i] = secrets[i].buffer;
        sizes[i] = secrets[i].size;
    }
    uint32_t err = 0;
    return WPQ_Secret::Open(part, "Secrets", names, buffers, sizes, count, &err);
}

// Accepts a suffix that can become part of a file name; null and an empty text both pass. The cast
// to unsigned matters because bytes of 0x80 and above, as in UTF-8, are negative where char is
// signed and would be taken for control characters.
bool IsPlainSuffix(const char* suffix)
{
    if (!suffix) return true;
    for (const char* p = suffix; *p; ++p)
        if (*p == '/' || static_cast<unsigned char>(*p) < 0x20) return false;
    return strlen(suffix) < ZRK_DATE_SIZE && strcmp(suffix, ".") != 0 && strcmp(suffix, "..") != 0;
}

// The options shared by the programs, which m_programOptions extends. The names are also the
// stored field names and the ones GetWalkOptions asks for, so a renamed option loses its stored
// value.
const tagWPQ_ADVANCED_OPTION kAdvancedOptions[] = {
    {"FetchUserNames", 1, "Look up the owner name of every file"},
    {"BuildShortNames", 0, "Shorten long paths in reports"},
    {"PreBuildCategories", 1, "Create every class of the plug-in before classifying"},
    {"FollowSymbolicLinks", 0, "Follow symbolic links to directories while scanning"},
    {"StayOnFileSystem", 0, "Do not cross into other mounted file systems"},
    {"CountHardLinksOnce", 1, "Count a file with several hard links once"},
    {"ScanHiddenFiles", 1, "Classify files whose names begin with a dot"},
    {"ShowScanErrors", 1, "Show the folders and files that could not be read"},
};

struct ExifTag {
    const char* name;
    uint32_t tag;
};
// InitBaseDefaults stores the description as field name and the tag as its value, which is why
// GetExifTagDescription searches by value.
const ExifTag kExifTags[] = {
    {"Image Width", 256},  {"Image Height", 257},    {"Camera Make", 271},    {"Camera Model", 272},
    {"Orientation", 274},  {"Software", 305},        {"Date and Time", 306},  {"Artist", 315},
    {"Copyright", 33432},  {"Exposure Time", 33434}, {"F-Number", 33437},     {"ISO Speed", 34855},
    {"Date Taken", 36867}, {"Flash", 37385},         {"Focal Length", 37386}, {"Lens Model", 42036},
};

// Default keys of the keyboard actions (ZRK_KeyAction codes).
struct DefaultKey {
    uint32_t action;
    const char* key;
};
const DefaultKey kDefaultKeys[] = {
    {ZRK_KEY_START, "F5"},       {ZRK_KEY_PAUSE, "F6"},       {ZRK_KEY_CONTINUE, "F7"},    {ZRK_KEY_STOP, "F8"},
    {ZRK_KEY_SAVE, "Ctrl+S"},    {ZRK_KEY_LOAD, "Ctrl+O"},    {ZRK_KEY_CHARTS, "Ctrl+G"},  {ZRK_KEY_DATABASE, "Ctrl+D"},
    {ZRK_KEY_NETWORK, "Ctrl+N"}, {ZRK_KEY_EDIT, "Ctrl+E"},    {ZRK_KEY_COPY, "Ctrl+C"},    {ZRK_KEY_RENAME, "F2"},
    {ZRK_KEY_DELETE, "Del"},     {ZRK_KEY_OPTIONS, "Ctrl+P"}, {ZRK_KEY_CONSOLE, "Ctrl+M"}, {ZRK_KEY_ERRORS, "Ctrl+R"},
    {ZRK_KEY_LAYOUT, "Ctrl+L"},  {ZRK_KEY_HELP, "F1"},        {ZRK_KEY_EXIT, "Ctrl+Q"},
};

} // namespace

// Gives actions that have no shortcut their default key. An action at or above actionCount is left
// out, and so is one whose default key is already in use: if the user put F5 on another action,
// ZRK_KEY_START gets no key and the user's choice stands. A skipped action is no failure; 0 means
// that an entry could not be added.
int WPQ_ConfigUser::AddMissingDefaultShortcuts(uint32_t actionCount)
{
    for (const DefaultKey& k : kDefaultKeys) {
        if (k.action >= actionCount || IsKeyboardShortcutExists(k.action)) continue;
        bool taken = false;
        for (auto* item = m_shortcuts.GetHead(); item && !taken; item = item->GetNext())
            taken = strcmp(item->GetValue()->GetKey(), k.key) == 0;
        if (!taken && !AddShortcut(k.action, k.key)) return 0;
    }
    return 1;
}

WPQ_ConfigUser::WPQ_ConfigUser(WPQ_Config* config, ZRK_ConfigObj* options)
    : m_config(config), m_options(options), m_rules(this)
{
    // Shortcuts, options, tags and excluded folders are still empty after this; InitBaseDefaults
    // or a read fills them. Until then GetAdvancedOptionOrDefault answers from the tables.
    m_valid = m_advancedOptions.IsValidObject() && m_exifTags.IsValidObject() && m_excludeDirs.IsValidObject() &&
                      ApplyDefaultSettings()
                  ? 1
                  : 0;
}

WPQ_ConfigUser::~WPQ_ConfigUser()
{
    ClearShortcuts();
    // A plain memset just before the object ends may be optimised away. The length relies on each
    // of the four buffers holding ZRK_NAME_SIZE bytes.
    for (char* secret : {m_EmailPassword, m_OdbcPassword, m_ServerPassword, m_ConnectPassword})
        OPENSSL_cleanse(secret, ZRK_NAME_SIZE);
}

uint32_t WPQ_ConfigUser::GetProductType() const
{
    return m_config ? m_config->GetProductType() : 0;
}

// Names the user's file and remembers the suffix, which LoadOrReset needs to name it again. With a
// product name of "abc" and the suffix "-2" the file is "abc-2_user.qzc" in the configuration
// folder; a null suffix gives "abc_user.qzc". A product configuration without a name falls back to
// the built-in one. Nothing is read or created here.
int WPQ_ConfigUser::Init(WPQ_Config* config, const char* suffix)
{
    if (config) m_config = config;
    if (!IsPlainSuffix(suffix)) return 0;
    const char* name = m_config && m_config->GetName()[0] ? m_config->GetName() : "vandrag";
    char dir[ZRK_PATH_SIZE];
    char file[ZRK_PATH_SIZE];
    if (!WPQ_Paths::GetConfigDir(dir, sizeof(dir)) ||
        !ZRK_Format(file, sizeof(file), "%s/%s%s_user.qzc", dir, name, suffix ? suffix : ""))
        return 0;
    SetConfigFileName(file);
    if (!m_configFileName[0]) return 0;
    ZRK_SetText(m_suffix, suffix ? suffix : "");
    return 1;
}

// ---- shortcuts, advanced options, EXIF tags --------------------------------

void WPQ_ConfigUser::ClearShortcuts()
{
    ZRK_DeleteValues(m_shortcuts);
}

int WPQ_ConfigUser::AddShortcut(uint32_t command, const char* key)
{
    ZRK_KeyCommand* shortcut = new (std::nothrow) ZRK_KeyCommand(command, key);
    uint32_t id = 0;
    // The list takes the shortcut only when the add succeeds; otherwise it is still this method's
    // to delete, and deleting null after a failed allocation does nothing.
    if (shortcut && m_shortcuts.AddItemToTail(shortcut, shortcut->GetName(), &id)) return 1;
    delete shortcut;
    return 0;
}

int WPQ_ConfigUser::IsKeyboardShortcutExists(uint32_t command) const
{
    for (auto* item = m_shortcuts.GetHead(); item; item = item->GetNext())
        if (item->GetValue()->GetCmdId() == command) return 1;
    return 0;
}

// Reads a stored option as 0 or 1, whatever nonzero number it holds. A name that is not stored
// also gives 0, which a caller cannot tell from an option switched off; GetAdvancedOptionOrDefault
// is for that case.
int WPQ_ConfigUser::GetAdvancedOption(const char* name) const
{
    ZRK_Field* field = nullptr;
    if (!name || !name[0] || !m_advancedOptions.GetFieldByName(name, &field)) return 0;
    return OptionValue(field) != 0 ? 1 : 0;
}

// Looks in three places in turn: the stored options, the common table, then the program's own
// table; an unknown name gives 0. Without a stored "CountHardLinksOnce" the result is thus 1 from
// the table, while a stored 0 wins over it.
int WPQ_ConfigUser::GetAdvancedOptionOrDefault(const char* name) const
{
    if (name && m_advancedOptions.IsFieldExists(name)) return GetAdvancedOption(name);
    for (const tagWPQ_ADVANCED_OPTION& o : kAdvancedOptions)
        if (name && strcmp(o.name, name) == 0) return o.value ? 1 : 0;
    for (uint32_t i = 0; i < m_programOptionCount; ++i)
        if (name && strcmp(m_programOptions[i].name, name) == 0) return m_programOptions[i].value ? 1 : 0;
    return 0;
}

WPQ_WalkOptions WPQ_ConfigUser::GetWalkOptions() const
{
    // The names must match kAdvancedOptions letter by letter, because a misspelt one gives 0
    // without a report.
    WPQ_WalkOptions options;
    options.scanHidden = GetAdvancedOptionOrDefault("ScanHiddenFiles");
    options.stayOnFileSystem = GetAdvancedOptionOrDefault("StayOnFileSystem");
    options.followLinks = GetAdvancedOptionOrDefault("FollowSymbolicLinks");
    options.hardLinksOnce = GetAdvancedOptionOrDefault("CountHardLinksOnce");
    return options;
}

// Changes an option that is already stored; it adds none, so a name known only from the default
// tables gives 0.
int WPQ_ConfigUser::SetAdvancedOption(const char* name, int value)
{
    ZRK_Field* field = nullptr;
    if (!name || !name[0] || !m_advancedOptions.GetFieldByName(name, &field)) return 0;
    field->SetValue(value);
    return 1;
}

int WPQ_ConfigUser::ToggleAdvancedOption(const char* name)
{
    ZRK_Field* field = nullptr;
    if (!name || !name[0] || !m_advancedOptions.GetFieldByName(name, &field)) return 0;
    field->SetValue(OptionValue(field) == 0 ? 1 : 0);
    return 1;
}

const char* WPQ_ConfigUser::GetExifTagDescription(uint32_t tag) const
{
    for (uint32_t i = 0; i < m_exifTags.GetFieldCount(); ++i) {
        ZRK_Field* field = nullptr;
        m_exifTags.GetFieldByIndex(i, &field);
        if (field->GetName() && field->GetValue() && strtoul(field->GetValue(), nullptr, 10) == tag)
            return field->GetName();
    }
    return "Unknown";
}

int WPQ_ConfigUser::GetCommandByKey(const char*, WPQ_Command**)
{
    return 0;
}

const char* WPQ_ConfigUser::GetKeyDescription(uint32_t)
{
    return "";
}

// Copies at most max options, the common ones first and the program's after them, but reports the
// full number in count. With 8 common and 2 program options and a max of 4, four are copied and
// count is 10; index 9 would be m_programOptions[1]. A caller can pass null options to learn the
// size first.
int WPQ_ConfigUser::GetDefaultAdvancedOptions(uint32_t, tagWPQ_ADVANCED_OPTION* options, uint32_t max, uint32_t* count)
{
    uint32_t common = sizeof(kAdvancedOptions) / sizeof(kAdvancedOptions[0]);
    uint32_t n = common + m_programOptionCount;
    for (uint32_t i = 0; i < n && i < max && options; ++i)
        options[i] = i < common ? kAdvancedOptions[i] : m_programOptions[i - common];
    if (count) *count = n;
    return 1;
}

// ---- defaults ----------------------------------------------------------------

int WPQ_ConfigUser::ApplyDefaultSettings()
{
    WPQ_MemberTable t;
    DescribeGeneral(t);
    DescribeEmail(t);
    DescribeOdbc(t);
    DescribeServer(t);
    return t.ApplyDefaults();
}

// Brings the object to the full defaults and can be called again on a used one, since the lists
// are emptied before they are filled. The order counts: ApplyDefaultSettings comes first because
// its tables also cover the log folders and ports, which are then set from this machine's folders
// and the product configuration. A failure part way returns 0 with the settings partly replaced.
int WPQ_ConfigUser::InitBaseDefaults(WPQ_Config* config)
{
    if (config) m_config = config;
    if (!ApplyDefaultSettings()) return 0;
    // The defaults that depend on this machine and on the product
    // configuration, and the settings that are not plain fields.
    char data[ZRK_PATH_SIZE];
    char logs[ZRK_PATH_SIZE] = "";
    if (WPQ_Paths::GetDataDir(data, sizeof(data))) ZRK_Format(logs, sizeof(logs), "%s/logs", data);
    SetErrorLogDirectory(logs);
    SetTaskLogDirectory(logs);
    uint16_t control = m_config ? m_config->GetControlPort() : static_cast<uint16_t>(WPQ_DEFAULT_CONTROL_PORT);
    m_ServerControlPort = control;
    m_ConnectControlPort = control;
    m_WebAccessPort = m_config ? m_config->GetWebAccessPort() : static_cast<uint16_t>(WPQ_DEFAULT_WEB_PORT);
    // Passwords are in no Describe table, so ApplyDefaultSettings does not reach them.
    SetEmailPassword("");
    SetOdbcPassword("");
    SetServerPassword("");
    SetConnectPassword("");
    m_errorLogOptions = ZRK_LogOptions();
    m_taskLogOptions = ZRK_LogOptions();
    m_errorNotificationsOptions = ZRK_EmailOptions();
    m_statusNotificationsOptions = ZRK_EmailOptions();
    m_statusReportsOptions = ZRK_EmailOptions();

    ClearShortcuts();
    for (const DefaultKey& k : kDefaultKeys)
        if (!AddShortcut(k.action, k.key)) return 0;
    m_advancedOptions.Clear();
    for (const tagWPQ_ADVANCED_OPTION& o : kAdvancedOptions)
        if (!m_advancedOptions.AddField(o.name, o.value, 0)) return 0;
    for (uint32_t i = 0; i < m_programOptionCount; ++i)
        if (!m_advancedOptions.AddField(m_programOptions[i].name, m_programOptions[i].value, 0)) return 0;
    m_exifTags.Clear();
    for (const ExifTag& t : kExifTags)
        if (!m_exifTags.AddField(t.name, t.tag, 0)) return 0;
    m_excludeDirs.Clear();
    // Linux keeps kernel and run-time data here, not stored files. Only the field name counts, as
    // ZRK_ExcludeDirs::Init reads names alone; the value 0 is a filler.
    for (const char* dir : {"/proc", "/sys", "/dev", "/run"})
        if (!m_excludeDirs.AddField(dir, 0u, 0)) return 0;
    m_rules.ClearAll();
    m_rules.SetRuleLogic(1);
    m_inputStats.ClearAll();
    m_users.ClearAll();
    // Only notes the folders; the modules are read on the first GetPluginList, so a start that
    // does not need them is not held up.
    DeferPlugins(m_config);

    m_crashLog.Init(m_config, this);
    return 1;
}

namespace
{

// The folders LoadPlugins reads: the product's (empty when it names none)
// and the administrator's own (empty when there is none).
void PluginFolders(WPQ_Config* config, std::string* installed, std::string* user)
{
    char own[ZRK_PATH_SIZE];
    *installed = config && config->GetPluginsDir()[0] ? config->GetPluginsDir() : "";
    *user = WPQ_Paths::GetUserModulesDir(own, sizeof(own)) ? own : "";
}

int LoadPluginFolders(ZRK_ClsModuleList* list, const std::string& installed, const std::string& user)
{
    uint32_t err = 0;
    return list->LoadModules(installed.empty() ? nullptr : installed.c_str(), user.empty() ? nullptr : user.c_str(),
                             &err);
}

} // namespace

// Reads the modules at once, unlike DeferPlugins. The pending mark is cleared first, or the next
// GetPluginList would read the folders again and could replace this list.
int WPQ_ConfigUser::LoadPlugins(WPQ_Config* config)
{
    std::string installed, user;
    PluginFolders(config, &installed, &user);
    SetPluginsPending(false);
    return LoadPluginFolders(&m_plugins, installed, user);
}

// Empties the list and leaves the reading to ResolvePlugins. The folder names are copied, so a
// later change of the product configuration does not alter which folders are read.
void WPQ_ConfigUser::DeferPlugins(WPQ_Config* config)
{
    std::string installed, user;
    PluginFolders(config, &installed, &user);
    m_plugins.ClearAll();
    ZRK_StdLock lock(m_pluginsLock);
    m_pendingInstalled = installed;
    m_pendingUser = user;
    m_pluginsPending = true;
}

// Carries out a reading that was put off, once. The lock is held for the whole load, so a second
// thread waits and then finds the mark cleared; clearing it before the load also means that a
// failed one is not repeated. Modules go into a local list first and replace m_plugins only if
// there are any, which leaves a list read from the user's file in place when the folders give
// none.
void WPQ_ConfigUser::ResolvePlugins()
{
    ZRK_StdLock lock(m_pluginsLock);
    if (!m_pluginsPending) return;
    m_pluginsPending = false;
    ZRK_ClsModuleList installed;
    LoadPluginFolders(&installed, m_pendingInstalled, m_pendingUser);
    if (installed.Count() > 0) m_plugins = installed;
}

bool WPQ_ConfigUser::PluginsPending()
{
    ZRK_StdLock lock(m_pluginsLock);
    return m_pluginsPending;
}

void WPQ_ConfigUser::SetPluginsPending(bool pending)
{
    ZRK_StdLock lock(m_pluginsLock);
    m_pluginsPending = pending;
}

// Code that needs the real list must come through here, as m_plugins may still be empty or hold
// the stored list. The lock covers the loading only, not the use of the returned pointer.
ZRK_ClsModuleList* WPQ_ConfigUser::GetPluginList()
{
    ResolvePlugins();
    return &m_plugins;
}

// ---- serialised form -----------------------------------------------------------

// The plain settings: field name, member and default, once. The tables
// initialise (ApplyDefaultSettings), write and read them.
void WPQ_ConfigUser::DescribeGeneral(WPQ_MemberTable& t)
{
    // CsvReportsDelimiter is a number, so the default comma is held as 44. SaveTime and
    // SavedProductVersion are listed so that the stamps of BeginSave reach the file.
    t.Int("FirstStart", &m_firstStart, 1)
        .U64("SaveTime", &m_saveTime)
        .Text("SavedProductVersion", m_savedProductVersion, WPQ_GetProductVersion())
        .U32("MaxLogMessage", &m_MaxLogMessage, 500)
        .U32("ErrorMode", &m_ErrorMode)
        .U32("DebugLevel", &m_DebugLevel, 3)
        .Int("CheckFreeMemory", &m_CheckFreeMemory, 1)
        .U32("MinFreeMemory", &m_MinFreeMemory, 256)
        .U32("MaxTotalErrors", &m_MaxTotalErrors, 1000)
        .U32("MaxConsErrors", &m_MaxConsErrors, 100)
        .U32("MaxBatchTasks", &m_MaxBatchTasks, 4)
        .U32("MaxActiveTasks", &m_MaxActiveTasks, 2)
        .U32("ConnectMode", &m_ConnectMode)
        .Text("ProxyServer", m_ProxyServer)
        .U16("ProxyPort", &m_ProxyPort, 8080)
        .U32("MaxReportFiles", &m_MaxReportFiles, 1000)
        .U32("MaxReportsInDatabase", &m_MaxReportsInDatabase, 1000)
        .U32("CsvReportsDelimiter", &m_CsvReportsDelimiter, ',')
        .U32("ReportsDateFormat", &m_ReportsDateFormat)
        .Int("SaveCategories", &m_SaveCategories, 1)
        .Int("SaveCompressedReports", &m_SaveCompressedReports, 1)
        .U32("TotalTasks", &m_TotalTasks)
        .U32("TotalFiles", &m_TotalFiles)
        .U64("TotalSpace", &m_TotalSpace)
        .U32("DiskSpaceError", &m_DiskSpaceError, 95)
        .U32("DiskSpaceWarning", &m_DiskSpaceWarning, 85)
        .Int("SaveErrorLog", &m_SaveErrorLog)
        .Text("ErrorLogDirectory", m_ErrorLogDirectory)
        .Int("SaveTaskLog", &m_SaveTaskLog)
        .Text("TaskLogDirectory", m_TaskLogDirectory)
        .Int("SendErrorNotifications", &m_SendErrorNotifications)
        .Text("ErrorNotificationsAddress", m_ErrorNotificationsAddress)
        .Int("SendStatusNotifications", &m_SendStatusNotifications)
        .Text("StatusNotificationsAddress", m_StatusNotificationsAddress)
        .Int("SendStatusReports", &m_SendStatusReports)
        .U32("StatusReportsInterval", &m_StatusReportsInterval, 24)
        .Text("StatusReportsAddress", m_StatusReportsAddress)
        .Text("GuiGeometry", m_GuiGeometry)
        .U32("LayoutId", &m_LayoutId)
        .U32("LastCatMode", &m_LastCatMode)
        .U32("LastRepFormat", &m_LastRepFormat)
        .U32("SearchColumns", &m_SearchColumns)
        .U32("CurrentCommandId", &m_CurrentCommandId, 0xFFFFFFFF);
}

void WPQ_ConfigUser::DescribeEmail(WPQ_MemberTable& t)
{
    // EmailPassword is not listed: it goes through WriteSecrets and ReadSecrets, and a Text entry
    // would write it in the open.
    t.Int("EnableEmail", &m_EnableEmail)
        .Text("EmailServer", m_EmailServer)
        .U16("EmailServerPort", &m_EmailServerPort, 587)
        .Text("EmailAccount", m_EmailAccount)
        .Text("EmailAddress", m_EmailAddress)
        .U32("EmailConnectMode", &m_EmailConnectMode)
        .Int("EmailSecureConnect", &m_EmailSecureConnect, 1)
        .Int("EmailLogin", &m_EmailLogin, 1);
}

void WPQ_ConfigUser::DescribeOdbc(WPQ_MemberTable& t)
{
    t.Int("EnableOdbc", &m_EnableOdbc).Text("OdbcDataSource", m_OdbcDataSource).Text("OdbcUser", m_OdbcUser);
}

void WPQ_ConfigUser::DescribeServer(WPQ_MemberTable& t)
{
    // The three ports carry no default here, as InitBaseDefaults takes them from the product
    // configuration; the two passwords go through WriteSecrets.
    t.Text("ServerUserName", m_ServerUserName)
        .U16("ServerControlPort", &m_ServerControlPort)
        .U32("ServerLogonMode", &m_ServerLogonMode, 1)
        .Int("EnableOsLogon", &m_EnableOsLogon, 1)
        .U16("WebAccessPort", &m_WebAccessPort)
        .Int("EnableWebServer", &m_EnableWebServer)
        .Int("WebEnableHttp", &m_WebEnableHttp)
        .Text("WebBindAddress", m_WebBindAddress)
        .Text("WebCertFile", m_WebCertFile)
        .Text("WebKeyFile", m_WebKeyFile)
        .U32("WebSessionTimeout", &m_WebSessionTimeout, 1800)
        .Text("WebHostNames", m_WebHostNames)
        .U32("WebConnectionsPerAddress", &m_WebConnectionsPerAddress, 32)
        .Text("ConnectHostName", m_ConnectHostName, "localhost")
        .Text("ConnectUserName", m_ConnectUserName)
        .U16("ConnectControlPort", &m_ConnectControlPort);
}

int WPQ_ConfigUser::SerializeShortcuts(ZRK_ConfigObj* obj)
{
    if (!obj) return 0;
    for (auto* item = m_shortcuts.GetHead(); item; item = item->GetNext()) {
        // All children share the name "KeyCommand", so the reader has to go by index rather than
        // by name.
        ZRK_ConfigObj* child = obj->AddConfigObj("KeyCommand");
        if (!child || !item->GetValue()->Serialize(child)) return 0;
    }
    return 1;
}

// Replaces the shortcuts only after every one has been read. They gather in a local list; on the
// first failure that list's objects are deleted and the present shortcuts stay. Fields with
// another name, or that are no objects, are passed over, and an object without any "KeyCommand"
// leaves an empty list.
int WPQ_ConfigUser::DeserializeShortcuts(ZRK_ConfigObj* obj)
{
    if (!obj) return 0;
    ZRK_List<ZRK_KeyCommand*> read;
    bool ok = true;
    for (uint32_t i = 0; ok && i < obj->GetFieldCount(); ++i) {
        ZRK_Field* field = nullptr;
        obj->GetFieldByIndex(i, &field);
        ZRK_ConfigObj* child = field->AsConfigObj();
        if (!child || !field->GetName() || strcmp(field->GetName(), "KeyCommand") != 0) continue;
        ZRK_KeyCommand* shortcut = new (std::nothrow) ZRK_KeyCommand();
        uint32_t id = 0;
        ok = shortcut && shortcut->Deserialize(child) && read.AddItemToTail(shortcut, shortcut->GetName(), &id);
        // This one is not in the list, so the clean-up below would miss it.
        if (!ok) delete shortcut;
    }
    if (!ok) {
        for (auto* item = read.GetHead(); item; item = item->GetNext())
            delete item->GetValue();
        return 0;
    }
    // The old objects are deleted before the move, since the list holds plain pointers.
    ClearShortcuts();
    m_shortcuts = std::move(read);
    return 1;
}

// Adds one child object for each part whose bit is set; the names are those ReadParts looks up.
// withSecrets decides how passwords leave: WriteSecrets handles them for mail, ODBC and server,
// and any nonzero value writes the accounts with Serialize instead of SerializePublic. It stops at
// the first failure with the earlier parts already in obj, so obj is then incomplete and must not
// be used.
int WPQ_ConfigUser::WriteParts(ZRK_ConfigObj* obj, uint32_t parts, int withSecrets)
{
    if (parts & WPQ_CFG_PART_GENERAL) {
        WPQ_MemberTable t;
        DescribeGeneral(t);
        ZRK_ConfigObj* part = obj->AddConfigObj("General");
        if (!part || !t.Write(part)) return 0;
        struct {
            const char* name;
            ZRK_LogOptions* options;
        } logs[] = {{"ErrorLogOptions", &m_errorLogOptions}, {"TaskLogOptions", &m_taskLogOptions}};
        for (auto& l : logs) {
            ZRK_ConfigObj* child = part->AddConfigObj(l.name);
            if (!child || !l.options->Serialize(child)) return 0;
        }
        struct {
            const char* name;
            ZRK_EmailOptions* options;
        } mails[] = {{"ErrorNotificationsOptions", &m_errorNotificationsOptions},
                     {"StatusNotificationsOptions", &m_statusNotificationsOptions},
                     {"StatusReportsOptions", &m_statusReportsOptions}};
        for (auto& m : mails) {
            ZRK_ConfigObj* child = part->AddConfigObj(m.name);
            if (!child || !m.options->Serialize(child)) return 0;
        }
    }
    if (parts & WPQ_CFG_PART_EMAIL) {
        WPQ_MemberTable t;
        DescribeEmail(t);
        Secret s[] = {{"EmailPassword", m_EmailPassword, sizeof(m_EmailPassword)}};
        ZRK_ConfigObj* part = obj->AddConfigObj("Email");
        if (!part || !t.Write(part) || !WriteSecrets(part, s, 1, withSecrets)) return 0;
    }
    if (parts & WPQ_CFG_PART_ODBC) {
        WPQ_MemberTable t;
        DescribeOdbc(t);
        Secret s[] = {{"OdbcPassword", m_OdbcPassword, sizeof(m_OdbcPassword)}};
        ZRK_ConfigObj* part = obj->AddConfigObj("Odbc");
        if (!part || !t.Write(part) || !WriteSecrets(part, s, 1, withSecrets)) return 0;
    }
    if (parts & WPQ_CFG_PART_SHORTCUTS) {
        ZRK_ConfigObj* part = obj->AddConfigObj("Shortcuts");
        if (!part || !SerializeShortcuts(part)) return 0;
    }
    if (parts & WPQ_CFG_PART_ADVANCED) {
        ZRK_ConfigObj* part = obj->AddConfigObj("Advanced");
        if (!part || !CopyChild(part, "AdvancedOptions", m_advancedOptions) ||
            !CopyChild(part, "ExifTags", m_exifTags) || !CopyChild(part, "ExcludeDirs", m_excludeDirs))
            return 0;
    }
    if (parts & WPQ_CFG_PART_PLUGINS) {
        ZRK_ConfigObj* part = obj->AddConfigObj("Plugins");
        // Writing m_plugins directly could store an empty or old list while its reading is put
        // off. Saving this part therefore reads the modules folders if that is still due.
        if (!part || !GetPluginList()->Serialize(part)) return 0;
    }
    if (parts & WPQ_CFG_PART_RULES) {
        ZRK_ConfigObj* part = obj->AddConfigObj("Rules");
        if (!part || !m_rules.Serialize(part)) return 0;
    }
    if (parts & WPQ_CFG_PART_INPUT_STATS) {
        ZRK_ConfigObj* part = obj->AddConfigObj("InputStats");
        if (!part || !m_inputStats.Serialize(part)) return 0;
    }
    if (parts & WPQ_CFG_PART_USERS) {
        ZRK_ConfigObj* part = obj->AddConfigObj("Users");
        if (!part || !(withSecrets ? m_users.Serialize(part) : m_users.SerializePublic(part))) return 0;
    }
    if (parts & WPQ_CFG_PART_SERVER) {
        WPQ_MemberTable t;
        DescribeServer(t);
        Secret s[] = {{"ServerPassword", m_ServerPassword, sizeof(m_ServerPassword)},
                      {"ConnectPassword", m_ConnectPassword, sizeof(m_ConnectPassword)}};
        ZRK_ConfigObj* part = obj->AddConfigObj("Server");
        if (!part || !t.Write(part) || !WriteSecrets(part, s, 2, withSecrets)) return 0;
    }
    return 1;
}

// Takes the selected parts that obj contains; a part that is missing, or a child object missing
// inside one, keeps its present values and is no error. A malformed part ends the read with 0
// after earlier parts have changed, which is why the callers try it on a scratch object first.
int WPQ_ConfigUser::ReadParts(ZRK_ConfigObj* obj, uint32_t parts)
{
    ZRK_ConfigObj* part = nullptr;
    if ((parts & WPQ_CFG_PART_GENERAL) && (part = obj->GetConfigObj("General"))) {
        WPQ_MemberTable t;
        DescribeGeneral(t);
        if (!t.Read(part)) return 0;
        ZRK_ConfigObj* child = nullptr;
        if ((child = part->GetConfigObj("ErrorLogOptions")) && !m_errorLogOptions.Deserialize(child)) return 0;
        if ((child = part->GetConfigObj("TaskLogOptions")) && !m_taskLogOptions.Deserialize(child)) return 0;
        if ((child = part->GetConfigObj("ErrorNotificationsOptions")) &&
            !m_errorNotificationsOptions.Deserialize(child))
            return 0;
        if ((child = part->GetConfigObj("StatusNotificationsOptions")) &&
            !m_statusNotificationsOptions.Deserialize(child))
            return 0;
        if ((child = part->GetConfigObj("StatusReportsOptions")) && !m_statusReportsOptions.Deserialize(child))
            return 0;
    }
    if ((parts & WPQ_CFG_PART_EMAIL) && (part = obj->GetConfigObj("Email"))) {
        WPQ_MemberTable t;
        DescribeEmail(t);
        Secret s[] = {{"EmailPassword", m_EmailPassword, sizeof(m_EmailPassword)}};
        if (!t.Read(part) || !ReadSecrets(part, s, 1)) return 0;
    }
    if ((parts & WPQ_CFG_PART_ODBC) && (part = obj->GetConfigObj("Odbc"))) {
        WPQ_MemberTable t;
        DescribeOdbc(t);
        Secret s[] = {{"OdbcPassword", m_OdbcPassword, sizeof(m_OdbcPassword)}};
        if (!t.Read(part) || !ReadSecrets(part, s, 1)) return 0;
    }
    if ((parts & WPQ_CFG_PART_SHORTCUTS) && (part = obj->GetConfigObj("Shortcuts")) && !DeserializeShortcuts(part))
        return 0;
    if ((parts & WPQ_CFG_PART_ADVANCED) && (part = obj->GetConfigObj("Advanced"))) {
        ZRK_ConfigObj* child = nullptr;
        if ((child = part->GetConfigObj("AdvancedOptions")) && !m_advancedOptions.CopyFrom(child)) return 0;
        if ((child = part->GetConfigObj("ExifTags")) && !m_exifTags.CopyFrom(child)) return 0;
        if ((child = part->GetConfigObj("ExcludeDirs")) && !m_excludeDirs.CopyFrom(child)) return 0;
    }
    if ((parts & WPQ_CFG_PART_PLUGINS) && (part = obj->GetConfigObj("Plugins"))) {
        // A list read replaces the one the defaults put off.
        SetPluginsPending(false);
        if (!m_plugins.Deserialize(part)) return 0;
    }
    if ((parts & WPQ_CFG_PART_RULES) && (part = obj->GetConfigObj("Rules")) && !m_rules.Deserialize(part)) return 0;
    if ((parts & WPQ_CFG_PART_INPUT_STATS) && (part = obj->GetConfigObj("InputStats")) &&
        !m_inputStats.Deserialize(part))
        return 0;
    if ((parts & WPQ_CFG_PART_USERS) && (part = obj->GetConfigObj("Users"))) {
        // Accounts sent without passwords keep the stored ones.
        ZRK_WpqUserList before(m_users);
        if (!m_users.Deserialize(part)) return 0;
        for (auto* item = m_users.GetHead(); item; item = item->GetNext()) {
            ZRK_WpqUser* user = item->GetValue();
            ZRK_WpqUser* old = nullptr;
            // Accounts are matched by user name: a renamed one without a password stays without.
            // The copy lives until the end of the block, so old remains valid while its password
            // is passed on.
            if (!user->IsPasswordSet() && before.GetItem(user->GetUserName(), &old) && old->IsPasswordSet())
                user->SetPassword(old->GetPassword());
        }
    }
    if ((parts & WPQ_CFG_PART_SERVER) && (part = obj->GetConfigObj("Server"))) {
        WPQ_MemberTable t;
        DescribeServer(t);
        Secret s[] = {{"ServerPassword", m_ServerPassword, sizeof(m_ServerPassword)},
                      {"ConnectPassword", m_ConnectPassword, sizeof(m_ConnectPassword)}};
        if (!t.Read(part) || !ReadSecrets(part, s, 2)) return 0;
    }
    return 1;
}

int WPQ_ConfigUser::SerializeParts(ZRK_ConfigObj* obj, uint32_t parts, int withSecrets)
{
    // LoadConfig refuses an image whose FileType is missing or different.
    if (!obj || !obj->AddField("FileType", uint32_t(WPQ_USER_CONFIG_FILE_TYPE), 0) ||
        !obj->AddField("ProductVersion", WPQ_GetProductVersion(), 0))
        return 0;
    return WriteParts(obj, parts, withSecrets);
}

// obj is read twice: on a scratch object to find faults, then on this one. The product
// configuration is taken over only after the first read has passed, and the scratch object's
// destructor wipes the passwords opened into it.
int WPQ_ConfigUser::Deserialize(WPQ_Config* config, ZRK_ConfigObj* obj, uint32_t parts)
{
    if (!obj) return 0;
    // Read into a scratch object first: either every selected part is taken
    // or nothing changes.
    std::unique_ptr<WPQ_ConfigUser> scratch(NewEmpty());
    if (!scratch || !ZRK_IsCreated(scratch.get()) || !scratch->ReadParts(obj, parts)) return 0;
    if (config) m_config = config;
    return ReadParts(obj, parts);
}

// ---- files ---------------------------------------------------------------------

int WPQ_ConfigUser::KeepDamagedFile()
{
    // For a file "u.qzc" the copy goes to "u.qzc.bak.tmp" first. When it is whole, ".bak.1"
    // becomes ".bak.2", ".bak" becomes ".bak.1" and the copy becomes ".bak". The damaged file
    // itself stays in place.
    std::string backup = std::string(m_configFileName) + ".bak";
    std::string temp = backup + ".tmp";
    // The copy is made first: the earlier backups move one place back only
    // once it is whole, the oldest of the three then going.
    ZRK_Fd in(open(m_configFileName, O_RDONLY | O_CLOEXEC));
    if (!in.IsOpen()) return 0;
    ZRK_Fd out(open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    bool ok = out.IsOpen();
    char buffer[65536];
    ssize_t n = 0;
    // A short write counts as a failure, which keeps the earlier backups as they are.
    while (ok && (n = read(in.Get(), buffer, sizeof(buffer))) > 0)
        ok = write(out.Get(), buffer, static_cast<size_t>(n)) == n;
    // n is 0 only at the end of the file; a read error leaves -1. fsync comes before the renames,
    // so that the final name does not stand for data that never reached the disk.
    ok = ok && n == 0 && fsync(out.Get()) == 0;
    // Close stands first, so it runs even when ok is already false.
    ok = out.Close() && ok;
    // From the oldest down, so that no rename overwrites a backup still to be moved. A missing one
    // (ENOENT) is normal until three exist.
    for (int i = kBackupsKept - 1; ok && i > 0; --i) {
        const std::string older = backup + (i > 1 ? "." + std::to_string(i - 1) : "");
        if (rename(older.c_str(), (backup + "." + std::to_string(i)).c_str()) != 0 && errno != ENOENT) ok = false;
    }
    ok = ok && rename(temp.c_str(), backup.c_str()) == 0;
    if (!ok) unlink(temp.c_str());
    if (ok) m_damagedCopy = backup;
    return ok ? 1 : 0;
}

// Loads the file, or makes it on a first start. The image must pass the load, the file type check
// and a trial read on a scratch object before the settings change; only then come the defaults and
// the real read. A refused file therefore leaves the present settings alone, apart from m_config
// and m_damagedCopy.
int WPQ_ConfigUser::LoadConfig(WPQ_Config* config, uint32_t* err)
{
    if (config) m_config = config;
    m_damagedCopy.clear();
    if (!m_configFileName[0]) {
        if (err) *err = ZRK_ERR_INVALID_ARG;
        return 0;
    }
    struct stat st;
    if (stat(m_configFileName, &st) != 0 && errno == ENOENT) {
        if (!InitDefConfig(m_config)) return 0;
        // Set after InitDefConfig and before the save, so that the file records it too.
        m_firstStart = 1;
        return SaveConfig(err);
    }
    ZRK_ConfigObj obj("UserConfig");
    uint32_t code = 0;
    std::unique_ptr<WPQ_ConfigUser> scratch(NewEmpty());
    uint32_t fileType = 0;
    bool ok = obj.Load(m_configFileName, ZRK_GetDck(), &code);
    if (ok && (!obj.GetField("FileType", &fileType) || fileType != WPQ_USER_CONFIG_FILE_TYPE)) {
        ok = false;
        code = ZRK_ERR_BAD_FORMAT;
    }
    if (ok && (!scratch || !scratch->ReadParts(&obj, WPQ_CFG_PART_ALL))) {
        ok = false;
        code = ZRK_ERR_BAD_FORMAT;
    }
    if (!ok) {
        // A failure without a code must not reach the caller as 0.
        if (!code) code = ZRK_ERR_BAD_FORMAT;
        // Only a damaged file is kept aside for the reset that follows; a
        // file that could not be read (permission, I/O), or one larger than
        // a configuration may be, is left alone.
        if (ZRK_IsDamageError(code)) KeepDamagedFile();
        if (code == uint32_t(EFBIG))
            ZRK_GetReportFunction(__FILE__, __LINE__)(
                ZRK_LEVEL_ERROR,
                "The user configuration file %s is larger than a configuration may be (%llu MiB): it is refused "
                "and left as it is",
                m_configFileName, static_cast<unsigned long long>(ZRK_ConfigLimits().maxImageSize >> 20));
        else
            ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "WPQ_ConfigUser::LoadConfig: %s - %s",
                                                      ZRK_GetErrorDescr(code), m_configFileName);
        if (err) *err = code;
        return 0;
    }
    // The defaults go in first, so a part that the file lacks gets its defaults and not the values
    // of an earlier load.
    if (!InitDefConfig(m_config)) return 0;
    // The plug-ins are those installed now (InitDefConfig put their reading
    // off, ResolvePlugins); the stored list stands only when no modules
    // folder gives any.
    bool pending = PluginsPending();
    if (!ReadParts(&obj, WPQ_CFG_PART_ALL)) return 0;
    // ReadParts clears the mark when the file has a "Plugins" part. Put back, it lets the next
    // GetPluginList replace the stored list with the installed modules.
    SetPluginsPending(pending);
    // The file written on the first start holds 1, so the value just read has to be overwritten.
    m_firstStart = 0;
    return 1;
}

int WPQ_ConfigUser::SaveConfig()
{
    return SaveConfig(nullptr);
}

// BeginSave stamps the object before it is serialised, so the new save time is in the image. If
// the write fails, the old time is put back.
int WPQ_ConfigUser::SaveConfig(uint32_t* err)
{
    uint64_t saved = 0;
    if (!BeginSave(&saved, err)) return 0;
    ZRK_ConfigObj obj("UserConfig");
    if (!SerializeParts(&obj, WPQ_CFG_PART_ALL, 1) || !obj.Save(m_configFileName, ZRK_GetDck(), err)) {
        m_saveTime = saved;
        return 0;
    }
    return 1;
}

// Loads the configuration or, if the file is damaged, replaces it with the defaults. LoadConfig
// has by then tried to keep a copy of the bad file, which SaveConfig overwrites here. wasReset
// becomes 1 before the reset is tried and stays 1 if it fails; the return value tells whether the
// settings can be used.
int WPQ_ConfigUser::LoadOrReset(WPQ_Config* config, int* wasReset)
{
    if (wasReset) *wasReset = 0;
    uint32_t err = 0;
    if (LoadConfig(config, &err)) return 1;
    if (!ZRK_IsDamageError(err)) {
        // Unreadable is not damaged: resetting would overwrite a file that
        // may be whole, so the start fails with the reason instead.
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "Unable to load user configuration file. %s",
                                                  ZRK_GetErrorDescr(err));
        return 0;
    }
    ZRK_GetReportFunction(__FILE__, __LINE__)(
        ZRK_LEVEL_WARNING,
        "User configuration file is corrupted.\nReseting the current user profile to the default configuration.");
    if (wasReset) *wasReset = 1;
    // Init names the file again from the remembered suffix, InitDefConfig replaces the settings,
    // and only then does SaveConfig write them to that name.
    if (!Init(config, m_suffix) || !InitDefConfig(config) || !SaveConfig()) {
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "Unable to reset user configuration file.");
        return 0;
    }
    return 1;
}
