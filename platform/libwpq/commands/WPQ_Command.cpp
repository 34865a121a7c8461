/*
 * Holds the settings a command carries (id, name, shortcut, search rules, excluded directories,
 * inputs) and moves them to and from a config tree or sink and XML. WriteTable and ReadTable, with
 * ExportTable and ImportTable for XML, join three parts in a fixed order: the base part, the
 * fields described by a caller's field table, and the input list. Inputs are kept as a list whose
 * item value is the input type and whose item name is the path; static helpers work on any such
 * list. Setters and readers refuse a text that is too long instead of cutting it, and input lists
 * are read into a temporary before the target changes.
 */
#include "commands/WPQ_Command.h"

#include "ZRK_ConfigTreeSink.h"
#include "ZRK_Time.h"
#include "base/WPQ_ConfigWalk.h"
#include "base/WPQ_FieldTable.h"
#include "base/WPQ_Prefetch.h"
#include "base/WPQ_StackArray.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <openssl/evp.h>
#include <optional>
#include <string>

namespace
{
// Indexed by the performance mode. GetPerfModeName checks against a literal 3, so a name added
// here needs that bound raised too.
const char* const kPerfNames[] = {"FULL", "MEDIUM", "LOW"};
// Indexed by the report format; the literal 7 in GetReportFormatName must match the number of
// names.
const char* const kFormatNames[] = {"HTML", "TEXT", "CSV", "QZR", "SQL", "XML", "PDF"};

// A null text fits. The comparison is strict to leave room for the terminator: with size 4, "abc"
// fits and "abcd" does not.
int Fits(const char* text, size_t size)
{
    return !text || strlen(text) < size;
}

// The fields of the base part, in the order Serialize writes them.
enum { kId, kName, kShortcut, kDeleteAfterFinish, kRules, kExcludes, kBaseCount };
// Must stay in step with the enum above: the nodes found for these names are later picked out by
// kId, kName and so on.
const char* const kBaseFields[kBaseCount] = {"Id",          "Name",       "Shortcut", "DeleteCommandAfterFinish",
                                             "SearchRules", "ExcludeDirs"};
} // namespace

WPQ_Command::WPQ_Command(WPQ_ConfigUser* userConfig, uint32_t mediumFileDelay)
    : m_searchRules(userConfig), m_excludeDirs("ExcludeDirs"), m_userConfig(userConfig),
      m_mediumFileDelay(mediumFileDelay)
{
    m_name[0] = '\0';
    m_shortcut[0] = '\0';
}

// A copy can fail in its lists without any return value to tell of it, so the outcome goes into
// the valid flag; check IsValidObject after copying.
WPQ_Command::WPQ_Command(const WPQ_Command& other)
    : ZRK_Object(other), m_shared(other.m_shared), m_sendReportOptions(other.m_sendReportOptions),
      m_inputs(other.m_inputs), m_searchRules(other.m_searchRules), m_excludeDirs(other.m_excludeDirs),
      m_userConfig(other.m_userConfig), m_mediumFileDelay(other.m_mediumFileDelay)
{
    m_id = other.m_id;
    memcpy(m_name, other.m_name, sizeof m_name);
    memcpy(m_shortcut, other.m_shortcut, sizeof m_shortcut);
    m_deleteAfterFinish = other.m_deleteAfterFinish;
    if (!m_searchRules.IsValidObject() || !m_excludeDirs.IsValidObject() || !m_inputs.IsValidObject()) m_valid = 0;
}

WPQ_Command& WPQ_Command::operator=(const WPQ_Command& other)
{
    if (this == &other) return *this;
    // Comes before the members, so that the check at the end, which may set the valid flag to 0,
    // has the last word.
    ZRK_Object::operator=(other);
    m_id = other.m_id;
    memcpy(m_name, other.m_name, sizeof m_name);
    memcpy(m_shortcut, other.m_shortcut, sizeof m_shortcut);
    m_deleteAfterFinish = other.m_deleteAfterFinish;
    m_searchRules = other.m_searchRules;
    m_excludeDirs = other.m_excludeDirs;
    m_userConfig = other.m_userConfig;
    m_mediumFileDelay = other.m_mediumFileDelay;
    m_shared = other.m_shared;
    m_sendReportOptions = other.m_sendReportOptions;
    m_inputs = other.m_inputs;
    if (!m_searchRules.IsValidObject() || !m_excludeDirs.IsValidObject() || !m_inputs.IsValidObject()) m_valid = 0;
    return *this;
}

