#pragma once
// The figures of a run as every kind of report keeps them: the directories,
// files and bytes the walk found (total), those that went into the report
// (processed) and those it left out (excluded), how long the run took
// (milliseconds) and its rate (processed files per second).
//
// GetTotalFiles and GetTotalSpace answer the processed figure when it is not
// 0, else the total; the Del members lower both after entries left the
// report, stopping at 0. A plain value that reports, report index records
// and the scanning managers' snapshots share. No lock.
#include <cstdint>

class WPQ_ReportTotals
{
  public:
    uint32_t GetTotalDirs() const { return m_totalDirs; }
    void SetTotalDirs(uint32_t n) { m_totalDirs = n; }
    uint32_t GetTotalFiles() const { return m_processedFiles ? m_processedFiles : m_totalFiles; }
    void SetTotalFiles(uint32_t n) { m_totalFiles = n; }
    uint64_t GetTotalSpace() const { return m_processedSpace ? m_processedSpace : m_totalSpace; }
    void SetTotalSpace(uint64_t bytes) { m_totalSpace = bytes; }
    uint32_t GetProcessedDirs() const { return m_processedDirs; }
    void SetProcessedDirs(uint32_t n) { m_processedDirs = n; }
    uint32_t GetProcessedFiles() const { return m_processedFiles; }
    void SetProcessedFiles(uint32_t n) { m_processedFiles = n; }
    uint64_t GetProcessedSpace() const { return m_processedSpace; }
    void SetProcessedSpace(uint64_t bytes) { m_processedSpace = bytes; }
    uint32_t GetExcludedDirs() const { return m_excludedDirs; }
    void SetExcludedDirs(uint32_t n) { m_excludedDirs = n; }
    uint32_t GetExcludedFiles() const { return m_excludedFiles; }
    void SetExcludedFiles(uint32_t n) { m_excludedFiles = n; }
    uint64_t GetExcludedSpace() const { return m_excludedSpace; }
    void SetExcludedSpace(uint64_t bytes) { m_excludedSpace = bytes; }
    uint64_t GetProcessTime() const { return m_processTime; }
    void SetProcessTime(uint64_t ms) { m_processTime = ms; }
    double GetFilesPerSec() const { return m_filesPerSec; }
    void SetFilesPerSec(double rate) { m_filesPerSec = rate; }

    void DelTotalFiles(uint32_t n);
    void DelTotalSpace(uint64_t bytes);
    void DelTotals(uint32_t files, uint64_t bytes)
    {
        DelTotalFiles(files);
        DelTotalSpace(bytes);
    }
    // Takes every figure of other (a run's snapshot into its report).
    void SetTotals(const WPQ_ReportTotals& other) { *this = other; }
    void ClearTotals() { *this = WPQ_ReportTotals(); }

  protected:
    uint32_t m_totalDirs = 0;
    uint32_t m_totalFiles = 0;
    uint64_t m_totalSpace = 0;
    uint32_t m_processedDirs = 0;
    uint32_t m_processedFiles = 0;
    uint64_t m_processedSpace = 0;
    uint32_t m_excludedDirs = 0;
    uint32_t m_excludedFiles = 0;
    uint64_t m_excludedSpace = 0;
    uint64_t m_processTime = 0;
    double m_filesPerSec = 0;
};
