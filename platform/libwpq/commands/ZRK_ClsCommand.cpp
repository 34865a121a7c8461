/*
 * Holds one classification command and carries it between memory, config images and XML. One
 * static field table drives the image, the reading, both XML directions and part of the
 * prefetching, so a plain member listed there reaches them all; the mail options, copy, delete and
 * input parts are handled by hand in each of those methods. SetContent and the XML imports work on
 * a copy and assign it at the end, so a refusal leaves the command unchanged, while DeserializeNew
 * writes straight into the object. The file versions of ExportXml and ImportXml wrap the element
 * versions with file access and error reports.
 */
#include "commands/ZRK_ClsCommand.h"

#include "ZRK_AtomicFile.h"
#include "ZRK_Error.h"
#include "ZRK_Report.h"
#include "ZRK_System.h"
#include "ZRK_Time.h"
#include "base/WPQ_DefaultPlugin.h"
#include "base/WPQ_FieldTable.h"
#include "base/WPQ_NetworkPath.h"
#include "base/WPQ_Prefetch.h"

#include <pugixml.hpp>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// Indexed by the ZRK_PROCESS_ values, so the order must follow that enum: index 4 is
// MOVE-AND-LINK. A new mode needs its name here and a higher bound in GetProcessModeName.
const char* const kProcessModeNames[] = {"CLASSIFY", "LINK",   "COPY", "MOVE",     "MOVE-AND-LINK",
                                         "EXECUTE",  "DELETE", "ZIP",  "ZIP-COPY", "ZIP-MOVE"};
// A command file is small; anything larger is not one.
constexpr uint64_t kMaxCommandFile = 64 * 1024 * 1024;

} // namespace

ZRK_ClsCommand::ZRK_ClsCommand(WPQ_ConfigUser* userConfig)
    : WPQ_Command(userConfig), m_copyCommand(userConfig), m_delCommand(userConfig)
{
    // Just the terminator is written; the rest of the buffer keeps whatever the memory held, which
    // also keeps its cache lines off the list PrefetchNew works from.
    m_actionValue[0] = '\0';
    // A new command names the plug-in a command without one runs, so that
    // whoever shows it (the classification dialog) finds that one.
    ZRK_SetText(m_pluginName, WPQ_DEFAULT_PLUGIN);
    m_shared.streamCount = 2;
    m_shared.reportLevels = 3;
    m_shared.showUsers = 1;
    m_shared.saveReportFormat = 3;
    m_shared.reportHistory = 10;
    m_shared.exportLevels = 3;
    m_shared.exportPerLevel = 100;
    m_sendReportOptions.SetSupportedFormats(0x7F);
    ZRK_SetText(m_shared.reportTitle, "File Classification Report");
    // One byte more than the longest host name, for the terminator. If the lookup fails, the field
    // stays as the base class made it.
    char host[HOST_NAME_MAX + 1];
    if (ZRK_GetHostName(host, sizeof host)) ZRK_SetText(m_shared.hostName, host);
}

namespace
{
// Memory from operator new starts on this boundary, so a piece of a command
// this size and so aligned lies in one cache line wherever the command is.
constexpr size_t kNewAlignment = __STDCPP_DEFAULT_NEW_ALIGNMENT__;

// The offsets of the pieces of a command its constructor writes, found once
// by making a command over each of two fill patterns: a piece that differs
// from either pattern afterwards was written. Whatever the members become,
// the list follows them.
std::vector<uint32_t> ConstructedPieces()
{
    std::vector<uint32_t> pieces;
    // Aligned as operator new aligns, as the pieces are counted from there.
    auto* a = static_cast<unsigned char*>(::operator new(sizeof(ZRK_ClsCommand)));
    auto* b = static_cast<unsigned char*>(::operator new(sizeof(ZRK_ClsCommand)));
    // The patterns must be in place before the constructors run, as bytes a constructor skips are
    // recognised by still holding them.
    memset(a, 0xA5, sizeof(ZRK_ClsCommand));
    memset(b, 0x5A, sizeof(ZRK_ClsCommand));
    auto* madeA = new (a) ZRK_ClsCommand(nullptr);
    auto* madeB = new (b) ZRK_ClsCommand(nullptr);
    // The last piece is cut at the end of the object, whose size need not be a multiple of the
    // boundary.
    for (size_t piece = 0; piece < sizeof(ZRK_ClsCommand); piece += kNewAlignment) {
        const size_t end = std::min(sizeof(ZRK_ClsCommand), piece + kNewAlignment);
        // Two patterns are needed because a written value can equal one of them: a byte set to
        // 0xA5 looks untouched in a, but in b it has replaced 0x5A and shows.
        for (size_t at = piece; at < end; ++at)
            if (a[at] != 0xA5 || b[at] != 0x5A) {
                pieces.push_back(static_cast<uint32_t>(piece));
                // One changed byte settles the piece. Leaving here keeps the offsets unique and
                // ascending, which PrefetchNew relies on to skip repeated lines.
                break;
            }
    }
    // The objects were placed in raw memory, so they are destroyed by hand first and the memory is
    // given back separately.
    madeA->~ZRK_ClsCommand();
    madeB->~ZRK_ClsCommand();
    ::operator delete(a);
    ::operator delete(b);
    return pieces;
}
} // namespace

