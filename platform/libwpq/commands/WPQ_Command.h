#pragma once
// Base of every command: what each has (id, name, keyboard shortcut, rules,
// excluded directories), the performance mode with its delays, and the
// settings of the commands whose runs make a report (classification,
// disk-space analysis, search): scan and report options, saving and mailing
// the report after every run, and the figures of the last run. Copy and
// delete commands leave those at their defaults.
//
// Copies are deep: the rule list, the excluded directories and every
// embedded list are copied, so a copy and its source may both be destroyed.
// Text setters refuse (return 0, field unchanged) a text that does not fit
// its buffer; a path is never cut.
//
// The serialised form and the XML form are fields and attributes named after
// the accessors ("Id", "Name", "Shortcut", ...), with the rules as a child
// "SearchRules" and the excluded directories as a child "ExcludeDirs" whose
// fields are named by the directories. The shared settings are written by
// each command's own field table (m_shared), those it stores in its order.
#include "ZRK_ConfigNode.h"
#include "ZRK_ConfigObj.h"
#include "ZRK_List.h"
#include "ZRK_String.h"
#include "base/WPQ_FieldLines.h"
#include "commands/ZRK_EmailOptions.h"
#include "rules/ZRK_SearchRuleList.h"

#include <string>
#include <vector>

class WPQ_ConfigUser;
class ZRK_ConfigSink;
struct WPQ_FieldDesc;

// Performance modes.
enum : uint32_t { WPQ_PERF_FULL = 0, WPQ_PERF_MEDIUM = 1, WPQ_PERF_LOW = 2 };

// Input types of a command's inputs list.
enum : uint32_t { WPQ_INPUT_DIRECTORY = 0, WPQ_INPUT_FILE = 1 };

// The field descriptors (WPQ_FieldTable.h) of the save and mail settings,
// in the order the commands that store them write them.
#define WPQ_COMMAND_SAVE_FIELDS(C)                                                                                     \
    WPQ_FIELD(C, "SaveReport", WPQ_FIELD_INT, m_shared.saveReport),                                                    \
        WPQ_FIELD(C, "SaveReportFormat", WPQ_FIELD_U32, m_shared.saveReportFormat),                                    \
        WPQ_FIELD(C, "SaveReportFile", WPQ_FIELD_TEXT, m_shared.saveReportFile),                                       \
        WPQ_FIELD(C, "SendReport", WPQ_FIELD_INT, m_shared.sendReport),                                                \
        WPQ_FIELD(C, "SendReportFormat", WPQ_FIELD_U32, m_shared.sendReportFormat),                                    \
        WPQ_FIELD(C, "SendReportAddress", WPQ_FIELD_TEXT, m_shared.sendReportAddress)

class WPQ_Command : public ZRK_Object
{
  public:
    // mediumFileDelay: the file delay of the medium performance mode, 1
    // for commands that scan, 5 for those that copy, delete or search.
    explicit WPQ_Command(WPQ_ConfigUser* userConfig, uint32_t mediumFileDelay = 1);
    WPQ_Command(const WPQ_Command& other);
    WPQ_Command& operator=(const WPQ_Command& other);
    ~WPQ_Command() override = default;

    uint32_t GetId() const { return m_id; }
    void SetId(uint32_t id) { m_id = id; }
    const char* GetName() const { return m_name; }
    int SetName(const char* name);
    const char* GetShortcut() const { return m_shortcut; }
    int SetShortcut(const char* key);
    int GetDeleteCommandAfterFinish() const { return m_deleteAfterFinish; }
    void SetDeleteCommandAfterFinish(int flag) { m_deleteAfterFinish = flag; }
    ZRK_SearchRuleList* GetSearchRules() { return &m_searchRules; }
    ZRK_ConfigObj* GetExcludeDirs() { return &m_excludeDirs; }
    // Adds a directory the scans of this command leave out (once; a path is
    // refused when it does not fit 4095 bytes).
    int AddExcludeDir(const char* path);

