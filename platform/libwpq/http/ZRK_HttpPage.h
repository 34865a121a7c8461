#pragma once
// The HTML page of a reply: title, scripts, style sheets, extra head lines
// and body lines, put together into one HTML5 document when the reply is
// sent; or a redirect.
//
// Lines added with AddString are HTML as they stand: whoever adds outside
// text escapes it first (WPQ_WebEscape). The title is escaped here.
// Scripts are files only (the server's Content-Security-Policy runs no
// inline script, so no "on..." attribute either); a page script starts
// itself when the document is loaded.
//
// A page may carry a frame, the header and footer of the web server, so that
// message pages made by the base (ZRK_HttpServer::AddErrorMessage) look like
// the others.
//
// Ownership and threads: one page per reply, used by the connection's thread.
#include "ZRK_Object.h"
#include "base/ZRK_StringList.h"

#include <cstdarg>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class ZRK_HttpPage : public ZRK_Object
{
  public:
    ZRK_HttpPage();
    ZRK_HttpPage(const ZRK_HttpPage&) = delete;
    ZRK_HttpPage& operator=(const ZRK_HttpPage&) = delete;

    // Starts the page; title null keeps the title set before. 1.
    int OpenPage(const char* title);
    // 1 once the page was opened.
    int IsOpen() const { return m_open; }

    const char* GetTitle() const { return m_title.c_str(); }
    void SetTitle(const char* title) { m_title = title ? title : ""; }
    // Extra attributes of <body> (class, data-... attributes; no script).
    const char* GetBodyTags() const { return m_bodyTags.c_str(); }
    void SetBodyTags(const char* tags) { m_bodyTags = tags ? tags : ""; }
    // A script file ("resources/x.js") and its type; loaded deferred, once.
    int AddScript(const char* file, const char* type);
    const std::vector<std::pair<std::string, std::string>>& GetScripts() const { return m_scripts; }
    // A style sheet and its media ("all"); once.
    int AddCssFile(const char* file, const char* media);
    const std::vector<std::pair<std::string, std::string>>& GetCssFiles() const { return m_cssFiles; }
    // A line of HTML for <head> (a <meta> or <link>).
    int AddHeadData(const char* text);

    // Appends one body line, printf-style. 0 when no memory.
    int AddString(const char* format, ...) __attribute__((format(printf, 2, 3)));
    int AddStringV(const char* format, va_list args);
    // Appends one body line as it stands.
    int AddText(const char* html);
    ZRK_StringList* GetStringList() { return &m_lines; }

    // Makes the reply a redirect (303 See Other) to the location, printf-style;
    // a location without a leading "/" is taken from the root ("status" is
    // "/status"). A location holding CR, LF or NUL is refused (0).
    int RedirectTo(const char* format, ...) __attribute__((format(printf, 2, 3)));
    const char* GetRedirect() const { return m_redirect.c_str(); }
    int IsRedirect() const { return !m_redirect.empty(); }

    // The HTTP status of the page (200 unless a handler says otherwise).
    uint32_t GetStatusCode() const { return m_statusCode; }
    void SetStatusCode(uint32_t code) { m_statusCode = code; }

    // The frame of the web server: header and footer hooks (each adds its
    // lines and returns 1/0). Without a frame they add nothing.
    void SetFrame(std::function<int()> header, std::function<int()> footer);
    int AddFrameHeader() { return m_header ? m_header() : 1; }
    int AddFrameFooter() { return m_footer ? m_footer() : 1; }

    // A message block (HTML text) of class cssClass ("error_message",
    // "info_message"), and a Close button to link when link is not empty.
    // marginTop above 50 sets the block apart, as on a page of its own.
    // With openPage the page is opened and framed around the block.
    int AddMessageBlock(uint32_t marginTop, int openPage, const char* cssClass, const char* link, const char* html);

    // Puts the document together (HTML5, UTF-8). 1; 0 when no memory.
    int Produce();
    uint32_t GetDataLength() const { return uint32_t(m_data.size()); }
    const char* GetDataBuffer() const { return m_data.data(); }

  private:
    int m_open = 0;
    uint32_t m_statusCode = 200;
    std::string m_title;
    std::string m_bodyTags;
    std::vector<std::pair<std::string, std::string>> m_scripts;
    std::vector<std::pair<std::string, std::string>> m_cssFiles;
    std::vector<std::string> m_headLines;
    ZRK_StringList m_lines;
    std::string m_redirect;
    std::function<int()> m_header;
    std::function<int()> m_footer;
    std::string m_data;
};
