#pragma once
// Base of every command: what each has (id, name, keyboard shortcut, rules,
// excluded directories) and the performance interface.
//
// Copies are deep: the rule list, the excluded directories and every
// embedded list are copied, so a copy and its source may both be destroyed.
// Text setters refuse (return 0, field unchanged) a text that does not fit
// its buffer; a path is never cut.
//
// The serialised form and the XML form are fields and attributes named after
// the accessors ("Id", "Name", "Shortcut", ...), with the rules as a child
// "SearchRules" and the excluded directories as a child "ExcludeDirs" whose
// fields are named by the directories.
#include "ZRK_ConfigObj.h"
#include "ZRK_List.h"
#include "ZRK_String.h"
#include "rules/ZRK_SearchRuleList.h"

#include <string>
#include <vector>

class WPQ_ConfigUser;
struct WPQ_FieldDesc;

// Performance modes.
enum : uint32_t { WPQ_PERF_FULL = 0, WPQ_PERF_MEDIUM = 1, WPQ_PERF_LOW = 2 };

// Input types of a command's inputs list.
enum : uint32_t { WPQ_INPUT_DIRECTORY = 0, WPQ_INPUT_FILE = 1 };

class WPQ_Command : public ZRK_Object
{
  public:
    explicit WPQ_Command(WPQ_ConfigUser* userConfig);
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

    virtual int Serialize(ZRK_ConfigObj* object);
    virtual int Deserialize(ZRK_ConfigObj* object);
    // Stores the mode and sets the file and block delays by it.
    virtual void SetPerfMode(uint32_t mode) = 0;
    virtual uint32_t GetPerfMode() = 0;
    virtual uint32_t GetFileDelay() = 0;
    virtual uint32_t GetBlockDelay() = 0;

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
    static int DeserializeInputs(ZRK_List<uint32_t>* inputs, const ZRK_ConfigObj* object);
    static int ExportInputs(const ZRK_List<uint32_t>* inputs, pugi::xml_node& element);
    static int ImportInputs(ZRK_List<uint32_t>* inputs, const pugi::xml_node& element);

  protected:
    // The base part as XML: attributes on element, rules and excluded directories as children.
    int ExportBaseXml(pugi::xml_node& element);
    int ImportBaseXml(const pugi::xml_node& element);
    WPQ_ConfigUser* GetUserConfig() const { return m_userConfig; }

  private:
    uint32_t m_id = 0;
    char m_name[ZRK_NAME_SIZE] = {};
    char m_shortcut[ZRK_NAME_SIZE] = {};
    int m_deleteAfterFinish = 0;
    ZRK_SearchRuleList m_searchRules;
    ZRK_ConfigObj m_excludeDirs;
    WPQ_ConfigUser* m_userConfig; // the configuration the command belongs to; not owned
};
