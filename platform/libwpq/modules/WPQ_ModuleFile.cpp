/*
 * Turns the text of a module file into a header and a tree of groups and classes, stopping at the
 * first error. ParseFile checks and reads the file and hands its text to Parse, which splits it
 * into lines, sends header words through HeaderLine to ParseHeaderLine and builds the tree itself;
 * CheckStructure then judges the result against the mode. ParseHeaderFile takes the same header
 * path but stops at the first body line. The maps of owners serve to refuse a second claim and to
 * name the class that made the first.
 */
#include "modules/WPQ_ModuleFile.h"

#include "base/WPQ_ProductVersion.h"

#include "ZRK_Error.h"
#include "ZRK_Format.h"
#include "ZRK_String.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace
{

const uint32_t kMaxFileSize = 16u * 1024u * 1024u;
const size_t kMaxText = ZRK_NAME_SIZE - 1; // every text lands in a 260-byte field
const size_t kMaxMagic = 16;               // bytes of a magic number

// "7f454c46" -> the bytes 0x7f 'E' 'L' 'F'; false for anything but pairs of
// hexadecimal digits.
bool HexBytes(const std::string& text, std::string* bytes)
{
    auto digit = [](char c) {
        return c >= '0' && c <= '9'   ? c - '0'
               : c >= 'a' && c <= 'f' ? c - 'a' + 10
               : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                      : -1;
    };
    // An odd count of digits would leave half a byte, and the loop below relies on text[i + 1]
    // being there.
    if (text.size() % 2) return false;
    bytes->clear();
    for (size_t i = 0; i < text.size(); i += 2) {
        int high = digit(text[i]), low = digit(text[i + 1]);
        if (high < 0 || low < 0) return false;
        bytes->push_back(static_cast<char>(high * 16 + low));
    }
    return true;
}

std::string Trim(const std::string& text)
{
    size_t b = text.find_first_not_of(" \t");
    if (b == std::string::npos) return std::string();
    size_t e = text.find_last_not_of(" \t");
    return text.substr(b, e - b + 1);
}

std::string Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::vector<std::string> Words(const std::string& text)
{
    std::vector<std::string> words;
    size_t at = 0;
    while ((at = text.find_first_not_of(" \t", at)) != std::string::npos) {
        size_t end = text.find_first_of(" \t", at);
        words.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        // After the last word end is npos; the next search from there finds nothing, which ends
        // the loop.
        at = end;
    }
    return words;
}

// Mode words are the mode names of the module description, read in any case.
int ModeFromWord(const std::string& word, uint32_t* mode)
{
    // The position in this table is the mode number, so the order is fixed: CheckStructure
    // switches on 0 for manual and on 1 and 2 for the modes by extension and user.
    static const char* const names[] = {"manual",     "auto-extension", "auto-user",
                                        "auto-cdate", "auto-mdate",     "auto-adate"};
    std::string w = Lower(word);
    for (uint32_t i = 0; i < sizeof(names) / sizeof(names[0]); ++i)
        if (w == names[i]) {
            *mode = i;
            return 1;
        }
    return 0;
}

int PlatformFromWord(const std::string& word, uint32_t* platform)
{
    std::string w = Lower(word);
    if (w == "all")
        *platform = 0;
    else if (w == "windows")
        *platform = 1;
    else if (w == "unix")
        *platform = 2;
    else
        return 0;
    return 1;
}

int NumberFromWord(const std::string& word, uint32_t* value)
{
    // Ten digits hold the largest value allowed, 4294967294, and are too few to overflow the
    // 64-bit sum before the range test. Leading zeros count as digits.
    if (word.empty() || word.size() > 10) return 0;
    uint64_t v = 0;
    for (char c : word) {
        if (c < '0' || c > '9') return 0;
        v = v * 10 + static_cast<uint64_t>(c - '0');
    }
    if (v > 0xFFFFFFFEull) return 0; // 0xFFFFFFFF means "no id"
    *value = static_cast<uint32_t>(v);
    return 1;
}

bool HasControl(const std::string& text)
{
    // The unsigned type matters: as signed chars, the bytes of UTF-8 text from 0x80 up would be
    // negative and pass for control characters.
    for (unsigned char c : text)
        if (c < 0x20 && c != '\t') return true;
    return false;
}

bool IsHeaderWord(const std::string& keyword)
{
    static const char* const headerWords[] = {
        "module",   "version",   "platform-version", "date", "time", "status", "author", "icon", "id", "mode",
        "platform", "protected", "min-version-type"};
    // Most lines of a module are body lines: their words fail at the first byte.
    static const std::string firstBytes = [] {
        // Built once, on the first call, from the table above, so a new header word needs no
        // second entry here.
        std::string bytes;
        for (const char* w : headerWords)
            if (bytes.find(w[0]) == std::string::npos) bytes += w[0];
        return bytes;
    }();
    if (keyword.empty() || firstBytes.find(keyword[0]) == std::string::npos) return false;
    for (const char* w : headerWords)
        if (keyword == w) return true;
    return false;
}

} // namespace