void ZRK_ClsCommand::PrefetchNew(const void* memory)
{
    // Measured on the first call, which therefore pays for building two commands; later calls
    // reuse the list.
    static const std::vector<uint32_t> pieces = ConstructedPieces();
    const char* first = static_cast<const char*>(memory);
    uintptr_t asked = 0; // the last line asked for, as an address
    for (uint32_t piece : pieces) {
        const uintptr_t line = reinterpret_cast<uintptr_t>(first + piece) & ~uintptr_t(WPQ_CACHE_LINE_SIZE - 1);
        if (line == asked) continue;
        // The 1 asks for the line in order to write to it. A prefetch is a hint and reads no
        // value, so it does not matter that no command exists there yet.
        __builtin_prefetch(first + piece, 1);
        asked = line;
    }
}

const WPQ_FieldDesc* ZRK_ClsCommand::Fields(size_t* count)
{
    using C = ZRK_ClsCommand;
    // The names identify the values in images and XML files, so renaming one cuts off what was
    // stored under the old name. The table is static: callers share it and must not free it.
    static const WPQ_FieldDesc fields[] = {
        WPQ_FIELD(C, "ProcessMode", WPQ_FIELD_U32, m_processMode),
        WPQ_FIELD(C, "DirScanThreads", WPQ_FIELD_U32, m_dirScanThreads),
        WPQ_FIELD(C, "DirScanMode", WPQ_FIELD_U32, m_shared.dirScanMode),
        WPQ_FIELD(C, "SortingMode", WPQ_FIELD_U32, m_shared.sortingMode),
        WPQ_FIELD(C, "DscMode", WPQ_FIELD_U32, m_shared.dscMode),
        WPQ_FIELD(C, "ReportLevels", WPQ_FIELD_U32, m_shared.reportLevels),
        WPQ_FIELD(C, "FilesPerClass", WPQ_FIELD_U32, m_filesPerClass),
        WPQ_FIELD(C, "StreamCount", WPQ_FIELD_U32, m_shared.streamCount),
        WPQ_FIELD(C, "PerfMode", WPQ_FIELD_U32, m_shared.perfMode),
        WPQ_FIELD(C, "FileDelay", WPQ_FIELD_U32, m_shared.fileDelay),
        WPQ_FIELD(C, "BlockDelay", WPQ_FIELD_U32, m_shared.blockDelay),
        WPQ_FIELD(C, "LastTaskId", WPQ_FIELD_U32, m_shared.lastTaskId),
        WPQ_FIELD(C, "LastReportId", WPQ_FIELD_U32, m_shared.lastReportId),
        WPQ_FIELD(C, "TotalFiles", WPQ_FIELD_U32, m_shared.totalFiles),
        WPQ_FIELD(C, "TotalSpace", WPQ_FIELD_U64, m_shared.totalSpace),
        WPQ_FIELD(C, "LastStartDate", WPQ_FIELD_TEXT, m_shared.lastStartDate),
        WPQ_FIELD(C, "LastStartTime", WPQ_FIELD_TEXT, m_shared.lastStartTime),
        WPQ_FIELD(C, "ShowUsers", WPQ_FIELD_INT, m_shared.showUsers),
        WPQ_COMMAND_SAVE_FIELDS(C),
        WPQ_FIELD(C, "ReportHistory", WPQ_FIELD_U32, m_shared.reportHistory),
        WPQ_FIELD(C, "ExportLevels", WPQ_FIELD_U32, m_shared.exportLevels),
        WPQ_FIELD(C, "ExportPerLevel", WPQ_FIELD_U32, m_shared.exportPerLevel),
        WPQ_FIELD(C, "ReportTitle", WPQ_FIELD_TEXT, m_shared.reportTitle),
        WPQ_FIELD(C, "ActionValue", WPQ_FIELD_TEXT, m_actionValue),
        WPQ_FIELD(C, "PluginName", WPQ_FIELD_TEXT, m_pluginName),
        WPQ_FIELD(C, "HostName", WPQ_FIELD_TEXT, m_shared.hostName),
    };
    *count = sizeof fields / sizeof fields[0];
    return fields;
}

