/*
 * Runs jobs over lists of reports on a worker thread: downloading, exporting, importing, deleting,
 * summarising, classifying and searching. A public start checks its arguments, stores them in
 * members and calls Start, which sets the mode; DoProcess picks the job by that mode. The jobs
 * talk to the server through one connection, and those that read stored reports use ForEachFetched
 * and FetchReport, which download a report to a temporary file, load it and delete the file. Lists
 * and result objects are held by bare pointer, so the caller must keep them alive and unchanged
 * until the job ends.
 */
#include "protocol/ZRK_ClsReportLoader.h"

#include "ZRK_FileSys.h"
#include "ZRK_Report.h"
#include "ZRK_System.h"
#include "analysis/ZRK_ClsClassifier.h"
#include "analysis/ZRK_ClsFinder.h"
#include "analysis/ZRK_SearchReport.h"
#include "commands/WPQ_Command.h"
#include "commands/ZRK_SearchCommand.h"
#include "config/ZRK_ClsConfigUser.h"
#include "protocol/ZRK_VandraInterface.h"
#include "report/ZRK_ClsReport.h"
#include "reports/ZRK_ClsFileList.h"
#include "reports/ZRK_ClsReportSummaryExcel.h"
#include "reports/ZRK_ClsReportSummaryHtml.h"
#include "reports/ZRK_ClsReportSummaryPdf.h"

#include <cmath>
#include <limits>
#include <sys/stat.h>

#define REPORT ZRK_GetReportFunction(__FILE__, __LINE__)

