/*
 * Lowers the total and the processed figure together, each clamped by itself, because unsigned
 * subtraction would wrap: 3 less 5 gives 0, not a huge number.
 */
#include "base/WPQ_ReportTotals.h"

namespace
{
template <class T> T LessClamped(T value, T less)
{
    return value > less ? value - less : 0;
}
} // namespace

void WPQ_ReportTotals::DelTotalFiles(uint32_t n)
{
    m_totalFiles = LessClamped(m_totalFiles, n);
    m_processedFiles = LessClamped(m_processedFiles, n);
}

void WPQ_ReportTotals::DelTotalSpace(uint64_t bytes)
{
    m_totalSpace = LessClamped(m_totalSpace, bytes);
    m_processedSpace = LessClamped(m_processedSpace, bytes);
}
