// Server administration: the server's reports (export, import) and the
// hosts and users analyses of its report store.
#include "ZRK_Error.h"
#include "ZRK_String.h"
#include "ZRK_Vandra.h"
#include "ZRK_VandraServerKit.h"
#include "ZRK_VandraSupport.h"
#include "protocol/ZRK_VandraInterface.h"
#include "report/ZRK_ClsReport.h"
#include "reports/ZRK_ClsReportIndex.h"
#include "reports/ZRK_ClsReportInfo.h"
#include "reports/ZRK_ClsReportView.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace
{

// AddReport's status for a report the server holds already.
constexpr uint32_t kReportExists = 100145;

} // namespace

// Gives the store that the report requests address: 1 for SQL in any letter case, 0 for another
// value or no -mode at all. So "sql" gives 1, while a misspelt "sqll" silently gives 0, the store
// that ServerExportReports prints as VDR.
uint32_t ZRK_Vandra::GetReportsMode()
{
    char mode[260];
    if (!GetOption("mode", mode, sizeof mode)) return 0;
    return ZRK_VandraSupport::ToUpper(std::string(mode)) == "SQL" ? 1 : 0;
}

// Fills dir and returns 1 only for a folder that exists. The text in missing differs by caller, as
// export and import ask for the folder in different words.
int ZRK_Vandra::GetReportsDir(char* dir, uint32_t size, const char* missing)
{
    if (!GetOption("reports_dir", dir, size) || !*dir) {
        Error("%s", missing);
        return 0;
    }
    // The folder must exist beforehand; it is not created here, so a mistyped path is reported
    // before the server is contacted.
    if (!ZRK_VandraSupport::IsFolder(dir)) {
        Error("The specified reports directory does not exist - %s\n", Shown(dir).c_str());
        return 0;
    }
    return 1;
}

// Fetches the index of the chosen store, then downloads and saves its reports one at a time. The
// first failure ends the run, and the files saved up to then stay in the folder.
int ZRK_Vandra::ServerExportReports()
{
    char dir[4096];
    if (!GetReportsDir(dir, sizeof dir, "Please, specify a directory to export reports to.\n")) return 0;
    const uint32_t mode = GetReportsMode();
    Connection connection = Connect(this);
    if (!connection) return 0;
    ZRK_ClsReportIndex index(&m_config, &m_userConfig, GetOptions());
    if (!connection->GetReportIndex(mode, &index)) return RequestFailed(connection.get(), "Cannot get report index.\n");
    const uint32_t count = index.Count();
    // An empty store is not an error: the run returns 1, so a script can export regularly without
    // failing on a new server.
    if (count == 0) {
        printf("No file classification reports to export.\n");
        return 1;
    }
    printf("%lu - File Classification Report%s (%s)\n\n", Ul(count), count == 1 ? "" : "s", mode ? "SQL" : "VDR");
    // One report object serves the whole loop, so only one report is held in memory at a time.
    // This is why ClearAll must run before each download.
    ZRK_ClsReport report(&m_config, &m_userConfig);
    uint32_t number = 0;
    for (auto* item = index.GetHead(); item; item = item->GetNext()) {
        ZRK_ClsReportInfo* info = item->GetValue();
        // Entries without info are passed over and do not advance number, though they are part of
        // count. The last line may then read, for example, 4 of 5.
        if (!info) continue;
        report.ClearAll();
        printf("Exporting Report %lu of %lu ... ", Ul(++number), Ul(count));
        // The progress text has no newline yet, so it would stay in the output buffer during the
        // download without this flush.
        fflush(stdout);
        if (!connection->GetReport(mode, info->GetReportId(), &report))
            return RequestFailed(connection.get(), "Cannot download report - %lu\n", Ul(info->GetReportId()));
        // The id comes from the server: the name is built and checked to
        // stay a file of the folder given.
        char name[64], path[4096];
        // The id is padded to at least six digits, which makes the names sort by number: 42 gives
        // vandra_report_000042.qzr. Larger ids simply get longer; the ten digits of the largest
        // 32-bit id make 28 characters, well within name. ServerImportReports looks for the same
        // .qzr extension.
        snprintf(name, sizeof name, "vandra_report_%.6lu.qzr", Ul(info->GetReportId()));
        uint32_t err = 0;
        if (!ZRK_VandraSupport::BuildFileInFolder(dir, name, path, sizeof path) || !report.Save(path, nullptr, &err)) {
            // The bare name is shown when path is empty, so that the message still tells which
            // report failed.
            Error("Cannot save report file - %s\n", Shown(*path ? path : name).c_str());
            // err stays 0 when the path could not be built, since Save did not run then; no
            // description is printed in that case.
            if (err) Error("%s\n", ZRK_GetErrorDescr(err));
            return 0;
        }
        printf("OK\n");
    }
    return 1;
}

