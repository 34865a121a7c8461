#pragma once
// Base of the per-format report writers. A writer turns a WPQ_ReportModel
// into one file in its format; the file appears at the target only when it is
// complete (WPQ_ReportOutput), and a failure leaves no file behind.
//
// Format codes are the system's report format codes: 0 HTML, 1 text, 2 CSV,
// 5 XML, 6 PDF, 15 Excel reports; 11 HTML, 12 text, 13 CSV, 14 XML, 10 PDF,
// 16 Excel summaries (a summary lists no files). 3 (native) and 4 (database)
// are not written here.
#include "writers/WPQ_ReportModel.h"
#include "writers/WPQ_ReportOutput.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

class WPQ_ReportWriter
{
  public:
    // Progress 0 to 100; returning 0 stops the writer (the write then fails
    // with ZRK_ERR_CANCELED).
    using Progress = std::function<int(uint32_t)>;

    virtual ~WPQ_ReportWriter() = default;
    // 1 when the file is complete at target; 0 with err.
    virtual int Write(const WPQ_ReportModel& model, const char* target, uint32_t* err) = 0;
    void SetProgress(const Progress& progress) { m_progress = progress; }
    void SetSummary(int summary) { m_summary = summary; }
    int IsSummary() const { return m_summary; }

    // A new writer for the format (summary or not follows the code), or null
    // for a code that has none.
    static WPQ_ReportWriter* Create(uint32_t format);
    // "html", "txt", "csv", "xml", "pdf", "xlsx", "qzr"; "" for other codes.
    static const char* GetFileExtension(uint32_t format);
    static int IsSummaryFormat(uint32_t format);
    // Formats whose output may be packed into a zip archive.
    static int IsCompressible(uint32_t format);

  protected:
    // A writer that builds its text in memory hands it to its file in
    // pieces of about this size (the file's own).
    static constexpr size_t kFlushBytes = WPQ_ReportOutput::kChunkBytes;
    // Call once per file row written; 0 when the caller asked to stop.
    int StepFile(const WPQ_ReportModel& model);
    // StepFile for a writer that builds its text in out: out goes to file
    // first once it holds more than kFlushBytes.
    int StepFile(const WPQ_ReportModel& model, std::string& out, WPQ_ReportOutput& file);
    // The end of a write the caller stopped: err gets ZRK_ERR_CANCELED; 0.
    static int Canceled(uint32_t* err);
    int m_summary = 0;

  private:
    Progress m_progress;
    uint64_t m_filesDone = 0;
};