// A name that does not fit returns 0 before ZRK_SetText is reached, so the old name stays as it
// was.
int WPQ_Command::SetName(const char* name)
{
    return Fits(name, sizeof m_name) && ZRK_SetText(m_name, name);
}

int WPQ_Command::SetShortcut(const char* key)
{
    return Fits(key, sizeof m_shortcut) && ZRK_SetText(m_shortcut, key);
}

// The path is stored as the name of a field with an empty value. A path already listed counts as
// success and is not added again; a null, empty or too long one returns 0.
int WPQ_Command::AddExcludeDir(const char* path)
{
    if (!path || !path[0] || !Fits(path, ZRK_PATH_SIZE)) return 0;
    if (m_excludeDirs.IsFieldExists(path)) return 1;
    return m_excludeDirs.AddField(path, "", 0);
}

const char* WPQ_Command::GetPerfModeName(uint32_t mode)
{
    return mode < 3 ? kPerfNames[mode] : "INV";
}

const char* WPQ_Command::GetReportFormatName(uint32_t format)
{
    return format < 7 ? kFormatNames[format] : "INV";
}

// The mode is stored even when it is unknown; its delays are then those of the default case, 0 and
// 0. The delays are worked out here once, so changing m_mediumFileDelay later has no effect on
// them until the mode is set again.
void WPQ_Command::SetPerfMode(uint32_t mode)
{
    m_shared.perfMode = mode;
    GetPerfDelays(mode, m_mediumFileDelay, &m_shared.fileDelay, &m_shared.blockDelay);
}

void WPQ_Command::UpdateTaskData(uint32_t taskId)
{
    // Read once, so that the date and the time describe the same moment even around midnight.
    uint64_t now = ZRK_GetAbsTime();
    m_shared.lastTaskId = taskId;
    ZRK_FormatLocalDate(now, m_shared.lastStartDate, sizeof m_shared.lastStartDate);
    ZRK_FormatLocalTime(now, m_shared.lastStartTime, sizeof m_shared.lastStartTime);
}

void WPQ_Command::GetPerfDelays(uint32_t mode, uint32_t mediumFileDelay, uint32_t* fileDelay, uint32_t* blockDelay)
{
    switch (mode) {
    case WPQ_PERF_MEDIUM:
        *fileDelay = mediumFileDelay;
        *blockDelay = 1;
        break;
    case WPQ_PERF_LOW:
        *fileDelay = 50;
        *blockDelay = 20;
        break;
    // Full speed and any unknown mode: no delay.
    default:
        *fileDelay = 0;
        *blockDelay = 0;
        break;
    }
}

// A null path adds an item without a name, which the other helpers write out as an empty path.
int WPQ_Command::AddInput(ZRK_List<uint32_t>* inputs, uint32_t type, const char* path)
{
    if (!inputs || !Fits(path, ZRK_PATH_SIZE)) return 0;
    return path ? inputs->AddItemToTail(type, path) : inputs->AddItemToTail(type);
}

int WPQ_Command::GetInputCounts(uint32_t* dirs, uint32_t* files) const
{
    uint32_t d = 0, f = 0;
    // Whatever is not a directory counts as a file, unknown types included.
    for (auto* item = m_inputs.GetHead(); item; item = item->GetNext())
        (item->GetValue() == WPQ_INPUT_DIRECTORY ? d : f)++;
    if (dirs) *dirs = d;
    if (files) *files = f;
    return 1;
}

// Type and path must both match, byte for byte; the same path as a file and as a directory makes
// two inputs. An item without a name never matches.
int WPQ_Command::IsInputExists(const ZRK_List<uint32_t>* inputs, uint32_t type, const char* path)
{
    if (!inputs || !path) return 0;
    for (auto* item = inputs->GetHead(); item; item = item->GetNext())
        if (item->GetValue() == type && item->GetName() && strcmp(item->GetName(), path) == 0) return 1;
    return 0;
}

