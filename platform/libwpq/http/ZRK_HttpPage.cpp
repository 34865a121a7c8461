/*
 * Collects the pieces of an HTML reply and joins them into one document, or records a redirect
 * target. The Add calls only store lines and file names; Produce writes them out in a fixed order,
 * so a script added after body lines still lands in the head. The printf-style calls go through
 * FormatV. Produce escapes the title and the file names, whereas head lines, body tags and body
 * lines are copied as they stand.
 */
#include "http/ZRK_HttpPage.h"

#include "ZRK_Report.h"
#include "http/WPQ_WebEscape.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace
{
// printf into a string of any length; 0 when the format fails.
int FormatV(std::string& out, const char* format, va_list args)
{
    va_list copy;
    // vsnprintf uses up its argument list, so the measuring pass works on a copy and args stays
    // fresh for the second pass.
    va_copy(copy, args);
    int length = vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length < 0) return 0;
    try {
        // One byte more than the text, for the terminator: "abc" measures 3, is written into 4 and
        // cut back to 3.
        out.assign(size_t(length) + 1, '\0');
    } catch (const std::bad_alloc&) {
        return 0;
    }
    vsnprintf(out.data(), out.size(), format, args);
    out.resize(size_t(length));
    return 1;
}

bool Listed(const std::vector<std::pair<std::string, std::string>>& list, const char* file)
{
    for (const auto& entry : list)
        if (entry.first == file) return true;
    return false;
}
} // namespace

ZRK_HttpPage::ZRK_HttpPage() = default;

int ZRK_HttpPage::OpenPage(const char* title)
{
    if (title) m_title = title;
    m_open = 1;
    return 1;
}

int ZRK_HttpPage::AddScript(const char* file, const char* type)
{
    if (!file || !*file) return 0;
    // A repeated file still returns 1, but its first type and position stay.
    if (!Listed(m_scripts, file)) m_scripts.emplace_back(file, type ? type : "");
    return 1;
}

int ZRK_HttpPage::AddCssFile(const char* file, const char* media)
{
    if (!file || !*file) return 0;
    if (!Listed(m_cssFiles, file)) m_cssFiles.emplace_back(file, media ? media : "all");
    return 1;
}

int ZRK_HttpPage::AddHeadData(const char* text)
{
    if (!text) return 0;
    m_headLines.emplace_back(text);
    return 1;
}

int ZRK_HttpPage::AddString(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int done = AddStringV(format, args);
    va_end(args);
    return done;
}

int ZRK_HttpPage::AddStringV(const char* format, va_list args)
{
    std::string line;
    if (!format || !FormatV(line, format, args)) return 0;
    return m_lines.AddString(line.c_str());
}

int ZRK_HttpPage::AddText(const char* html)
{
    // Nothing is formatted here, so a percent sign in html is plain text; null adds an empty line.
    return m_lines.AddString(html ? html : "");
}

int ZRK_HttpPage::RedirectTo(const char* format, ...)
{
    std::string location;
    va_list args;
    va_start(args, format);
    int done = format && FormatV(location, format, args);
    va_end(args);
    // A header line must stay one line: a location that would split it is
    // refused, never sent.
    if (!done || location.empty() || location.find_first_of("\r\n") != std::string::npos ||
        strlen(location.c_str()) != location.size())
        return 0;
    // "status" becomes "/status". The length comparison above has already ruled out an inner NUL,
    // at which the C string from GetRedirect would end early.
    m_redirect = location[0] == '/' ? location : "/" + location;
    return 1;
}

void ZRK_HttpPage::SetFrame(std::function<int()> header, std::function<int()> footer)
{
    m_header = std::move(header);
    m_footer = std::move(footer);
}

int ZRK_HttpPage::AddMessageBlock(uint32_t marginTop, int openPage, const char* cssClass, const char* link,
                                  const char* html)
{
    if (openPage) {
        OpenPage(nullptr);
        if (!AddFrameHeader()) return 0;
    }
    // A margin of 50 adds nothing, 51 adds the extra class.
    const char* placement = marginTop > 50 ? " standalone" : "";
    int done = AddString("<div class='message %s%s'>", cssClass && *cssClass ? cssClass : "info_message", placement) &&
               AddString("<p>%s</p>", html ? ZRK_UserText(html) : "");
    if (done && link && *link)
        done = AddString("<div class='toolbar'><a class='button' href='%s'>Close</a></div>",
                         WPQ_WebEscape::Html(link).c_str());
    done = done && AddText("</div>");
    // The footer call stands first so that it runs even when the block failed; with done in front,
    // a failure would skip it and leave the frame open.
    if (openPage) done = AddFrameFooter() && done;
    return done;
}

int ZRK_HttpPage::Produce()
{
    try {
        // Starting from empty lets Produce run again without doubling the document.
        m_data.clear();
        m_data += "<!DOCTYPE html>\n<html lang='en'>\n<head>\n<meta charset='utf-8'>\n"
                  "<meta name='viewport' content='width=device-width, initial-scale=1'>\n"
                  // Relative links of every page start from the root, also
                  // when a path ends with "/".
                  "<base href='/'>\n";
        m_data += "<title>" + WPQ_WebEscape::Html(m_title.c_str()) + "</title>\n";
        for (const auto& css : m_cssFiles)
            m_data += "<link rel='stylesheet' href='" + WPQ_WebEscape::Html(css.first.c_str()) + "' media='" +
                      WPQ_WebEscape::Html(css.second.c_str()) + "'>\n";
        for (const auto& script : m_scripts)
            m_data += "<script src='" + WPQ_WebEscape::Html(script.first.c_str()) + "' defer></script>\n";
        for (const auto& line : m_headLines)
            m_data += line + "\n";
        m_data += "</head>\n<body";
        if (!m_bodyTags.empty()) m_data += " " + m_bodyTags;
        m_data += ">\n";
        for (auto* item = m_lines.GetHead(); item; item = item->GetNext()) {
            m_data += item->GetValue();
            m_data += '\n';
        }
        m_data += "</body>\n</html>\n";
    } catch (const std::bad_alloc&) {
        // No half-built page is left behind: the data length is 0 after a failure.
        m_data.clear();
        return 0;
    }
    return 1;
}
