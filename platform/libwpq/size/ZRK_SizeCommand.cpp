/*
 * Carries the settings of a size command to and from configuration. Scalar settings go through one
 * field table used in both directions, while inputs, mail options and threshold actions are nested
 * child objects with their own routines. Both directions let the base class go first, then the
 * table, then the children.
 */
#include "size/ZRK_SizeCommand.h"

#include "base/WPQ_FieldTable.h"

ZRK_SizeCommand::ZRK_SizeCommand(WPQ_ConfigUser* userConfig) : WPQ_Command(userConfig)
{
    // The base constructor has already run, so this zero replaces any value it gave the shared
    // field.
    m_shared.lastTaskId = 0;
}

const WPQ_FieldDesc* ZRK_SizeCommand::Fields(size_t* count)
{
    using C = ZRK_SizeCommand;
    // Most entries point into the settings block inherited from the base; FilesPerDir is this
    // class's own member. The quoted names are the stored form, so renaming one cuts the link to
    // configurations already written. A new entry is both saved and loaded without further code.
    static const WPQ_FieldDesc fields[] = {
        WPQ_FIELD(C, "MaxScanThreads", WPQ_FIELD_U32, m_shared.maxScanThreads),
        WPQ_FIELD(C, "DirScanMode", WPQ_FIELD_U32, m_shared.dirScanMode),
        WPQ_FIELD(C, "SortingMode", WPQ_FIELD_U32, m_shared.sortingMode),
        WPQ_FIELD(C, "DscMode", WPQ_FIELD_U32, m_shared.dscMode),
        WPQ_FIELD(C, "PerfMode", WPQ_FIELD_U32, m_shared.perfMode),
        WPQ_FIELD(C, "FileDelay", WPQ_FIELD_U32, m_shared.fileDelay),
        WPQ_FIELD(C, "BlockDelay", WPQ_FIELD_U32, m_shared.blockDelay),
        WPQ_FIELD(C, "FilesPerDir", WPQ_FIELD_U32, m_filesPerDir),
        WPQ_FIELD(C, "ReportLevels", WPQ_FIELD_U32, m_shared.reportLevels),
        WPQ_FIELD(C, "ReportHistory", WPQ_FIELD_U32, m_shared.reportHistory),
        WPQ_FIELD(C, "ReportTitle", WPQ_FIELD_TEXT, m_shared.reportTitle),
        WPQ_COMMAND_SAVE_FIELDS(C),
        WPQ_FIELD(C, "HostName", WPQ_FIELD_TEXT, m_shared.hostName),
        WPQ_FIELD(C, "ExportLevels", WPQ_FIELD_U32, m_shared.exportLevels),
        WPQ_FIELD(C, "ExportPerLevel", WPQ_FIELD_U32, m_shared.exportPerLevel),
        WPQ_FIELD(C, "LastTaskId", WPQ_FIELD_U32, m_shared.lastTaskId),
        WPQ_FIELD(C, "LastReportId", WPQ_FIELD_U32, m_shared.lastReportId),
        WPQ_FIELD(C, "LastStartDate", WPQ_FIELD_TEXT, m_shared.lastStartDate),
        WPQ_FIELD(C, "LastStartTime", WPQ_FIELD_TEXT, m_shared.lastStartTime),
        WPQ_FIELD(C, "TotalFiles", WPQ_FIELD_U32, m_shared.totalFiles),
        WPQ_FIELD(C, "TotalSpace", WPQ_FIELD_U64, m_shared.totalSpace),
        WPQ_FIELD(C, "ShowUsers", WPQ_FIELD_INT, m_shared.showUsers),
    };
    *count = sizeof fields / sizeof fields[0];
    return fields;
}

int ZRK_SizeCommand::Serialize(ZRK_ConfigSink& sink)
{
    size_t count = 0;
    const WPQ_FieldDesc* fields = Fields(&count);
    if (!WPQ_Command::Serialize(sink) || !WPQ_WriteFields(fields, count, this, sink)) return 0;
    // The chain stops at the first failure and returns 0, and what was already written stays in
    // the sink.
    return sink.BeginObject("Inputs") && SerializeInputs(&m_inputs, sink) && sink.EndObject() &&
           sink.BeginObject("SendReportOptions") && m_sendReportOptions.Serialize(sink) && sink.EndObject() &&
           sink.BeginObject("SizeActions") && m_actions.Serialize(sink) && sink.EndObject();
}

int ZRK_SizeCommand::Deserialize(ZRK_ConfigObj* object)
{
    if (!object) return 0;
    size_t count = 0;
    const WPQ_FieldDesc* fields = Fields(&count);
    // Reading goes into a copy of the current command, so a failure at any step leaves this object
    // untouched. Starting from a copy also means that an absent child object keeps its present
    // settings: without "Inputs", the old inputs remain.
    ZRK_SizeCommand read(*this);
    if (!read.WPQ_Command::Deserialize(object) || !WPQ_ReadFields(fields, count, &read, object)) return 0;
    ZRK_ConfigObj* child = nullptr;
    if ((child = object->GetConfigObj("Inputs")) && !DeserializeInputs(&read.m_inputs, child)) return 0;
    if ((child = object->GetConfigObj("SendReportOptions")) && !read.m_sendReportOptions.Deserialize(child)) return 0;
    if ((child = object->GetConfigObj("SizeActions")) && !read.m_actions.Deserialize(child)) return 0;
    *this = read;
    return 1;
}
