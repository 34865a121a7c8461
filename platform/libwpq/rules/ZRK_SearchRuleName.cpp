/*
 * Matches text rules against different parts of a file's path and name. Compile prepares one text
 * matcher, plus a negation flag for the cases where negation must apply to the whole result, and
 * Match picks the part of the path that the rule type asks for and hands it to that matcher.
 * Compile has to run after a change of text, operator or flags, since m_match, m_negate,
 * m_wholeComponent and m_prefixLength are derived from them together.
 */
#include "rules/ZRK_SearchRuleName.h"

#include <cstring>

namespace
{
// The positive operator of a negated one, so that "any component" rules can
// negate the whole search instead of each component.
uint32_t PositiveTwin(uint32_t op)
{
    switch (op) {
    case ZRK_RULE_OP_NI: return ZRK_RULE_OP_IN;
    case ZRK_RULE_OP_NE: return ZRK_RULE_OP_EQ;
    case ZRK_RULE_OP_NB: return ZRK_RULE_OP_BW;
    case ZRK_RULE_OP_NC: return ZRK_RULE_OP_CS;
    case ZRK_RULE_OP_NS: return ZRK_RULE_OP_EW;
    default: return op;
    }
}

struct Subject {
    const char* text;
    size_t length;
};

inline Subject DirectoryOf(const WPQ_FileView& file)
{
    // An empty directory path stands for the root, so it is compared as "/".
    if (file.dirPathLength == 0) return {"/", 1};
    return {file.dirPath, file.dirPathLength};
}
} // namespace

ZRK_SearchRuleName::ZRK_SearchRuleName(uint32_t ruleType) : ZRK_SearchRule(ruleType)
{
    // SetName upper-cases the text of this rule type, so it could miss lower-case components
    // unless case is ignored.
    if (ruleType == ZRK_RULE_PATH_COMPONENT) m_flags = ZRK_RULE_FLAG_IGNORE_CASE;
}

int ZRK_SearchRuleName::SetName(const char* text)
{
    if (!SetValue(text)) return 0;
    // The operator is consulted here, so it should be set before the name; otherwise a regular
    // expression may be upper-cased.
    if (m_ruleType == ZRK_RULE_PATH_COMPONENT && m_operator != ZRK_RULE_OP_REGEX) WPQ_TextMatch::ToUpperAscii(m_value);
    return 1;
}

int ZRK_SearchRuleName::IsForDirsOnly()
{
    return m_ruleType == ZRK_RULE_FILE_PATH || m_ruleType == ZRK_RULE_DIR_NAME || m_ruleType == ZRK_RULE_DIRECTORY;
}

uint32_t ZRK_SearchRuleName::GetInfoFlags() const
{
    switch (m_ruleType) {
    case ZRK_RULE_FILE_PATH:
    case ZRK_RULE_DIR_NAME:
    case ZRK_RULE_DIRECTORY: return WPQ_FILE_INFO_PATH;
    case ZRK_RULE_FULL_NAME:
    case ZRK_RULE_PATH_COMPONENT: return WPQ_FILE_INFO_PATH | WPQ_FILE_INFO_NAME;
    default: return WPQ_FILE_INFO_NAME;
    }
}

int ZRK_SearchRuleName::Compile(char* error, size_t size)
{
    uint32_t op = m_operator;
    m_negate = false;
    m_wholeComponent = false;
    if (m_ruleType == ZRK_RULE_PATH_COMPONENT) {
        // Testing each component for "not tmp" would admit "/data/tmp", because "data" already
        // passes. The search therefore looks for "tmp" and Match inverts the final answer.
        m_negate = PositiveTwin(op) != op;
        op = PositiveTwin(op);
    }
    if (m_ruleType == ZRK_RULE_DIRECTORY && (op == ZRK_RULE_OP_BW || op == ZRK_RULE_OP_NB)) {
        m_wholeComponent = true;
        m_negate = op == ZRK_RULE_OP_NB;
        op = ZRK_RULE_OP_BW;
        m_prefixLength = strlen(m_value);
        // Trailing slashes are dropped so that "/data/a/" also admits "/data/a" itself; a lone "/"
        // is kept.
        while (m_prefixLength > 1 && m_value[m_prefixLength - 1] == '/')
            --m_prefixLength;
        char prefix[ZRK_RULE_TEXT_SIZE];
        memcpy(prefix, m_value, m_prefixLength);
        prefix[m_prefixLength] = '\0';
        return m_match.Compile(op, prefix, m_value2, (m_flags & ZRK_RULE_FLAG_IGNORE_CASE) != 0, error, size);
    }
    return m_match.Compile(op, m_value, m_value2, (m_flags & ZRK_RULE_FLAG_IGNORE_CASE) != 0, error, size);
}

