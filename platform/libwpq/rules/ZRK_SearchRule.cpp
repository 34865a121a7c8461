/*
 * Holds the parameters of one search rule, carries them to and from descriptor text, XML and
 * config objects, and runs the rule on files. Setters or a loader fill the parameters, the
 * three-argument Init compiles them and sets m_ready, and DoProcess refuses to work until then. A
 * parameter change goes through Invalidate, so a compiled state never outlives the values it was
 * built from. The text and XML loaders work on a clone and take over its values only when the
 * whole input was good.
 */
#include "rules/ZRK_SearchRule.h"

#include "ZRK_ConfigNode.h"
#include "ZRK_ConfigObj.h"
#include "ZRK_ConfigTreeSink.h"
#include "ZRK_Error.h"
#include "ZRK_Report.h"
#include "base/WPQ_ConfigWalk.h"
#include "base/WPQ_Prefetch.h"
#include "rules/ZRK_SearchRuleFactory.h"
#include "rules/ZRK_SearchRuleList.h"

#include <pugixml.hpp>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
// One operator's forms: text for people, keyword for descriptors and XML, and the flag
// IsNotOperator returns.
struct OperatorText {
    const char* text;
    const char* keyword;
    int negated;
};
// Indexed by operator number, so the order is part of the format: Serialize stores these numbers,
// and WPQ_TextMatch switches on them (5 is In Range, 20 is Wildcard). Inserting an entry in the
// middle would change the meaning of saved rules.
const OperatorText kOperators[ZRK_RULE_OP_COUNT] = {
    {"Equals", "EQ", 0},
    {"Less Than", "LT", 0},
    {"Greater Than", "GT", 0},
    {"Less or Equal", "LE", 0},
    {"Greater or Equal", "GE", 0},
    {"In Range", "IN", 0},
    {"Not In Range", "NI", 1},
    {"Not Equal", "NE", 1},
    {"Begins With", "BW", 0},
    {"Not Begin With", "NB", 1},
    {"Contains", "CS", 0},
    {"Not Contain", "NC", 1},
    {"Ends With", "EW", 0},
    {"Not End With", "NS", 1},
    {"Today", "TODAY", 0},
    {"During This Week", "WEEK", 0},
    {"During This Month", "MONTH", 0},
    {"During This Year", "YEAR", 0},
    {"In Future", "FUTURE", 0},
    {"RegEx", "REGEX", 0},
    {"Wildcard", "WILDCARD", 0},
    {"Empty", "EMPTY", 0},
    {"Not Empty", "NOTEMPTY", 0},
};

// The parameter set in its one order; the serialised object, the XML
// attributes and the descriptor text all use these keys.
enum ParamKey { P_TYPE, P_ID, P_NAME, P_OPERATOR, P_VALUE, P_VALUE2, P_NUMBER1, P_NUMBER2, P_UNITS, P_FLAGS, P_COUNT };
// Must stay in the order of ParamKey, which indexes it. ReadParameters also relies on this order
// for the nodes it receives.
const char* const kParamKeys[P_COUNT] = {"RuleType", "RuleId",  "RuleName", "Operator", "Value",
                                         "Value2",   "Number1", "Number2",  "Units",    "Flags"};

// Accepts a text only when the whole of it is a decimal number that fits; *value is untouched on
// failure. strtoull alone would take "-1" as 18446744073709551615 and "12x" as 12, hence the extra
// tests.
int ParseU64(const char* text, uint64_t* value)
{
    if (!text || !*text) return 0;
    char* end = nullptr;
    errno = 0;
    unsigned long long v = strtoull(text, &end, 10);
    // errno was cleared above because strtoull sets it on overflow but never resets it.
    if (errno || *end || text[0] == '-') return 0;
    *value = v;
    return 1;
}

int ParseU32(const char* text, uint32_t* value)
{
    uint64_t v = 0;
    // 4294967295 is the largest value taken; 4294967296 is refused instead of being cut to 0.
    if (!ParseU64(text, &v) || v > 0xFFFFFFFFULL) return 0;
    *value = static_cast<uint32_t>(v);
    return 1;
}