const char* WPQ_ModuleFile::PlatformVersion()
{
    return WPQ_GetProductVersion();
}

uint32_t WPQ_ModuleFile::VersionNumber(const char* text)
{
    return ZRK_GetAbsVersion(text);
}

int WPQ_ModuleFile::Fail(uint32_t line, const char* format, ...)
{
    // Both buffers are bounded, so a longer text is cut. The fixed result 0 lets the parsing
    // methods leave with 'return Fail(...)'.
    char text[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    char prefix[ZRK_PATH_SIZE + 32];
    snprintf(prefix, sizeof(prefix), "%s:%u: ", m_file.c_str(), line);
    m_message = std::string(prefix) + text;
    return 0;
}

int WPQ_ModuleFile::CheckFile(const char* file, uint32_t* err)
{
    struct stat st;
    if (!file || stat(file, &st) != 0) {
        *err = ZRK_ErrorFromErrno(file ? errno : EINVAL);
        m_message = m_file + ": cannot read the module file (" + ZRK_GetErrorDescr(*err) + ")";
        return 0;
    }
    // The size is tested here so that an oversized file is refused without being loaded. Parse
    // tests its text again, as it can be called without this check.
    if (!S_ISREG(st.st_mode) || st.st_size > static_cast<off_t>(kMaxFileSize)) {
        *err = S_ISREG(st.st_mode) ? ZRK_ERR_TOO_LARGE : ZRK_ERR_BAD_FORMAT;
        m_message = m_file + ": not a module file (a regular file of at most 16 MB)";
        return 0;
    }
    return 1;
}

int WPQ_ModuleFile::ParseFile(const char* file, uint32_t* err)
{
    m_file = file ? file : "";
    if (!CheckFile(file, err)) return 0;
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in.good() && !in.eof()) {
        *err = ZRK_ErrorFromErrno(EIO);
        m_message = m_file + ": cannot read the module file";
        return 0;
    }
    return Parse(file, text.str(), err);
}

int WPQ_ModuleFile::ParseHeaderLine(uint32_t line, const std::string& keyword, const std::string& value)
{
    for (const std::string& seen : m_seenHeader)
        if (seen == keyword) return Fail(line, "'%s' is given twice", keyword.c_str());
    m_seenHeader.push_back(keyword);
    Header& h = m_header;
    if (keyword == "module")
        h.name = value;
    else if (keyword == "version")
        h.version = value;
    else if (keyword == "platform-version")
        h.platformVersion = value;
    else if (keyword == "date")
        h.date = value;
    else if (keyword == "time")
        h.time = value;
    else if (keyword == "status")
        h.status = value;
    else if (keyword == "author")
        h.author = value;
    else if (keyword == "icon")
        h.icon = value;
    else if (keyword == "id") {
        if (!NumberFromWord(value, &h.id)) return Fail(line, "the id '%s' is not a number", value.c_str());
    } else if (keyword == "min-version-type") {
        if (!NumberFromWord(value, &h.minVersionType))
            return Fail(line, "the minimum version type '%s' is not a number", value.c_str());
    } else if (keyword == "mode") {
        if (!ModeFromWord(value, &h.mode))
            return Fail(line,
                        "unknown mode '%s' (manual, auto-extension, auto-user, auto-cdate, auto-mdate or auto-adate)",
                        value.c_str());
    } else if (keyword == "platform") {
        if (!PlatformFromWord(value, &h.platform))
            return Fail(line, "unknown platform '%s' (all, windows or unix)", value.c_str());
    } else if (keyword == "protected") {
        std::string v = Lower(value);
        if (v == "yes")
            h.isProtected = 1;
        else if (v == "no")
            h.isProtected = 0;
        else
            return Fail(line, "'protected' takes yes or no, not '%s'", value.c_str());
    }
    // VersionNumber gives 0 for a malformed text. Refusing that here lets CheckHeader compare two
    // numbers without looking for the case.
    if ((keyword == "version" || keyword == "platform-version") && VersionNumber(value.c_str()) == 0)
        return Fail(line, "the version '%s' is not of the form 1.2.3", value.c_str());
    return 1;
}

