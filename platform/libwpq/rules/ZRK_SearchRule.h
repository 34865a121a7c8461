#pragma once
// Base of every search rule: a rule compares one property of a file with a
// value by an operator.
//
// Every kind keeps its settings in the same parameter set (operator, two
// texts, two numbers, a unit and flags), so one serialised form, one XML form
// and one descriptor text serve all kinds; each kind says what its parameters
// mean and how they are compared.
//
// Life of a rule: create it through ZRK_SearchRuleFactory (or a rule list's
// AddRule), set its parameters, then Init once. Init checks the parameters and
// compiles them (patterns, time intervals, folded texts); Match and DoProcess
// then only read the compiled state, so one initialised rule may be evaluated
// by many threads at once. Changing a parameter drops the compiled state: call
// Init again before the next evaluation. A copy takes the parameters, not the
// compiled state nor the parent.
#include "ZRK_Object.h"
#include "ZRK_String.h"
#include "rules/WPQ_FileView.h"

#include <cstddef>
#include <cstdint>

class ZRK_SearchRuleList;
class ZRK_ConfigObj;
class ZRK_ConfigNode;
class ZRK_ConfigSink;
class ZRK_Event;
class WPQ_Config;
class WPQ_ConfigUser;
namespace pugi
{
class xml_node;
}

// Operators (ZRK_SearchRule::GetOpDescriptor names them).
enum : uint32_t {
    ZRK_RULE_OP_EQ = 0,
    ZRK_RULE_OP_LT = 1,
    ZRK_RULE_OP_GT = 2,
    ZRK_RULE_OP_LE = 3,
    ZRK_RULE_OP_GE = 4,
    ZRK_RULE_OP_IN = 5,
    ZRK_RULE_OP_NI = 6,
    ZRK_RULE_OP_NE = 7,
    ZRK_RULE_OP_BW = 8,
    ZRK_RULE_OP_NB = 9,
    ZRK_RULE_OP_CS = 10,
    ZRK_RULE_OP_NC = 11,
    ZRK_RULE_OP_EW = 12,
    ZRK_RULE_OP_NS = 13,
    ZRK_RULE_OP_TODAY = 14,
    ZRK_RULE_OP_WEEK = 15,
    ZRK_RULE_OP_MONTH = 16,
    ZRK_RULE_OP_YEAR = 17,
    ZRK_RULE_OP_FUTURE = 18,
    ZRK_RULE_OP_REGEX = 19,
    ZRK_RULE_OP_WILDCARD = 20,
    ZRK_RULE_OP_EMPTY = 21,
    ZRK_RULE_OP_NOTEMPTY = 22,
    ZRK_RULE_OP_COUNT = 23,
};

// Rule kinds (codes of the rule factory).
enum : uint32_t {
    ZRK_RULE_NESTED = 0,     // a nested rule list
    ZRK_RULE_FILE_NAME = 1,  // the entry's name
    ZRK_RULE_FILE_PATH = 2,  // the directory path holding the entry
    ZRK_RULE_FULL_NAME = 3,  // directory path + "/" + name
    ZRK_RULE_DIR_NAME = 4,   // the name of the directory holding the entry
    ZRK_RULE_BASE_NAME = 5,  // the name without its extension
    ZRK_RULE_EXTENSION = 6,  // one of up to 8 extensions
    ZRK_RULE_SIZE = 7,       // size in bytes, KB, MB, GB, TB
    ZRK_RULE_ACCESS_AGE = 8, // age in days, weeks, months, years
    ZRK_RULE_CREATION_AGE = 9,
    ZRK_RULE_MODIFICATION_AGE = 10,
    ZRK_RULE_ATTRIBUTES = 11,  // attribute bits
    ZRK_RULE_BINARY = 12,      // a byte pattern in the content
    ZRK_RULE_TEXT = 13,        // a text string in the content
    ZRK_RULE_CATEGORY = 14,    // the category of a classification plug-in
    ZRK_RULE_ACCESS_DATE = 15, // calendar date "YYYY/MM/DD" (MM, DD may be 00)
    ZRK_RULE_CREATION_DATE = 16,
    ZRK_RULE_MODIFICATION_DATE = 17,
    ZRK_RULE_EXIF_TAG = 18,       // an image tag value
    ZRK_RULE_OWNER = 21,          // owner name
    ZRK_RULE_DIRECTORY = 24,      // the directory holding the entry, or one above it
    ZRK_RULE_PATH_COMPONENT = 25, // any component of the path
    ZRK_RULE_NAME_LENGTH = 26,    // length of the name in bytes
    ZRK_RULE_ACCESS_HOUR = 28,    // local time of day "HH:MM:SS"
    ZRK_RULE_CREATION_HOUR = 29,
    ZRK_RULE_MODIFICATION_HOUR = 30,
};