// Merges src into dst, skipping inputs dst already has, including those just added from src. On
// failure dst keeps what was appended up to then.
int WPQ_Command::AddInputs(ZRK_List<uint32_t>* dst, const ZRK_List<uint32_t>* src)
{
    if (!dst || !src) return 0;
    for (auto* item = src->GetHead(); item; item = item->GetNext()) {
        if (IsInputExists(dst, item->GetValue(), item->GetName())) continue;
        if (!AddInput(dst, item->GetValue(), item->GetName())) return 0;
    }
    return 1;
}

int WPQ_Command::CopyInputs(ZRK_List<uint32_t>* dst, const ZRK_List<uint32_t>* src)
{
    if (!dst || !src) return 0;
    // Without this check the Clear below would empty the source as well.
    if (dst == src) return 1;
    dst->Clear();
    for (auto* item = src->GetHead(); item; item = item->GetNext())
        if (!AddInput(dst, item->GetValue(), item->GetName())) return 0;
    return 1;
}

int WPQ_Command::BuildInputDescription(const ZRK_List<uint32_t>* inputs, uint32_t maxInputs, char* buffer,
                                       uint32_t size)
{
    if (!inputs || !buffer || size == 0) return 0;
    std::string out;
    uint32_t shown = 0;
    for (auto* item = inputs->GetHead(); item; item = item->GetNext()) {
        // maxInputs 0 means no limit. With a limit of 2 and the inputs /a, /b and /c, the third
        // pass finds shown at 2 and the text ends as "/a; /b; ...".
        if (maxInputs && shown == maxInputs) {
            out += "; ...";
            break;
        }
        if (shown++) out += "; ";
        out += item->GetName() ? item->GetName() : "";
    }
    return ZRK_StrnCpy(buffer, out.c_str(), size);
}

// Gives a text that depends on the set of paths and not on their order: the sorted paths go
// through SHA-256 and the first 16 bytes become 32 hex digits. A path listed twice does change the
// result, and an empty list still gets a signature. When the digest fails, the buffer is left
// empty.
int WPQ_Command::BuildInputSignature(std::vector<std::string> paths, char* buffer, uint32_t size)
{
    if (!buffer || size == 0) return 0;
    buffer[0] = '\0';
    std::sort(paths.begin(), paths.end());
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    bool ok = ctx && EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr) == 1;
    // The size + 1 takes in each terminator, which separates the paths: without it "ab", "c" and
    // "a", "bc" would give the same digest.
    for (const std::string& p : paths)
        ok = ok && EVP_DigestUpdate(ctx, p.c_str(), p.size() + 1) == 1;
    ok = ok && EVP_DigestFinal_ex(ctx, digest, &length) == 1 && length >= 16;
    // Reached on failure too, as the steps above only clear ok instead of returning; freeing a
    // null context does nothing.
    EVP_MD_CTX_free(ctx);
    if (!ok) return 0;
    char hex[33];
    // Each call writes two digits and a terminator that the next one overwrites. The last starts
    // at offset 30 and ends at 32, the final byte of hex.
    for (int i = 0; i < 16; ++i)
        snprintf(hex + 2 * i, 3, "%02x", digest[i]);
    return ZRK_StrnCpy(buffer, hex, size);
}

// Only the paths count, not the input types, so a file and a directory of the same path sign
// alike.
int WPQ_Command::BuildInputSignature(const ZRK_List<uint32_t>* inputs, char* buffer, uint32_t size)
{
    if (!inputs) return 0;
    std::vector<std::string> paths;
    for (auto* item = inputs->GetHead(); item; item = item->GetNext())
        paths.push_back(item->GetName() ? item->GetName() : "");
    return BuildInputSignature(std::move(paths), buffer, size);
}

int WPQ_Command::SerializeInputs(const ZRK_List<uint32_t>* inputs, ZRK_ConfigObj* object)
{
    if (!object) return 0;
    ZRK_ConfigTreeSink sink(object);
    return SerializeInputs(inputs, sink);
}

