/*
 * Exports one stored report, to a file or to the SQL database, on the task's thread. Run picks the
 * save method by task type; each one copies the settings it needs under the configuration lock,
 * takes its own copy of the report with CopyReport, then hands that copy to a local reporter and
 * polls it in WaitReporter. The value returned by Run becomes the task state, which GetStatusText
 * turns into the text and link of the progress page.
 */
#include "web/ZRK_WebTaskReport.h"

#include "ZRK_Mutex.h"

#include "ZRK_Error.h"
#include "ZRK_Report.h"
#include "ZRK_System.h"
#include "agents/ZRK_VandraCtrl.h"
#include "base/WPQ_Escape.h"
#include "config/ZRK_ClsConfigUser.h"
#include "http/WPQ_WebEscape.h"
#include "report/ZRK_ClsReport.h"
#include "reports/ZRK_ClsReportManager.h"
#include "sql/ZRK_SqlManager.h"
#include "writers/ZRK_ClsReporter.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#define REPORT ZRK_GetReportFunction("ZRK_WebTaskReport", __LINE__)

ZRK_WebTaskReport::ZRK_WebTaskReport(WPQ_Config* config, ZRK_ClsConfigUser* userConfig, ZRK_ConfigObj* params,
                                     ZRK_VandraCtrl* controller, uint32_t type)
    : ZRK_WebTask(config, userConfig, params, controller, type)
{
}

ZRK_WebTaskReport::~ZRK_WebTaskReport()
{
    // The thread uses this object's members: it ends before they go.
    StopProcess();
}

void ZRK_WebTaskReport::GetTaskName(char* name, size_t size)
{
    const char* text = "";
    switch (m_taskType) {
    case ZRK_WEB_TASK_SAVE_REPORT_FILE: text = "Save Report File"; break;
    case ZRK_WEB_TASK_SAVE_DATABASE_REPORT: text = "Save Database Report"; break;
    case ZRK_WEB_TASK_LOAD_DATABASE_REPORT: text = "Load Database Report"; break;
    default: break;
    }
    ZRK_StrnCpy(name, text, size);
}

void ZRK_WebTaskReport::GetStatusText(char* text, size_t textSize, char* link, size_t linkSize)
{
    const char* shown = "";
    // Emptied first, so that only a finished file export leaves a link behind.
    ZRK_StrnCpy(link, "", linkSize);
    switch (GetTaskStatus()) {
    case ZRK_WEB_TASK_FAILED: shown = "Operation Failed!"; break;
    case ZRK_WEB_TASK_IDLE:
    case ZRK_WEB_TASK_RUNNING:
    case ZRK_WEB_TASK_PENDING: shown = "Please Wait, Operation In Progress..."; break;
    case ZRK_WEB_TASK_DONE:
        switch (m_taskType) {
        case ZRK_WEB_TASK_SAVE_REPORT_FILE: {
            shown = "Download Report File";
            // The name is a plain file name: one path element, every byte kept.
            std::string target = "reports/" + WPQ_WebEscape::Url(m_fileName);
            // Escaping can make the name longer than the field it came from. A link that does not
            // fit is dropped whole, because a cut one would name another file.
            if (!ZRK_StrCpyWhole(link, target.c_str(), linkSize)) ZRK_StrnCpy(link, "", linkSize);
            break;
        }
        case ZRK_WEB_TASK_SAVE_DATABASE_REPORT: shown = "Report Saved To the SQL Database"; break;
        case ZRK_WEB_TASK_LOAD_DATABASE_REPORT: shown = "Report Loaded From the SQL Database"; break;
        default: break;
        }
        break;
    default: break;
    }
    ZRK_StrnCpy(text, shown, textSize);
}