// SetProcessMode and the readers' table take a plain number, so the bound is checked here: 9 gives
// ZIP-MOVE, 10 and above give INV, and the result is never null.
const char* ZRK_ClsCommand::GetProcessModeName(uint32_t mode)
{
    return mode < 10 ? kProcessModeNames[mode] : "INV";
}

int ZRK_ClsCommand::SetActionValue(const char* value)
{
    return SetWhole(m_actionValue, value);
}
int ZRK_ClsCommand::SetPluginName(const char* name)
{
    return SetWhole(m_pluginName, name);
}

// Stops at the first network path found; a command without inputs gives 0.
int ZRK_ClsCommand::IncludesNetworkLocations() const
{
    for (auto* item = m_inputs.GetHead(); item; item = item->GetNext()) {
        if (WPQ_NetworkPath::IsNetworkPath(item->GetName())) return 1;
    }
    return 0;
}

int ZRK_ClsCommand::GuessCommandName(char* buffer, uint32_t size) const
{
    const char* path = m_inputs.GetHead() ? m_inputs.GetHead()->GetName() : nullptr;
    if (!path || !path[0]) return ZRK_StrnCpy(buffer, "New Command", size);
    std::string p(path);
    // Trailing slashes would leave an empty last component: "/data/in/" becomes "/data/in" and
    // ends as "Classify in". The size check keeps one character, so "/" survives as itself.
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    size_t slash = p.rfind('/');
    std::string last = slash == std::string::npos ? p : p.substr(slash + 1);
    // Reached for the root directory, where nothing follows the slash; the name becomes "Classify
    // /".
    if (last.empty()) last = "/";
    return ZRK_Format(buffer, size, "Classify %s", last.c_str());
}

ZRK_ClsCommand* ZRK_ClsCommand::Clone() const
{
    auto* copy = new (std::nothrow) ZRK_ClsCommand(*this);
    // The copy constructor cannot return a failure, so the validity of the copy is tested
    // afterwards. A null result covers both lack of memory and an incomplete copy; otherwise the
    // caller owns the clone.
    if (copy && !copy->IsValidObject()) {
        copy->Destroy();
        return nullptr;
    }
    return copy;
}

int ZRK_ClsCommand::SetContent(const ZRK_ClsCommand* other)
{
    if (!other) return 0;
    if (other == this) return 1;
    // The copy is made and tested before this command is touched, so a failed copy changes
    // nothing. The assignment below copies once more, which is why validity is tested again for
    // the result.
    ZRK_ClsCommand copy(*other);
    if (!copy.IsValidObject()) return 0;
    *this = copy;
    return IsValidObject();
}

int ZRK_ClsCommand::Serialize(ZRK_ConfigSink& sink)
{
    size_t count = 0;
    const WPQ_FieldDesc* fields = Fields(&count);
    if (!WPQ_Command::Serialize(sink) || !WPQ_WriteFields(fields, count, this, sink)) return 0;
    // The chain stops at the first failure and leaves the object it was in without its EndObject,
    // so on 0 the caller holds a partial image to discard. The part names must match kParts in
    // DeserializeNew.
    return sink.BeginObject("SendReportOptions") && m_sendReportOptions.Serialize(sink) && sink.EndObject() &&
           sink.BeginObject("CopyCommand") && m_copyCommand.Serialize(sink) && sink.EndObject() &&
           sink.BeginObject("DelCommand") && m_delCommand.Serialize(sink) && sink.EndObject() &&
           sink.BeginObject("Inputs") && SerializeInputs(&m_inputs, sink) && sink.EndObject();
}

void ZRK_ClsCommand::PrefetchImage() const
{
    // Built once from whichever command comes first, then applied to the address of each later one
    // through Prefetch(this).
    static const WPQ_FieldLines lines = [this] {
        size_t count = 0;
        const WPQ_FieldDesc* fields = Fields(&count);
        return WPQ_FieldLines(fields, count, this);
    }();
    WPQ_Prefetch(this); // the table of its virtual functions, Serialize called through it
    PrefetchBase();
    lines.Prefetch(this);
    m_sendReportOptions.PrefetchImage();
    m_copyCommand.PrefetchImage();
    m_delCommand.PrefetchImage();
    // Asks for the list object itself; its items are not followed.
    WPQ_Prefetch(&m_inputs);
}

