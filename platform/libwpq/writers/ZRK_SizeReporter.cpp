/*
 * Checks an export request on the caller's thread and carries it out on the reporter's own.
 * StartExport stores the report, format and file name in members and starts the run. ThreadFunc
 * reads them there, wraps the report in a model, passes it to the exporter and ends the run with
 * the result and error code.
 */
#include "writers/ZRK_SizeReporter.h"

#include "ZRK_Error.h"
#include "ZRK_Report.h"
#include "size/ZRK_SizeModes.h"
#include "size/ZRK_SizeReport.h"
#include "writers/WPQ_ReportExport.h"
#include "writers/WPQ_SizeReportModel.h"

#include <cstring>
#include <new>

ZRK_SizeReporter::ZRK_SizeReporter(WPQ_Config* config, WPQ_ConfigUser* userConfig, ZRK_ConfigObj* params)
    : WPQ_Reporter(config, userConfig, params, "ZRK_SizeReporter")
{
}

ZRK_SizeReporter::~ZRK_SizeReporter()
{
    // Stops the run here because ThreadFunc uses this class's members, which no longer exist when
    // the base destructor runs.
    StopAll();
}

const char* ZRK_SizeReporter::GetCatModeDescription() const
{
    return m_catMode <= 12 ? ZRK_GetSizeModeDescription(m_catMode) : "Category";
}

int ZRK_SizeReporter::StartExport(ZRK_SizeReport* report, uint32_t format, const char* file)
{
    // Comes first because a run under way still reads m_file, which the next check overwrites.
    if (!IsIdle("StartExport")) return 0;
    if (!report || !file || !*file || !ZRK_SetPath(m_file, file)) return 0;
    if (!WPQ_ReportWriter::IsCompressible(format)) {
        ZRK_GetReportFunction(__FILE__, __LINE__)(
            ZRK_LEVEL_ERROR, "ZRK_SizeReporter::StartExport: a disk-space analysis is not written in format %lu",
            (unsigned long)format);
        return 0;
    }
    // The members must be set before Begin, as the new thread reads them.
    m_report = report;
    m_format = format;
    return Begin("Export Report");
}

uint32_t ZRK_SizeReporter::ThreadFunc()
{
    // Preset so that running out of memory before Export sets a code is still reported as such.
    uint32_t err = ZRK_ERR_NO_MEMORY;
    int ok = 0;
    try {
        WPQ_SizeReportModel model(m_report, m_report->GetExportTree(), m_exportLevels, m_exportPerLevel);
        ok = WPQ_ReportExport::Export(model, m_format, m_file, m_compress, ProgressCallback(), &err);
    } catch (const std::bad_alloc&) {
        ok = 0;
    }
    if (!ok)
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR,
                                                  "ZRK_SizeReporter: cannot write report file - %s (ERR:%lu) %s",
                                                  m_file, (unsigned long)err, ZRK_GetErrorDescr(err));
    return End(ok, err);
}
