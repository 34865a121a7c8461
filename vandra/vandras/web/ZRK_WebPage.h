#pragma once
// What every web page shares, defined once so that the pages cannot drift
// apart: the short names the pages write around outside text (H for HTML, X
// for XML, U for a URL element, all WPQ_WebEscape), the shortened names and
// sizes they show, the length of their forms' name fields, how a page reads
// a posted number and how it forgets a secret it was posted.
#include "ZRK_Format.h"
#include "ZRK_String.h"
#include "http/WPQ_WebEscape.h"

#include <cstdint>
#include <cstring>
#include <string>

constexpr uint32_t kNameLength = 130; // the name fields of the forms

inline std::string H(const char* text)
{
    return WPQ_WebEscape::Html(text);
}

inline std::string H(const std::string& text)
{
    return WPQ_WebEscape::Html(text.c_str());
}

inline std::string X(const std::string& text)
{
    return WPQ_WebEscape::Xml(text.c_str());
}

inline std::string U(const std::string& text)
{
    return WPQ_WebEscape::Url(text.c_str());
}

// text shortened to length characters for a table cell (ZRK_BuildShortName).
inline std::string Short(const char* text, uint32_t length)
{
    char buffer[ZRK_PATH_SIZE];
    ZRK_BuildShortName(text, length, buffer, sizeof buffer);
    return buffer;
}

inline std::string Short(const std::string& text, uint32_t length)
{
    return Short(text.c_str(), length);
}

// A size as the pages show it ("1.50 MB").
inline std::string Size(uint64_t bytes)
{
    char text[64] = "";
    ZRK_FormatSize(bytes, text, sizeof text);
    return text;
}

// A whole decimal number of at most digits digits as the forms post it (no
// sign, no blank); 0 for anything else, value unchanged.
inline int ParseDecimal(const std::string& text, size_t digits, uint64_t* value)
{
    if (text.empty() || text.size() > digits) return 0;
    uint64_t number = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return 0;
        number = number * 10 + uint64_t(c - '0');
    }
    *value = number;
    return 1;
}

// A decimal id of 32 bits as the forms post it; 0 for anything else, id unchanged.
inline int ParseId(const std::string& text, uint32_t* id)
{
    uint64_t value = 0;
    if (!ParseDecimal(text, 10, &value) || value > 0xFFFFFFFFull) return 0;
    *id = uint32_t(value);
    return 1;
}

// Forgets a copy of a secret (a posted password).
inline void Wipe(std::string& text)
{
    if (!text.empty()) explicit_bzero(text.data(), text.size());
    text.clear();
}