namespace
{

// Passed to IsStopRequested after each report, and in DoSearchFiles between two looks at the
// finder's state, so that the loop there does not spin.
constexpr uint32_t kBetweenReportsMs = 100;

bool IsFolder(const char* path)
{
    struct stat st;
    return path && path[0] && stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

// The four pointers are borrowed, since the destructor frees none of them. A null connection is
// accepted here; every job then fails in DoProcess.
ZRK_ClsReportLoader::ZRK_ClsReportLoader(WPQ_Config* config, ZRK_ClsConfigUser* userConfig, ZRK_ConfigObj* params,
                                         ZRK_VandraInterface* connection)
    : ZRK_ClsReportWorker("ZRK_ClsReportLoader"), m_config(config), m_userConfig(userConfig), m_params(params),
      m_connection(connection)
{
}

ZRK_ClsReportLoader::~ZRK_ClsReportLoader()
{
    // The thread works on this class's members, so it has to be stopped while they still exist;
    // leaving it to the base class destructor would be too late.
    StopAll();
}

// ---- starts ----------------------------------------------------------------------

int ZRK_ClsReportLoader::CheckList(const void* list, uint32_t count, const char* message)
{
    if (list && count) return 1;
    REPORT(ZRK_LEVEL_ERROR, "%s", message);
    return 0;
}

int ZRK_ClsReportLoader::Start(uint32_t mode)
{
    m_mode = mode;
    return StartProcess();
}

int ZRK_ClsReportLoader::DownloadReport(uint32_t reportId, ZRK_ClsReport* report)
{
    // While a job runs, nothing may be stored: it still reads m_mode, the lists and the targets. A
    // busy loader therefore goes straight to StartProcess, whose result the caller gets, and the
    // members keep the running job's values. The other starts follow the same rule.
    if (!IsIdle()) return StartProcess();
    m_reportId = reportId;
    m_target = report;
    return Start(ZRK_LOADER_DOWNLOAD);
}

int ZRK_ClsReportLoader::ExportReports(ZRK_List<ZRK_ClsReportInfo*>* reports, const char* folder)
{
    if (!CheckList(reports, reports ? reports->Count() : 0,
                   "ZRK_ClsReportLoader::ExportReports: report list is invalid"))
        return 0;
    if (!IsFolder(folder)) {
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportLoader::ExportReports: reports directory is invalid");
        return 0;
    }
    if (!IsIdle()) return StartProcess();
    m_reports = reports;
    if (!ZRK_SetPath(m_exportFolder, folder)) {
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportLoader::ExportReports: reports directory is invalid");
        return 0;
    }
    return Start(ZRK_LOADER_EXPORT);
}

// The paths travel as the names of the list's items; DoImportReports reads GetName and does not
// use the numeric values.
int ZRK_ClsReportLoader::ImportReports(ZRK_List<uint32_t>* files)
{
    if (!CheckList(files, files ? files->Count() : 0,
                   "ZRK_ClsReportLoader::ImportReports: report file list is invalid"))
        return 0;
    if (!IsIdle()) return StartProcess();
    m_files = files;
    return Start(ZRK_LOADER_IMPORT);
}

int ZRK_ClsReportLoader::DeleteReports(ZRK_List<ZRK_ClsReportInfo*>* reports)
{
    if (!CheckList(reports, reports ? reports->Count() : 0,
                   "ZRK_ClsReportLoader::DeleteReports: report list is invalid"))
        return 0;
    if (!IsIdle()) return StartProcess();
    m_reports = reports;
    return Start(ZRK_LOADER_DELETE);
}

// The format is not checked here; an unknown one is reported by DoSaveSummaryReport on the thread,
// so the start itself can succeed.
int ZRK_ClsReportLoader::SaveSummaryReport(ZRK_List<ZRK_ClsReportInfo*>* reports, uint32_t format, const char* file,
                                           uint32_t sectionFlags, uint32_t days)
{
    if (!CheckList(reports, reports ? reports->Count() : 0,
                   "ZRK_ClsReportLoader::SaveSummaryReport: report list is invalid"))
        return 0;
    if (!file || !file[0]) {
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportLoader::SaveSummaryReport: report file name is invalid");
        return 0;
    }
    if (!IsIdle()) return StartProcess();
    if (!ZRK_SetPath(m_summaryFile, file)) {
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportLoader::SaveSummaryReport: report file name is invalid");
        return 0;
    }
    m_reports = reports;
    m_summaryFormat = format;
    m_sectionFlags = sectionFlags;
    m_days = days;
    return Start(ZRK_LOADER_SUMMARY);
}

int ZRK_ClsReportLoader::BuildTopFileList(ZRK_List<ZRK_ClsReportInfo*>* reports, ZRK_ClsFileList* fileList)
{
    if (!CheckList(reports, reports ? reports->Count() : 0,
                   "ZRK_ClsReportLoader::BuildTopFileList: report list is invalid"))
        return 0;
    if (!fileList) {
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportLoader::BuildTopFileList: file list is invalid");
        return 0;
    }
    if (!IsIdle()) return StartProcess();
    m_reports = reports;
    m_fileList = fileList;
    return Start(ZRK_LOADER_TOP_FILES);
}

// A null classifier passes this check and makes DoClassifyReports return 0, so that error shows in
// the job's result and not here.
int ZRK_ClsReportLoader::ClassifyReports(ZRK_List<ZRK_ClsReportInfo*>* reports, ZRK_ClsClassifier* classifier,
                                         uint32_t classifierMode)
{
    if (!CheckList(reports, reports ? reports->Count() : 0,
                   "ZRK_ClsReportLoader::ClassifyReports: report list is invalid"))
        return 0;
    if (!IsIdle()) return StartProcess();
    m_reports = reports;
    m_classifier = classifier;
    m_classifierMode = classifierMode;
    return Start(ZRK_LOADER_CLASSIFY);
}

int ZRK_ClsReportLoader::SearchFiles(ZRK_List<ZRK_ClsReportInfo*>* reports, ZRK_SearchCommand* command,
                                     ZRK_SearchReport* results)
{
    if (!CheckList(reports, reports ? reports->Count() : 0, "ZRK_ClsReportLoader::SearchFiles: report list is invalid"))
        return 0;
    if (!IsIdle()) return StartProcess();
    m_reports = reports;
    m_searchCommand = command;
    m_searchReport = results;
    return Start(ZRK_LOADER_SEARCH);
}

// ---- the thread ------------------------------------------------------------------

int ZRK_ClsReportLoader::DoProcess()
{
    // The jobs use m_connection without checking it, so this test has to stay ahead of the switch.
    if (!m_connection) return 0;
    switch (m_mode) {
    case ZRK_LOADER_DOWNLOAD: return DoDownloadReport();
    case ZRK_LOADER_EXPORT: return DoExportReports();
    case ZRK_LOADER_IMPORT: return DoImportReports();
    case ZRK_LOADER_DELETE: return DoDeleteReports();
    case ZRK_LOADER_SUMMARY: return DoSaveSummaryReport();
    case ZRK_LOADER_TOP_FILES: return DoBuildTopFileList();
    case ZRK_LOADER_CLASSIFY: return DoClassifyReports();
    case ZRK_LOADER_SEARCH: return DoSearchFiles();
    default:
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportLoader::ThreadFunc: unsupported process mode - %ld",
               static_cast<long>(m_mode));
        return 0;
    }
}

// Called once a report is done: with 3 of 4 done it sets the progress to that and returns non-zero
// if a stop was asked for. The callers then leave their loop and return 1, so a stopped job ends
// as a success over the reports handled so far.
int ZRK_ClsReportLoader::NextReport(uint32_t count, uint32_t total)
{
    SetProgressOf(count, total);
    return IsStopRequested(kBetweenReportsMs);
}

int ZRK_ClsReportLoader::GetTempFolder(const char* op, const char* message, char* folder, uint32_t size)
{
    if (ZRK_GetTempDir(folder, size, 1)) return 1;
    REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportLoader::%s: %s", op, message);
    return 0;
}

// Asks the server for the report's file name, downloads the file into folder, or into the
// temporary folder if that is null, and loads it into report. It returns 0 if a step fails.
// withCode passes this object to the transport and stores the transfer's code as the status;
// logLoad decides whether a failed load is logged, and op names the calling method in messages.
int ZRK_ClsReportLoader::FetchReport(const char* op, const char* folder, const char* ext, uint32_t reportId,
                                     ZRK_ClsReport* report, bool withCode, int logLoad)
{
    char remote[ZRK_NAME_SIZE] = "";
    if (!m_connection->GetReportFileName(reportId, remote)) {
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportLoader::%s: cannot get report info for - %lu", op,
               static_cast<unsigned long>(reportId));
        return 0;
    }
    char temp[ZRK_PATH_SIZE], name[ZRK_PATH_SIZE], local[ZRK_PATH_SIZE];
    if (!folder) {
        if (!GetTempFolder(op, "cannot access temp directory", temp, sizeof temp)) return 0;
        folder = temp;
    }
    // Process 4321 fetching report 17 as qzr into /tmp uses /tmp/4321_17.qzr. The process id keeps
    // programs that share the folder apart, and the extension keeps DoDownloadReport's qzc files
    // apart from those of ForEachFetched.
    if (!ZRK_Format(name, sizeof name, "%s/%u_%u.%s", folder, ZRK_GetProcId(), reportId, ext) ||
        !ZRK_NormalizePath(name, local, sizeof local, 1)) {
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportLoader::%s: temporary file name is too long - %s", op, folder);
        return 0;
    }
    uint32_t err = 0;
    int downloaded = m_connection->GetNetTransport()->DownloadFile(remote, local, 1, &err, withCode ? this : nullptr);
    if (withCode) SetStatusCode(err);
    if (!downloaded) {
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportLoader::%s: Cannot download report file (ERR:%lu) - %s", op,
               static_cast<unsigned long>(err), remote);
        ZRK_DeleteFile(local, nullptr);
        return 0;
    }
    int loaded = report->Load(local, 1);
    if (!loaded && logLoad) REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportLoader::%s: Cannot load report file - %s", op, local);
    // The file goes whether or not it could be loaded, so long runs do not fill the folder. It can
    // go only after Load has read it.
    ZRK_DeleteFile(local, nullptr);
    return loaded;
}

