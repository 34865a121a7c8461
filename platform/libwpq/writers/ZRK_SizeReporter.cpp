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
    : m_config(config), m_userConfig(userConfig), m_params(params)
{
}

ZRK_SizeReporter::~ZRK_SizeReporter()
{
    StopAll();
}

const char* ZRK_SizeReporter::GetStatusString()
{
    return m_statusText.Get();
}

void ZRK_SizeReporter::SetStatusString(const char* text)
{
    m_statusText.Set(text);
}

const char* ZRK_SizeReporter::GetCatModeDescription() const
{
    return m_catMode <= 12 ? ZRK_GetSizeModeDescription(m_catMode) : "Category";
}

int ZRK_SizeReporter::StartExport(ZRK_SizeReport* report, uint32_t format, const char* file)
{
    auto log = ZRK_GetReportFunction(__FILE__, __LINE__);
    if (GetStatus() == ZRK_THREAD_RUNNING) {
        log(ZRK_LEVEL_ERROR, "ZRK_SizeReporter::StartExport: already running.");
        return 0;
    }
    if (!report || !file || !*file || !ZRK_SetPath(m_file, file)) return 0;
    if (!WPQ_ReportWriter::IsCompressible(format)) {
        log(ZRK_LEVEL_ERROR, "ZRK_SizeReporter::StartExport: a disk-space analysis is not written in format %lu",
            (unsigned long)format);
        return 0;
    }
    m_report = report;
    m_format = format;
    m_failureReason[0] = '\0';
    ZRK_SetText(m_operationName, "Export Report");
    SetStatusString("Operation In Progress, Please Wait ...");
    SetProgress(0);
    SetProcessStatus(ZRK_STATUS_RUNNING);
    uint32_t err = 0;
    if (!Lock(&err)) {
        log(ZRK_LEVEL_ERROR, "ZRK_SizeReporter: cannot start process thread (ERR:%lu)", (unsigned long)err);
        SetStatusString("Operation Failed");
        SetProcessStatus(ZRK_STATUS_FAILED);
        return 0;
    }
    return 1;
}

int ZRK_SizeReporter::StopAll()
{
    if (GetStatus() == ZRK_THREAD_RUNNING) Unlock("ZRK_SizeReporter::StopAll");
    if (GetProcessStatus() == ZRK_STATUS_RUNNING) SetProcessStatus(ZRK_STATUS_IDLE);
    return 1;
}

uint32_t ZRK_SizeReporter::ThreadFunc()
{
    uint32_t err = ZRK_ERR_NO_MEMORY;
    int ok = 0;
    try {
        WPQ_SizeReportModel model(m_report, m_report->GetExportTree(), m_exportLevels, m_exportPerLevel);
        auto progress = [this](uint32_t value) {
            SetProgress(value);
            return GetStopEvent()->Wait(0) == ZRK_WAIT_OK ? 0 : 1;
        };
        ok = WPQ_ReportExport::Export(model, m_format, m_file, m_compress, progress, &err);
    } catch (const std::bad_alloc&) {
        ok = 0;
    }
    if (!ok) {
        ZRK_StrnCpy(m_failureReason, ZRK_GetErrorDescr(err), sizeof m_failureReason);
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR,
                                                  "ZRK_SizeReporter: cannot write report file - %s (ERR:%lu) %s",
                                                  m_file, (unsigned long)err, m_failureReason);
    } else {
        SetProgress(100);
    }
    SetStatusString(ok ? "Operation Successfully Completed" : "Operation Failed");
    SetProcessStatus(ok ? ZRK_STATUS_COMPLETED : ZRK_STATUS_FAILED);
    return ok ? 0 : err;
}
