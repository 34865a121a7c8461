/*
 * Prepares one text comparison and applies it to byte strings. Compile stores the operator and its
 * values, folded to upper case when case is ignored, or builds a PCRE2 program for operators 19
 * (RegEx) and 20 (Wildcard). Match then picks the test by operator and folds just the subject, as
 * the stored side is already folded. The compiled state is shared by the threads that match, while
 * PCRE2's writable match data is separate for each thread.
 */
#include "rules/WPQ_TextMatch.h"

#include "ZRK_String.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <cstring>

namespace
{
// Enough for names, paths and owner texts; a pattern that needs more is
// pathological and is refused by not matching.
constexpr uint32_t kMatchLimit = 1000000;
constexpr uint32_t kDepthLimit = 10000;
// Counted in kibibytes, as pcre2_set_heap_limit expects, so this is 8 MiB.
constexpr size_t kHeapLimitKb = 8192;

inline unsigned char Fold(unsigned char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 32) : c;
}

// One match data block per thread serves every pattern: pcre2_match only
// needs room for the whole-match pair, and reusing it keeps evaluation free
// of allocations.
struct ThreadMatchData {
    // One pair is enough because Match asks whether there is a match and never where. The block is
    // made on a thread's first use and freed when the thread ends; it is null when memory runs
    // out, which Match checks.
    pcre2_match_data* data = pcre2_match_data_create(1, nullptr);
    ~ThreadMatchData() { pcre2_match_data_free(data); }
};
thread_local ThreadMatchData t_matchData;
} // namespace

WPQ_TextMatch::~WPQ_TextMatch()
{
    Reset();
}

void WPQ_TextMatch::Reset()
{
    // Both PCRE2 free functions accept null, so Reset also works on an object that was never
    // compiled or whose Compile failed early.
    pcre2_code_free(m_code);
    pcre2_match_context_free(m_context);
    m_code = nullptr;
    m_context = nullptr;
    m_value.clear();
    m_value2.clear();
}

int WPQ_TextMatch::IsTextOperator(uint32_t op)
{
    // The gap from 14 to 18 holds the calendar operators, Today to In Future, which WPQ_TimeWindow
    // handles.
    return (op <= 13 || op == 19 || op == 20 || op == 21 || op == 22) ? 1 : 0;
}

void WPQ_TextMatch::ToUpperAscii(char* text)
{
    for (; text && *text; ++text)
        *text = static_cast<char>(Fold(static_cast<unsigned char>(*text)));
}

std::string WPQ_WildcardToRegex(const char* masks)
{
    // "*.tmp;a?" becomes "(?:.*\.tmp|a.)". The text itself holds no anchors: Compile adds them as
    // options, so a mask must cover the whole subject. An empty mask, as after the ';' in "a;",
    // matches the empty subject.
    std::string out = "(?:";
    for (const char* p = masks ? masks : ""; *p; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c == '*')
            out += ".*";
        else if (c == '?')
            out += '.';
        else if (c == ';')
            out += '|';
        else if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0x80)
            out += static_cast<char>(c);
        else {
            // PCRE2 takes any escaped non-alphanumeric byte literally.
            out += '\\';
            out += static_cast<char>(c);
        }
    }
    out += ")";
    return out;
}

int WPQ_TextMatch::CompilePattern(const std::string& pattern, uint32_t options, char* error, size_t errorSize)
{
    int code = 0;
    PCRE2_SIZE offset = 0;
    // DOTALL: names are bytes and may hold a newline.
    m_code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), options | PCRE2_DOTALL, &code,
                           &offset, nullptr);
    if (!m_code) {
        PCRE2_UCHAR text[256];
        pcre2_get_error_message(code, text, sizeof text);
        ZRK_Format(error, errorSize, "Invalid pattern at offset %zu: %s", static_cast<size_t>(offset),
                   reinterpret_cast<const char*>(text));
        return 0;
    }
    // The result can be ignored because pcre2_match works with or without JIT code.
    pcre2_jit_compile(m_code, PCRE2_JIT_COMPLETE); // falls back to the interpreter when JIT is not available
    m_context = pcre2_match_context_create(nullptr);
    if (!m_context) {
        ZRK_Format(error, errorSize, "Cannot allocate a pattern context");
        return 0;
    }
    pcre2_set_match_limit(m_context, kMatchLimit);
    pcre2_set_depth_limit(m_context, kDepthLimit);
    pcre2_set_heap_limit(m_context, kHeapLimitKb);
    return 1;
}