// Lists the folder before connecting, so a folder without reports needs no server. For each file
// it then loads the report, asks whether the server holds it, and adds it if not. Running it again
// on the same folder is harmless for reports already held: they are shown as existing and passed
// over.
int ZRK_Vandra::ServerImportReports()
{
    char dir[4096];
    if (!GetReportsDir(dir, sizeof dir, "Please, specify a directory to import reports from.\n")) return 0;
    const uint32_t mode = GetReportsMode();
    std::vector<std::string> files, skipped;
    uint32_t err = 0;
    if (!ZRK_VandraSupport::ListFiles(dir, ".qzr", &files, &skipped, &err)) {
        Error("Cannot parse reports directory - %s\n", Shown(dir).c_str());
        Error("%s\n", ZRK_GetErrorDescr(err));
        return 0;
    }
    for (const std::string& path : skipped)
        Error("%s - not a regular file, left out.\n", Shown(path.c_str()).c_str());
    if (files.empty()) {
        Error("No report files in the reports directory - %s\n", Shown(dir).c_str());
        return 0;
    }
    Connection connection = Connect(this);
    if (!connection) return 0;
    ZRK_ClsReport report(&m_config, &m_userConfig);
    const uint32_t count = uint32_t(files.size());
    uint32_t number = 0, refused = 0;
    for (const std::string& path : files) {
        report.ClearAll();
        printf("Importing Report %lu of %lu ... ", Ul(++number), Ul(count));
        fflush(stdout);
        // A file that does not load ends the whole run, unlike a report that the server refuses,
        // which is only counted. Reports added before it stay on the server.
        if (!report.Load(path.c_str(), 1, &err)) {
            Error("Cannot load report file - %s\n", Shown(path.c_str()).c_str());
            Error("%s\n", ZRK_GetErrorDescr(err));
            return 0;
        }
        // Set anew for each file, as kNoReport is the value that stands for "not found" in the
        // test below. An id kept from the previous file would make a new report look like one
        // already held.
        uint32_t id = kNoReport;
        // A report is recognized by its content and not by its file name: date, time, host, label
        // and input signature together. A renamed export is therefore still found.
        if (!connection->IsReportExists(mode, report.GetDate(), report.GetTime(), report.GetHostName(),
                                        report.GetLabel(), report.GetInputSignature(), &id)) {
            return RequestFailed(connection.get(), "Cannot communicate with Vandra Server\n");
        }
        if (id != kNoReport) {
            printf("Already Exists\n");
            continue;
        }
        uint32_t status = 0;
        if (!connection->AddReport(mode, &report, &status, &id))
            return RequestFailed(connection.get(), "Cannot import report file - %s\n", Shown(path.c_str()).c_str());
        // AddReport's return value says only that the request went through; status says what the
        // server did with the report. The "exists" status is still possible after the lookup, for
        // instance if another client adds the same report in between, and it does not count as a
        // failure.
        if (status == 1) {
            printf("OK\n");
        } else if (status == kReportExists) {
            printf("Already Exists\n");
        } else {
            // The server did not take it: the others still go, the run fails.
            Error("Invalid Status Code - %lu\n", Ul(status));
            ++refused;
        }
    }
    if (refused) Error("\n%lu - report%s not imported.\n", Ul(refused), refused == 1 ? "" : "s");
    // Reports already held do not fail the run, refused ones do: with 5 files, 2 held and 1
    // refused, the other 2 are imported and the result is 0.
    return refused == 0;
}

