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
    m_text.append(indent, '\t');
    m_text += text;
    m_text += '\n';
    return 1;
}

int ZRK_XmlExporter::SaveFile(const char* path, uint32_t* err)
{
    if (!path || !*path) {
        if (err) *err = ZRK_ERR_INVALID_ARG;
        return 0;
    }
    uint32_t code = 0;
    if (ZRK_WriteFileAtomic(path, m_text.data(), m_text.size(), 0600, &code)) return 1;
    if (err) *err = code;
    return 0;
}