void AppendEscaped(std::string& out, const char* text)
{
    static const char kHex[] = "0123456789ABCDEF";
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        // Escapes the characters that give a descriptor its structure, and control bytes: "a;b"
        // becomes "a%3Bb", so Init can split at ';' before it decodes anything. '%' itself becomes
        // "%25" to keep the decoding unambiguous.
        if (*p == '%' || *p == ';' || *p == '=' || *p < 0x20) {
            out += '%';
            out += kHex[*p >> 4];
            out += kHex[*p & 15];
        } else {
            out += static_cast<char>(*p);
        }
    }
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Reverses AppendEscaped: in "a%3Bb" the digits 3 and 11 give 59, which is ';'. A '%' without two
// hex digits after it fails, and out may then hold a partial result.
int Unescape(const std::string& in, std::string& out)
{
    out.clear();
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '%') {
            out += in[i];
            continue;
        }
        int hi = i + 1 < in.size() ? HexDigit(in[i + 1]) : -1;
        int lo = i + 2 < in.size() ? HexDigit(in[i + 2]) : -1;
        if (hi < 0 || lo < 0) return 0;
        char c = static_cast<char>(hi * 16 + lo);
        // A zero byte would silently end the value at the C string calls that receive it.
        if (c == '\0') return 0;
        out += c;
        // Skips the two digits; the loop's own step passes the '%'.
        i += 2;
    }
    return 1;
}
} // namespace

// Several kinds share a label ("File Name" stands for three), so a label cannot be turned back
// into a kind.
const char* WPQ_GetRuleTypeLabel(uint32_t ruleType)
{
    switch (ruleType) {
    case ZRK_RULE_NESTED: return "Nested Rules";
    case ZRK_RULE_FILE_NAME: return "File Name";
    case ZRK_RULE_FILE_PATH: return "File Path";
    case ZRK_RULE_FULL_NAME: return "Full File Name";
    case ZRK_RULE_DIR_NAME: return "Directory Name";
    case ZRK_RULE_BASE_NAME: return "File Name";
    case ZRK_RULE_EXTENSION: return "Extensions";
    case ZRK_RULE_SIZE: return "File Size";
    case ZRK_RULE_ACCESS_AGE: return "Last Access Time";
    case ZRK_RULE_CREATION_AGE: return "Creation Time";
    case ZRK_RULE_MODIFICATION_AGE: return "Modification Time";
    case ZRK_RULE_ATTRIBUTES: return "File Attributes";
    case ZRK_RULE_BINARY: return "Binary Pattern";
    case ZRK_RULE_TEXT: return "Text String";
    case ZRK_RULE_CATEGORY: return "File Category";
    case ZRK_RULE_ACCESS_DATE: return "Last Access Date";
    case ZRK_RULE_CREATION_DATE: return "Creation Date";
    case ZRK_RULE_MODIFICATION_DATE: return "Modification Date";
    case ZRK_RULE_EXIF_TAG: return "Tag Value";
    case ZRK_RULE_OWNER: return "User Name";
    case ZRK_RULE_DIRECTORY: return "Directory";
    case ZRK_RULE_PATH_COMPONENT: return "File Name";
    case ZRK_RULE_NAME_LENGTH: return "File Name Length";
    case ZRK_RULE_ACCESS_HOUR: return "Last Access Hour";
    case ZRK_RULE_CREATION_HOUR: return "Creation Hour";
    case ZRK_RULE_MODIFICATION_HOUR: return "Modification Hour";
    default: return "Rule Value";
    }
}

ZRK_SearchRule::ZRK_SearchRule(uint32_t ruleType) : m_ruleType(ruleType)
{
    m_ruleName[0] = '\0';
    m_value[0] = '\0';
    m_value2[0] = '\0';
}