// Runs one analysis in a temporary view on the server: create the view, analyze, fetch the result,
// delete the view. Showing and saving then work on the local copy. An analysis of 0 means hosts
// and 1 means users, and each choice between the two below follows that.
int ZRK_Vandra::AnalyzeServerReports(uint32_t analysis)
{
    const char* kind = analysis == 0 ? "hosts" : "users";
    char pdf[4096];
    if (IsOption("save_pdf_report") && !GetOption("save_pdf_report", pdf, sizeof pdf)) return 0;
    // An empty path marks that no PDF was asked for; the test before saving relies on it.
    if (!IsOption("save_pdf_report")) pdf[0] = 0;
    Connection connection = Connect(this);
    if (!connection) return 0;
    uint32_t viewId = 0;
    if (!connection->AddReportView(0, 0, 0, 0, "", &viewId))
        return RequestFailed(connection.get(), "Cannot create reports view.\n");
    ZRK_ClsReportView view;
    if (!connection->AnalyzeReports(viewId, analysis)) {
        // The message is made before the view is deleted, because RequestFailed works from the
        // connection and the delete is a further request on it.
        RequestFailed(connection.get(), "Cannot perform %s analysis operation.\n", kind);
        connection->DeleteReportView(viewId);
        return 0;
    }
    if (!connection->GetReportView(viewId, &view)) {
        RequestFailed(connection.get(), "Cannot get %s analysis results.\n", kind);
        connection->DeleteReportView(viewId);
        return 0;
    }
    // The view is no longer needed once its result is held locally. The outcome of the delete is
    // ignored, since the result can be shown either way.
    connection->DeleteReportView(viewId);
    connection.reset();
    printf("%s Analysis Operation Completed.\n\n", analysis == 0 ? "Hosts" : "Users");
    const uint32_t count = analysis == 0 ? view.GetHosts()->Count() : view.GetUsers()->Count();
    // One host or user leaves nothing to compare, so 0 and 1 are treated alike: a hint is printed,
    // no PDF is written and the run still succeeds.
    if (count <= 1) {
        if (analysis == 0) {
            printf("No hosts analysis results to display.\n");
            printf("Please, analyze disk space usage in two or more hosts and try again.\n");
        } else {
            printf("No users analysis results to display.\n");
            printf("Please, enable processing of user names and try again.\n");
        }
        return 1;
    }
    printf("%lu - Unique %s In the Reports Database.\n\n", Ul(count), analysis == 0 ? "Hosts" : "Users");
    if (!(analysis == 0 ? view.ShowHosts() : view.ShowUsers())) {
        Error("Cannot show the %s analysis results.\n", kind);
        return 0;
    }
    // Without a PDF path the table on the console is the whole result.
    if (!*pdf) return 1;
    if (!(analysis == 0 ? view.SaveHostsReport(&m_config, pdf) : view.SaveUsersReport(&m_config, pdf))) {
        Error("Cannot save the %s analysis report - %s\n", kind, Shown(pdf).c_str());
        return 0;
    }
    printf("\n%s Analysis Report Saved To: %s\n", analysis == 0 ? "Hosts" : "Users", Shown(pdf).c_str());
    return 1;
}

int ZRK_Vandra::ServerAnalyzeHosts()
{
    return AnalyzeServerReports(0);
}

int ZRK_Vandra::ServerAnalyzeUsers()
{
    return AnalyzeServerReports(1);
}
