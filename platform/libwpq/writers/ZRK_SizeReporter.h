#pragma once
// Writes a disk-space analysis report to a file on its own thread: HTML,
// text, CSV, XML, PDF or Excel (report or summary codes alike), optionally
// packed into a zip archive; callers start it and poll the progress
// interface (status 11 while running, then 1 done or 0 failed).
//
// What is written: the report's export tree (the whole analysis when none
// is set) down to the export levels, at most "export per level"
// sub-directories and files of each directory (0: all), and the owners.
// The native report format (3) and the report database (4) are not written
// for an analysis: StartExport refuses them.
//
// Threads: those of WPQ_Reporter; the report and the file name must stay
// unchanged until the status left 11.
#include "ZRK_String.h"
#include "writers/WPQ_Reporter.h"

#include <cstdint>

class ZRK_SizeReport;

// The thread, the status, the texts and the shared options are WPQ_Reporter's.
class ZRK_SizeReporter : public WPQ_Reporter
{
  public:
    ZRK_SizeReporter(WPQ_Config* config, WPQ_ConfigUser* userConfig, ZRK_ConfigObj* params);
    ~ZRK_SizeReporter() override;

    uint32_t GetDateFormat() const { return m_dateFormat; }
    void SetDateFormat(uint32_t format) { m_dateFormat = format; }
    const char* GetDateDelimiter() const { return m_dateDelimiter; }
    void SetDateDelimiter(const char* text) { ZRK_StrnCpy(m_dateDelimiter, text ? text : "", sizeof m_dateDelimiter); }
    uint32_t GetExportPerLevel() const { return m_exportPerLevel; }
    void SetExportPerLevel(uint32_t value) { m_exportPerLevel = value; }
    // Modes 0 to 12 by name ("File Extension" ... "Last Access Days"), every
    // other mode "Category". The report lists the tree (ZRK_CatExporter
    // writes category tables).
    const char* GetCatModeDescription() const;

    // Starts writing report (its export tree) in format to file. 0 when a
    // run is under way, an argument is missing, the file name does not fit,
    // or the format is not written for an analysis.
    int StartExport(ZRK_SizeReport* report, uint32_t format, const char* file);

    uint32_t ThreadFunc() override;

  private:
    uint32_t m_dateFormat = 0;
    char m_dateDelimiter[ZRK_DATE_SIZE] = "-";
    ZRK_SizeReport* m_report = nullptr;
    uint32_t m_exportPerLevel = 0;
};