// Copies the parameters but neither the compiled state nor m_parent. CopyParameters clears
// m_ready, so the copy needs its own Init before DoProcess accepts it.
ZRK_SearchRule::ZRK_SearchRule(const ZRK_SearchRule& other) : ZRK_Object(other), m_ruleType(other.m_ruleType)
{
    m_ruleId = other.m_ruleId;
    memcpy(m_ruleName, other.m_ruleName, sizeof m_ruleName);
    CopyParameters(&other);
}

ZRK_SearchRule& ZRK_SearchRule::operator=(const ZRK_SearchRule& other)
{
    if (this == &other) return *this;
    ZRK_Object::operator=(other);
    m_ruleId = other.m_ruleId;
    m_ruleType = other.m_ruleType;
    memcpy(m_ruleName, other.m_ruleName, sizeof m_ruleName);
    CopyParameters(&other);
    return *this;
}

// Leaves the id, name and kind alone; callers that want them copy them separately.
int ZRK_SearchRule::CopyParameters(const ZRK_SearchRule* other)
{
    if (!other) return 0;
    Invalidate();
    m_operator = other->m_operator;
    // The text only: a rule's 4 KB value buffer is terminated, not filled, on
    // construction, and copying it whole wrote 4 KB for every rule and rule
    // list copied (a command holds three lists).
    const size_t length = strnlen(other->m_value, sizeof m_value - 1);
    memcpy(m_value, other->m_value, length);
    m_value[length] = '\0';
    memcpy(m_value2, other->m_value2, sizeof m_value2);
    m_number1 = other->m_number1;
    m_number2 = other->m_number2;
    m_units = other->m_units;
    m_flags = other->m_flags;
    return 1;
}

void ZRK_SearchRule::Invalidate()
{
    // Compiled state is dropped only for a ready rule, so a series of setter calls frees it once.
    if (m_ready) DropCompiled();
    m_ready = 0;
}

int ZRK_SearchRule::SetRuleName(const char* name)
{
    // A name that is too long is refused rather than cut. Unlike the parameter setters, this one
    // leaves a compiled rule ready.
    if (name && strlen(name) >= sizeof m_ruleName) return 0;
    return ZRK_SetText(m_ruleName, name);
}

void ZRK_SearchRule::SetOperator(uint32_t op)
{
    Invalidate();
    m_operator = op;
}

int ZRK_SearchRule::SetValue(const char* text)
{
    Invalidate();
    // A text that does not fit is refused whole and the old value stays, but the rule has already
    // been invalidated and needs Init again. SetValue2 behaves the same way.
    if (text && strlen(text) >= sizeof m_value) return 0;
    return ZRK_SetPath(m_value, text);
}

int ZRK_SearchRule::SetValue2(const char* text)
{
    Invalidate();
    if (text && strlen(text) >= sizeof m_value2) return 0;
    return ZRK_SetPath(m_value2, text);
}

void ZRK_SearchRule::SetNumber1(uint64_t value)
{
    Invalidate();
    m_number1 = value;
}

void ZRK_SearchRule::SetNumber2(uint64_t value)
{
    Invalidate();
    m_number2 = value;
}

void ZRK_SearchRule::SetUnits(uint32_t units)
{
    Invalidate();
    m_units = units;
}

void ZRK_SearchRule::SetFlags(uint32_t flags)
{
    Invalidate();
    m_flags = flags;
}

const char* ZRK_SearchRule::GetOpDescriptor(uint32_t op)
{
    return op < ZRK_RULE_OP_COUNT ? kOperators[op].text : "";
}

const char* ZRK_SearchRule::GetOpDescriptorEx(uint32_t op)
{
    return op < ZRK_RULE_OP_COUNT ? kOperators[op].keyword : "";
}

int ZRK_SearchRule::IsNotOperator(uint32_t op)
{
    return op < ZRK_RULE_OP_COUNT ? kOperators[op].negated : 0;
}

// The comparison is case-sensitive. ZRK_RULE_OP_COUNT, which is no valid operator, stands for an
// unknown or null keyword, so callers must test for it before using the result.
uint32_t ZRK_SearchRule::GetOpByKeyword(const char* keyword)
{
    for (uint32_t op = 0; keyword && op < ZRK_RULE_OP_COUNT; ++op)
        if (strcmp(kOperators[op].keyword, keyword) == 0) return op;
    return ZRK_RULE_OP_COUNT;
}

