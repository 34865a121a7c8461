/*
 * Escapes byte strings into printable ASCII in one pass and undoes that in another, with no state
 * kept between calls.
 */
#include "sql/WPQ_SqlText.h"

namespace WPQ_SqlText
{
std::string Encode(const char* text)
{
    static const char hex[] = "0123456789abcdef";
    std::string out;
    if (!text) return out;
    // Read as unsigned, so that a byte from 0x80 up fails the ASCII test as a large value and both
    // hex indexes stay within 0 to 15.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        unsigned char c = *p;
        if (c == '\\') {
            out += "\\\\";
        } else if (c >= 0x20 && c < 0x7f) {
            out += char(c);
        } else {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

static int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string Decode(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            if (text[i + 1] == '\\') {
                out += '\\';
                ++i;
                continue;
            }
            if (text[i + 1] == 'x' && i + 3 < text.size()) {
                int hi = HexValue(text[i + 2]);
                int lo = HexValue(text[i + 3]);
                // \x41 gives 4 * 16 + 1 = 65, 'A'; i += 3 and the loop's own step pass its four
                // characters. \x00 stays as text: Encode stops at the terminator and cannot
                // produce it.
                if (hi >= 0 && lo >= 0 && (hi | lo)) {
                    out += char(hi * 16 + lo);
                    i += 3;
                    continue;
                }
            }
        }
        out += text[i];
    }
    return out;
}
} // namespace WPQ_SqlText
