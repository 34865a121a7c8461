// Wildcard matching of file names, checked against the C library's fnmatch in
// the C locale (bytes, no flags), which is the meaning the patterns have.
#include "base/WPQ_Glob.h"

#include <cstring>
#include <fnmatch.h>
#include <gtest/gtest.h>
#include <random>
#include <string>

namespace
{

bool Fnmatch(const std::string& pattern, const std::string& name)
{
    return fnmatch(pattern.c_str(), name.c_str(), 0) == 0;
}

} // namespace

TEST(WPQ_Glob, PatternsOfTheShippedModules)
{
    struct Case {
        const char* pattern;
        const char* name;
        int match;
    } cases[] = {
        {"*.[1-9]", "ls.1", 1},
        {"*.[1-9]", "ls.0", 0},
        {"*.[1-9]", "ls.10", 0},
        {"*.so.[0-9]*", "libc.so.6", 1},
        {"*.so.[0-9]*", "libc.so", 0},
        {"*.anim[1-9j]", "x.animj", 1},
        {"readme*", "readme", 1},
        {"readme*", "readme.md", 1},
        {"makefile.*", "makefile", 0},
        {"*,v", "file.c,v", 1},
        {"[0-9][0-9][0-9].vdr", "001.vdr", 1},
        {"[0-9][0-9][0-9].vdr", "01.vdr", 0},
        {"a?c", "abc", 1},
        {"a?c", "ac", 0},
        {"*", "", 1},
        {"", "", 1},
        {"", "a", 0},
        {"*a*b*", "xaxxbx", 1},
        {"*a*b", "xaxxbx", 0},
        {"[!a]x", "bx", 1},
        {"[!a]x", "ax", 0},
        {"[^a]x", "ax", 0},
        {"[]]", "]", 1},
        {"[!]]", "]", 0},
        {"[a-]", "-", 1},
        {"[[:digit:]]z", "7z", 1},
        {"[[:alpha:]]", "7", 0},
        {"\\*", "*", 1},
        {"\\*", "a", 0},
        {"[", "[", 1},
        {"a[b", "a[b", 1},
        {"*/x", "d/x", 1},
        {"*", ".hidden", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WPQ_Glob::Match(c.pattern, c.name), c.match) << c.pattern << " / " << c.name;
        std::bitset<256> last;
        WPQ_Glob::LastBytes(c.pattern, &last);
        if (c.match && c.name[0]) {
            EXPECT_TRUE(last.test(static_cast<unsigned char>(c.name[strlen(c.name) - 1]))) << c.pattern;
        }
        EXPECT_EQ(c.match == 1, Fnmatch(c.pattern, c.name)) << "fnmatch disagrees: " << c.pattern << " / " << c.name;
    }
}

// What a name must end with to match: the filter that spares most names the
// full match.
TEST(WPQ_Glob, LastBytesRuleOutOnlyWhatCannotMatch)
{
    struct Case {
        const char* pattern;
        const char* in;  // bytes the filter lets through
        const char* out; // bytes it rules out
    } cases[] = {
        {"*.[1-9]", "19", "0ax"},  {"*.anim[1-9j]", "1j", "0k"},
        {"*,v", "v", "w,"},        {"*.so.[0-9]*", "a0z", ""},
        {"readme?", "a.", ""},     {"a\\*", "*", "a"},
        {"x[!a-c]", "dz0", "abc"}, {"x[[:digit:]]", "09", "a"},
        {"a[b", "b", "["},         {"*[", "[", "a"},
        {"[]]", "]", "["},
    };
    for (const Case& c : cases) {
        std::bitset<256> last;
        WPQ_Glob::LastBytes(c.pattern, &last);
        for (const char* b = c.in; *b; ++b)
            EXPECT_TRUE(last.test(static_cast<unsigned char>(*b))) << c.pattern << " lets through " << *b;
        for (const char* b = c.out; *b; ++b)
            EXPECT_FALSE(last.test(static_cast<unsigned char>(*b))) << c.pattern << " rules out " << *b;
    }
}

TEST(WPQ_Glob, LongestLiteralIsWhatEveryMatchHolds)
{
    struct Case {
        const char* pattern;
        const char* literal;
    } cases[] = {
        {"*.so.[0-9]*", ".so."}, {"readme*", "readme"}, {"*", ""},       {"a?bc*d", "bc"},
        {"\\*x*", "*x"},         {"[ab]*", ""},         {"a[b*", "a[b"}, {"*[!.]cfg*", "cfg"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WPQ_Glob::LongestLiteral(c.pattern), c.literal) << c.pattern;
}

// Random patterns and names from a small alphabet, so that stars, sets and
// literals collide often: every answer must be fnmatch's. Sets are always
// closed (an unclosed set is a literal '[' here; the C library's answers for
// unclosed ranges are not a meaning anyone relies on).
TEST(WPQ_Glob, AgreesWithFnmatchOnRandomPatterns)
{
    std::mt19937 rng(20261214);
    const std::string bytes = "ab.x-]!";
    auto byte = [&] { return bytes[rng() % bytes.size()]; };
    auto token = [&]() -> std::string {
        switch (rng() % 6) {
        case 0: return "*";
        case 1: return "?";
        case 2: return std::string("\\") + byte();
        case 3: {
            std::string set = "[";
            if (rng() % 3 == 0) set += rng() % 2 ? "!" : "^";
            for (int m = 0, members = 1 + int(rng() % 3); m < members; ++m) {
                char low = byte();
                if (low == ']' && m == 0 && set.back() != '[') low = 'a'; // "]" is literal only first
                if (low == ']' && m > 0) low = 'b';
                set += low;
                if (rng() % 3 == 0) set += std::string("-") + char('a' + rng() % 26);
            }
            return set + "]";
        }
        default: return std::string(1, byte());
        }
    };
    for (int i = 0; i < 200000; ++i) {
        std::string pattern;
        for (int t = 0, tokens = int(rng() % 5); t < tokens; ++t)
            pattern += token();
        std::string name(rng() % 7, ' ');
        for (char& ch : name)
            ch = byte();
        bool matched = WPQ_Glob::Match(pattern.c_str(), name.c_str()) == 1;
        ASSERT_EQ(matched, Fnmatch(pattern, name)) << "pattern \"" << pattern << "\" name \"" << name << "\"";
        // The filters may never rule out a name that matches.
        if (matched && !name.empty()) {
            std::bitset<256> last;
            WPQ_Glob::LastBytes(pattern.c_str(), &last);
            ASSERT_TRUE(last.test(static_cast<unsigned char>(name.back())))
                << "pattern \"" << pattern << "\" name \"" << name << "\"";
        }
        if (matched) {
            ASSERT_NE(name.find(WPQ_Glob::LongestLiteral(pattern.c_str())), std::string::npos)
                << "pattern \"" << pattern << "\" name \"" << name << "\"";
        }
    }
}