const char* ZRK_SearchRule::GetLabel() const
{
    return WPQ_GetRuleTypeLabel(m_ruleType);
}

int ZRK_SearchRule::FormatValue(char* buffer, size_t size) const
{
    // The range operators show both bounds, as in "a" - "f"; the two emptiness operators take no
    // value and give an empty text, which BuildDescription uses to leave out the space.
    if (m_operator == ZRK_RULE_OP_IN || m_operator == ZRK_RULE_OP_NI)
        return ZRK_Format(buffer, size, "\"%s\" - \"%s\"", m_value, m_value2);
    if (m_operator == ZRK_RULE_OP_EMPTY || m_operator == ZRK_RULE_OP_NOTEMPTY) return ZRK_StrnCpy(buffer, "", size);
    return ZRK_Format(buffer, size, "\"%s\"", m_value);
}

int ZRK_SearchRule::BuildDescription(char* buffer, uint32_t size)
{
    // Room for both texts and the seven characters that a range adds: four quotes and " - ".
    char value[ZRK_RULE_TEXT_SIZE + ZRK_RULE_TEXT2_SIZE + 16];
    FormatValue(value, sizeof value);
    return ZRK_Format(buffer, size, "%s %s%s%s", GetLabel(), GetOpDescriptor(m_operator), value[0] ? " " : "", value);
}

// Writes the parameters as "Key=value" pairs joined by ';', for example
// "...;Operator=EQ;Value=a%3Bb;Value2=;Number1=0;...". The rule id is left out, and the text form
// of Init refuses that key. The name appears only when it is set.
int ZRK_SearchRule::BuildRuleDescriptor(char* buffer, uint32_t size)
{
    char number[32];
    std::string out;
    const auto add = [&](int key, const char* text) {
        if (!out.empty()) out += ';';
        out += kParamKeys[key];
        out += '=';
        AppendEscaped(out, text);
    };
    const auto addNumber = [&](int key, uint64_t value) {
        snprintf(number, sizeof number, "%" PRIu64, value);
        add(key, number);
    };
    addNumber(P_TYPE, m_ruleType);
    if (m_ruleName[0]) add(P_NAME, m_ruleName);
    add(P_OPERATOR, GetOpDescriptorEx(m_operator)[0] ? GetOpDescriptorEx(m_operator) : "");
    if (!GetOpDescriptorEx(m_operator)[0]) addNumber(P_OPERATOR, m_operator);
    add(P_VALUE, m_value);
    add(P_VALUE2, m_value2);
    addNumber(P_NUMBER1, m_number1);
    addNumber(P_NUMBER2, m_number2);
    addNumber(P_UNITS, m_units);
    addNumber(P_FLAGS, m_flags);
    return ZRK_StrCpyWhole(buffer, out.c_str(), size);
}