// Units of the size rule and of the age rules.
enum : uint32_t {
    ZRK_RULE_UNIT_BYTES = 0,
    ZRK_RULE_UNIT_KB = 1,
    ZRK_RULE_UNIT_MB = 2,
    ZRK_RULE_UNIT_GB = 3,
    ZRK_RULE_UNIT_TB = 4,
    ZRK_RULE_UNIT_DAYS = 0,
    ZRK_RULE_UNIT_WEEKS = 1,
    ZRK_RULE_UNIT_MONTHS = 2,
    ZRK_RULE_UNIT_YEARS = 3,
};

// Rule flags.
enum : uint32_t {
    ZRK_RULE_FLAG_IGNORE_CASE = 0x1,  // texts compare with ASCII letters folded
    ZRK_RULE_FLAG_SIZE_ON_DISK = 0x2, // the size rule compares the allocated size
};

// Limits of the text parameters; longer texts are refused, never cut.
enum : uint32_t {
    ZRK_RULE_NAME_SIZE = 64,
    ZRK_RULE_TEXT_SIZE = ZRK_PATH_SIZE,
    ZRK_RULE_TEXT2_SIZE = ZRK_NAME_SIZE,
};

// Outcome of one DoProcess.
struct tagZRK_SEARCH_RESULT {
    uint32_t matched = 0;  // 1 when the file matched
    uint32_t ruleId = 0;   // the rule that decided
    uint64_t position = 0; // for content rules: where the pattern was found
};

// Per-evaluation scratch of one thread: the stop event and what went wrong.
struct WPQ_MatchState {
    ZRK_Event* stop = nullptr;
    uint32_t err = 0;      // the first error met (an unreadable file, a stop)
    uint64_t position = 0; // set by content rules on a match
};

class ZRK_SearchRule : public ZRK_Object
{
  public:
    explicit ZRK_SearchRule(uint32_t ruleType);
    ZRK_SearchRule(const ZRK_SearchRule& other);
    ZRK_SearchRule& operator=(const ZRK_SearchRule& other);
    ~ZRK_SearchRule() override = default;

    uint32_t GetRuleId() const { return m_ruleId; }
    void SetRuleId(uint32_t id) { m_ruleId = id; }
    uint32_t GetRuleType() const { return m_ruleType; }
    void SetRuleType(uint32_t type) { m_ruleType = type; }
    const char* GetRuleName() const { return m_ruleName; }
    // 0 (the name unchanged) when the name does not fit 63 bytes.
    int SetRuleName(const char* name);
    ZRK_SearchRuleList* GetParent() const { return m_parent; }
    void SetParent(ZRK_SearchRuleList* parent) { m_parent = parent; }

    // Parameters. Text setters refuse (return 0, nothing changed) a text that
    // does not fit; every setter drops the compiled state.
    uint32_t GetOperator() const { return m_operator; }
    void SetOperator(uint32_t op);
    const char* GetValue() const { return m_value; }
    int SetValue(const char* text);
    const char* GetValue2() const { return m_value2; }
    int SetValue2(const char* text);
    uint64_t GetNumber1() const { return m_number1; }
    void SetNumber1(uint64_t value);
    uint64_t GetNumber2() const { return m_number2; }
    void SetNumber2(uint64_t value);
    uint32_t GetUnits() const { return m_units; }
    void SetUnits(uint32_t units);
    uint32_t GetFlags() const { return m_flags; }
    void SetFlags(uint32_t flags);
    int IsReady() const { return m_ready; }

    // Operator vocabulary: display text, keyword ("" above 22), negated ones.
    static const char* GetOpDescriptor(uint32_t op);
    static const char* GetOpDescriptorEx(uint32_t op);
    static int IsNotOperator(uint32_t op);
    // The operator of a keyword ("EQ", "REGEX", ...), or ZRK_RULE_OP_COUNT.
    static uint32_t GetOpByKeyword(const char* keyword);

