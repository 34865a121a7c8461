/*
 * Turns text into its HTML, XML and URL forms, and printable "\xHH" text back into bytes. The
 * markup forms come from WPQ_Escape; the URL form and the way back are worked out here byte by
 * byte.
 */
#include "http/WPQ_WebEscape.h"

#include "base/WPQ_Escape.h"

#include <cstring>

namespace
{
int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
} // namespace

std::string WPQ_WebEscape::Html(const char* text)
{
    std::string out;
    WPQ_Escape::AppendHtml(out, text);
    return out;
}

std::string WPQ_WebEscape::Xml(const char* text)
{
    std::string out;
    WPQ_Escape::AppendXml(out, text);
    return out;
}

std::string WPQ_WebEscape::Url(const char* text)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    // Unsigned bytes keep c >> 4 within the 16 digits: byte 0xE9 gives indexes 14 and 9, so "%E9".
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text ? text : ""); *p; ++p) {
        unsigned char c = *p;
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || strchr("-._~", c)) {
            out += char(c);
            continue;
        }
        out += '%';
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::string WPQ_WebEscape::FromPrintable(const char* text)
{
    std::string out;
    if (!text) return out;
    for (size_t i = 0; text[i]; ++i) {
        if (text[i] == '\\' && text[i + 1] == 'x') {
            int high = HexValue(text[i + 2]);
            // The second digit is read only after a valid first one, so a text ending in "\x" is
            // not read past its terminator.
            int low = high < 0 ? -1 : HexValue(text[i + 3]);
            // "\x00" stays as typed, because a zero byte would cut the result short for C string
            // readers.
            if (high >= 0 && low >= 0 && (high || low)) {
                out += char(high * 16 + low);
                i += 3;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}