int ZRK_ClsCommand::Deserialize(ZRK_ConfigObj* object)
{
    return DeserializeStaged(this, object);
}

int ZRK_ClsCommand::DeserializeNew(ZRK_ConfigObj* object)
{
    return object && DeserializeNew(ZRK_ConfigNode(object));
}

int ZRK_ClsCommand::DeserializeNew(ZRK_ConfigNode object)
{
    if (!object) return 0;
    size_t count = 0;
    const WPQ_FieldDesc* fields = Fields(&count);
    // The parts, in the order Serialize writes them after the table.
    enum { kOptions, kCopy, kDelete, kInputs, kCount };
    static const char* const kParts[kCount] = {"SendReportOptions", "CopyCommand", "DelCommand", "Inputs"};
    // Filled by ReadRecord in the order of kParts, so the enum and the names must be kept in step.
    ZRK_ConfigNode found[kCount];
    if (!ReadRecord(fields, count, this, object, kParts, kCount, found)) return 0;
    ZRK_ConfigNode child;
    // A part that does not yield an object is passed over and the member keeps its value, so an
    // image without CopyCommand still reads. A part that is there but cannot be read fails the
    // whole command.
    if ((child = found[kOptions].AsObject()) && !m_sendReportOptions.Deserialize(child)) return 0;
    if ((child = found[kCopy].AsObject()) && !m_copyCommand.DeserializeNew(child)) return 0;
    if ((child = found[kDelete].AsObject()) && !m_delCommand.DeserializeNew(child)) return 0;
    if ((child = found[kInputs].AsObject()) && !DeserializeInputs(&m_inputs, child)) return 0;
    return 1;
}

int ZRK_ClsCommand::ExportXml(pugi::xml_node& parent)
{
    size_t count = 0;
    const WPQ_FieldDesc* fields = Fields(&count);
    // The element is attached to parent before it is filled, so on 0 parent is left with an
    // incomplete child. The file version then drops its whole document.
    pugi::xml_node node = parent.append_child("ClsCommand");
    if (!node || !ExportBaseXml(node) || !WPQ_ExportFields(fields, count, this, node)) return 0;
    // These attribute names are repeated in ImportXml and have to be changed in both places.
    pugi::xml_node options = node.append_child("SendReportOptions");
    options.append_attribute("Subject") = m_sendReportOptions.GetSubject();
    options.append_attribute("Format") = m_sendReportOptions.GetFormat();
    options.append_attribute("Flags") = m_sendReportOptions.GetFlags();
    options.append_attribute("SupportedFlags") = m_sendReportOptions.GetSupportedFlags();
    options.append_attribute("SupportedFormats") = m_sendReportOptions.GetSupportedFormats();
    pugi::xml_node inputs = node.append_child("Inputs");
    return m_copyCommand.ExportXml(node) && m_delCommand.ExportXml(node) && ExportInputs(&m_inputs, inputs);
}

int ZRK_ClsCommand::ImportXml(const pugi::xml_node& element)
{
    // pugixml returns an empty node for a missing child, so this test also refuses a document with
    // some other root.
    if (!element || strcmp(element.name(), "ClsCommand") != 0) return 0;
    size_t count = 0;
    const WPQ_FieldDesc* fields = Fields(&count);
    // Starting from a copy of the present command serves two ends: a refusal leaves the original
    // alone, and settings the element omits keep their values.
    ZRK_ClsCommand read(*this);
    if (!read.ImportBaseXml(element) || !WPQ_ImportFields(fields, count, &read, element)) return 0;
    if (pugi::xml_node options = element.child("SendReportOptions")) {
        ZRK_EmailOptions& o = read.m_sendReportOptions;
        if (!o.SetSubject(options.attribute("Subject").value())) return 0;
        // The present value is passed as the default, so a missing attribute leaves that number
        // unchanged.
        o.SetFormat(options.attribute("Format").as_uint(o.GetFormat()));
        o.SetFlags(options.attribute("Flags").as_uint(o.GetFlags()));
        o.SetSupportedFlags(options.attribute("SupportedFlags").as_uint(o.GetSupportedFlags()));
        o.SetSupportedFormats(options.attribute("SupportedFormats").as_uint(o.GetSupportedFormats()));
    }
    pugi::xml_node copy = element.child("CopyCommand");
    pugi::xml_node del = element.child("DelCommand");
    // Either element may be missing, which keeps its settings; one that is present must read
    // without error.
    if ((copy && !read.m_copyCommand.ImportXml(copy)) || (del && !read.m_delCommand.ImportXml(del))) return 0;
    if (!ImportInputs(&read.m_inputs, element.child("Inputs"))) return 0;
    *this = read;
    return 1;
}