    // Readable text of the rule, e.g. "File Size Greater Than 10 MB".
    virtual int BuildDescription(char* buffer, uint32_t size);
    // One-line text of the parameters that Init(const char*) reads back.
    virtual int BuildRuleDescriptor(char* buffer, uint32_t size);
    // Text id of the rule within its top list: "R" for a top list, then
    // ".<rule id>" for each level down ("R.3.1"); length gets its length.
    virtual int BuildFullId(char* buffer, uint32_t size, uint32_t* length);
    // Finds the rule that a full id names; length is how much of the id the
    // callers above have already consumed (0 at the top).
    virtual int GetRuleById(const char* id, uint32_t length, ZRK_SearchRule** rule);
    // Checks and compiles the parameters; 1 when the rule can be evaluated.
    // A rule that cannot is reported at level 5 with the reason.
    virtual int Init(WPQ_Config* config, WPQ_ConfigUser* userConfig, ZRK_ConfigObj* params);
    // Sets the parameters from a descriptor text (BuildRuleDescriptor); does not compile.
    virtual int Init(const char* text);
    // The tree form is the sink form written into object (ZRK_ConfigTreeSink).
    virtual int Serialize(ZRK_ConfigObj* object);
    virtual int Serialize(ZRK_ConfigSink& sink);
    // Starts loading what this class's Serialize reads (WPQ_Prefetch).
    void PrefetchImage() const;
    int Deserialize(ZRK_ConfigObj* object);
    // The same from a node read from objects or from an image in place.
    virtual int Deserialize(ZRK_ConfigNode object);
    // The rule as the attributes of an element named "Rule" (under parent on export).
    virtual int ImportXml(const pugi::xml_node& element);
    virtual int ExportXml(pugi::xml_node& parent);
    // Evaluates the rule on a file; 1 when the rule could be evaluated (the
    // outcome in result), 0 with err set when it could not (not initialised,
    // an unreadable file, a stop).
    virtual int DoProcess(const WPQ_FileView* file, ZRK_Event* stop, uint32_t flags, tagZRK_SEARCH_RESULT* result,
                          uint32_t* err);
    // Adds the WPQ_FILE_INFO_* bits that evaluation reads.
    virtual void GetFileInfoFlags(uint32_t* flags);
    // 1 when the parameters make a usable rule; else 0 and the reason in buffer.
    virtual int IsValid(char* buffer, uint32_t size);
    // 1 when the outcome depends only on the directory of the entry.
    virtual int IsForDirsOnly();

    // The engine's entry: 1 match, 0 no match, -1 could not evaluate (the
    // reason in state.err). Only on an initialised rule; never allocates.
    virtual int Match(const WPQ_FileView& file, WPQ_MatchState& state) const = 0;
    // A new rule of the same kind with the same parameters (not initialised), or null.
    virtual ZRK_SearchRule* Clone() const;
    // Relative cost of Match: 0 metadata only, 1 owner lookups, 2 reads content.
    virtual uint32_t GetCost() const { return 0; }
    // Takes over every parameter of another rule (kind, ids and parent stay).
    virtual int CopyParameters(const ZRK_SearchRule* other);

  protected:
    // The names of the parameters in the order Serialize writes them, and
    // their reading from the children found for them (ZRK_ConfigNode::
    // FindEach), so that a kind that writes more fields after them reads
    // them all in one walk. 0 with the rule unchanged for a rule of another
    // kind or a text that does not fit.
    static const char* const* ParameterNames(size_t* count);
    int ReadParameters(const ZRK_ConfigNode* found);
    // Checks and compiles; on failure writes the reason and returns 0.
    virtual int Compile(char* error, size_t size) = 0;
    virtual void DropCompiled() {}
    // The value part of the description.
    virtual int FormatValue(char* buffer, size_t size) const;
    virtual uint32_t GetInfoFlags() const = 0;
    const char* GetLabel() const;
    void Invalidate();

    uint32_t m_ruleId = 0xFFFFFFFF;
    uint32_t m_ruleType;
    char m_ruleName[ZRK_RULE_NAME_SIZE]; // terminated by the constructor (see WPQ_Command::Shared)
    ZRK_SearchRuleList* m_parent = nullptr;

    uint32_t m_operator = ZRK_RULE_OP_EQ;
    char m_value[ZRK_RULE_TEXT_SIZE];   // the same
    char m_value2[ZRK_RULE_TEXT2_SIZE]; // the same
    uint64_t m_number1 = 0;
    uint64_t m_number2 = 0;
    uint32_t m_units = 0;
    uint32_t m_flags = 0;
    int m_ready = 0;
};

// The label of a rule kind's value ("File Name", "File Size", ...).
const char* WPQ_GetRuleTypeLabel(uint32_t ruleType);
