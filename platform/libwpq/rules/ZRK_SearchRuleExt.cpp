/*
 * Checks whether a file's extension is in a short list kept in upper case. SetExtData normalises
 * the caller's list and stores it as the rule's text; Compile splits that text into m_exts, and
 * Match searches m_exts. Both splits go through SplitExtensions, so they accept the same
 * separators and limits.
 */
#include "rules/ZRK_SearchRuleExt.h"

#include "ZRK_Report.h"
#include "rules/WPQ_TextMatch.h"

#include <cstring>

namespace
{
// Splits text into extension words; returns the count, or -1 when there are
// more than max or one is too long.
int SplitExtensions(const char* text, char (*out)[ZRK_NAME_SIZE], uint32_t* lengths, uint32_t max)
{
    int count = 0;
    const char* p = text;
    while (*p) {
        while (*p == ' ' || *p == ',' || *p == ';' || *p == '\t')
            ++p;
        if (!*p) break;
        const char* start = p;
        while (*p && *p != ' ' && *p != ',' && *p != ';' && *p != '\t')
            ++p;
        // One leading "*." or "." is dropped, so "*.jpg; .Png" gives JPG and PNG.
        if (p - start >= 2 && start[0] == '*' && start[1] == '.')
            start += 2;
        else if (*start == '.')
            start += 1;
        size_t length = static_cast<size_t>(p - start);
        // A length equal to ZRK_NAME_SIZE is already too long, as the terminator needs a byte.
        if (static_cast<uint32_t>(count) >= max || length >= ZRK_NAME_SIZE) return -1;
        memcpy(out[count], start, length);
        out[count][length] = '\0';
        WPQ_TextMatch::ToUpperAscii(out[count]);
        lengths[count] = static_cast<uint32_t>(length);
        ++count;
    }
    return count;
}

inline unsigned char Upper(unsigned char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 32) : c;
}
} // namespace

ZRK_SearchRuleExt::ZRK_SearchRuleExt() : ZRK_SearchRule(ZRK_RULE_EXTENSION)
{
    m_flags = ZRK_RULE_FLAG_IGNORE_CASE;
}

int ZRK_SearchRuleExt::SetExtData(const char* text)
{
    char words[MAX_EXTENSIONS][ZRK_NAME_SIZE];
    uint32_t lengths[MAX_EXTENSIONS];
    // A null text counts as an empty list, so the error report below is reached only with a real
    // text.
    int count = SplitExtensions(text ? text : "", words, lengths, MAX_EXTENSIONS);
    if (count < 0) {
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR,
                                                  "ZRK_SearchRuleExt::SetExtData: Invalid extension list - %s", text);
        return 0;
    }
    char joined[ZRK_RULE_TEXT_SIZE] = {};
    for (int i = 0; i < count; ++i) {
        if (i) strcat(joined, " ");
        strcat(joined, words[i]); // 8 words of < 260 bytes fit the 4096-byte text
    }
    return SetValue(joined);
}

int ZRK_SearchRuleExt::Compile(char* error, size_t size)
{
    if (m_operator != ZRK_RULE_OP_EQ && m_operator != ZRK_RULE_OP_NE) {
        ZRK_Format(error, size, "The operator is not valid for this rule");
        return 0;
    }
    int count = SplitExtensions(m_value, m_exts, m_extLengths, MAX_EXTENSIONS);
    if (count < 0) {
        ZRK_Format(error, size, "More than %u extensions, or an extension too long", MAX_EXTENSIONS);
        return 0;
    }
    // A single zero-length entry lets Match treat files without an extension like any others, with
    // no special case.
    if (count == 0) { // no extension at all
        m_exts[0][0] = '\0';
        m_extLengths[0] = 0;
        count = 1;
    }
    m_extCount = static_cast<uint32_t>(count);
    return 1;
}

int ZRK_SearchRuleExt::Match(const WPQ_FileView& file, WPQ_MatchState&) const
{
    const char* dot = static_cast<const char*>(memrchr(file.name, '.', file.nameLength));
    // For "a.tar.gz" the extension is "gz"; ".profile" and "name." both give length 0.
    const char* ext = (dot && dot != file.name) ? dot + 1 : file.name + file.nameLength;
    size_t length = static_cast<size_t>(file.name + file.nameLength - ext);
    int listed = 0;
    for (uint32_t i = 0; i < m_extCount && !listed; ++i) {
        // Equal lengths keep the loop below inside ext, whose end comes from nameLength and not
        // from a terminator.
        if (m_extLengths[i] != length) continue;
        size_t k = 0;
        // Only the file's side is folded here, because the list was upper-cased when it was split.
        while (k < length && Upper(static_cast<unsigned char>(ext[k])) == static_cast<unsigned char>(m_exts[i][k]))
            ++k;
        listed = k == length;
    }
    return m_operator == ZRK_RULE_OP_EQ ? listed : !listed;
}