// Runs of slashes are skipped, so "/data//a" with the name "x" tests "data", "a" and "x". The file
// name counts as the last component.
int ZRK_SearchRuleName::MatchComponents(const WPQ_FileView& file) const
{
    const char* p = file.dirPath;
    const char* end = file.dirPath + file.dirPathLength;
    while (p < end) {
        while (p < end && *p == '/')
            ++p;
        const char* start = p;
        while (p < end && *p != '/')
            ++p;
        if (p > start && m_match.Match(start, static_cast<size_t>(p - start))) return 1;
    }
    return m_match.Match(file.name, file.nameLength);
}

int ZRK_SearchRuleName::Match(const WPQ_FileView& file, WPQ_MatchState&) const
{
    switch (m_ruleType) {
    case ZRK_RULE_FILE_NAME: return m_match.Match(file.name, file.nameLength);
    case ZRK_RULE_FILE_PATH: {
        Subject dir = DirectoryOf(file);
        return m_match.Match(dir.text, dir.length);
    }
    case ZRK_RULE_FULL_NAME: {
        char full[ZRK_PATH_SIZE * 2];
        size_t dirLength = file.dirPathLength;
        if (dirLength + 1 + file.nameLength >= sizeof full) return 0;
        memcpy(full, file.dirPath, dirLength);
        // For a file in the root the directory length is 0, so this slash yields "/name".
        full[dirLength] = '/';
        memcpy(full + dirLength + 1, file.name, file.nameLength);
        return m_match.Match(full, dirLength + 1 + file.nameLength);
    }
    case ZRK_RULE_DIR_NAME: {
        const char* start = static_cast<const char*>(memrchr(file.dirPath, '/', file.dirPathLength));
        // "/data/a" gives "a"; a path without a slash is used whole.
        start = start ? start + 1 : file.dirPath;
        return m_match.Match(start, static_cast<size_t>(file.dirPath + file.dirPathLength - start));
    }
    case ZRK_RULE_BASE_NAME: {
        const char* dot = static_cast<const char*>(memrchr(file.name, '.', file.nameLength));
        // The last dot ends the base name, so "a.tar.gz" gives "a.tar". A leading dot is part of
        // the name, which keeps ".profile" intact.
        size_t length = (dot && dot != file.name) ? static_cast<size_t>(dot - file.name) : file.nameLength;
        return m_match.Match(file.name, length);
    }
    case ZRK_RULE_DIRECTORY: {
        Subject dir = DirectoryOf(file);
        if (!m_wholeComponent) return m_match.Match(dir.text, dir.length);
        // A prefix hit must end at a component boundary. With "/data/a" (length 7), "/data/a/b"
        // has a slash at index 7 and passes, while "/data/ab" has "b" and fails. The length test
        // comes first, so the index is read only in a longer path; a prefix of length 1 such as
        // "/" needs no boundary.
        int under = m_match.Match(dir.text, dir.length) &&
                    (dir.length == m_prefixLength || m_prefixLength == 1 || dir.text[m_prefixLength] == '/');
        return m_negate ? !under : under;
    }
    case ZRK_RULE_PATH_COMPONENT: {
        int any = MatchComponents(file);
        return m_negate ? !any : any;
    }
    default: return 0;
    }
}