int ZRK_WebTaskReport::GetCloseLink(tagZRK_HTTP_WEB_DATA*, uint32_t index, char* label, size_t labelSize, char* link,
                                    size_t linkSize)
{
    // Index 0 is the one button that GetLinkCount announces.
    if (index != 0) return 0;
    ZRK_StrnCpy(label, "Close", labelSize);
    snprintf(link, linkSize, "view_reports?rm=%lu", (unsigned long)m_reportsMode);
    return 1;
}

int ZRK_WebTaskReport::Run()
{
    switch (m_taskType) {
    case ZRK_WEB_TASK_SAVE_REPORT_FILE: return SaveReportFile();
    case ZRK_WEB_TASK_SAVE_DATABASE_REPORT: return SaveDatabaseReport();
    default:
        REPORT(ZRK_LEVEL_ERROR, "ZRK_WebTaskReport::ThreadFunc: invalid task type - %lu", (unsigned long)m_taskType);
        return 0;
    }
}

// The caller owns the returned copy; both save methods put it in a unique_ptr. The stored pointer
// is used only inside the holder's block, and Clone has to finish there too, since the store may
// change once the holder is gone.
ZRK_ClsReport* ZRK_WebTaskReport::CopyReport(uint32_t reportsMode, const char* caller)
{
    ZRK_ClsReportManager* store = m_controller->GetReportManager();
    ZRK_ClsReport* copy = nullptr;
    {
        ZRK_ClsReportManager::Holder holder(store);
        ZRK_ClsReport* stored = nullptr;
        if (store->GetReport(reportsMode, m_reportId, &stored) && stored) copy = stored->Clone();
    }
    if (!copy) REPORT(ZRK_LEVEL_ERROR, "%s: Cannot load report - %lu", caller, (unsigned long)m_reportId);
    return copy;
}

void ZRK_WebTaskReport::Prepare(ZRK_ClsReporter* reporter, int manageReports)
{
    reporter->SetCompress(0);
    reporter->SetManageReports(manageReports);
    reporter->SetExportLevels(m_reportLevels);
    reporter->SetFilesPerClass(m_filesPerClass);
}

int ZRK_WebTaskReport::WaitReporter(ZRK_ClsReporter* reporter)
{
    // The wait on the stop event is also the pause between two polls, so a stop request is noticed
    // at once and not at the next poll. A stopped export returns 0 and the task ends as failed.
    while (reporter->GetProcessStatus() == ZRK_THREAD_RUNNING) {
        if (GetStopEvent()->Wait(100) == ZRK_WAIT_OK) {
            reporter->StopAll();
            return 0;
        }
    }
    // Leaving the running state does not mean success, so the final status is read again.
    return reporter->GetProcessStatus() == ZRK_STATUS_COMPLETED;
}

int ZRK_WebTaskReport::SaveReportFile()
{
    // The name is joined to the reports folder below, so it must stay a single path element:
    // "a/b", ".", ".." and an empty name are refused, while "a..b" passes.
    const char* slash = strchr(m_fileName, '/');
    if (!m_fileName[0] || slash || strcmp(m_fileName, ".") == 0 || strcmp(m_fileName, "..") == 0) {
        REPORT(ZRK_LEVEL_ERROR, "ZRK_WebTaskReport::SaveReportFile: invalid file name - %s",
               WPQ_Escape::Printable(m_fileName).c_str());
        return 0;
    }
    std::unique_ptr<ZRK_ClsReport> report(CopyReport(m_reportsMode, "ZRK_WebTaskReport::SaveReportFile"));
    if (!report) return 0;
    report->SetReportTitle(m_reportTitle);
    char folder[ZRK_PATH_SIZE] = "";
    {
        // The lock covers only the copying of the folder name, so the configuration is not held
        // during the export.
        ZRK_MutexLock config(m_controller->GetConfigLock());
        ZRK_StrnCpy(folder, m_userConfig->GetReportsDir(), sizeof folder);
    }
    char path[ZRK_PATH_SIZE];
    // snprintf returns the length the whole path needs without its terminator, so a result equal
    // to the buffer size already means a cut path. With a buffer of 10, a path of 9 characters
    // fits and one of 10 is refused.
    if (snprintf(path, sizeof path, "%s/%s", folder, m_fileName) >= int(sizeof path)) {
        REPORT(ZRK_LEVEL_ERROR, "ZRK_WebTaskReport::SaveReportFile: the path is too long - %s",
               WPQ_Escape::Printable(m_fileName).c_str());
        return 0;
    }
    ZRK_ClsReporter reporter(m_config, m_userConfig, m_params);
    Prepare(&reporter, 0);
    // WaitReporter runs only if the export started; a failed start goes straight to the error
    // report.
    if (!reporter.StartExport(report.get(), m_reportFormat, path) || !WaitReporter(&reporter)) {
        REPORT(ZRK_LEVEL_ERROR, "ZRK_WebTaskReport::SaveReportFile: Cannot save report file.");
        if (reporter.GetFailureReason()[0]) REPORT(ZRK_LEVEL_ERROR, "%s", reporter.GetFailureReason());
        return 0;
    }
    REPORT(ZRK_LEVEL_INFO, "Report %lu saved - %s", (unsigned long)m_reportId,
           WPQ_Escape::Printable(m_fileName).c_str());
    return 1;
}