// Descriptor: "Key=value;Key=value", values escaped as %XX. Unknown keys are
// refused so that a mistyped descriptor never becomes a different rule.
int ZRK_SearchRule::Init(const char* text)
{
    if (!text) return 0;
    // The clone starts with the current parameters, so keys missing from the text keep their
    // values, and a bad pair near the end leaves this rule as it was.
    ZRK_SearchRule* scratch = Clone();
    if (!scratch) return 0;
    int ok = 1;
    std::string all(text);
    size_t start = 0;
    // After the last pair, end is the text's size and start becomes one more, which ends the loop.
    // Empty pairs are skipped, so a trailing ';' or an empty text is accepted.
    while (ok && start <= all.size()) {
        size_t end = all.find(';', start);
        if (end == std::string::npos) end = all.size();
        std::string pair = all.substr(start, end - start);
        start = end + 1;
        if (pair.empty()) continue;
        // The first '=' splits the pair; later ones stay in the value.
        size_t eq = pair.find('=');
        std::string value;
        if (eq == std::string::npos || !Unescape(pair.substr(eq + 1), value)) {
            ok = 0;
            break;
        }
        std::string key = pair.substr(0, eq);
        // The numeric setters return nothing, so the branches below use "(setter, 1)" to run one
        // inside a condition and still yield success.
        uint32_t u32 = 0;
        uint64_t u64 = 0;
        // The kind is checked, never set: a descriptor of another kind is refused, because the
        // object's class already fits its kind.
        if (key == kParamKeys[P_TYPE])
            ok = ParseU32(value.c_str(), &u32) && u32 == m_ruleType;
        else if (key == kParamKeys[P_NAME])
            ok = scratch->SetRuleName(value.c_str());
        else if (key == kParamKeys[P_OPERATOR]) {
            uint32_t op = GetOpByKeyword(value.c_str());
            // A decimal number is accepted in place of a keyword. One beyond the table passes here
            // and is refused later by IsValid and by the compiling Init.
            if (op == ZRK_RULE_OP_COUNT) ok = ParseU32(value.c_str(), &op);
            if (ok) scratch->SetOperator(op);
        } else if (key == kParamKeys[P_VALUE])
            ok = scratch->SetValue(value.c_str());
        else if (key == kParamKeys[P_VALUE2])
            ok = scratch->SetValue2(value.c_str());
        else if (key == kParamKeys[P_NUMBER1])
            ok = ParseU64(value.c_str(), &u64) && (scratch->SetNumber1(u64), 1);
        else if (key == kParamKeys[P_NUMBER2])
            ok = ParseU64(value.c_str(), &u64) && (scratch->SetNumber2(u64), 1);
        else if (key == kParamKeys[P_UNITS])
            ok = ParseU32(value.c_str(), &u32) && (scratch->SetUnits(u32), 1);
        else if (key == kParamKeys[P_FLAGS])
            ok = ParseU32(value.c_str(), &u32) && (scratch->SetFlags(u32), 1);
        else
            ok = 0;
    }
    if (ok) {
        // CopyParameters does not carry the name, so it is copied next. The id cannot have
        // changed.
        CopyParameters(scratch);
        memcpy(m_ruleName, scratch->m_ruleName, sizeof m_ruleName);
    }
    scratch->Destroy();
    return ok;
}

// Builds the id from the root down: the parent writes its own id first, then this rule adds '.'
// and its number. Under a parent "R", rule 7 becomes "R.7". A rule without a parent is the root
// and is called "R", whatever its m_ruleId.
int ZRK_SearchRule::BuildFullId(char* buffer, uint32_t size, uint32_t* length)
{
    char parentId[ZRK_NAME_SIZE];
    int ok;
    if (m_parent) {
        uint32_t parentLength = 0;
        ok = m_parent->BuildFullId(parentId, sizeof parentId, &parentLength) &&
             ZRK_Format(buffer, size, "%s.%" PRIu32, parentId, m_ruleId);
    } else {
        ok = ZRK_StrCpyWhole(buffer, "R", size);
    }
    if (ok && length) *length = static_cast<uint32_t>(strlen(buffer));
    return ok;
}

// length is how much of id has been resolved on the way down to this rule. With "R.7" and length 3
// the id ends here and the rule is returned; with "R.7.2" and length 3 something follows, and a
// plain rule has no children, so the answer is 0.
int ZRK_SearchRule::GetRuleById(const char* id, uint32_t length, ZRK_SearchRule** rule)
{
    if (!id || !rule) return 0;
    // A plain rule is the end of an id: nothing may follow its own segment.
    if (length == 0 && strcmp(id, "R") == 0) {
        *rule = this;
        return 1;
    }
    if (length != strlen(id)) return 0;
    *rule = this;
    return 1;
}