int WPQ_ModuleFile::SplitLine(uint32_t line, std::string* raw, std::string* keyword, std::string* value)
{
    // Lines are split at the line feed alone, so a CRLF file still has its carriage return here.
    // Trim strips only spaces and tabs, and HasControl would then refuse the line.
    if (!raw->empty() && raw->back() == '\r') raw->pop_back();
    std::string content = Trim(*raw);
    if (content.empty() || content[0] == '#') return 0;
    // Comment lines have left already and may hold control characters. Fail gives 0, which here
    // would mean a blank line, so the comma turns it into -1.
    if (HasControl(content)) return Fail(line, "the line holds a control character"), -1;
    // Only the first gap divides the line: 'module  My Files' gives 'module' and 'My Files', so a
    // value may contain spaces.
    size_t split = content.find_first_of(" \t");
    *keyword = content.substr(0, split);
    *value = split == std::string::npos ? std::string() : Trim(content.substr(split));
    return 1;
}

int WPQ_ModuleFile::HeaderLine(uint32_t line, const std::string& keyword, const std::string& value)
{
    if (value.empty()) return Fail(line, "'%s' needs a value", keyword.c_str());
    if (value.size() > kMaxText)
        return Fail(line, "the value of '%s' is longer than %zu characters", keyword.c_str(), kMaxText);
    return ParseHeaderLine(line, keyword, value);
}

int WPQ_ModuleFile::CheckHeader()
{
    const Header& h = m_header;
    if (h.name.empty()) return Fail(1, "the module has no name: the file must hold a 'module' line");
    // Versions compare as numbers: 11.10.0 becomes 11010000, above the 11009016 of 11.9.16, where
    // comparing the texts would put it below. An equal version passes.
    if (!h.platformVersion.empty() && VersionNumber(h.platformVersion.c_str()) > VersionNumber(PlatformVersion()))
        return Fail(1, "the module needs platform version %s; this is %s", h.platformVersion.c_str(),
                    PlatformVersion());
    return 1;
}

int WPQ_ModuleFile::ParseHeaderFile(const char* file, uint32_t* err)
{
    Reset(file);
    if (!CheckFile(file, err)) return 0;
    *err = ZRK_ERR_BAD_FORMAT;
    std::ifstream in(file, std::ios::binary);
    std::string raw;
    uint32_t line = 0;
    while (std::getline(in, raw)) {
        ++line;
        if (raw.find('\0') != std::string::npos) return Fail(line, "the file holds a NUL byte; a module file is text");
        std::string keyword, value;
        int kind = SplitLine(line, &raw, &keyword, &value);
        if (kind < 0) return 0;
        if (kind == 0) continue;
        // A misspelt header word also ends the loop as if the body began; it is Parse that reports
        // it as an unknown keyword.
        if (!IsHeaderWord(keyword)) break; // the body: left to ParseFile
        if (!HeaderLine(line, keyword, value)) return 0;
    }
    // The loop ends at the body, at the end of the file or on a read error. bad() picks out the
    // last, which must not pass for a short header.
    if (in.bad()) {
        *err = ZRK_ErrorFromErrno(EIO);
        m_message = m_file + ": cannot read the module file";
        return 0;
    }
    if (!CheckHeader()) return 0;
    *err = ZRK_ERR_NONE;
    return 1;
}

void WPQ_ModuleFile::Reset(const char* file)
{
    m_file = file ? file : "";
    m_header = Header();
    m_groups.clear();
    m_message.clear();
    m_seenHeader.clear();
    // The owners point at keys of m_classLines, so they are dropped together with it; clearing
    // that map alone would leave them dangling.
    m_extOwners.clear();
    m_magicOwners.clear();
    m_executableOwner = Owner{nullptr, 0};
    m_classLines.clear();
}

