#pragma once
// What every web page shares, defined once so that the pages cannot drift
// apart: H(...), the short name the pages write around outside text that goes
// into their HTML (WPQ_WebEscape::Html), and the length of their forms' name
// fields.
#include "http/WPQ_WebEscape.h"

#include <cstdint>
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
