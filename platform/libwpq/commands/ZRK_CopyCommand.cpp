/*
 * Gives the base class the table that ties each stored field name of a copy's settings to its
 * member, and sets the destination path. The scan thread, stream, delay and performance fields lie
 * in m_shared, the others in this class.
 */
#include "commands/ZRK_CopyCommand.h"

#include "base/WPQ_FieldTable.h"

#include <cstring>

const WPQ_FieldDesc* ZRK_CopyCommand::Fields(size_t* count)
{
    using C = ZRK_CopyCommand;
    // Static, so the rows outlive the call that returns them; the count is taken from the array's
    // size and follows when a row is added.
    static const WPQ_FieldDesc fields[] = {
        WPQ_FIELD(C, "Move", WPQ_FIELD_INT, m_move),
        WPQ_FIELD(C, "MaxScanThreads", WPQ_FIELD_U32, m_shared.maxScanThreads),
        WPQ_FIELD(C, "StreamCount", WPQ_FIELD_U32, m_shared.streamCount),
        WPQ_FIELD(C, "OverwriteMode", WPQ_FIELD_U32, m_overwriteMode),
        WPQ_FIELD(C, "NamingMode", WPQ_FIELD_U32, m_namingMode),
        WPQ_FIELD(C, "BlockDelay", WPQ_FIELD_U32, m_shared.blockDelay),
        WPQ_FIELD(C, "FileDelay", WPQ_FIELD_U32, m_shared.fileDelay),
        WPQ_FIELD(C, "PerfMode", WPQ_FIELD_U32, m_shared.perfMode),
        WPQ_FIELD(C, "CopyMetaData", WPQ_FIELD_U32, m_copyMetaData),
        WPQ_FIELD(C, "CopyMode", WPQ_FIELD_U32, m_copyMode),
        WPQ_FIELD(C, "VerifyMode", WPQ_FIELD_U32, m_verifyMode),
        WPQ_FIELD(C, "RetryCount", WPQ_FIELD_U32, m_retryCount),
        WPQ_FIELD(C, "RetryDelay", WPQ_FIELD_U32, m_retryDelay),
        WPQ_FIELD(C, "BufferSize", WPQ_FIELD_U32, m_bufferSize),
        WPQ_FIELD(C, "BufferAlignment", WPQ_FIELD_U32, m_bufferAlignment),
        WPQ_FIELD(C, "DestDir", WPQ_FIELD_TEXT, m_destDir),
    };
    *count = sizeof fields / sizeof fields[0];
    return fields;
}

int ZRK_CopyCommand::SetDestDir(const char* path)
{
    // The terminator needs a byte too, so a path exactly as long as the buffer is refused before
    // m_destDir is touched.
    if (path && strlen(path) >= sizeof m_destDir) return 0;
    return ZRK_SetPath(m_destDir, path);
}