int WPQ_Command::SerializeInputs(const ZRK_List<uint32_t>* inputs, ZRK_ConfigSink& sink)
{
    if (!inputs) return 0;
    for (auto* item = inputs->GetHead(); item; item = item->GetNext()) {
        if (!sink.BeginObject("Input") || !sink.AddField("Type", item->GetValue()) ||
            !sink.AddField("Path", item->GetName() ? item->GetName() : "") || !sink.EndObject())
            return 0;
    }
    return 1;
}

int WPQ_Command::DeserializeInputs(ZRK_List<uint32_t>* inputs, const ZRK_ConfigObj* object)
{
    return object && DeserializeInputs(inputs, ZRK_ConfigNode(object));
}

// Children other than "Input" objects are skipped. An input without a path, or with one that is
// too long, fails the whole read; inputs is touched only once all of them have been read.
int WPQ_Command::DeserializeInputs(ZRK_List<uint32_t>* inputs, ZRK_ConfigNode object)
{
    if (!inputs || !object) return 0;
    ZRK_List<uint32_t> read;
    for (ZRK_ConfigNode child = object.FirstChild(); child; child = child.Next()) {
        if (!child.IsObject() || !child.HasName("Input")) continue;
        // Starts as a directory because the result of reading Type is not checked.
        uint32_t type = WPQ_INPUT_DIRECTORY;
        const char* data = nullptr;
        uint32_t length = 0;
        ZRK_ConfigNode::NumberText scratch;
        child.GetField("Type", &type);
        // A zero byte inside the path is refused because the c_str() below would silently end the
        // path there.
        if (!child.GetFieldData("Path", &data, &length, &scratch) || length >= ZRK_PATH_SIZE ||
            memchr(data, '\0', length))
            return 0;
        if (!AddInput(&read, type, std::string(data, length).c_str())) return 0;
    }
    return CopyInputs(inputs, &read);
}

int WPQ_Command::ExportInputs(const ZRK_List<uint32_t>* inputs, pugi::xml_node& element)
{
    for (auto* item = inputs->GetHead(); item; item = item->GetNext()) {
        pugi::xml_node node = element.append_child("Input");
        if (!node) return 0;
        node.append_attribute("Type") = item->GetValue();
        node.append_attribute("Path") = item->GetName() ? item->GetName() : "";
    }
    return 1;
}

// Here Type is required, while a missing Path reads as an empty text and is accepted, unlike in
// DeserializeInputs. An element with no Input children leaves the list empty.
int WPQ_Command::ImportInputs(ZRK_List<uint32_t>* inputs, const pugi::xml_node& element)
{
    ZRK_List<uint32_t> read;
    for (pugi::xml_node node = element.child("Input"); node; node = node.next_sibling("Input")) {
        pugi::xml_attribute type = node.attribute("Type");
        const char* path = node.attribute("Path").value();
        if (!type || strlen(path) >= ZRK_PATH_SIZE || !AddInput(&read, type.as_uint(), path)) return 0;
    }
    return CopyInputs(inputs, &read);
}

int WPQ_Command::Serialize(ZRK_ConfigObj* object)
{
    if (!object) return 0;
    ZRK_ConfigTreeSink sink(object);
    return Serialize(sink);
}

int WPQ_Command::Serialize(ZRK_ConfigSink& sink)
{
    if (!sink.AddField("Id", m_id) || !sink.AddField("Name", m_name) || !sink.AddField("Shortcut", m_shortcut) ||
        !sink.AddField("DeleteCommandAfterFinish", m_deleteAfterFinish))
        return 0;
    if (!sink.BeginObject("SearchRules") || !m_searchRules.Serialize(sink) || !sink.EndObject()) return 0;
    // The excluded directories are already kept as a config object, so they are written as a whole
    // and not field by field.
    return sink.AddObjectCopy("ExcludeDirs", m_excludeDirs);
}

// Touches what Serialize is about to read and changes nothing; a member added to Serialize belongs
// here as well.
void WPQ_Command::PrefetchBase() const
{
    WPQ_Prefetch(&m_id);
    WPQ_PrefetchText(m_name);
    WPQ_PrefetchText(m_shortcut);
    WPQ_Prefetch(&m_deleteAfterFinish);
    m_searchRules.PrefetchImage();
    WPQ_PrefetchObject(m_excludeDirs); // the object whose copy is imaged
}