int ZRK_SearchRule::IsValid(char* buffer, uint32_t size)
{
    char scratch[ZRK_NAME_SIZE];
    // Compile needs somewhere to write its reason, so a local buffer stands in when the caller
    // gives none.
    char* out = buffer && size ? buffer : scratch;
    size_t outSize = buffer && size ? size : sizeof scratch;
    out[0] = '\0';
    if (m_operator >= ZRK_RULE_OP_COUNT) {
        ZRK_Format(out, outSize, "Invalid operator - %" PRIu32, m_operator);
        return 0;
    }
    // Compile into a fresh copy so that checking never disturbs a rule in use.
    ZRK_SearchRule* probe = Clone();
    // A failed clone also gives 0, with the message left empty.
    if (!probe) return 0;
    int ok = probe->Compile(out, outSize);
    probe->Destroy();
    return ok;
}

// Compiles the rule for use; the three arguments are not read here. The operator is tested first,
// so Compile is never called with a number outside the table. On failure the reason and the rule's
// description go to the report function.
int ZRK_SearchRule::Init(WPQ_Config*, WPQ_ConfigUser*, ZRK_ConfigObj*)
{
    Invalidate();
    char error[ZRK_NAME_SIZE] = {};
    if (m_operator >= ZRK_RULE_OP_COUNT) {
        ZRK_Format(error, sizeof error, "Invalid operator - %" PRIu32, m_operator);
    } else if (Compile(error, sizeof error)) {
        m_ready = 1;
        return 1;
    }
    char description[ZRK_NAME_SIZE];
    BuildDescription(description, sizeof description);
    ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "ZRK_SearchRule::Init: %s - %s", error, description);
    // Compile may have stopped halfway. Invalidate would not clean that up, since it skips rules
    // whose m_ready is 0.
    DropCompiled();
    return 0;
}

// Evaluates one file. The return value tells whether the evaluation worked, not whether the file
// matched: a file that does not match gives 1 with result->matched 0. On failure the result is
// left untouched.
int ZRK_SearchRule::DoProcess(const WPQ_FileView* file, ZRK_Event* stop, uint32_t, tagZRK_SEARCH_RESULT* result,
                              uint32_t* err)
{
    if (!file || !m_ready) {
        if (err) *err = ZRK_ERR_INVALID_ARG;
        return 0;
    }
    // The state lives on the stack, so each call has its own stop event, error and position.
    WPQ_MatchState state;
    state.stop = stop;
    int outcome = Match(*file, state);
    if (outcome < 0) {
        // A failure without a code still reports a nonzero error, because 0 in err means success.
        if (err) *err = state.err ? state.err : ZRK_ERR_INTERNAL;
        return 0;
    }
    if (result) {
        result->matched = static_cast<uint32_t>(outcome);
        result->ruleId = m_ruleId;
        result->position = state.position;
    }
    if (err) *err = 0;
    return 1;
}

void ZRK_SearchRule::GetFileInfoFlags(uint32_t* flags)
{
    // Bits are added, not assigned, so one mask can be passed over several rules to collect what
    // they need; the caller must clear it first.
    if (flags) *flags |= GetInfoFlags();
}

int ZRK_SearchRule::IsForDirsOnly()
{
    return 0;
}

ZRK_SearchRule* ZRK_SearchRule::Clone() const
{
    ZRK_SearchRule* copy = nullptr;
    // The factory makes an object of the class that belongs to the kind; copying through this base
    // class would lose the derived part. The copy is not compiled, its parent is not set here, and
    // the caller must Destroy it.
    if (!ZRK_SearchRuleFactory::CreateRule(m_ruleType, &copy)) return nullptr;
    copy->m_ruleId = m_ruleId;
    memcpy(copy->m_ruleName, m_ruleName, sizeof m_ruleName);
    copy->CopyParameters(this);
    return copy;
}