int WPQ_ModuleFile::Parse(const char* file, const std::string& text, uint32_t* err)
{
    // Comes first, so that Fail has m_file for its prefix and no name from an earlier parse can
    // look like a duplicate.
    Reset(file);
    *err = ZRK_ERR_BAD_FORMAT;

    if (text.size() > kMaxFileSize) return Fail(0, "the module file is larger than 16 MB");
    if (text.find('\0') != std::string::npos) {
        size_t pos = text.find('\0');
        uint32_t line = 1;
        for (size_t i = 0; i < pos; ++i)
            if (text[i] == '\n') ++line;
        return Fail(line, "the file holds a NUL byte; a module file is text");
    }

    // Open blocks: groups, then at most one class on top.
    std::vector<GroupDef*> groups;
    std::vector<uint32_t> groupLines;
    ClassDef* cls = nullptr;
    const std::string* clsName = nullptr; // the open class's name, kept by m_classLines
    bool bodyStarted = false;

    std::string raw, keyword, value;
    uint32_t line = 0;
    // Lines as std::getline gives them, without a stream per file.
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        // A last line without a line feed is still read: end becomes the text size, then at passes
        // it and stops the loop. A text ending in a line feed gives no extra empty line.
        if (end == std::string::npos) end = text.size();
        raw.assign(text, at, end - at);
        at = end + 1;
        ++line;
        int kind = SplitLine(line, &raw, &keyword, &value);
        if (kind < 0) return 0;
        if (kind == 0) continue;

        if (IsHeaderWord(keyword)) {
            // Closing the blocks does not reset bodyStarted, so a header line after the last 'end'
            // is refused too.
            if (bodyStarted)
                return Fail(line, "'%s' belongs to the module header, before the first group", keyword.c_str());
            if (!HeaderLine(line, keyword, value)) return 0;
        } else if (keyword == "group") {
            bodyStarted = true;
            if (cls) return Fail(line, "a group cannot be inside the class '%s'", cls->name.c_str());
            if (value.empty()) return Fail(line, "the group has no name");
            if (value.size() > kMaxText) return Fail(line, "the group name is longer than %zu characters", kMaxText);
            // Group names need to differ only among siblings; two parents may each hold a group of
            // the same name.
            std::vector<GroupDef>& siblings = groups.empty() ? m_groups : groups.back()->groups;
            for (const GroupDef& g : siblings)
                if (g.name == value)
                    return Fail(line, "the group '%s' is already defined at line %u", value.c_str(), g.line);
            // Growing siblings may move its groups, but no pointer to them is held: the stack has
            // only the ancestors, which sit in other vectors that cannot grow until this group is
            // closed.
            siblings.push_back(GroupDef());
            siblings.back().name = value;
            siblings.back().line = line;
            groups.push_back(&siblings.back());
            groupLines.push_back(line);
        } else if (keyword == "class") {
            bodyStarted = true;
            if (cls) return Fail(line, "a class cannot be inside the class '%s'", cls->name.c_str());
            if (groups.empty()) return Fail(line, "the class '%s' is outside a group", value.c_str());
            if (value.empty()) return Fail(line, "the class has no name");
            if (value.size() > kMaxText) return Fail(line, "the class name is longer than %zu characters", kMaxText);
            // Unlike group names, class names must be unique in the whole module. Case counts.
            auto seen = m_classLines.find(value);
            if (seen != m_classLines.end())
                return Fail(line, "the class '%s' is already defined at line %u", value.c_str(), seen->second);
            // Owners keep a pointer to this key, not to cls->name: an unordered_map leaves its
            // keys in place when it grows, while the vector of classes may move its elements.
            auto named = m_classLines.emplace(value, line).first;
            groups.back()->classes.push_back(ClassDef());
            cls = &groups.back()->classes.back();
            cls->name = value;
            clsName = &named->first;
            cls->line = line;
        } else if (keyword == "extensions" || keyword == "patterns") {
            if (!cls) return Fail(line, "'%s' belongs inside a class", keyword.c_str());
            std::vector<std::string> words = Words(value);
            if (words.empty()) return Fail(line, "'%s' needs at least one value", keyword.c_str());
            for (std::string& w : words) {
                if (w.size() > kMaxText) return Fail(line, "'%s' is longer than %zu characters", w.c_str(), kMaxText);
                if (w.find('/') != std::string::npos)
                    return Fail(line, "'%s' holds a '/'; file names never do", w.c_str());
                // Patterns keep their case and are not claimed, so the same one may appear in
                // several classes.
                if (keyword == "patterns") {
                    cls->patterns.push_back(w);
                    continue;
                }
                // One leading dot is optional: '.tar.gz' becomes 'tar.gz'. A lone '.' ends up
                // empty and is refused by the next test, which must look at empty() before back().
                if (w[0] == '.') w.erase(0, 1);
                if (w.empty() || w.find_first_of("*?[]\\") != std::string::npos || w.back() == '.')
                    return Fail(line, "'%s' is not an extension (letters after the dot; use 'patterns' for wildcards)",
                                w.c_str());
                w = Lower(w);
                // The lookup follows the lower-casing, so '.JPG' and 'jpg' are one claim. A repeat
                // inside the same class is refused as well.
                auto owner = m_extOwners.find(w);
                if (owner != m_extOwners.end())
                    return Fail(line, "the extension '%s' already belongs to the class '%s' (line %u)", w.c_str(),
                                owner->second.className->c_str(), owner->second.line);
                m_extOwners.emplace(w, Owner{clsName, line});
                cls->extensions.push_back(w);
            }
        } else if (keyword == "kind") {
            if (!cls) return Fail(line, "'kind' belongs inside a class");
            if (value != "executable")
                return Fail(line, "'%s' is not a kind of file ('kind executable' is the one there is)", value.c_str());
            if (m_executableOwner.className)
                return Fail(line, "the kind 'executable' already belongs to the class '%s' (line %u)",
                            m_executableOwner.className->c_str(), m_executableOwner.line);
            m_executableOwner = Owner{clsName, line};
            cls->executable = true;
        } else if (keyword == "magic") {
            if (!cls) return Fail(line, "'magic' belongs inside a class");
            std::vector<std::string> words = Words(value);
            if (words.empty()) return Fail(line, "'magic' needs at least one value");
            for (const std::string& w : words) {
                std::string bytes;
                if (!HexBytes(w, &bytes) || bytes.empty() || bytes.size() > kMaxMagic)
                    return Fail(line, "'%s' is not a magic number (1 to %zu bytes in hexadecimal digits: 7f454c46)",
                                w.c_str(), kMaxMagic);
                // Claims are keyed by the bytes, so 7F45 and 7f45 collide. Only equal numbers do:
                // 7f45 and 7f454c46 may belong to different classes.
                auto owner = m_magicOwners.find(bytes);
                if (owner != m_magicOwners.end())
                    return Fail(line, "the magic number '%s' already belongs to the class '%s' (line %u)", w.c_str(),
                                owner->second.className->c_str(), owner->second.line);
                m_magicOwners.emplace(bytes, Owner{clsName, line});
                cls->magics.push_back(bytes);
            }
        } else if (keyword == "end") {
            // Closes the innermost block: an open class first, then its group, so each needs an
            // 'end' of its own.
            if (!value.empty()) return Fail(line, "'end' takes no value");
            if (cls)
                cls = nullptr;
            else if (!groups.empty()) {
                groups.pop_back();
                groupLines.pop_back();
            } else
                return Fail(line, "'end' without an open group or class");
        } else {
            return Fail(line, "unknown keyword '%s'", keyword.c_str());
        }
    }
    if (cls) return Fail(cls->line, "the class '%s' has no 'end'", cls->name.c_str());
    if (!groups.empty()) return Fail(groupLines.back(), "the group '%s' has no 'end'", groups.back()->name.c_str());
    // The structure can be judged only on the complete tree. A missing 'module' line is therefore
    // reported after any error in the body.
    if (!CheckStructure()) return 0;
    *err = ZRK_ERR_NONE;
    return 1;
}

