/*
 * Saves one report by running a ZRK_ClsReporter to its end while the caller waits. Save chooses
 * between the database and a file by the command's format. Both paths then go the same way: create
 * a reporter, apply Limits, start it, wait in Finish, and turn the outcome into where or why.
 */
#include "writers/WPQ_RunReportSaver.h"

#include "ZRK_ProcessStatus.h"
#include "commands/ZRK_ClsCommand.h"
#include "report/ZRK_ClsReport.h"
#include "sql/ZRK_SqlManager.h"
#include "writers/WPQ_ReportFileName.h"
#include "writers/WPQ_ReportWriter.h"
#include "writers/ZRK_ClsReporter.h"

namespace
{
constexpr uint32_t kDatabaseFormat = 4;
constexpr uint32_t kWholeReport = 1000000;

// Runs the reporter to its end on this thread; 1 when it succeeded.
int Finish(ZRK_ClsReporter& reporter)
{
    // The status has to be read before StopAll, which turns one that is still running into idle.
    reporter.Wait(ZRK_INFINITE);
    uint32_t status = reporter.GetProcessStatus();
    reporter.StopAll();
    return status == ZRK_STATUS_COMPLETED;
}

// Each setting of the command wins on its own, and 0 means not set. A CSV save with 10 levels and
// 0 files per class gets 10 levels and 20 files; the same command in the native format gets 10
// levels and kWholeReport files. The database save takes the 3 and 20 defaults too.
void Limits(const ZRK_ClsCommand& command, uint32_t format, ZRK_ClsReporter* reporter)
{
    bool whole = format == ZRK_REPORT_FORMAT_NATIVE;
    uint32_t levels = whole ? kWholeReport : 3, files = whole ? kWholeReport : 20;
    reporter->SetExportLevels(command.GetExportLevels() ? command.GetExportLevels() : levels);
    reporter->SetFilesPerClass(command.GetExportPerLevel() ? command.GetExportPerLevel() : files);
    reporter->SetCompress(0);
    reporter->SetFilterActive(0);
}
} // namespace

WPQ_RunReportSaver::WPQ_RunReportSaver(WPQ_Config* config, WPQ_ConfigUser* userConfig, ZRK_ConfigObj* params)
    : m_config(config), m_userConfig(userConfig), m_params(params)
{
}

// where is written only on success and why only on failure, both without a null check, so the
// caller must pass two real strings.
int WPQ_RunReportSaver::Save(const ZRK_ClsCommand& command, ZRK_ClsReport* report, std::string* where, std::string* why)
{
    uint32_t format = command.GetSaveReportFormat();
    if (format == kDatabaseFormat) return SaveDatabase(command, report, where, why);
    // An empty extension marks a code that cannot become a file, such as 7. The native format
    // passes, since it has an extension although WPQ_ReportWriter::Create has no writer for it.
    if (!*WPQ_ReportWriter::GetFileExtension(format)) {
        *why = "the report format " + std::to_string(format) + " is not one a report can be saved in";
        return 0;
    }
    return SaveFile(command, report, where, why);
}

int WPQ_RunReportSaver::SaveFile(const ZRK_ClsCommand& command, ZRK_ClsReport* report, std::string* where,
                                 std::string* why)
{
    uint32_t format = command.GetSaveReportFormat();
    const char* value = command.GetSaveReportFile();
    char path[4096];
    // The name is settled before a reporter exists, so a refused one ends the save before an
    // export starts. Setting a confining folder is all that switches to the stricter naming.
    int named = m_confiningFolder.empty()
                    ? WPQ_ReportFileName::Build(format, value, nullptr, path, sizeof path, nullptr)
                    : WPQ_ReportFileName::BuildConfined(format, value, m_confiningFolder.c_str(), path, sizeof path);
    if (!named) {
        *why = m_confiningFolder.empty() ? std::string("no report file can be made of '") + value + "'"
                                         : std::string("the report file '") + value +
                                               "' does not lie in the reports folder " + m_confiningFolder;
        return 0;
    }
    // The reporter lives on the stack, and its worker uses it. Every way out after a successful
    // start therefore leads through Finish, which waits for the worker first.
    ZRK_ClsReporter reporter(m_config, m_userConfig, m_params);
    Limits(command, format, &reporter);
    if (!reporter.StartExport(report, format, path)) {
        *why = "the report export did not start";
        return 0;
    }
    if (!Finish(reporter)) {
        *why = std::string(path) + ": " + reporter.GetFailureReason();
        return 0;
    }
    *where = path;
    return 1;
}

int WPQ_RunReportSaver::SaveDatabase(const ZRK_ClsCommand& command, ZRK_ClsReport* report, std::string* where,
                                     std::string* why)
{
    // The manager is declared before the reporter that uses it and so is destroyed after it.
    ZRK_SqlManager manager(m_config, m_userConfig, m_params);
    // Calling an empty std::function would throw, so a missing connector is reported as a reason
    // instead.
    if (!m_connector) {
        *why = "this program has no report database";
        return 0;
    }
    // The connector has filled in why itself when it returns 0.
    if (!m_connector(&manager, why)) return 0;
    ZRK_ClsReporter reporter(m_config, m_userConfig, m_params);
    Limits(command, kDatabaseFormat, &reporter);
    if (!reporter.StartProcess(&manager, report, 0xFFFFFFFF, ZRK_REPORTER_SQL_SAVE)) {
        *why = "the database export did not start";
        return 0;
    }
    // A run that failed only because the report is in the database already goes on to the success
    // path, and where then names the id the reporter holds.
    int saved = Finish(reporter);
    if (!saved && !reporter.IsAlreadyStored()) {
        *why = std::string("the SQL database refused the report: ") + reporter.GetFailureReason();
        return 0;
    }
    *where = "the SQL database (report " + std::to_string(reporter.GetReportId()) + ")";
    return 1;
}
