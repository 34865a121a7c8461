/*
 * Fills in a search report and manages its record pool. The text setters copy into fixed arrays
 * through ZRK_SetText, AddResult keeps the result counters in step, and UseFilePool creates the
 * pool that the destructor deletes.
 */
#include "ZRK_SearchReport.h"

#include "ZRK_String.h"

#include <new>

ZRK_SearchReport::~ZRK_SearchReport()
{
    delete m_filePool;
}

ZRK_SearchFilePool* ZRK_SearchReport::UseFilePool()
{
    // A failed allocation leaves m_filePool null, so the next call tries again.
    if (!m_filePool) m_filePool = new (std::nothrow) ZRK_SearchFilePool();
    return m_filePool;
}

// Two matches of 100 and 50 bytes in one directory, the first with newDir set, give 2 files, count
// 2, 150 bytes and 1 directory.
void ZRK_SearchReport::AddResult(uint64_t size, int newDir)
{
    ++m_resultFiles;
    ++m_resultCount;
    m_resultSpace += size;
    if (newDir) ++m_resultDirs;
}

void ZRK_SearchReport::SetDate(const char* text)
{
    ZRK_SetText(m_date, text);
}
void ZRK_SearchReport::SetTime(const char* text)
{
    ZRK_SetText(m_time, text);
}
void ZRK_SearchReport::SetVersion(const char* text)
{
    ZRK_SetText(m_version, text);
}
void ZRK_SearchReport::SetHostName(const char* text)
{
    ZRK_SetText(m_hostName, text);
}
void ZRK_SearchReport::SetUserName(const char* text)
{
    ZRK_SetText(m_userName, text);
}
void ZRK_SearchReport::SetReportTitle(const char* text)
{
    ZRK_SetText(m_reportTitle, text);
}
void ZRK_SearchReport::SetCommandName(const char* text)
{
    ZRK_SetText(m_commandName, text);
}
void ZRK_SearchReport::SetLabel(const char* text)
{
    ZRK_SetText(m_label, text);
}
void ZRK_SearchReport::SetComment(const char* text)
{
    ZRK_SetText(m_comment, text);
}
void ZRK_SearchReport::SetInputSignature(const char* text)
{
    ZRK_SetText(m_inputSignature, text);
}
void ZRK_SearchReport::SetInputDescription(const char* text)
{
    ZRK_SetText(m_inputDescription, text);
}
