// The escapes of every output format: a table of cases, and the fast paths
// (runs of plain bytes copied, a CSV field without specials written as it is)
// against the plain byte-by-byte form of the same rules on 200,000 random
// texts of the bytes that matter. Exports are pinned byte for byte
// elsewhere (WPQ_ExportBytes_test); this covers every byte sequence.
#include "base/WPQ_Escape.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>

namespace
{

// The rules as they read, one byte at a time: a valid UTF-8 sequence of an
// allowed character stands, anything else is "\xHH"; then the markup.
namespace plain
{
size_t Sequence(const unsigned char* p)
{
    unsigned char c = p[0];
    if (c < 0x20 || c == 0x7f || c == '\\') return 0;
    if (c < 0x80) return 1;
    size_t n = (c & 0xe0) == 0xc0 ? 2 : (c & 0xf0) == 0xe0 ? 3 : (c & 0xf8) == 0xf0 ? 4 : 0;
    if (!n) return 0;
    uint32_t cp = c & (n == 2 ? 0x1f : n == 3 ? 0x0f : 0x07);
    for (size_t i = 1; i < n; ++i) {
        if ((p[i] & 0xc0) != 0x80) return 0;
        cp = (cp << 6) | (p[i] & 0x3f);
    }
    static const uint32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < minimum[n] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return 0;
    if ((cp >= 0x80 && cp <= 0x9f) || cp == 0xfffe || cp == 0xffff) return 0;
    return n;
}

std::string Printable(const std::string& text)
{
    std::string out;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text.c_str());
    while (*p) {
        size_t n = Sequence(p);
        if (n) {
            out.append(reinterpret_cast<const char*>(p), n);
            p += n;
            continue;
        }
        char hex[8];
        snprintf(hex, sizeof hex, "\\x%02X", *p++);
        out += hex;
    }
    return out;
}

std::string Markup(const std::string& text, const char* apostrophe)
{
    std::string out;
    for (char c : Printable(text))
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += apostrophe; break;
        default: out += c;
        }
    return out;
}

std::string Csv(const std::string& text)
{
    std::string shown = Printable(text);
    bool formula = !shown.empty() && strchr("=+-@", shown[0]);
    if (!formula && shown.find_first_of(",\"") == std::string::npos) return shown;
    std::string out = formula ? "\"'" : "\"";
    for (char c : shown)
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}
} // namespace plain

std::string Html(const char* text)
{
    std::string out = "[";
    WPQ_Escape::AppendHtml(out, text);
    return out;
}
std::string Xml(const char* text)
{
    std::string out = "[";
    WPQ_Escape::AppendXml(out, text);
    return out;
}
std::string Csv(const char* text)
{
    std::string out = "[";
    WPQ_Escape::AppendCsvField(out, text);
    return out;
}

} // namespace

TEST(WPQ_Escape, CasesOfEachFormat)
{
    struct Case {
        const char* text;
        const char* printable;
        const char* html;
        const char* csv;
    };
    const Case cases[] = {
        {"", "", "", ""},
        {"plain name.txt", "plain name.txt", "plain name.txt", "plain name.txt"},
        {"a&b <c> \"d\" 'e'", "a&b <c> \"d\" 'e'", "a&amp;b &lt;c&gt; &quot;d&quot; &#39;e&#39;",
         "\"a&b <c> \"\"d\"\" 'e'\""},
        {"one, two", "one, two", "one, two", "\"one, two\""},
        {"=1+1", "=1+1", "=1+1", "\"'=1+1\""},
        {"-x", "-x", "-x", "\"'-x\""},
        {"x=1", "x=1", "x=1", "x=1"},
        {"new\nline\ttab", "new\\x0Aline\\x09tab", "new\\x0Aline\\x09tab", "new\\x0Aline\\x09tab"},
        {"back\\slash", "back\\x5Cslash", "back\\x5Cslash", "back\\x5Cslash"},
        {"caf\xc3\xa9 \xe6\x97\xa5 \xf0\x9f\x98\x80", "caf\xc3\xa9 \xe6\x97\xa5 \xf0\x9f\x98\x80",
         "caf\xc3\xa9 \xe6\x97\xa5 \xf0\x9f\x98\x80", "caf\xc3\xa9 \xe6\x97\xa5 \xf0\x9f\x98\x80"},
        {"bad\xff\xc3(", "bad\\xFF\\xC3(", "bad\\xFF\\xC3(", "bad\\xFF\\xC3("},
        {"\xc0\xaf \xed\xa0\x80 \xf4\x90\x80\x80", "\\xC0\\xAF \\xED\\xA0\\x80 \\xF4\\x90\\x80\\x80",
         "\\xC0\\xAF \\xED\\xA0\\x80 \\xF4\\x90\\x80\\x80", "\\xC0\\xAF \\xED\\xA0\\x80 \\xF4\\x90\\x80\\x80"},
        {"c1 \xc2\x85 \xef\xbf\xbe del\x7f", "c1 \\xC2\\x85 \\xEF\\xBF\\xBE del\\x7F",
         "c1 \\xC2\\x85 \\xEF\\xBF\\xBE del\\x7F", "c1 \\xC2\\x85 \\xEF\\xBF\\xBE del\\x7F"},
        {"\x01=x", "\\x01=x", "\\x01=x", "\\x01=x"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WPQ_Escape::Printable(c.text), c.printable) << c.text;
        EXPECT_EQ(Html(c.text), std::string("[") + c.html) << c.text;
        EXPECT_EQ(Csv(c.text), std::string("[") + c.csv) << c.text;
    }
    EXPECT_EQ(Xml("it's"), "[it&apos;s");
    EXPECT_EQ(Html(nullptr), "[");
    EXPECT_EQ(Csv(nullptr), "[");
}

TEST(WPQ_Escape, FastPathsWriteWhatTheRulesSay)
{
    // Texts of up to 12 bytes drawn mostly from the bytes the rules treat
    // apart, so that every kind of sequence, cut short or not, comes up.
    const unsigned char pool[] = {'a',  ' ',  ',',  '"',  '\'', '&',  '<',  '>',  '=',  '+',  '-',  '@',  '\\',
                                  '\n', 0x01, 0x7f, 0x80, 0x85, 0x9f, 0xa9, 0xbf, 0xbe, 0xc0, 0xc2, 0xc3, 0xdf,
                                  0xe0, 0xe6, 0xed, 0xef, 0xf0, 0xf4, 0xf5, 0xff, 0x90, 0xa0, 0xbd, 0x98};
    std::mt19937 random(48);
    std::string text;
    for (int i = 0; i < 200000; ++i) {
        text.clear();
        size_t length = random() % 13;
        for (size_t k = 0; k < length; ++k)
            text += random() % 4 ? char(pool[random() % sizeof pool]) : char(1 + random() % 255);
        ASSERT_EQ(WPQ_Escape::Printable(text.c_str()), plain::Printable(text)) << i;
        ASSERT_EQ(Html(text.c_str()), "[" + plain::Markup(text, "&#39;")) << i;
        ASSERT_EQ(Xml(text.c_str()), "[" + plain::Markup(text, "&apos;")) << i;
        ASSERT_EQ(Csv(text.c_str()), "[" + plain::Csv(text)) << i;
    }
}
