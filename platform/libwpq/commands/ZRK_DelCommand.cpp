/*
 * Ties the stored field names of a delete's settings to their members, three of its own and five
 * in m_shared, for the base class to read and write them by.
 */
#include "commands/ZRK_DelCommand.h"

#include "base/WPQ_FieldTable.h"

const WPQ_FieldDesc* ZRK_DelCommand::Fields(size_t* count)
{
    using C = ZRK_DelCommand;
    // Built once and kept, since the caller gets a pointer to it.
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
