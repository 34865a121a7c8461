/*
 * Tests a regular file's content against a pattern prepared in advance. Compile turns Value, as
 * hex bytes or as text, into m_pattern, m_length and m_fold, which the const matching code only
 * reads, so it has to succeed before a file is tested. Test opens the content and answers the
 * positive form of the operator; Match then inverts that answer for the negative operators and
 * keeps errors apart.
 */
#include "rules/ZRK_SearchRuleContent.h"

#include "rules/WPQ_FileContent.h"

#include <cstring>

namespace
{
int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

inline bool Negated(uint32_t op)
{
    return op == ZRK_RULE_OP_NE || op == ZRK_RULE_OP_NB || op == ZRK_RULE_OP_NC || op == ZRK_RULE_OP_NS;
}
} // namespace

int ZRK_SearchRuleContent::ParseHex(const char* text, unsigned char* bytes, size_t size)
{
    size_t count = 0;
    // Holds the first digit of a pair, or -1 between bytes: "4D" stores 4 * 16 + 13 = 77, while
    // "4D5" ends with a digit pending and is refused.
    int high = -1;
    for (const char* p = text; p && *p; ++p) {
        if (*p == ' ' || *p == '\t') {
            if (high >= 0) return -1; // a byte is two digits
            continue;
        }
        int v = HexValue(*p);
        if (v < 0) return -1;
        if (high < 0) {
            high = v;
            continue;
        }
        if (count >= size) return -1;
        bytes[count++] = static_cast<unsigned char>(high * 16 + v);
        high = -1;
    }
    return high >= 0 ? -1 : static_cast<int>(count);
}

int ZRK_SearchRuleContent::SetPattern(uint32_t op, const char* value, uint64_t position)
{
    SetOperator(op);
    SetNumber2(position);
    return SetValue(value);
}

int ZRK_SearchRuleContent::Compile(char* error, size_t size)
{
    uint32_t op = m_operator;
    bool textOnly = op == ZRK_RULE_OP_EMPTY || op == ZRK_RULE_OP_NOTEMPTY;
    if (!(op == ZRK_RULE_OP_EQ || (op >= ZRK_RULE_OP_NE && op <= ZRK_RULE_OP_NS) ||
          (textOnly && m_ruleType == ZRK_RULE_TEXT))) {
        ZRK_Format(error, size, "The operator is not valid for this rule");
        return 0;
    }
    // Binary rules return before the ignore-case flag is read, so their bytes are compared
    // exactly.
    m_fold = false;
    if (m_ruleType == ZRK_RULE_BINARY) {
        int n = ParseHex(m_value, m_pattern, sizeof m_pattern);
        if (n <= 0) {
            ZRK_Format(error, size, "Enter the pattern as hexadecimal bytes (up to %u)", MAX_PATTERN);
            return 0;
        }
        m_length = static_cast<size_t>(n);
        return 1;
    }
    m_length = strlen(m_value);
    if (m_length > MAX_PATTERN || (m_length == 0 && !textOnly)) {
        ZRK_Format(error, size, "Enter a text of 1 to %u bytes", MAX_PATTERN);
        return 0;
    }
    memcpy(m_pattern, m_value, m_length);
    m_fold = (m_flags & ZRK_RULE_FLAG_IGNORE_CASE) != 0;
    if (m_fold)
        for (size_t i = 0; i < m_length; ++i)
            if (m_pattern[i] >= 'a' && m_pattern[i] <= 'z')
                m_pattern[i] = static_cast<unsigned char>(m_pattern[i] - 32);
    return 1;
}

// 1 when the positive form of the operator holds, 0 when not, -1 error.
int ZRK_SearchRuleContent::Test(const WPQ_FileView& file, WPQ_MatchState& state) const
{
    WPQ_FileContent content(file);
    int opened = content.Open(&state.err);
    if (opened <= 0) return opened < 0 ? -1 : -2;
    uint64_t size = content.GetSize();
    uint64_t found = 0;
    switch (m_operator) {
    case ZRK_RULE_OP_EMPTY:
    case ZRK_RULE_OP_NOTEMPTY: return size == 0;
    case ZRK_RULE_OP_EQ:
    case ZRK_RULE_OP_NE:
        // Equals on text means the whole content, so a longer file that merely starts with the
        // text must fail here.
        if (m_ruleType == ZRK_RULE_TEXT && size != m_length) return 0;
        return content.EqualsAt(m_pattern, m_length, m_ruleType == ZRK_RULE_TEXT ? 0 : m_number2, m_fold, &state.err);
    case ZRK_RULE_OP_BW:
    case ZRK_RULE_OP_NB: return content.EqualsAt(m_pattern, m_length, 0, m_fold, &state.err);
    case ZRK_RULE_OP_EW:
    case ZRK_RULE_OP_NS:
        // Without this test the unsigned subtraction would wrap for a short file; 10 bytes and a
        // pattern of 4 give position 6.
        if (size < m_length) return 0;
        return content.EqualsAt(m_pattern, m_length, size - m_length, m_fold, &state.err);
    default: {
        int r = content.Find(m_pattern, m_length, m_ruleType == ZRK_RULE_BINARY ? m_number2 : 0, m_fold, state.stop,
                             &found, &state.err);
        if (r == 1) state.position = found;
        return r;
    }
    }
}

int ZRK_SearchRuleContent::Match(const WPQ_FileView& file, WPQ_MatchState& state) const
{
    int r = Test(file, state);
    // Such an entry fails the negative operators too, because it returns before the inversion.
    if (r == -2) return 0; // no content: not a regular file
    if (r < 0) return -1;
    // Test reports size == 0 for both Empty and Not Empty, and Negated does not list the latter,
    // so it is inverted here.
    if (m_operator == ZRK_RULE_OP_NOTEMPTY) return !r;
    return Negated(m_operator) ? !r : r;
}
