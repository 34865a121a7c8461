/*
 * Maps report format codes to writers and file extensions, and paces a writer as it goes through a
 * report's files. Create derives the summary flag from the same code that picks the class, which
 * is how one class serves both codes of a pair such as 0 and 11. During a write, StepFile counts
 * files, passes text on to the output file and now and then asks the progress callback whether to
 * go on. A 0 from it is the writer's cue to stop and end with Canceled.
 */
#include "writers/WPQ_ReportWriter.h"

#include "ZRK_Error.h"
#include "writers/WPQ_CsvReportWriter.h"
#include "writers/WPQ_HtmlReportWriter.h"
#include "writers/WPQ_PdfReportWriter.h"
#include "writers/WPQ_ReportOutput.h"
#include "writers/WPQ_TextReportWriter.h"
#include "writers/WPQ_XlsxReportWriter.h"
#include "writers/WPQ_XmlReportWriter.h"

WPQ_ReportWriter* WPQ_ReportWriter::Create(uint32_t format)
{
    WPQ_ReportWriter* writer = nullptr;
    switch (format) {
    case 0:
    case 11: writer = new WPQ_HtmlReportWriter(); break;
    case 1:
    case 12: writer = new WPQ_TextReportWriter(); break;
    case 2:
    case 13: writer = new WPQ_CsvReportWriter(); break;
    case 5:
    case 14: writer = new WPQ_XmlReportWriter(); break;
    case 6:
    case 10: writer = new WPQ_PdfReportWriter(); break;
    case 15:
    case 16: writer = new WPQ_XlsxReportWriter(); break;
    // Code 3 lands here although GetFileExtension knows it, so an extension does not imply a
    // writer: callers must test for null. A writer that is returned belongs to the caller.
    default: return nullptr;
    }
    writer->SetSummary(IsSummaryFormat(format));
    return writer;
}

const char* WPQ_ReportWriter::GetFileExtension(uint32_t format)
{
    switch (format) {
    case 0:
    case 11: return "html";
    case 1:
    case 12: return "txt";
    case 2:
    case 13: return "csv";
    case 3: return "qzr";
    case 5:
    case 14: return "xml";
    case 6:
    case 10: return "pdf";
    case 15:
    case 16: return "xlsx";
    default: return "";
    }
}

int WPQ_ReportWriter::IsSummaryFormat(uint32_t format)
{
    return format >= 10 && format <= 14 ? 1 : format == 16 ? 1 : 0;
}

int WPQ_ReportWriter::IsCompressible(uint32_t format)
{
    return format != 3 && format != 4 && *GetFileExtension(format) ? 1 : 0;
}

int WPQ_ReportWriter::StepFile(const WPQ_ReportModel& model, std::string& out, WPQ_ReportOutput& file)
{
    // What out holds after the last file row, up to kFlushBytes, is not handed over here; the
    // writer has to pass it on itself before Commit.
    if (out.size() > kFlushBytes) file.Take(out);
    return StepFile(model);
}

int WPQ_ReportWriter::Canceled(uint32_t* err)
{
    if (err) *err = ZRK_ERR_CANCELED;
    return 0;
}

int WPQ_ReportWriter::StepFile(const WPQ_ReportModel& model)
{
    ++m_filesDone;
    // The callback runs once in 8192 files, so a stop request may take that many rows to be
    // noticed.
    if ((m_filesDone & 8191) != 0 || !m_progress) return 1;
    uint64_t total = model.GetListedFiles() ? model.GetListedFiles() : 1;
    // With 20000 listed files the first call gives 8192 * 95 / 20000 = 38. The cap at 95 holds
    // even when more files are stepped than the model listed, and an empty model divides by 1.
    uint64_t pct = m_filesDone * 95 / total;
    return m_progress(uint32_t(pct > 95 ? 95 : pct));
}
