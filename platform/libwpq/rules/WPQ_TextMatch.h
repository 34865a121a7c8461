#pragma once
// One compiled text comparison of a search rule: the text operators (Equals,
// the orderings, In Range, Begins/Contains/Ends With and their negations,
// RegEx, Wildcard, Empty, Not Empty) over byte strings.
//
// Compile once, then Match from any number of threads at once: Match only
// reads the compiled state. Regular expressions and wildcards run through
// PCRE2 with match, depth and heap limits; a subject that hits a limit does
// not match. Case folding, when asked for, is ASCII only (file names are
// bytes, never assumed to be UTF-8).
#include <cstddef>
#include <cstdint>
#include <string>

struct pcre2_real_code_8;
struct pcre2_real_match_context_8;

class WPQ_TextMatch
{
  public:
    WPQ_TextMatch() = default;
    ~WPQ_TextMatch();
    WPQ_TextMatch(const WPQ_TextMatch&) = delete;
    WPQ_TextMatch& operator=(const WPQ_TextMatch&) = delete;

    // 1 for the operators that compare texts.
    static int IsTextOperator(uint32_t op);

    // Prepares the comparison of subjects with value (and value2 for In Range
    // and Not In Range). A wildcard value may list several masks separated by
    // ';' (any of them matches). Returns 1, or 0 with a readable reason in
    // error (a bad pattern, an operator that texts do not have).
    int Compile(uint32_t op, const char* value, const char* value2, bool ignoreCase, char* error, size_t errorSize);
    void Reset();

    // 1 when the subject of length bytes satisfies the comparison, else 0.
    int Match(const char* subject, size_t length) const;

    // Upper-cases ASCII a to z in place.
    static void ToUpperAscii(char* text);

  private:
    int CompilePattern(const std::string& pattern, uint32_t options, char* error, size_t errorSize);
    int Compare(const char* subject, size_t length, const std::string& value) const;
    int Find(const char* subject, size_t length) const;
    int Equal(const char* a, const char* b, size_t length) const;

    uint32_t m_op = 0;
    bool m_ignoreCase = false;
    std::string m_value;
    std::string m_value2;
    pcre2_real_code_8* m_code = nullptr;
    pcre2_real_match_context_8* m_context = nullptr;
};

// Converts wildcard masks ('*' any run of bytes, '?' one byte, ';' between
// masks) into an anchored regular expression.
std::string WPQ_WildcardToRegex(const char* masks);
