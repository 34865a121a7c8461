/*
 * Exports a report to a file on a worker thread. StartExport stores the report, format and path
 * and starts the worker through Lock; ThreadFunc saves and leaves the outcome in the status text
 * and process status. The report is kept as a pointer, so it must stay alive until the export
 * ends.
 */
#include "ZRK_ClsReporter.h"

#include "ZRK_ClsEngineModes.h"
#include "ZRK_ClsReport.h"
#include "ZRK_Error.h"
#include "ZRK_Report.h"
#include "ZRK_String.h"

ZRK_ClsReporter::ZRK_ClsReporter(WPQ_Config* config, WPQ_ConfigUser* userConfig, ZRK_ConfigObj* params)
    : m_config(config), m_userConfig(userConfig), m_params(params)
{
}

ZRK_ClsReporter::~ZRK_ClsReporter()
{
    StopAll();
}

void ZRK_ClsReporter::SetStatusString(const char* text)
{
    ZRK_SetText(m_statusString, text);
}

const char* ZRK_ClsReporter::GetCatModeDescription() const
{
    // The reporter names fewer modes than the classifier and calls owners users.
    if (m_catMode == ZRK_CLS_MODE_OWNER) return "User Name";
    // Modes 4 to 12, both ends included, share the classifier's wording, as do the three named
    // ones; anything else becomes "Category".
    bool shared = m_catMode == ZRK_CLS_MODE_EXTENSION || m_catMode == ZRK_CLS_MODE_SIZE ||
                  (m_catMode >= 4 && m_catMode <= 12) || m_catMode == ZRK_CLS_MODE_DIRECTORY;
    return shared ? ZRK_GetClsModeDescription(m_catMode) : "Category";
}

int ZRK_ClsReporter::StartExport(ZRK_ClsReport* report, uint32_t format, const char* file)
{
    if (GetStatus() == ZRK_THREAD_RUNNING) {
        ZRK_GetReportFunction(__FILE__, __LINE__)(5, "ZRK_ClsReporter::StartExport: already running.");
        return 0;
    }
    // The path is stored before the other members change, so one that is refused leaves the
    // previous report and format in place.
    if (!report || !file || !ZRK_SetPath(m_file, file)) return 0;
    m_report = report;
    m_format = format;
    ZRK_SetText(m_operationName, "Export Report");
    SetStatusString("");
    SetProgress(0);
    // Set before Lock so that it cannot overwrite the final status of a quick export.
    SetProcessStatus(ZRK_CMD_STATUS_RUNNING);
    uint32_t err = 0;
    if (!Lock(&err)) {
        SetProcessStatus(ZRK_CMD_STATUS_FAILED);
        return 0;
    }
    return 1;
}

int ZRK_ClsReporter::StartProcess(ZRK_SqlManager* manager, ZRK_ClsReport* report, uint32_t id, uint32_t operation)
{
    ZRK_GetReportFunction(__FILE__, __LINE__)(5, "ZRK_ClsReporter::StartProcess: %s (ERR:%lu)",
                                              ZRK_GetErrorDescr(ZRK_ERR_NOT_SUPPORTED),
                                              static_cast<unsigned long>(ZRK_ERR_NOT_SUPPORTED));
    return 0;
}

int ZRK_ClsReporter::StopAll()
{
    if (GetStatus() == ZRK_THREAD_RUNNING) Unlock("ZRK_ClsReporter::StopAll");
    // A finished export has already set completed or failed, and that result is kept; only a
    // status still at running becomes idle.
    if (GetProcessStatus() == ZRK_CMD_STATUS_RUNNING) SetProcessStatus(ZRK_CMD_STATUS_IDLE);
    return 1;
}

uint32_t ZRK_ClsReporter::ThreadFunc()
{
    // Preset for formats other than the native one, which skip the save and so end as failed with
    // this code.
    uint32_t err = ZRK_ERR_NOT_SUPPORTED;
    int ok = 0;
    if (m_format == ZRK_REPORT_FORMAT_NATIVE) ok = m_report->Save(m_file, this, &err);
    SetStatusString(ok ? "Operation Successfully Completed" : "Operation Failed");
    SetProcessStatus(ok ? ZRK_CMD_STATUS_COMPLETED : ZRK_CMD_STATUS_FAILED);
    return ok ? 0 : err;
}