int ZRK_SearchRule::ExportXml(pugi::xml_node& parent)
{
    pugi::xml_node node = parent.append_child("Rule");
    if (!node) return 0;
    node.append_attribute(kParamKeys[P_TYPE]) = m_ruleType;
    node.append_attribute(kParamKeys[P_ID]) = m_ruleId;
    node.append_attribute(kParamKeys[P_NAME]) = m_ruleName;
    // XML holds the operator's keyword, while Serialize stores its number.
    node.append_attribute(kParamKeys[P_OPERATOR]) = GetOpDescriptorEx(m_operator);
    node.append_attribute(kParamKeys[P_VALUE]) = m_value;
    node.append_attribute(kParamKeys[P_VALUE2]) = m_value2;
    node.append_attribute(kParamKeys[P_NUMBER1]) = static_cast<unsigned long long>(m_number1);
    node.append_attribute(kParamKeys[P_NUMBER2]) = static_cast<unsigned long long>(m_number2);
    node.append_attribute(kParamKeys[P_UNITS]) = m_units;
    node.append_attribute(kParamKeys[P_FLAGS]) = m_flags;
    return 1;
}

int ZRK_SearchRule::ImportXml(const pugi::xml_node& element)
{
    if (!element || strcmp(element.name(), "Rule") != 0) return 0;
    uint32_t type = 0;
    // The kind is required here: a missing attribute reads as an empty text, which ParseU32
    // refuses. The other attributes are optional and keep the rule's present values.
    if (!ParseU32(element.attribute(kParamKeys[P_TYPE]).value(), &type) || type != m_ruleType) return 0;
    ZRK_SearchRule* scratch = Clone();
    if (!scratch) return 0;
    int ok = 1;
    uint32_t u32 = 0;
    uint64_t u64 = 0;
    if (pugi::xml_attribute a = element.attribute(kParamKeys[P_ID])) ok = ok && ParseU32(a.value(), &scratch->m_ruleId);
    if (pugi::xml_attribute a = element.attribute(kParamKeys[P_NAME])) ok = ok && scratch->SetRuleName(a.value());
    if (pugi::xml_attribute a = element.attribute(kParamKeys[P_OPERATOR])) {
        // Unlike the descriptor, XML accepts the keyword alone and no number. Setting an unknown
        // operator does not matter, as ok is then 0 and the scratch copy is thrown away.
        uint32_t op = GetOpByKeyword(a.value());
        ok = ok && op != ZRK_RULE_OP_COUNT;
        scratch->SetOperator(op);
    }
    if (pugi::xml_attribute a = element.attribute(kParamKeys[P_VALUE])) ok = ok && scratch->SetValue(a.value());
    if (pugi::xml_attribute a = element.attribute(kParamKeys[P_VALUE2])) ok = ok && scratch->SetValue2(a.value());
    if (pugi::xml_attribute a = element.attribute(kParamKeys[P_NUMBER1]))
        ok = ok && ParseU64(a.value(), &u64) && (scratch->SetNumber1(u64), 1);
    if (pugi::xml_attribute a = element.attribute(kParamKeys[P_NUMBER2]))
        ok = ok && ParseU64(a.value(), &u64) && (scratch->SetNumber2(u64), 1);
    if (pugi::xml_attribute a = element.attribute(kParamKeys[P_UNITS]))
        ok = ok && ParseU32(a.value(), &u32) && (scratch->SetUnits(u32), 1);
    if (pugi::xml_attribute a = element.attribute(kParamKeys[P_FLAGS]))
        ok = ok && ParseU32(a.value(), &u32) && (scratch->SetFlags(u32), 1);
    if (ok) {
        // The id is taken over as well, since XML carries it and the descriptor does not.
        m_ruleId = scratch->m_ruleId;
        memcpy(m_ruleName, scratch->m_ruleName, sizeof m_ruleName);
        CopyParameters(scratch);
    }
    scratch->Destroy();
    return ok;
}

// The serialised form: the parameter set as fields of the object; numbers as
// their decimal texts. Deserialize leaves a parameter that is missing as it
// was, and refuses a text that does not fit or a rule of another kind.
int ZRK_SearchRule::Serialize(ZRK_ConfigObj* object)
{
    if (!object) return 0;
    // The sink adapts the object to the other overload, so one list of fields defines both forms.
    ZRK_ConfigTreeSink sink(object);
    return Serialize(sink);
}

