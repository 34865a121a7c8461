#include "base/WPQ_Escape.h"

#include <cstdint>
#include <cstring>

namespace
{
// Length of the valid UTF-8 sequence at p (1 to 4) with its code point in
// cp, or 0 when p starts no valid sequence (overlong, out of range, a
// surrogate or a stray byte).
size_t DecodeLength(const unsigned char* p, uint32_t* cp)
{
    unsigned char c = p[0];
    if (c < 0x80) {
        *cp = c;
        return c ? 1 : 0;
    }
    size_t n;
    if ((c & 0xe0) == 0xc0) {
        *cp = c & 0x1f;
        n = 2;
    } else if ((c & 0xf0) == 0xe0) {
        *cp = c & 0x0f;
        n = 3;
    } else if ((c & 0xf8) == 0xf0) {
        *cp = c & 0x07;
        n = 4;
    } else {
        return 0;
    }
    for (size_t i = 1; i < n; ++i) {
        if ((p[i] & 0xc0) != 0x80) return 0;
        *cp = (*cp << 6) | (p[i] & 0x3f);
    }
    static const uint32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
    if (*cp < minimum[n] || *cp > 0x10ffff) return 0; // overlong or out of range
    if (*cp >= 0xd800 && *cp <= 0xdfff) return 0;     // surrogates
    return n;
}

// Length of the valid, allowed UTF-8 sequence at p (1 to 4), or 0 when the
// byte at p is odd.
size_t SequenceLength(const unsigned char* p)
{
    // The backslash starts every "\xHH", so it is one itself: a name that
    // holds the four bytes "\x0A" then never reads like one holding a newline.
    if (p[0] < 0x20 || p[0] == 0x7f || p[0] == '\\') return 0;
    uint32_t cp = 0;
    size_t n = DecodeLength(p, &cp);
    if (cp >= 0x80 && cp <= 0x9f) return 0;     // C1 controls
    if (cp == 0xfffe || cp == 0xffff) return 0; // not characters in XML
    return n;
}

void AppendHexByte(std::string& out, unsigned char c)
{
    static const char digits[] = "0123456789ABCDEF";
    out += "\\x";
    out += digits[c >> 4];
    out += digits[c & 15];
}
} // namespace

template <class Plain, class Odd> void WPQ_Escape::Scan(const char* text, Plain plain, Odd odd)
{
    if (!text) return;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    const unsigned char* run = p;
    while (*p) {
        size_t n = SequenceLength(p);
        if (n) {
            p += n;
            continue;
        }
        if (p > run) plain(reinterpret_cast<const char*>(run), size_t(p - run));
        odd(*p);
        ++p;
        run = p;
    }
    if (p > run) plain(reinterpret_cast<const char*>(run), size_t(p - run));
}

int WPQ_Escape::IsUtf8(const char* text)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text ? text : "");
    while (*p) {
        uint32_t cp = 0;
        size_t n = DecodeLength(p, &cp);
        if (!n) return 0;
        p += n;
    }
    return 1;
}

void WPQ_Escape::AppendPrintable(std::string& out, const char* text)
{
    Scan(
        text, [&](const char* s, size_t n) { out.append(s, n); }, [&](unsigned char c) { AppendHexByte(out, c); });
}

static void AppendMarkup(std::string& out, const char* s, size_t n, const char* apostrophe)
{
    size_t start = 0;
    for (size_t i = 0; i < n; ++i) {
        const char* entity = nullptr;
        switch (s[i]) {
        case '&': entity = "&amp;"; break;
        case '<': entity = "&lt;"; break;
        case '>': entity = "&gt;"; break;
        case '"': entity = "&quot;"; break;
        case '\'': entity = apostrophe; break;
        default: continue;
        }
        out.append(s + start, i - start);
        out += entity;
        start = i + 1;
    }
    out.append(s + start, n - start);
}

void WPQ_Escape::AppendHtml(std::string& out, const char* text)
{
    // HTML 4.01 has no &apos;.
    Scan(
        text, [&](const char* s, size_t n) { AppendMarkup(out, s, n, "&#39;"); },
        [&](unsigned char c) { AppendHexByte(out, c); });
}

void WPQ_Escape::AppendXml(std::string& out, const char* text)
{
    Scan(
        text, [&](const char* s, size_t n) { AppendMarkup(out, s, n, "&apos;"); },
        [&](unsigned char c) { AppendHexByte(out, c); });
}

void WPQ_Escape::AppendCsvField(std::string& out, const char* text)
{
    // The same printable form as every other format, so the file is valid
    // UTF-8 for any reader; then the field rules of RFC 4180.
    const std::string shown = Printable(text);
    bool formula = !shown.empty() && strchr("=+-@", shown[0]) != nullptr;
    bool quote = formula || shown.find_first_of(",\"") != std::string::npos;
    if (!quote) {
        out += shown;
        return;
    }
    out += '"';
    if (formula) out += '\'';
    for (char c : shown) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}
