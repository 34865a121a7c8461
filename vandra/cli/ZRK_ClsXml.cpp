/*
 * Builds a small XML command in memory and writes it to a fixed file. The constructor opens the
 * root element, AddDirectories and AddOptions append to it, and SaveCommand closes it, so they
 * have to be called in that order.
 */
#include "ZRK_ClsXml.h"

#include "ZRK_FileSys.h"
#include "ZRK_List.h"
#include "ZRK_Report.h"
#include "ZRK_VandraSupport.h"
#include "modules/ZRK_ClsModuleList.h"

#include <string>

namespace
{

// The cast matters where char is signed: a UTF-8 byte such as 0xC3 would otherwise compare as
// negative and be taken for a control byte. Tab and line breaks count as control bytes here too.
int HasControlByte(const char* text)
{
    for (const char* p = text; *p; ++p)
        if (static_cast<unsigned char>(*p) < 0x20 || *p == 0x7F) return 1;
    return 0;
}

} // namespace

ZRK_ClsXml::ZRK_ClsXml(WPQ_Config* config) : ZRK_XmlExporter(config)
{
    // Stays 0 on every early exit; callers test it through IsValidObject before adding anything.
    m_valid = 0;
    char temp[4096];
    if (!ZRK_GetTempDir(temp, sizeof temp, 1) ||
        !ZRK_VandraSupport::BuildFileInFolder(temp, kFileName, m_path, sizeof m_path)) {
        ZRK_GetReportFunction("ZRK_ClsXml", __LINE__)(ZRK_LEVEL_ERROR, "Cannot get temp directory");
        return;
    }
    std::string open = "<classify name='" + ZRK_VandraSupport::EscapeXml(kCommandName) + "'>";
    if (AddString(0, open.c_str())) m_valid = 1;
}

// The path is the item's name, not its value. A refused name leaves the element unclosed, so after
// a 0 the command must not be saved.
int ZRK_ClsXml::AddDirectories(ZRK_List<uint32_t>* directories)
{
    if (!AddString(1, "<directories>")) return 0;
    for (auto* item = directories->GetHead(); item; item = item->GetNext()) {
        const char* name = item->GetName() ? item->GetName() : "";
        if (HasControlByte(name)) return 0;
        std::string line = "<directory>" + ZRK_VandraSupport::EscapeXml(name) + "</directory>";
        if (!AddString(2, line.c_str())) return 0;
    }
    return AddString(1, "</directories>");
}

int ZRK_ClsXml::AddOptions(const char* plugin, uint32_t scanners, uint32_t streams)
{
    std::string line = "<plugin>" + ZRK_VandraSupport::EscapeXml(ZRK_ClsModuleList::PluginName(plugin)) + "</plugin>";
    return AddString(1, line.c_str()) &&
           AddString(1, ("<scanners>" + std::to_string(scanners) + "</scanners>").c_str()) &&
           AddString(1, ("<streams>" + std::to_string(streams) + "</streams>").c_str());
}

// Call it once: a second call would append another closing tag.
int ZRK_ClsXml::SaveCommand()
{
    return AddString(0, "</classify>") && SaveFile(m_path);
}
