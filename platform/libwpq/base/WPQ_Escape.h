#pragma once
// The one place where texts of the file system (names are bytes, not always
// UTF-8) are made safe for each output format. Every writer calls these and
// never escapes by itself.
//
// "Odd" bytes are those a reader of the format cannot take as they stand:
// bytes that are not part of valid UTF-8, C0 controls, DEL and the C1
// controls. They are shown as "\xHH", so nothing is lost from sight and the
// output stays valid.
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
    // One RFC 4180 field: quoted when it holds a comma, quote, CR or LF
    // (quotes doubled). A text that a spreadsheet would take for a formula
    // (first byte = + - @ TAB CR) gets a leading "'". Bytes are kept as they
    // are, so the field names the very file.
    static void AppendCsvField(std::string& out, const char* text);

    static std::string Printable(const char* text)
    {
        std::string out;
        AppendPrintable(out, text);
        return out;
    }

  private:
    // Calls plain(start, length) for runs of valid printable UTF-8 and
    // odd(byte) for each odd byte.
    template <class Plain, class Odd> static void Scan(const char* text, Plain plain, Odd odd);
};
