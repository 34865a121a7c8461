/*
 * Holds the top of the results tree: it finds groups by their id path and keeps the totals over
 * all classes. Its RemoveFile changes counters only; the entry itself is taken out by the class.
 */
#include "report/ZRK_ClsResultsModule.h"

#include "ZRK_String.h"
#include "report/WPQ_ResultsSort.h"

#include <cerrno>
#include <cstdlib>
#include <new>

using WPQ_ResultsSort::SubClamp;

void ZRK_ClsResultsModule::SetModuleName(const char* name)
{
    ZRK_SetText(m_moduleName, name);
}

void ZRK_ClsResultsModule::ClearAll()
{
    ClearLists();
    m_totalFiles = m_filterFiles = 0;
    m_totalSpace = m_filterSpace = 0;
    m_moduleName[0] = 0;
}

int ZRK_ClsResultsModule::GetGroupById(const char* id, ZRK_ClsResultsGroup** group) const
{
    if (!id || id[0] != '/') return 0;
    ZRK_ClsResultsGroup* found = nullptr;
    const char* p = id;
    while (*p == '/') {
        ++p;
        // strtoull would accept blanks and signs, so a digit is demanded first; this also refuses
        // "/" and "/3/".
        if (*p < '0' || *p > '9') return 0;
        char* end = nullptr;
        errno = 0;
        unsigned long long value = strtoull(p, &end, 10);
        if (errno || value > 0xFFFFFFFFull || (*end && *end != '/')) return 0;
        ZRK_ClsResultsGroup* next = nullptr;
        // The first id is looked up in the module's own list, each later one in the group just
        // found: "/3/7" is item 7 within item 3.
        if (!(found ? found->GetGroup(uint32_t(value), &next) : GetGroup(uint32_t(value), &next))) return 0;
        found = next;
        p = end;
    }
    if (*p || !found) return 0;
    if (group) *group = found;
    return 1;
}

int ZRK_ClsResultsModule::RemoveFile(int filtered, const tagWPQ_FILE_EX* file)
{
    if (m_totalFiles == 0) return 0;
    uint64_t size = file ? file->size : 0;
    --m_totalFiles;
    m_totalSpace = SubClamp(m_totalSpace, size);
    if (filtered && m_filterFiles) {
        --m_filterFiles;
        m_filterSpace = SubClamp(m_filterSpace, size);
    }
    return 1;
}