int ZRK_WebTaskReport::SaveDatabaseReport()
{
    // Local copies let the connection be made after the configuration lock is released.
    char source[ZRK_NAME_SIZE] = "", user[ZRK_NAME_SIZE] = "", password[ZRK_NAME_SIZE] = "";
    {
        ZRK_MutexLock config(m_controller->GetConfigLock());
        ZRK_StrnCpy(source, m_userConfig->GetOdbcDataSource(), sizeof source);
        ZRK_StrnCpy(user, m_userConfig->GetOdbcUser(), sizeof user);
        ZRK_StrnCpy(password, m_userConfig->GetOdbcPassword(), sizeof password);
    }
    ZRK_SqlManager manager(m_config, m_userConfig, m_params);
    char errText[1024] = "";
    int connected =
        manager.Connect(source, *user ? user : nullptr, *password ? password : nullptr, errText, sizeof errText);
    // Wiped before the result is looked at, so that the password leaves this buffer on the failure
    // path as well.
    explicit_bzero(password, sizeof password);
    if (!connected) {
        REPORT(ZRK_LEVEL_ERROR, "Unable to connect to the specified ODBC data source.");
        return 0;
    }
    // The copy comes from mode 0 whatever m_reportsMode holds; here that field only decides where
    // the Close button leads.
    std::unique_ptr<ZRK_ClsReport> report(CopyReport(0, "ZRK_WebTaskReport::SaveDatabaseReport"));
    if (!report) return 0;
    // Declared after the manager and the report, so it is destroyed before the two objects it
    // works with.
    ZRK_ClsReporter reporter(m_config, m_userConfig, m_params);
    Prepare(&reporter, 1);
    int saved =
        reporter.StartProcess(&manager, report.get(), 0xFFFFFFFF, ZRK_REPORTER_SQL_SAVE) && WaitReporter(&reporter);
    // A report is known by the moment of its run, not by the second: two
    // runs of one second are two reports, and one saved again (also by
    // another save at the same time) is the stored one.
    if (!saved && reporter.IsAlreadyStored()) {
        // The task takes over the id the reporter gives and ends as done, so saving the same
        // report twice is no failure. CopyReport has already used the old id by now.
        m_reportId = reporter.GetReportId();
        return 1;
    }
    if (!saved) {
        REPORT(ZRK_LEVEL_ERROR, "ZRK_WebTaskReport::SaveDatabaseReport: Cannot save SQL database report.");
        if (reporter.GetFailureReason()[0]) REPORT(ZRK_LEVEL_ERROR, "%s", reporter.GetFailureReason());
        return 0;
    }
    return 1;
}