int WPQ_Command::Deserialize(ZRK_ConfigObj* object)
{
    return object && Deserialize(ZRK_ConfigNode(object));
}

// Reads the base part with staged rules, so rules that fail to parse leave the current ones alone.
int WPQ_Command::Deserialize(ZRK_ConfigNode object)
{
    if (!object) return 0;
    ZRK_ConfigNode found[kBaseCount];
    object.FindEach(kBaseFields, kBaseCount, found);
    return DeserializeBase(found, false);
}

// found holds kBaseCount nodes in the order of the enum. With inPlace the rules are parsed
// straight into m_searchRules, which saves a copy but can leave them half read on failure; without
// it they go through a staged list. A part that is absent keeps its present value.
int WPQ_Command::DeserializeBase(const ZRK_ConfigNode* found, bool inPlace)
{
    // The texts are checked where they lie and taken with the rest.
    ZRK_ConfigNode::NumberText nameScratch, shortcutScratch;
    ZRK_ConfigNode::Text name, shortcut;
    if (!WPQ_CheckOptionalText(found[kName], sizeof m_name, &name, &nameScratch) ||
        !WPQ_CheckOptionalText(found[kShortcut], sizeof m_shortcut, &shortcut, &shortcutScratch))
        return 0;
    ZRK_ConfigNode rules = found[kRules].AsObject();
    std::optional<ZRK_SearchRuleList> staged;
    // The staged list is built only when not reading in place; its emptiness is what skips the
    // assignment further down.
    ZRK_SearchRuleList* readRules = inPlace ? &m_searchRules : &staged.emplace(m_userConfig);
    if (rules && !readRules->Deserialize(rules)) return 0;
    if (ZRK_ConfigNode excludes = found[kExcludes].AsObject()) {
        // All names are checked before the copy, so an oversized one is refused while
        // m_excludeDirs is still unchanged.
        for (ZRK_ConfigNode f = excludes.FirstChild(); f; f = f.Next())
            if (!f.GetName().data || f.GetName().length >= ZRK_PATH_SIZE) return 0;
        if (!excludes.CopyTo(&m_excludeDirs)) return 0;
    }
    if (rules && staged) m_searchRules = *staged;
    WPQ_TakeOptionalText(name, m_name);
    WPQ_TakeOptionalText(shortcut, m_shortcut);
    found[kId].GetNumber(&m_id);
    found[kDeleteAfterFinish].GetNumber(&m_deleteAfterFinish);
    return 1;
}

int WPQ_Command::ExportBaseXml(pugi::xml_node& element)
{
    element.append_attribute("Id") = m_id;
    element.append_attribute("Name") = m_name;
    element.append_attribute("Shortcut") = m_shortcut;
    element.append_attribute("DeleteCommandAfterFinish") = m_deleteAfterFinish;
    pugi::xml_node rules = element.append_child("SearchRules");
    if (!rules || !m_searchRules.ExportXml(rules)) return 0;
    pugi::xml_node excludes = element.append_child("ExcludeDirs");
    for (ZRK_Field* f = m_excludeDirs.GetFieldList()->GetHead(); f; f = f->GetNext())
        excludes.append_child("Exclude").append_attribute("Path") = f->GetName() ? f->GetName() : "";
    return 1;
}

// Reads and checks everything into locals first, so a refused element leaves the command
// unchanged. Unlike DeserializeBase, a missing rule list or exclude list replaces the current one
// with an empty one; a missing Id or DeleteCommandAfterFinish keeps its value.
int WPQ_Command::ImportBaseXml(const pugi::xml_node& element)
{
    const char* name = element.attribute("Name").value();
    const char* shortcut = element.attribute("Shortcut").value();
    if (!Fits(name, sizeof m_name) || !Fits(shortcut, sizeof m_shortcut)) return 0;
    ZRK_SearchRuleList rules(m_userConfig);
    pugi::xml_node list = element.child("SearchRules").child("RuleList");
    if (list && !rules.ImportXml(list)) return 0;
    ZRK_ConfigObj excludes("ExcludeDirs");
    for (pugi::xml_node node = element.child("ExcludeDirs").child("Exclude"); node;
         node = node.next_sibling("Exclude")) {
        const char* path = node.attribute("Path").value();
        if (!path[0] || !Fits(path, ZRK_PATH_SIZE) || !excludes.AddField(path, "", 0)) return 0;
    }
    m_searchRules = rules;
    m_excludeDirs = excludes;
    ZRK_SetText(m_name, name);
    ZRK_SetText(m_shortcut, shortcut);
    m_id = element.attribute("Id").as_uint(m_id);
    m_deleteAfterFinish = element.attribute("DeleteCommandAfterFinish").as_int(m_deleteAfterFinish);
    return 1;
}