int ZRK_ClsReportLoader::DoDownloadReport()
{
    // The server's name comes first, then the temporary folder.
    return m_target && FetchReport("DoDownloadReport", nullptr, "qzc", m_reportId, m_target, true, 1);
}

// The first report that fails ends the job with 0; files exported before it stay in the folder.
int ZRK_ClsReportLoader::DoExportReports()
{
    uint32_t total = m_reports->Count(), count = 0;
    for (auto* item = m_reports->GetHead(); item; item = item->GetNext()) {
        ++count;
        SetStatusString("Please Wait, Exporting Report %lu of %lu ...", static_cast<unsigned long>(count),
                        static_cast<unsigned long>(total));
        uint32_t reportId = item->GetValue()->GetReportId();
        char name[ZRK_PATH_SIZE], local[ZRK_PATH_SIZE], remote[ZRK_NAME_SIZE] = "";
        // The precision pads the id to at least six digits and does not cut longer ones: 17 gives
        // vandra_report_000017.qzr and 1234567 gives vandra_report_1234567.qzr.
        if (!ZRK_Format(name, sizeof name, "%s/vandra_report_%.6u.qzr", m_exportFolder, reportId) ||
            !ZRK_NormalizePath(name, local, sizeof local, 1)) {
            REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportLoader::DoExportReports: export file name is too long - %s",
                   m_exportFolder);
            return 0;
        }
        if (!m_connection->GetReportFileName(reportId, remote)) {
            REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportLoader::DoExportReports: cannot get report info for - %lu",
                   static_cast<unsigned long>(reportId));
            return 0;
        }
        // The transport writes a temporary file and renames it when whole: a
        // failed download leaves nothing, and an older export of the same
        // name stays as it was.
        uint32_t err = 0;
        if (!m_connection->GetNetTransport()->DownloadFile(remote, local, 1, &err, nullptr)) {
            REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportLoader::DoExportReports: Cannot download report file (ERR:%lu) - %s",
                   static_cast<unsigned long>(err), remote);
            return 0;
        }
        if (NextReport(count, total)) break;
    }
    return 1;
}

