#include "size/ZRK_SizeCommand.h"

#include "base/WPQ_FieldTable.h"

ZRK_SizeCommand::ZRK_SizeCommand(WPQ_ConfigUser* userConfig) : WPQ_Command(userConfig) {}

const WPQ_FieldDesc* ZRK_SizeCommand::Fields(size_t* count)
{
    using C = ZRK_SizeCommand;
    static const WPQ_FieldDesc fields[] = {
        WPQ_FIELD(C, "MaxScanThreads", WPQ_FIELD_U32, m_maxScanThreads),
        WPQ_FIELD(C, "DirScanMode", WPQ_FIELD_U32, m_dirScanMode),
        WPQ_FIELD(C, "SortingMode", WPQ_FIELD_U32, m_sortingMode),
        WPQ_FIELD(C, "DscMode", WPQ_FIELD_U32, m_dscMode),
        WPQ_FIELD(C, "PerfMode", WPQ_FIELD_U32, m_perfMode),
        WPQ_FIELD(C, "FileDelay", WPQ_FIELD_U32, m_fileDelay),
        WPQ_FIELD(C, "BlockDelay", WPQ_FIELD_U32, m_blockDelay),
        WPQ_FIELD(C, "FilesPerDir", WPQ_FIELD_U32, m_filesPerDir),
        WPQ_FIELD(C, "ReportLevels", WPQ_FIELD_U32, m_reportLevels),
        WPQ_FIELD(C, "ReportHistory", WPQ_FIELD_U32, m_reportHistory),
        WPQ_FIELD(C, "ReportTitle", WPQ_FIELD_TEXT, m_reportTitle),
        WPQ_FIELD(C, "SaveReport", WPQ_FIELD_INT, m_saveReport),
        WPQ_FIELD(C, "SaveReportFormat", WPQ_FIELD_U32, m_saveReportFormat),
        WPQ_FIELD(C, "SaveReportFile", WPQ_FIELD_TEXT, m_saveReportFile),
        WPQ_FIELD(C, "SendReport", WPQ_FIELD_INT, m_sendReport),
        WPQ_FIELD(C, "SendReportFormat", WPQ_FIELD_U32, m_sendReportFormat),
        WPQ_FIELD(C, "SendReportAddress", WPQ_FIELD_TEXT, m_sendReportAddress),
        WPQ_FIELD(C, "HostName", WPQ_FIELD_TEXT, m_hostName),
        WPQ_FIELD(C, "ExportLevels", WPQ_FIELD_U32, m_exportLevels),
        WPQ_FIELD(C, "ExportPerLevel", WPQ_FIELD_U32, m_exportPerLevel),
        WPQ_FIELD(C, "LastTaskId", WPQ_FIELD_U32, m_lastTaskId),
        WPQ_FIELD(C, "LastReportId", WPQ_FIELD_U32, m_lastReportId),
        WPQ_FIELD(C, "LastStartDate", WPQ_FIELD_TEXT, m_lastStartDate),
        WPQ_FIELD(C, "LastStartTime", WPQ_FIELD_TEXT, m_lastStartTime),
        WPQ_FIELD(C, "TotalFiles", WPQ_FIELD_U32, m_totalFiles),
        WPQ_FIELD(C, "TotalSpace", WPQ_FIELD_U64, m_totalSpace),
        WPQ_FIELD(C, "ShowUsers", WPQ_FIELD_INT, m_showUsers),
    };
    *count = sizeof fields / sizeof fields[0];
    return fields;
}

void ZRK_SizeCommand::SetPerfMode(uint32_t mode)
{
    m_perfMode = mode;
    GetPerfDelays(mode, 1, &m_fileDelay, &m_blockDelay);
}

int ZRK_SizeCommand::SetReportTitle(const char* title)
{
    return ZRK_SetPath(m_reportTitle, title ? title : "");
}

int ZRK_SizeCommand::SetSaveReportFile(const char* path)
{
    return ZRK_SetPath(m_saveReportFile, path ? path : "");
}

int ZRK_SizeCommand::SetSendReportAddress(const char* address)
{
    return ZRK_SetPath(m_sendReportAddress, address ? address : "");
}

int ZRK_SizeCommand::SetHostName(const char* name)
{
    return ZRK_SetPath(m_hostName, name ? name : "");
}

int ZRK_SizeCommand::SetLastStartDate(const char* date)
{
    return ZRK_SetPath(m_lastStartDate, date ? date : "");
}

int ZRK_SizeCommand::SetLastStartTime(const char* time)
{
    return ZRK_SetPath(m_lastStartTime, time ? time : "");
}

int ZRK_SizeCommand::Serialize(ZRK_ConfigObj* object)
{
    size_t count = 0;
    const WPQ_FieldDesc* fields = Fields(&count);
    if (!WPQ_Command::Serialize(object) || !WPQ_WriteFields(fields, count, this, object)) return 0;
    ZRK_ConfigObj* inputs = object->AddConfigObj("Inputs");
    ZRK_ConfigObj* options = object->AddConfigObj("SendReportOptions");
    ZRK_ConfigObj* actions = object->AddConfigObj("SizeActions");
    return inputs && options && actions && SerializeInputs(&m_inputs, inputs) &&
           m_sendReportOptions.Serialize(options) && m_actions.Serialize(actions);
}

int ZRK_SizeCommand::Deserialize(ZRK_ConfigObj* object)
{
    if (!object) return 0;
    size_t count = 0;
    const WPQ_FieldDesc* fields = Fields(&count);
    ZRK_SizeCommand read(*this);
    if (!read.WPQ_Command::Deserialize(object) || !WPQ_ReadFields(fields, count, &read, object)) return 0;
    ZRK_ConfigObj* child = nullptr;
    if ((child = object->GetConfigObj("Inputs")) && !DeserializeInputs(&read.m_inputs, child)) return 0;
    if ((child = object->GetConfigObj("SendReportOptions")) && !read.m_sendReportOptions.Deserialize(child)) return 0;
    if ((child = object->GetConfigObj("SizeActions")) && !read.m_actions.Deserialize(child)) return 0;
    *this = read;
    return 1;
}