int WPQ_Command::WriteTable(const WPQ_FieldDesc* fields, size_t count, const void* self, ZRK_ConfigSink& sink)
{
    // The qualified call writes the base part itself, even for a derived class with its own
    // Serialize. self is the object the table's fields lie in.
    return WPQ_Command::Serialize(sink) && WPQ_WriteFields(fields, count, self, sink) && sink.BeginObject("Inputs") &&
           SerializeInputs(&m_inputs, sink) && sink.EndObject();
}

void WPQ_Command::PrefetchTable(const WPQ_FieldLines& lines, const void* self) const
{
    PrefetchBase();
    lines.Prefetch(self);
    WPQ_Prefetch(&m_inputs);
}

// Without an "Inputs" object the present inputs stay and the read succeeds. When the inputs fail,
// the base part and the table have already been taken.
int WPQ_Command::ReadTable(const WPQ_FieldDesc* fields, size_t count, void* self, ZRK_ConfigNode object)
{
    static const char* const kInputs = "Inputs";
    ZRK_ConfigNode found;
    if (!ReadRecord(fields, count, self, object, &kInputs, 1, &found)) return 0;
    ZRK_ConfigNode inputs = found.AsObject();
    return !inputs || DeserializeInputs(&m_inputs, inputs);
}

// Looks up the base part, the table's fields and the caller's extra parts in a single FindEach,
// then reads the first two and hands the nodes of the parts back in found, in the order of parts.
// The record is read in place: after a 0 the command may be partly changed and found is not
// written.
int WPQ_Command::ReadRecord(const WPQ_FieldDesc* fields, size_t count, void* self, ZRK_ConfigNode object,
                            const char* const* parts, size_t partCount, ZRK_ConfigNode* found)
{
    if (!object) return 0;
    // The names in the order the commands write them, so that each child
    // matches the name after the last one: the base part, the table, the parts.
    const size_t total = kBaseCount + count + partCount;
    // One array for all three groups. With the 6 base names, a table of 4 fields and 1 part, total
    // is 11: the table starts at index 6 and the part lies at 10. The children below use the same
    // offsets.
    WPQ_StackArray<const char*> names(total);
    std::copy(kBaseFields, kBaseFields + kBaseCount, names.Data());
    WPQ_TableKeys(fields, count, names.Data() + kBaseCount);
    std::copy(parts, parts + partCount, names.Data() + kBaseCount + count);
    WPQ_StackArray<ZRK_ConfigNode> children(total);
    object.FindEach(names.Data(), total, children.Data());
    if (!DeserializeBase(children.Data(), true) ||
        !WPQ_ReadFoundFields(fields, count, self, children.Data() + kBaseCount))
        return 0;
    std::copy(children.Data() + kBaseCount + count, children.Data() + total, found);
    return 1;
}

// When a later step fails, the node already appended stays in parent.
int WPQ_Command::ExportTable(const WPQ_FieldDesc* fields, size_t count, const void* self, const char* name,
                             pugi::xml_node& parent)
{
    pugi::xml_node node = parent.append_child(name);
    return node && ExportBaseXml(node) && WPQ_ExportFields(fields, count, self, node) && ExportInputs(&m_inputs, node);
}

// The steps run in turn and earlier ones are not undone: if the table or the inputs fail, the base
// part has already been replaced.
int WPQ_Command::ImportTable(const WPQ_FieldDesc* fields, size_t count, void* self, const pugi::xml_node& element)
{
    return element && ImportBaseXml(element) && WPQ_ImportFields(fields, count, self, element) &&
           ImportInputs(&m_inputs, element);
}
