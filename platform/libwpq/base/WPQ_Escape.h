#pragma once
// The one place where texts of the file system (names are bytes, not always
// UTF-8) are made safe for each output format. Every writer calls these and
// never escapes by itself.
//
// "Odd" bytes are those a reader of the format cannot take as they stand:
// bytes that are not part of valid UTF-8, C0 controls, DEL and the C1
// controls, and the backslash, which begins the form. They are shown as
// "\xHH" (upper-case hex), so nothing is lost from sight, the output stays
// valid UTF-8, and the form reads back one way only: every backslash in the
// output begins an escape.
#include <cstdint>
#include <string>

class WPQ_Escape
{
  public:
    // Valid UTF-8 with odd bytes as "\xHH" (PDF, XLSX and text output).
    static void AppendPrintable(std::string& out, const char* text);
    // HTML 4.01 text or attribute value: & < > " ' as entities, odd bytes as "\xHH".
    static void AppendHtml(std::string& out, const char* text);
    // XML 1.0 text or attribute value: & < > " ' as entities, odd bytes as "\xHH".
    static void AppendXml(std::string& out, const char* text);
    // One RFC 4180 field of the printable form (odd bytes as "\xHH", so CR
    // and LF never reach the file): quoted when it holds a comma or quote
    // (quotes doubled). A text that a spreadsheet would take for a formula
    // (first byte = + - @) gets a leading "'".
    static void AppendCsvField(std::string& out, const char* text);

    // 1 when text is valid UTF-8 (controls allowed).
    static int IsUtf8(const char* text);
    // The general purpose flag bits a zip entry of that name gets: bit 11
    // (names are UTF-8) for a UTF-8 name, so readers show it as written;
    // other names keep their bytes and no flag.
    static uint32_t ZipNameFlags(const char* name) { return IsUtf8(name) ? 1u << 11 : 0u; }

    static std::string Printable(const char* text)
    {
        std::string out;
        AppendPrintable(out, text);
        return out;
    }
};