int ZRK_ClsCommand::ImportBriefXml(const pugi::xml_node& element)
{
    ZRK_ClsCommand read(*this);
    // Cleared in the copy, so the old inputs survive if anything below refuses the element.
    read.m_inputs.Clear();
    if (!read.SetName(element.attribute("name").value())) return 0;
    // A missing directories element ends the loop at once and leaves the command with no inputs.
    // One empty directory entry refuses the whole element.
    for (pugi::xml_node dir = element.child("directories").child("directory"); dir; dir = dir.next_sibling("directory"))
        if (!*dir.child_value() || !read.AddInputDir(dir.child_value())) return 0;
    if (pugi::xml_node plugin = element.child("plugin"); plugin && !read.SetPluginName(plugin.child_value())) return 0;
    // A count that is not a whole number is refused, not read as 0.
    struct Count {
        const char* name;
        uint32_t* value;
    };
    for (const Count& count :
         {Count{"scanners", &read.m_dirScanThreads}, Count{"streams", &read.m_shared.streamCount}}) {
        pugi::xml_node node = element.child(count.name);
        // A count that is not named keeps its present value.
        if (!node) continue;
        const char* text = node.child_value();
        char* end = nullptr;
        unsigned long number = strtoul(text, &end, 10);
        // "8" passes, as parsing stops at the terminator. "8x" stops early, an empty text has no
        // digits, and 5000000000 does not fit the field. The minus is tested because strtoul
        // accepts "-1" and returns it wrapped to a huge number.
        if (!*text || *end || *text == '-' || number > 0xFFFFFFFFul) return 0;
        *count.value = uint32_t(number);
    }
    *this = read;
    return 1;
}

int ZRK_ClsCommand::ExportXml(WPQ_Config*, const char* file)
{
    auto report = ZRK_GetReportFunction(__FILE__, __LINE__);
    if (!file) return 0;
    pugi::xml_document document;
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    // The document is built completely in memory before the file is touched, so a command that
    // cannot be exported leaves an existing file as it is.
    if (!ExportXml(document)) {
        report(ZRK_LEVEL_ERROR, "ZRK_ClsCommand::ExportXml: cannot build the command - %s", GetName());
        return 0;
    }
    std::ostringstream out;
    document.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
    std::string text = out.str();
    uint32_t err = 0;
    if (!ZRK_WriteFileAtomic(file, text.data(), text.size(), 0644, &err)) {
        report(ZRK_LEVEL_ERROR, "ZRK_ClsCommand::ExportXml: cannot write %s (ERR:%u) %s", file, err,
               ZRK_GetErrorDescr(err));
        return 0;
    }
    return 1;
}

int ZRK_ClsCommand::ImportXml(WPQ_Config*, const char* file)
{
    auto report = ZRK_GetReportFunction(__FILE__, __LINE__);
    if (!file) return 0;
    std::vector<uint8_t> bytes;
    uint32_t err = 0;
    // The size limit keeps a wrongly chosen large file from being loaded into memory.
    if (!ZRK_ReadWholeFile(file, kMaxCommandFile, bytes, &err)) {
        report(ZRK_LEVEL_ERROR, "ZRK_ClsCommand::ImportXml: cannot read %s (ERR:%u) %s", file, err,
               ZRK_GetErrorDescr(err));
        return 0;
    }
    pugi::xml_document document;
    pugi::xml_parse_result parsed =
        document.load_buffer(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!parsed) {
        report(ZRK_LEVEL_ERROR, "ZRK_ClsCommand::ImportXml: %s at offset %lld - %s", parsed.description(),
               static_cast<long long>(parsed.offset), file);
        return 0;
    }
    // The root element decides the form. Once "classify" is found, a failure is final and the full
    // form is not tried.
    if (pugi::xml_node brief = document.child("classify")) {
        if (!ImportBriefXml(brief)) {
            report(ZRK_LEVEL_ERROR, "ZRK_ClsCommand::ImportXml: not a valid classification command - %s", file);
            return 0;
        }
        return 1;
    }
    // A missing root arrives as an empty node and is refused inside, so a wrong root and bad
    // content end in the same report.
    if (!ImportXml(document.child("ClsCommand"))) {
        report(ZRK_LEVEL_ERROR, "ZRK_ClsCommand::ImportXml: not a valid classification command - %s", file);
        return 0;
    }
    return 1;
}