int WPQ_TextMatch::Compile(uint32_t op, const char* value, const char* value2, bool ignoreCase, char* error,
                           size_t errorSize)
{
    Reset();
    if (error && errorSize) error[0] = '\0';
    if (!IsTextOperator(op)) {
        ZRK_Format(error, errorSize, "The operator is not valid for this rule");
        return 0;
    }
    m_op = op;
    m_ignoreCase = ignoreCase;
    m_value = value ? value : "";
    m_value2 = value2 ? value2 : "";
    // The pattern is compiled before the folding below and must not be folded: upper-casing would
    // turn \d into \D and reverse its meaning. PCRE2_CASELESS ignores the case instead.
    if (op == 19) return CompilePattern(m_value, ignoreCase ? PCRE2_CASELESS : 0, error, errorSize);
    if (op == 20) {
        if (m_value.empty()) {
            ZRK_Format(error, errorSize, "The wildcard mask is empty");
            return 0;
        }
        return CompilePattern(WPQ_WildcardToRegex(m_value.c_str()),
                              PCRE2_ANCHORED | PCRE2_ENDANCHORED | (ignoreCase ? PCRE2_CASELESS : 0), error, errorSize);
    }
    if (ignoreCase) {
        for (char& c : m_value)
            c = static_cast<char>(Fold(static_cast<unsigned char>(c)));
        for (char& c : m_value2)
            c = static_cast<char>(Fold(static_cast<unsigned char>(c)));
    }
    // Puts the range bounds in order, after folding so that the order is the one Match uses. With
    // "M" and "C", "C" sorts below "M" and the two are swapped, giving C to M.
    if ((op == 5 || op == 6) && Compare(m_value2.data(), m_value2.size(), m_value) < 0) m_value.swap(m_value2);
    return 1;
}

int WPQ_TextMatch::Equal(const char* a, const char* b, size_t length) const
{
    // Both sides must hold length bytes, and b must already be folded when case is ignored;
    // callers check the length first.
    if (!m_ignoreCase) return memcmp(a, b, length) == 0;
    for (size_t i = 0; i < length; ++i)
        if (Fold(static_cast<unsigned char>(a[i])) != static_cast<unsigned char>(b[i])) return 0;
    return 1;
}

// Byte order of subject against value (value already folded when ignoring case).
int WPQ_TextMatch::Compare(const char* subject, size_t length, const std::string& value) const
{
    size_t n = length < value.size() ? length : value.size();
    for (size_t i = 0; i < n; ++i) {
        // Bytes are compared unsigned, so those from 0x80 up sort after ASCII whatever the sign of
        // char.
        unsigned char a = static_cast<unsigned char>(subject[i]);
        if (m_ignoreCase) a = Fold(a);
        unsigned char b = static_cast<unsigned char>(value[i]);
        if (a != b) return a < b ? -1 : 1;
    }
    // When the common part is equal the shorter text sorts first: "AB" against "ABC" gives -1.
    return length == value.size() ? 0 : (length < value.size() ? -1 : 1);
}

int WPQ_TextMatch::Find(const char* subject, size_t length) const
{
    size_t n = m_value.size();
    // An empty value is contained in any subject, so Contains then matches everything and Not
    // Contain nothing.
    if (n == 0) return 1;
    if (n > length) return 0;
    if (!m_ignoreCase) return memmem(subject, length, m_value.data(), n) != nullptr;
    for (size_t i = 0; i + n <= length; ++i)
        if (Equal(subject + i, m_value.data(), n)) return 1;
    return 0;
}

int WPQ_TextMatch::Match(const char* subject, size_t length) const
{
    // In the cases below, the length test comes before Equal so that a subject shorter than the
    // value is never read out of bounds. Ends With and its negation also need it to keep length -
    // n from wrapping.
    const size_t n = m_value.size();
    switch (m_op) {
    case 0: return length == n && Equal(subject, m_value.data(), n);
    case 7: return !(length == n && Equal(subject, m_value.data(), n));
    case 1: return Compare(subject, length, m_value) < 0;
    case 2: return Compare(subject, length, m_value) > 0;
    case 3: return Compare(subject, length, m_value) <= 0;
    case 4: return Compare(subject, length, m_value) >= 0;
    case 5: return Compare(subject, length, m_value) >= 0 && Compare(subject, length, m_value2) <= 0;
    case 6: return !(Compare(subject, length, m_value) >= 0 && Compare(subject, length, m_value2) <= 0);
    case 8: return length >= n && Equal(subject, m_value.data(), n);
    case 9: return !(length >= n && Equal(subject, m_value.data(), n));
    case 10: return Find(subject, length);
    case 11: return !Find(subject, length);
    case 12: return length >= n && Equal(subject + length - n, m_value.data(), n);
    case 13: return !(length >= n && Equal(subject + length - n, m_value.data(), n));
    case 19:
    case 20: {
        // No program is left when the pattern was refused, and such a comparison matches nothing.
        if (!m_code || !t_matchData.data) return 0;
        int rc = pcre2_match(m_code, reinterpret_cast<PCRE2_SPTR>(subject), length, 0, 0, t_matchData.data, m_context);
        // 0 also counts as a match: PCRE2 returns it when the pattern has more groups than the
        // one-pair block can hold. Negative values are no match, a limit reached or an error.
        return rc >= 0 ? 1 : 0;
    }
    case 21: return length == 0;
    case 22: return length != 0;
    default: return 0;
    }
}