    // The tree form is the sink form written into object (ZRK_ConfigTreeSink).
    virtual int Serialize(ZRK_ConfigObj* object);
    virtual int Serialize(ZRK_ConfigSink& sink);
    // Starts loading what WPQ_Command::Serialize reads (WPQ_Prefetch).
    void PrefetchBase() const;
    virtual int Deserialize(ZRK_ConfigObj* object);
    // The base part read from a node (objects or an image read in place).
    int Deserialize(ZRK_ConfigNode object);
    // The all-or-nothing read of a command class C that reads straight into
    // itself with DeserializeNew (which leaves a command part read on 0): the
    // object is read into a copy, which replaces the command on success.
    template <class C> static int DeserializeStaged(C* command, ZRK_ConfigObj* object)
    {
        if (!object) return 0;
        C read(*command);
        if (!read.DeserializeNew(object)) return 0;
        *command = read;
        return 1;
    }
    // Stores any mode and sets the file and block delays by it: medium gives
    // the command's medium file delay and 1, low 50 and 20, any other 0 and 0.
    virtual void SetPerfMode(uint32_t mode);
    virtual uint32_t GetPerfMode() { return m_shared.perfMode; }
    virtual uint32_t GetFileDelay() { return m_shared.fileDelay; }
    void SetFileDelay(uint32_t delay) { m_shared.fileDelay = delay; }
    virtual uint32_t GetBlockDelay() { return m_shared.blockDelay; }
    void SetBlockDelay(uint32_t delay) { m_shared.blockDelay = delay; }

    // ---- inputs: value = input type (0 directory, 1 file), name = path ----
    ZRK_List<uint32_t>* GetInputs() { return &m_inputs; }
    // Appends an input (duplicates are not refused here); 0 for a path that does not fit.
    int AddInput(uint32_t type, const char* path) { return AddInput(&m_inputs, type, path); }
    int AddInputDir(const char* path) { return AddInput(WPQ_INPUT_DIRECTORY, path); }
    // Directories (type 0) into dirs and every other input into files; 1.
    int GetInputCounts(uint32_t* dirs, uint32_t* files) const;

    // ---- threads (0: the scanner chooses; the kinds name the scanner count apart) --
    uint32_t GetMaxScanThreads() const { return m_shared.maxScanThreads; }
    void SetMaxScanThreads(uint32_t n) { m_shared.maxScanThreads = n; }
    uint32_t GetStreamCount() const { return m_shared.streamCount; }
    void SetStreamCount(uint32_t n) { m_shared.streamCount = n; }

    // ---- scan and report settings ----------------------------------------
    // Text setters refuse a text that does not fit (0, field unchanged); a
    // null text is empty.
    uint32_t GetDirScanMode() const { return m_shared.dirScanMode; }
    void SetDirScanMode(uint32_t mode) { m_shared.dirScanMode = mode; }
    // The order of a report's entries (for an analysis ZRK_SIZE_SORT_BY_*).
    uint32_t GetSortingMode() const { return m_shared.sortingMode; }
    void SetSortingMode(uint32_t mode) { m_shared.sortingMode = mode; }
    uint32_t GetDscMode() const { return m_shared.dscMode; }
    void SetDscMode(uint32_t mode) { m_shared.dscMode = mode; }
    uint32_t GetReportLevels() const { return m_shared.reportLevels; }
    void SetReportLevels(uint32_t n) { m_shared.reportLevels = n; }
    uint32_t GetReportHistory() const { return m_shared.reportHistory; }
    void SetReportHistory(uint32_t n) { m_shared.reportHistory = n; }
    uint32_t GetExportLevels() const { return m_shared.exportLevels; }
    void SetExportLevels(uint32_t n) { m_shared.exportLevels = n; }
    uint32_t GetExportPerLevel() const { return m_shared.exportPerLevel; }
    void SetExportPerLevel(uint32_t n) { m_shared.exportPerLevel = n; }
    int GetShowUsers() const { return m_shared.showUsers; }
    void SetShowUsers(int flag) { m_shared.showUsers = flag; }
    const char* GetReportTitle() const { return m_shared.reportTitle; }
    int SetReportTitle(const char* title) { return SetWhole(m_shared.reportTitle, title); }
    const char* GetHostName() const { return m_shared.hostName; }
    int SetHostName(const char* name) { return SetWhole(m_shared.hostName, name); }

    // ---- the report after every run: saved to a file, mailed -------------
    int GetSaveReport() const { return m_shared.saveReport; }
    void SetSaveReport(int flag) { m_shared.saveReport = flag; }
    uint32_t GetSaveReportFormat() const { return m_shared.saveReportFormat; }
    void SetSaveReportFormat(uint32_t format) { m_shared.saveReportFormat = format; }
    const char* GetSaveReportFile() const { return m_shared.saveReportFile; }
    int SetSaveReportFile(const char* path) { return SetWhole(m_shared.saveReportFile, path); }
    int GetSendReport() const { return m_shared.sendReport; }
    void SetSendReport(int flag) { m_shared.sendReport = flag; }
    uint32_t GetSendReportFormat() const { return m_shared.sendReportFormat; }
    void SetSendReportFormat(uint32_t format) { m_shared.sendReportFormat = format; }
    const char* GetSendReportAddress() const { return m_shared.sendReportAddress; }
    int SetSendReportAddress(const char* address) { return SetWhole(m_shared.sendReportAddress, address); }
    ZRK_EmailOptions* GetSendReportOptions() { return &m_sendReportOptions; }