int WPQ_ModuleFile::CheckClasses(const GroupDef& group)
{
    // One of the four ways to claim a file is enough. A group without classes passes.
    for (const ClassDef& c : group.classes)
        if (c.extensions.empty() && c.patterns.empty() && !c.executable && c.magics.empty())
            return Fail(c.line,
                        "the class '%s' has neither extensions, patterns, a kind nor magic numbers, so no file can "
                        "belong to it",
                        c.name.c_str());
    for (const GroupDef& g : group.groups)
        if (!CheckClasses(g)) return 0;
    return 1;
}

int WPQ_ModuleFile::CheckStructure()
{
    const Header& h = m_header;
    if (!CheckHeader()) return 0;
    switch (h.mode) {
    case 0:
        if (m_groups.empty()) return Fail(1, "a manual module needs at least one group of classes");
        // Checks the first group, then the others, each with its subgroups; the lambda runs only
        // when the first has passed.
        return CheckClasses(m_groups.front()) && [this] {
            for (size_t i = 1; i < m_groups.size(); ++i)
                if (!CheckClasses(m_groups[i])) return 0;
            return 1;
        }();
    case 1:
    case 2:
        // The classes of these modes are made while classifying, inside the
        // one master group the module names.
        if (m_groups.size() != 1 || !m_groups[0].groups.empty() || !m_groups[0].classes.empty())
            return Fail(m_groups.empty() ? 1 : m_groups[0].line,
                        "an automatic module by extension or user needs exactly one empty group, its master group");
        return 1;
    // Modes 3 to 5, the ones by date; ModeFromWord gives no higher number.
    default:
        if (!m_groups.empty())
            return Fail(m_groups[0].line, "a module by date makes its own classes and has no groups");
        return 1;
    }
}
