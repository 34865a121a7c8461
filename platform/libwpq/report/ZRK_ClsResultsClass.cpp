/*
 * Keeps the file count and sizes of one class in step with the entries in its file pool.
 * CreateFilePool has to succeed before the class can hold entries; RemoveFile then lowers the
 * counters and drops the entry from the pool in one call.
 */
#include "report/ZRK_ClsResultsClass.h"

#include "ZRK_Heap.h"
#include "ZRK_Report.h"
#include "report/WPQ_FilePool.h"
#include "report/WPQ_ResultsSort.h"

#include <cinttypes>
#include <cstring>
#include <new>

using WPQ_ResultsSort::SubClamp;

ZRK_ClsResultsClass::~ZRK_ClsResultsClass()
{
    ZRK_HeapFree(m_className);
    delete m_filePool;
}

int ZRK_ClsResultsClass::SetClassName(const char* name)
{
    ZRK_HeapFree(m_className);
    m_className = nullptr;
    if (!name || !name[0]) return 1;
    m_className = ZRK_HeapStrDup(name);
    if (!m_className) {
        ZRK_GetReportFunction(__FILE__, __LINE__)(
            ZRK_LEVEL_ERROR, "ZRK_ClsResultsClass::SetClassName: Cannot alloc %" PRIu64 " bytes of memory",
            uint64_t(strlen(name) + 1));
        return 0;
    }
    return 1;
}

int ZRK_ClsResultsClass::CreateFilePool(ZRK_MemPool* pool)
{
    // An existing pool is kept and the argument ignored, so repeated calls do no harm to the
    // entries.
    if (m_filePool) return 1;
    if (!pool) return 0;
    WPQ_FilePool* filePool = new (std::nothrow) WPQ_FilePool(pool);
    if (!ZRK_IsCreated(filePool)) {
        // Covers both a failed allocation and an object that did not set itself up.
        delete filePool;
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR,
                                                  "Cannot create the file list of a class (out of memory)");
        return 0;
    }
    m_filePool = filePool;
    return 1;
}

int ZRK_ClsResultsClass::RemoveFile(int filtered, ZRK_ListItem<tagWPQ_FILE_EX*>* item)
{
    if (m_fileCount == 0 || !item) return 0;
    const tagWPQ_FILE_EX* entry = item->GetValue();
    // Read before RemoveFileItem below, after which the entry may no longer be used.
    uint64_t size = entry ? entry->size : 0;
    --m_fileCount;
    m_totalSize = SubClamp(m_totalSize, size);
    // The check for 0 keeps the unsigned filter count from wrapping round.
    if (filtered && m_filterFiles) {
        --m_filterFiles;
        m_filterSpace = SubClamp(m_filterSpace, size);
    }
    if (m_filePool) m_filePool->RemoveFileItem(item);
    return 1;
}

void ZRK_ClsResultsClass::MergeResults(const ZRK_ClsResultsClass* other)
{
    if (!other) return;
    m_fileCount += other->m_fileCount;
    m_totalSize += other->m_totalSize;
}