int ZRK_SearchRule::Serialize(ZRK_ConfigSink& sink)
{
    // The chain stops at the first field that fails, so the sink may then hold part of the rule.
    return sink.AddField(kParamKeys[P_TYPE], m_ruleType) && sink.AddField(kParamKeys[P_ID], m_ruleId) &&
           sink.AddField(kParamKeys[P_NAME], m_ruleName) && sink.AddField(kParamKeys[P_OPERATOR], m_operator) &&
           sink.AddField(kParamKeys[P_VALUE], m_value) && sink.AddField(kParamKeys[P_VALUE2], m_value2) &&
           sink.AddField(kParamKeys[P_NUMBER1], m_number1) && sink.AddField(kParamKeys[P_NUMBER2], m_number2) &&
           sink.AddField(kParamKeys[P_UNITS], m_units) && sink.AddField(kParamKeys[P_FLAGS], m_flags);
}

// Prefetches members that Serialize will read; it changes nothing, and no result depends on it.
void ZRK_SearchRule::PrefetchImage() const
{
    WPQ_Prefetch(&m_ruleType);
    WPQ_PrefetchText(m_ruleName);
    WPQ_Prefetch(&m_operator);
    WPQ_PrefetchText(m_value);
    WPQ_PrefetchText(m_value2);
    WPQ_Prefetch(&m_number1);
    WPQ_Prefetch(&m_flags);
}

int ZRK_SearchRule::Deserialize(ZRK_ConfigObj* object)
{
    return object && Deserialize(ZRK_ConfigNode(object));
}

int ZRK_SearchRule::Deserialize(ZRK_ConfigNode object)
{
    if (!object) return 0;
    ZRK_ConfigNode found[P_COUNT];
    // Looks up the whole set in one call; found[i] is then the field named kParamKeys[i].
    object.FindEach(kParamKeys, P_COUNT, found);
    return ReadParameters(found);
}

// The names come in the order in which ReadParameters expects their nodes.
const char* const* ZRK_SearchRule::ParameterNames(size_t* count)
{
    *count = P_COUNT;
    return kParamKeys;
}

int ZRK_SearchRule::ReadParameters(const ZRK_ConfigNode* found)
{
    // Starts as the rule's own kind so that an object without the field passes, while one naming
    // another kind is refused before anything changes.
    uint32_t type = m_ruleType;
    found[P_TYPE].GetNumber(&type);
    if (type != m_ruleType) return 0;
    // From here on the rule needs Init again, even when a text below is refused and the parameters
    // stay the same.
    Invalidate();
    // The three texts are checked where they lie before any is taken, so a
    // bad one leaves the rule as it was without a copy of its 4 KB value.
    struct OptionalText {
        ZRK_ConfigNode field;
        char* buffer;
        uint32_t size;
        ZRK_ConfigNode::Text text;
        ZRK_ConfigNode::NumberText scratch;
    };
    // Pairs each text field with its member and that member's size. The check loop runs over all
    // three before the copy loop writes the first.
    OptionalText texts[] = {{found[P_NAME], m_ruleName, sizeof m_ruleName, {}, {}},
                            {found[P_VALUE], m_value, sizeof m_value, {}, {}},
                            {found[P_VALUE2], m_value2, sizeof m_value2, {}, {}}};
    for (OptionalText& t : texts)
        if (!WPQ_CheckOptionalText(t.field, t.size, &t.text, &t.scratch)) return 0;
    for (const OptionalText& t : texts)
        WPQ_TakeOptionalText(t.text, t.buffer);
    // The numbers are read straight into the members. An operator is not range-checked here; the
    // compiling Init and IsValid do that.
    found[P_ID].GetNumber(&m_ruleId);
    found[P_OPERATOR].GetNumber(&m_operator);
    found[P_NUMBER1].GetNumber(&m_number1);
    found[P_NUMBER2].GetNumber(&m_number2);
    found[P_UNITS].GetNumber(&m_units);
    found[P_FLAGS].GetNumber(&m_flags);
    return 1;
}