// Each file is loaded here just to learn its date, time, host, label and signature, by which the
// server is asked whether it holds the report. If it does not, the order is fixed: get a remote
// name, upload the file under it, then have the server import that name.
int ZRK_ClsReportLoader::DoImportReports()
{
    uint32_t total = m_files->Count(), count = 0;
    for (auto* item = m_files->GetHead(); item; item = item->GetNext()) {
        ++count;
        SetStatusString("Please Wait, Importing Report %lu of %lu ...", static_cast<unsigned long>(count),
                        static_cast<unsigned long>(total));
        const char* path = item->GetName() ? item->GetName() : "";
        ZRK_ClsReport report(m_config, m_userConfig);
        uint32_t existing = ZRK_REPORT_ID_NONE;
        // Files that are no report, and reports the server holds, are skipped.
        if (report.Load(path, 0) &&
            m_connection->IsReportExists(0, report.GetDate(), report.GetTime(), report.GetHostName(), report.GetLabel(),
                                         report.GetInputSignature(), &existing) &&
            existing == ZRK_REPORT_ID_NONE) {
            char remote[ZRK_NAME_SIZE] = "";
            if (!m_connection->GetNextReportFileName(remote)) {
                REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportLoader::DoImportReports: cannot get remote report file name");
                return 0;
            }
            uint32_t code = 0;
            int uploaded = m_connection->GetNetTransport()->UploadFile(path, remote, 1, &code, nullptr);
            SetStatusCode(code);
            if (!uploaded) {
                REPORT(ZRK_LEVEL_ERROR,
                       "ZRK_ClsReportLoader::DoImportReports: cannot upload report file (ERR:%lu) - %s",
                       static_cast<unsigned long>(code), path);
                return 0;
            }
            uint32_t status = 0, reportId = 0;
            if (!m_connection->ImportReport(0, remote, &status, &reportId)) {
                REPORT(ZRK_LEVEL_ERROR,
                       "ZRK_ClsReportLoader::DoImportReports: cannot import report file (ERR:%lu) - %s",
                       static_cast<unsigned long>(GetStatusCode()), path);
                return 0;
            }
            SetStatusCode(status);
        }
        if (NextReport(count, total)) break;
    }
    return 1;
}

