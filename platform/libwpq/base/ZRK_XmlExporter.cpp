/*
 * Collects indented lines in memory and writes them out as one text, with m_length tracking the
 * bytes to reserve. Saving leaves the lines in place, so more can be added and the whole saved
 * again.
 */
#include "base/ZRK_XmlExporter.h"

#include "ZRK_AtomicFile.h"
#include "ZRK_Error.h"

ZRK_XmlExporter::ZRK_XmlExporter(WPQ_Config* config) : m_config(config)
{
    m_valid = 1;
}

int ZRK_XmlExporter::AddString(uint32_t indent, const char* text)
{
    if (!text) return 0;
    std::string line(indent, '\t');
    line += text;
    // The extra 1 is the newline that SaveFile adds: an indent of 2 and a text of 5 characters
    // count as 8.
    m_length += uint32_t(line.size() + 1);
    m_lines.lines.push_back(std::move(line));
    return 1;
}

int ZRK_XmlExporter::SaveFile(const char* path, uint32_t* err)
{
    if (!path || !*path) {
        if (err) *err = ZRK_ERR_INVALID_ARG;
        return 0;
    }
    std::string text;
    text.reserve(m_length);
    for (const std::string& line : m_lines.lines) {
        text += line;
        text += '\n';
    }
    uint32_t code = 0;
    if (ZRK_WriteFileAtomic(path, text.data(), text.size(), 0600, &code)) return 1;
    if (err) *err = code;
    return 0;
}
