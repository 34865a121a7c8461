#pragma once
// The one place where the web pages make outside text safe: every text that
// goes into HTML (text or a quoted attribute value), XML, or a URL goes
// through here. Texts of the file system are bytes, not always UTF-8: HTML
// and XML show odd bytes in the "\xHH" form of WPQ_Escape, URLs carry every
// byte percent-encoded, so a name survives a round trip through a link.
//
// Threads: any; no state.
#include <string>

class WPQ_WebEscape
{
  public:
    // HTML text or attribute value (the value must be quoted, ' or "):
    // & < > " ' as entities, odd bytes as "\xHH".
    static std::string Html(const char* text);
    // XML 1.0 text or attribute value: & < > " ' as entities, odd bytes as "\xHH".
    static std::string Xml(const char* text);
    // One path element or query value: every byte but A-Z a-z 0-9 - . _ ~ as
    // "%HH", so the text cannot end the element, add a parameter or change
    // the scheme. The result is safe inside an HTML attribute as it stands.
    static std::string Url(const char* text);
    // Reverses the "\xHH" form that Html shows for odd bytes, for a value
    // that a form posts back: each "\xHH" (two hex digits) becomes its byte;
    // any other backslash stays as typed.
    static std::string FromPrintable(const char* text);
};