// Deletes one by one with no way back: if the third of five is refused, two are gone and the last
// two are not tried. The list in m_reports is left as it is.
int ZRK_ClsReportLoader::DoDeleteReports()
{
    uint32_t total = m_reports->Count(), count = 0;
    for (auto* item = m_reports->GetHead(); item; item = item->GetNext()) {
        ++count;
        SetStatusString("Please Wait, Deleting Report %lu of %lu ...", static_cast<unsigned long>(count),
                        static_cast<unsigned long>(total));
        uint32_t reportId = item->GetValue()->GetReportId();
        if (!m_connection->DeleteReport(0, reportId)) {
            REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportLoader::DoDeleteReports: cannot delete report - %lu",
                   static_cast<unsigned long>(reportId));
            return 0;
        }
        if (NextReport(count, total)) break;
    }
    return 1;
}

// Fetches the listed reports in turn and hands each to use with its info. A failed fetch, or a use
// that returns 0, ends the run with 0; a stop returns 1.
template <class Use> int ZRK_ClsReportLoader::ForEachFetched(const char* op, const char* noTempDir, Use&& use)
{
    char folder[ZRK_PATH_SIZE];
    if (!GetTempFolder(op, noTempDir, folder, sizeof folder)) return 0;
    // One report object serves the whole run and is loaded again for each item, so use must take
    // what it needs before it returns and keep no pointer into it.
    ZRK_ClsReport report(m_config, m_userConfig);
    uint32_t total = m_reports->Count(), count = 0;
    for (auto* item = m_reports->GetHead(); item; item = item->GetNext()) {
        ++count;
        SetStatusString("Please Wait, Processing Report %lu of %lu ...", static_cast<unsigned long>(count),
                        static_cast<unsigned long>(total));
        if (!FetchReport(op, folder, "qzr", item->GetValue()->GetReportId(), &report, false, 0) ||
            !use(item->GetValue(), &report))
            return 0;
        if (NextReport(count, total)) break;
    }
    return 1;
}

// Each case builds its exporter, runs Init and passes the result to FeedSummary. The exporter
// lives on the stack, which is enough because FeedSummary has finished with it before it returns.
int ZRK_ClsReportLoader::DoSaveSummaryReport()
{
    const char* kTitle = "Vandra Summary Report";
    switch (m_summaryFormat) {
    case ZRK_REPORT_HTML: {
        ZRK_ClsReportSummaryHtml html(m_config, m_userConfig, m_params, GetStopEvent());
        return FeedSummary(&html, html.Init(m_summaryFile, kTitle, m_sectionFlags, m_days),
                           [&] { return html.Close(); });
    }
    case ZRK_REPORT_PDF: {
        // The PDF gets its file name only in SaveReport at the end, while the HTML and Excel
        // exporters take it in Init and finish with Close.
        ZRK_ClsReportSummaryPdf pdf(m_config, m_userConfig, m_params, GetStopEvent());
        return FeedSummary(&pdf, pdf.Init(kTitle, m_sectionFlags, m_days),
                           [&] { return pdf.SaveReport(m_summaryFile); });
    }
    case ZRK_REPORT_XLSX: {
        ZRK_ClsReportSummaryExcel excel(m_config, m_userConfig, m_params, GetStopEvent());
        return FeedSummary(&excel, excel.Init(m_summaryFile, kTitle, m_sectionFlags, m_days),
                           [&] { return excel.Close(); });
    }
    default:
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportLoader::DoSaveSummaryReport: invalid summary report format - %lu",
               static_cast<unsigned long>(m_summaryFormat));
        return 0;
    }
}

