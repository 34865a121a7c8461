#include "base/WPQ_Glob.h"

#include <cstring>
#include <string>

namespace
{

// The "[:name:]" classes, with the C locale's meaning.
bool InClass(const char* name, size_t length, unsigned char c)
{
    auto is = [&](const char* n) { return strlen(n) == length && memcmp(n, name, length) == 0; };
    bool upper = c >= 'A' && c <= 'Z', lower = c >= 'a' && c <= 'z', digit = c >= '0' && c <= '9';
    if (is("alpha")) return upper || lower;
    if (is("digit")) return digit;
    if (is("alnum")) return upper || lower || digit;
    if (is("upper")) return upper;
    if (is("lower")) return lower;
    if (is("space")) return c == ' ' || (c >= '\t' && c <= '\r');
    if (is("blank")) return c == ' ' || c == '\t';
    if (is("punct")) return c > ' ' && c < 127 && !(upper || lower || digit);
    if (is("print")) return c >= ' ' && c < 127;
    if (is("graph")) return c > ' ' && c < 127;
    if (is("cntrl")) return c < ' ' || c == 127;
    if (is("xdigit")) return digit || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    return false;
}

// Matches one byte against the set that starts after '['. Returns where the
// pattern goes on after the closing ']', or null when the set has no closing
// ']' (the '[' is then an ordinary byte). matched receives the result.
const char* MatchSet(const char* p, unsigned char c, bool* matched)
{
    bool negate = *p == '!' || *p == '^';
    if (negate) ++p;
    bool found = false;
    bool first = true;
    while (*p && (*p != ']' || first)) {
        first = false;
        if (p[0] == '[' && p[1] == ':') {
            const char* end = strstr(p + 2, ":]");
            if (!end) return nullptr;
            found = found || InClass(p + 2, size_t(end - p - 2), c);
            p = end + 2;
            continue;
        }
        unsigned char low = static_cast<unsigned char>(*p == '\\' && p[1] ? *++p : *p);
        ++p;
        unsigned char high = low;
        if (p[0] == '-' && p[1] && p[1] != ']') {
            high = static_cast<unsigned char>(p[1] == '\\' && p[2] ? p[2] : p[1]);
            p += p[1] == '\\' && p[2] ? 3 : 2;
        }
        found = found || (c >= low && c <= high);
    }
    if (*p != ']') return nullptr;
    *matched = found != negate;
    return p + 1;
}

// Where the token at p ends: after a closed set, an escaped byte or one byte.
const char* TokenEnd(const char* p)
{
    if (*p == '[') {
        bool ignored = false;
        if (const char* next = MatchSet(p + 1, 0, &ignored)) return next;
    }
    return p + (*p == '\\' && p[1] ? 2 : 1);
}

// The number of name bytes the pattern p matches when it holds no '*' (each
// byte, escape, '?' and closed set stands for one byte); -1 when it holds one.
int FixedLength(const char* p)
{
    int length = 0;
    for (; *p; p = TokenEnd(p)) {
        if (*p == '*') return -1;
        ++length;
    }
    return length;
}

} // namespace

int WPQ_Glob::Match(const char* pattern, const char* name)
{
    // One pending '*' is enough: on a mismatch the last star takes one more
    // byte and the rest is tried again (no exponential backtracking).
    const char* p = pattern;
    const char* n = name;
    const char* starPattern = nullptr;
    const char* starName = nullptr;
    while (*n) {
        if (*p == '*') {
            while (*p == '*')
                ++p;
            if (!*p) return 1;
            // A last star before a fixed-length tail ("*.[1-9]") leaves only
            // one place for the tail: the end of the name.
            int tail = FixedLength(p);
            if (tail >= 0) {
                size_t rest = strlen(n);
                if (rest < size_t(tail)) return 0;
                n += rest - size_t(tail);
                starPattern = nullptr;
                continue;
            }
            starPattern = p;
            starName = n;
            continue;
        }
        const char* next = nullptr;
        bool matched = false;
        if (*p == '?') {
            matched = true;
            next = p + 1;
        } else if (*p == '[' && (next = MatchSet(p + 1, static_cast<unsigned char>(*n), &matched)) != nullptr) {
        } else if (*p) {
            const char* literal = *p == '\\' && p[1] ? p + 1 : p;
            matched = *literal == *n;
            next = literal + 1;
        }
        if (matched) {
            p = next;
            ++n;
            continue;
        }
        if (!starPattern) return 0;
        p = starPattern;
        n = ++starName;
    }
    while (*p == '*')
        ++p;
    return *p == 0 ? 1 : 0;
}

int WPQ_Glob::HasWildcard(const char* pattern)
{
    return pattern && strpbrk(pattern, "*?[") ? 1 : 0;
}

void WPQ_Glob::LastBytes(const char* pattern, std::bitset<256>* bytes)
{
    const char* last = nullptr;
    for (const char* p = pattern; *p; p = TokenEnd(p))
        last = p;
    if (!last || *last == '*' || *last == '?') {
        bytes->set();
        return;
    }
    bytes->reset();
    if (*last == '[' && TokenEnd(last) != last + 1) {
        for (unsigned c = 1; c < 256; ++c) {
            bool matched = false;
            MatchSet(last + 1, static_cast<unsigned char>(c), &matched);
            if (matched) bytes->set(c);
        }
        return;
    }
    bytes->set(static_cast<unsigned char>(*last == '\\' && last[1] ? last[1] : *last));
}

std::string WPQ_Glob::LongestLiteral(const char* pattern)
{
    std::string longest, run;
    for (const char* p = pattern; *p;) {
        const char* next = TokenEnd(p);
        bool literal = *p != '*' && *p != '?' && !(*p == '[' && next != p + 1);
        if (literal) {
            run.push_back(*p == '\\' && p[1] ? p[1] : *p);
            if (run.size() > longest.size()) longest = run;
        } else {
            run.clear();
        }
        p = next;
    }
    return longest;
}