    // ---- the last run ----------------------------------------------------
    uint32_t GetLastTaskId() const { return m_shared.lastTaskId; }
    void SetLastTaskId(uint32_t id) { m_shared.lastTaskId = id; }
    uint32_t GetLastReportId() const { return m_shared.lastReportId; }
    void SetLastReportId(uint32_t id) { m_shared.lastReportId = id; }
    const char* GetLastStartDate() const { return m_shared.lastStartDate; }
    int SetLastStartDate(const char* date) { return SetWhole(m_shared.lastStartDate, date); }
    const char* GetLastStartTime() const { return m_shared.lastStartTime; }
    int SetLastStartTime(const char* time) { return SetWhole(m_shared.lastStartTime, time); }
    uint32_t GetTotalFiles() const { return m_shared.totalFiles; }
    void SetTotalFiles(uint32_t n) { m_shared.totalFiles = n; }
    uint64_t GetTotalSpace() const { return m_shared.totalSpace; }
    void SetTotalSpace(uint64_t bytes) { m_shared.totalSpace = bytes; }
    // Records the start of a run: the task id, today's date and the time.
    void UpdateTaskData(uint32_t taskId);

    // "FULL", "MEDIUM", "LOW", else "INV".
    static const char* GetPerfModeName(uint32_t mode);
    // "HTML", "TEXT", "CSV", "QZR", "SQL", "XML", "PDF", else "INV".
    static const char* GetReportFormatName(uint32_t format);
    // The delays of a mode: 1 medium gives mediumFileDelay and 1, 2 low 50 and
    // 20, any other 0 and 0.
    static void GetPerfDelays(uint32_t mode, uint32_t mediumFileDelay, uint32_t* fileDelay, uint32_t* blockDelay);

    // Inputs lists: value = input type, name = path.
    static int AddInput(ZRK_List<uint32_t>* inputs, uint32_t type, const char* path);
    // Appends copies of the items of src to dst (duplicates skipped).
    static int AddInputs(ZRK_List<uint32_t>* dst, const ZRK_List<uint32_t>* src);
    // Makes dst a copy of src.
    static int CopyInputs(ZRK_List<uint32_t>* dst, const ZRK_List<uint32_t>* src);
    static int IsInputExists(const ZRK_List<uint32_t>* inputs, uint32_t type, const char* path);
    // The input paths joined with "; ", at most maxInputs of them then "...".
    static int BuildInputDescription(const ZRK_List<uint32_t>* inputs, uint32_t maxInputs, char* buffer, uint32_t size);
    // 32 hex digits of the SHA-256 of the sorted input paths: the same inputs
    // in any order give the same signature (reports group their history by
    // it). 0 with an empty buffer when it cannot be computed.
    static int BuildInputSignature(std::vector<std::string> paths, char* buffer, uint32_t size);
    static int BuildInputSignature(const ZRK_List<uint32_t>* inputs, char* buffer, uint32_t size);
    static int SerializeInputs(const ZRK_List<uint32_t>* inputs, ZRK_ConfigObj* object);
    static int SerializeInputs(const ZRK_List<uint32_t>* inputs, ZRK_ConfigSink& sink);
    static int DeserializeInputs(ZRK_List<uint32_t>* inputs, const ZRK_ConfigObj* object);
    static int DeserializeInputs(ZRK_List<uint32_t>* inputs, ZRK_ConfigNode object);
    static int ExportInputs(const ZRK_List<uint32_t>* inputs, pugi::xml_node& element);
    static int ImportInputs(ZRK_List<uint32_t>* inputs, const pugi::xml_node& element);