// A template, as the three exporters are passed by their own types and differ in how they finish.
// The order is fixed: the result of Init, the index, the reports, then finish.
template <class Exporter, class Finish>
int ZRK_ClsReportLoader::FeedSummary(Exporter* exporter, int initialised, Finish&& finish)
{
    if (!initialised) {
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportLoader::DoSaveSummaryReport: cannot init summary report object");
        return 0;
    }
    // The index is given the whole list before a report is fetched, so that list also holds the
    // reports a later stop leaves out.
    if (!exporter->AddReportIndex(m_reports)) {
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportLoader::DoSaveSummaryReport: cannot add report index");
        return 0;
    }
    // A failed report ends the run without a file; a stop between two reports
    // still finishes the document over the reports added so far.
    if (!ForEachFetched("DoSaveSummaryReport", "cannot get temp directory",
                        [&](ZRK_ClsReportInfo*, ZRK_ClsReport* report) { return exporter->AddReport(report); }))
        return 0;
    if (!finish()) {
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsReportLoader::DoSaveSummaryReport: cannot %s summary report file - %s",
               m_summaryFormat == ZRK_REPORT_PDF ? "save" : "close", m_summaryFile);
        return 0;
    }
    return 1;
}

int ZRK_ClsReportLoader::DoBuildTopFileList()
{
    if (!m_fileList) return 0;
    return ForEachFetched(
        "DoBuildTopFileList", "cannot get temp directory", [this](ZRK_ClsReportInfo*, ZRK_ClsReport* report) {
            // Every file of every group; a file that cannot be added ends
            // only this report's part.
            m_fileList->DoProcess(report, report->GetResultsModule()->GetGroupList(), nullptr, 0, nullptr);
            return 1;
        });
}

int ZRK_ClsReportLoader::DoClassifyReports()
{
    if (!m_classifier) return 0;
    return ForEachFetched("DoClassifyReports", "cannot get temp directory",
                          [this](ZRK_ClsReportInfo*, ZRK_ClsReport* report) {
                              // Whatever the classifier makes of one report, the callback returns
                              // 1, so just a failed fetch or a stop ends the run early.
                              m_classifier->DoClassify(report, m_classifierMode);
                              return 1;
                          });
}

int ZRK_ClsReportLoader::DoSearchFiles()
{
    if (!m_searchCommand || !m_searchReport) return 0;
    uint32_t files = 0;
    uint64_t bytes = 0, elapsedMs = 0;
    int ok = ForEachFetched("DoSearchFiles", "cannot get temp directory",
                            [&](ZRK_ClsReportInfo* info, ZRK_ClsReport* report) {
                                ZRK_ClsFinder finder(m_config, m_userConfig, m_params);
                                if (finder.StartSearch(report, nullptr, nullptr, m_searchCommand, m_searchReport)) {
                                    // The finder works by itself after StartSearch, so this loop
                                    // waits for it and leaves early on a stop.
                                    while (finder.GetProcessStatus() == ZRK_STATUS_RUNNING)
                                        if (IsStopRequested(kBetweenReportsMs)) break;
                                    // Called also when the search ended by itself. It has to come
                                    // before the next fetch loads over report, which the finder
                                    // reads.
                                    finder.StopAll();
                                    WPQ_Command::AddInputs(m_searchCommand->GetInputs(), report->GetInputs());
                                    elapsedMs += finder.GetProcessTime();
                                }
                                files += info->GetTotalFiles();
                                bytes += info->GetTotalSpace();
                                return 1;
                            });
    if (!ok) return 0;
    // Without a measured time the search report takes the rate from its own totals.
    double rate = elapsedMs ? double(files) / (double(elapsedMs) / 1000.0) : std::numeric_limits<double>::quiet_NaN();
    // The rate is files per second: 60,000 files in 1,500 ms give 60,000 / 1.5 = 40,000. After a
    // stop this runs with the partial totals; after a failed fetch it is not reached.
    m_searchReport->UpdateResults(m_searchCommand, 0, files, bytes, elapsedMs, rate);
    return 1;
}
