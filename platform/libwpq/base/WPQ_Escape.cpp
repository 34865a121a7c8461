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
    const char hex[4] = {'\\', 'x', digits[c >> 4], digits[c & 15]};
    out.append(hex, 4);
}

// What a byte asks of the escapes, looked up in one table: most bytes of a
// name are plain ASCII and are copied in runs.
enum ByteClass : unsigned char {
    kEnd,    // NUL
    kPlain,  // printable ASCII that no format changes
    kMarkup, // & < > " ' (entities in HTML and XML)
    kOdd,    // C0 controls, DEL and the backslash: "\xHH"
    kHigh,   // 0x80 and above: UTF-8 decides
};

struct ByteClasses {
    unsigned char of[256];
    constexpr ByteClasses() : of()
    {
        for (int c = 0; c < 256; ++c)
            of[c] = c == 0 ? kEnd : c < 0x20 || c == 0x7f || c == '\\' ? kOdd : c >= 0x80 ? kHigh : kPlain;
        for (unsigned char c : {'&', '<', '>', '"', '\''})
            of[c] = kMarkup;
    }
};
constexpr ByteClasses kClasses;

// The bytes a CSV field holds as they are: plain, and markup but the quote
// (a comma or a quote asks for quoting, every other byte for the printable
// form). One look-up a byte for the fields that need nothing, most of them.
struct CsvPlainBytes {
    bool of[256];
    constexpr CsvPlainBytes() : of()
    {
        for (int c = 0; c < 256; ++c)
            of[c] = (kClasses.of[c] == kPlain && c != ',') || (kClasses.of[c] == kMarkup && c != '"');
    }
};
constexpr CsvPlainBytes kCsvPlain;

// A first byte a spreadsheet takes for the start of a formula.
bool IsFormulaSign(unsigned char c)
{
    return c == '=' || c == '+' || c == '-' || c == '@';
}

const char* MarkupEntity(unsigned char c, const char* apostrophe)
{
    switch (c) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '"': return "&quot;";
    default: return apostrophe;
    }
}

// The one walk of every escape: runs of plain bytes are copied; markup is
// copied (apostrophe null) or written as its entity; a valid UTF-8 sequence
// is copied, an odd byte becomes "\xHH".
void AppendEscaped(std::string& out, const char* text, const char* apostrophe)
{
    if (!text) return;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    for (;;) {
        const unsigned char* run = p;
        while (kClasses.of[*p] == kPlain)
            ++p;
        if (p > run) out.append(reinterpret_cast<const char*>(run), size_t(p - run));
        switch (kClasses.of[*p]) {
        case kEnd: return;
        case kPlain: break;
        case kMarkup:
            if (apostrophe)
                out += MarkupEntity(*p, apostrophe);
            else
                out += char(*p);
            ++p;
            break;
        case kOdd: AppendHexByte(out, *p++); break;
        case kHigh:
            if (size_t n = SequenceLength(p)) {
                out.append(reinterpret_cast<const char*>(p), n);
                p += n;
            } else {
                AppendHexByte(out, *p++);
            }
            break;
        }
    }
}
} // namespace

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
    AppendEscaped(out, text, nullptr);
}

void WPQ_Escape::AppendHtml(std::string& out, const char* text)
{
    // HTML 4.01 has no &apos;.
    AppendEscaped(out, text, "&#39;");
}

void WPQ_Escape::AppendXml(std::string& out, const char* text)
{
    AppendEscaped(out, text, "&apos;");
}

void WPQ_Escape::AppendCsvField(std::string& out, const char* text)
{
    if (!text) return;
    // Most fields are printable ASCII without a separator or a quote and
    // begin with no formula sign: they are written as they are.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    if (!*p) return; // an empty field is written as nothing
    if (!IsFormulaSign(*p)) {
        while (kCsvPlain.of[*p])
            ++p;
        if (!*p) {
            out.append(text, size_t(p - reinterpret_cast<const unsigned char*>(text)));
            return;
        }
    }
    // The same printable form as every other format, so the file is valid
    // UTF-8 for any reader; then the field rules of RFC 4180.
    const std::string shown = Printable(text);
    bool formula = !shown.empty() && IsFormulaSign(static_cast<unsigned char>(shown[0]));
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
