#include "commands/ZRK_DelCommand.h"

#include "base/WPQ_FieldTable.h"

#include <pugixml.hpp>

ZRK_DelCommand::ZRK_DelCommand(WPQ_ConfigUser* userConfig) : WPQ_Command(userConfig, 5)
{
    m_shared.maxScanThreads = 4;
    m_shared.streamCount = 2;
}

const WPQ_FieldDesc* ZRK_DelCommand::Fields(size_t* count)
{
    using C = ZRK_DelCommand;
    static const WPQ_FieldDesc fields[] = {
        WPQ_FIELD(C, "DeleteEmptyDirs", WPQ_FIELD_INT, m_deleteEmptyDirs),
        WPQ_FIELD(C, "Wipe", WPQ_FIELD_INT, m_wipe),
        WPQ_FIELD(C, "WipeMode", WPQ_FIELD_U32, m_wipeMode),
        WPQ_FIELD(C, "MaxScanThreads", WPQ_FIELD_U32, m_shared.maxScanThreads),
        WPQ_FIELD(C, "StreamCount", WPQ_FIELD_U32, m_shared.streamCount),
        WPQ_FIELD(C, "BlockDelay", WPQ_FIELD_U32, m_shared.blockDelay),
        WPQ_FIELD(C, "FileDelay", WPQ_FIELD_U32, m_shared.fileDelay),
        WPQ_FIELD(C, "PerfMode", WPQ_FIELD_U32, m_shared.perfMode),
    };
    *count = sizeof fields / sizeof fields[0];
    return fields;
}

int ZRK_DelCommand::Serialize(ZRK_ConfigObj* object)
{
    size_t count = 0;
    const WPQ_FieldDesc* fields = Fields(&count);
    ZRK_ConfigObj* inputs = nullptr;
    return WPQ_Command::Serialize(object) && WPQ_WriteFields(fields, count, this, object) &&
           (inputs = object->AddConfigObj("Inputs")) && SerializeInputs(&m_inputs, inputs);
}

int ZRK_DelCommand::Deserialize(ZRK_ConfigObj* object)
{
    return DeserializeStaged(this, object);
}

int ZRK_DelCommand::DeserializeNew(ZRK_ConfigObj* object)
{
    size_t count = 0;
    const WPQ_FieldDesc* fields = Fields(&count);
    if (!WPQ_Command::Deserialize(object) || !WPQ_ReadFields(fields, count, this, object)) return 0;
    ZRK_ConfigObj* inputs = object->GetConfigObj("Inputs");
    return !inputs || DeserializeInputs(&m_inputs, inputs);
}

int ZRK_DelCommand::ExportXml(pugi::xml_node& parent)
{
    size_t count = 0;
    const WPQ_FieldDesc* fields = Fields(&count);
    pugi::xml_node node = parent.append_child("DelCommand");
    return node && ExportBaseXml(node) && WPQ_ExportFields(fields, count, this, node) && ExportInputs(&m_inputs, node);
}

int ZRK_DelCommand::ImportXml(const pugi::xml_node& element)
{
    size_t count = 0;
    const WPQ_FieldDesc* fields = Fields(&count);
    ZRK_DelCommand read(*this);
    if (!element || !read.ImportBaseXml(element) || !WPQ_ImportFields(fields, count, &read, element) ||
        !ImportInputs(&read.m_inputs, element))
        return 0;
    *this = read;
    return 1;
}