  protected:
    // The base part as XML: attributes on element, rules and excluded directories as children.
    int ExportBaseXml(pugi::xml_node& element);
    int ImportBaseXml(const pugi::xml_node& element);
    // The forms of a command whose own settings are one field table and its
    // inputs: the base part, the fields of self (the object the table
    // describes: this command as its own class), the inputs ("Inputs" child;
    // "Input" elements under the element name in XML). The reads leave the
    // command part read on 0.
    int WriteTable(const WPQ_FieldDesc* fields, size_t count, const void* self, ZRK_ConfigSink& sink);
    void PrefetchTable(const WPQ_FieldLines& lines, const void* self) const;
    int ReadTable(const WPQ_FieldDesc* fields, size_t count, void* self, ZRK_ConfigNode object);
    // The reading of a command's record in one walk over its children: the
    // base part, then the fields of self's table, and the children named in
    // parts (the objects a command writes after its table) into found, one
    // per part. Leaves the command part read on 0.
    int ReadRecord(const WPQ_FieldDesc* fields, size_t count, void* self, ZRK_ConfigNode object,
                   const char* const* parts, size_t partCount, ZRK_ConfigNode* found);
    int ExportTable(const WPQ_FieldDesc* fields, size_t count, const void* self, const char* name,
                    pugi::xml_node& parent);
    int ImportTable(const WPQ_FieldDesc* fields, size_t count, void* self, const pugi::xml_node& element);
    WPQ_ConfigUser* GetUserConfig() const { return m_userConfig; }
    // Copies text whole into field (null: empty); 0 and field unchanged when it does not fit.
    template <size_t N> static int SetWhole(char (&field)[N], const char* text)
    {
        if (text && strnlen(text, N) >= N) return 0;
        return ZRK_SetPath(field, text);
    }

    // The plain settings every command carries; the derived commands set
    // their defaults in their constructors and name the ones they store in
    // their field tables (WPQ_FIELD(C, "PerfMode", WPQ_FIELD_U32, m_shared.perfMode)).
    struct Shared {
        uint32_t perfMode = WPQ_PERF_FULL;
        uint32_t fileDelay = 0;
        uint32_t blockDelay = 0;
        uint32_t maxScanThreads = 0;
        uint32_t streamCount = 0;
        uint32_t dirScanMode = 0;
        uint32_t sortingMode = 0;
        uint32_t dscMode = 0;
        uint32_t reportLevels = 0;
        uint32_t reportHistory = 0;
        uint32_t exportLevels = 0;
        uint32_t exportPerLevel = 0;
        int showUsers = 0;
        char reportTitle[ZRK_NAME_SIZE];
        char hostName[ZRK_NAME_SIZE];
        int saveReport = 0;
        uint32_t saveReportFormat = 0;
        char saveReportFile[ZRK_PATH_SIZE];
        int sendReport = 0;
        uint32_t sendReportFormat = 0;
        char sendReportAddress[ZRK_NAME_SIZE];
        uint32_t lastTaskId = 0xFFFFFFFF;
        uint32_t lastReportId = 0xFFFFFFFF;
        char lastStartDate[ZRK_DATE_SIZE];
        char lastStartTime[ZRK_DATE_SIZE];
        uint32_t totalFiles = 0;
        uint64_t totalSpace = 0;
        // A text buffer is only terminated, not filled: the 4096-byte paths
        // of a classification command and its parts are 32 of its 41 KB, its
        // names most of the rest, and filling them was most of the cost of
        // making the commands of a list read from the wire. Only the text up
        // to its NUL is ever read; a copy may copy the bytes after it, which
        // nothing reads either.
        Shared()
        {
            for (char* text : {reportTitle, hostName, saveReportFile, sendReportAddress, lastStartDate, lastStartTime})
                text[0] = '\0';
        }
    };
    Shared m_shared;
    ZRK_EmailOptions m_sendReportOptions;
    ZRK_List<uint32_t> m_inputs;

  private:
    // The base part from its fields, found in the order of kBaseFields. Its
    // rules are read into a list of their own that replaces the command's
    // once every field is read, or, inPlace, straight into the command's: a
    // command read whole (ReadRecord) is thrown away when it fails, so the
    // copy of its three rule lists would be work for nothing.
    int DeserializeBase(const ZRK_ConfigNode* found, bool inPlace);

    uint32_t m_id = 0;
    char m_name[ZRK_NAME_SIZE];     // terminated by the constructor (see Shared)
    char m_shortcut[ZRK_NAME_SIZE]; // the same
    int m_deleteAfterFinish = 0;
    ZRK_SearchRuleList m_searchRules;
    ZRK_ConfigObj m_excludeDirs;
    WPQ_ConfigUser* m_userConfig; // the configuration the command belongs to; not owned
    uint32_t m_mediumFileDelay;
};
