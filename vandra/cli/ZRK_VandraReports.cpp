// Report saving after a run, and the commands that work on reports and on the
// user configuration without a run.
#include "ZRK_Format.h"
#include "ZRK_Report.h"
#include "ZRK_StopSignals.h"
#include "ZRK_String.h"
#include "ZRK_Vandra.h"
#include "ZRK_VandraOptions.h"
#include "ZRK_VandraSupport.h"
#include "base/WPQ_Paths.h"
#include "commands/ZRK_ClsCommand.h"
#include "report/ZRK_ClsReport.h"
#include "reports/ZRK_ClsReportManager.h"
#include "sql/ZRK_SqlManager.h"
#include "writers/WPQ_ReportFileName.h"
#include "writers/WPQ_RunReportSaver.h"
#include "writers/ZRK_ClsReporter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

#define REPORT(level, ...) ZRK_GetReportFunction("ZRK_Vandra", __LINE__)(level, __VA_ARGS__)

struct tagZRK_SAVE_OPTION {
    char name[260];
    uint32_t format;
};

const tagZRK_SAVE_OPTION kSaveOptions[] = {
    {"save_html_report", 0}, {"save_html_summary", 11}, {"save_text_report", 1},   {"save_text_summary", 12},
    {"save_csv_report", 2},  {"save_csv_summary", 13},  {"save_xml_report", 5},    {"save_xml_summary", 14},
    {"save_pdf_report", 6},  {"save_pdf_summary", 10},  {"save_excel_report", 15}, {"save_excel_summary", 16},
    {"save_report", 3},      {"save_to_database", 4},   {"", uint32_t(-1)},
};

const uint32_t kReportType = ZRK_SQL_REPORT_TYPE_CLASSIFICATION;

// 1 for an option whose report a classification run saves (the other
// "save_" options name the folders of a batch's reports).
int IsRunSaveOption(const char* name)
{
    for (const tagZRK_SAVE_OPTION* option = kSaveOptions; option->name[0]; ++option)
        if (strcmp(option->name, name) == 0) return 1;
    return 0;
}

// Keeps keep of the saving host's reports of that label (the rule of
// ZRK_SqlManager::PruneReports); 1 unless the database failed.
int PruneReports(ZRK_SqlManager* manager, ZRK_ClsReport* report, uint32_t keep, uint32_t savedId)
{
    uint32_t deleted = 0;
    if (!manager->PruneReports(kReportType, report->GetHostName(), report->GetLabel(), keep, savedId, &deleted))
        return 0;
    if (deleted) printf("%u - old database report%s deleted.\n", deleted, deleted == 1 ? "" : "s");
    return 1;
}

} // namespace

int ZRK_Vandra::SaveReports()
{
    uint32_t saved = 0, asked = 0;
    for (const tagZRK_SAVE_OPTION* option = kSaveOptions; option->name[0]; ++option) {
        if (!IsOption(option->name)) continue;
        ++asked;
        char value[4096];
        if (!GetOption(option->name, value, sizeof value)) {
            Error("The file name of -%s is too long.\n", option->name);
            continue;
        }
        if (SaveReport(option->format, value)) ++saved;
        // After Ctrl-C or SIGTERM no further report is begun.
        if (ZRK_StopSignals::Received()) break;
    }
    // Every report asked for must be there; one missing fails the run.
    return asked != 0 && saved == asked;
}

int ZRK_Vandra::WaitReporter(ZRK_ClsReporter* reporter)
{
    // Ctrl-C or SIGTERM stops the export: its unfinished file is removed,
    // a database save rolls back.
    ZRK_StopSignals signals;
    while (reporter->GetProcessStatus() == ZRK_STATUS_RUNNING) {
        PollPause();
        if (int signal = ZRK_StopSignals::Received()) {
            reporter->StopAll();
            Error("\nThe report was not saved: stopped by %s.\n", ZRK_StopSignals::Name(signal));
            return 0;
        }
    }
    return 1;
}

int ZRK_Vandra::SaveReport(uint32_t format, const char* value)
{
    if (format == 4) return SaveReportDatabase();
    if (format == 7 || format == 8 || format == 9 || format > 16) {
        REPORT(ZRK_LEVEL_ERROR, "ZRK_Vandra::SaveReport: invalid report format (%lu)",
               static_cast<unsigned long>(format));
        return 0;
    }
    return SaveReportFile(format, value);
}

void ZRK_Vandra::ApplyReportFields(ZRK_ClsReport* report)
{
    char text[260];
    if (GetOption("title", text, sizeof text) && *text) report->SetReportTitle(text);
    if (GetOption("label", text, sizeof text) && *text) report->SetLabel(text);
    if (GetOption("host", text, sizeof text) && *text) report->SetHostName(text);
}

int ZRK_Vandra::SaveReportFile(uint32_t format, const char* value)
{
    char path[4096];
    int manage = 0;
    if (!WPQ_ReportFileName::Build(format, value, nullptr, path, sizeof path, &manage)) {
        Error("Cannot build a report file name from '%s'.\n", Shown(value).c_str());
        return 0;
    }
    ZRK_ClsReport* report = m_manager.GetClsReport();
    ApplyReportFields(report);
    uint32_t whole = 1000000;
    uint32_t levels = GetOptionNumber("levels", format == 3 ? whole : 3);
    uint32_t perClass = GetOptionNumber("files_per_class", format == 3 ? whole : 20);
    int compress = IsOption("compress") && ZRK_VandraSupport::IsReportCompressible(format);
    if (compress && strlen(path) + 4 >= sizeof path) return 0;
    if (compress) strcat(path, ".zip");
    auto reporter = std::make_unique<ZRK_ClsReporter>(&m_config, &m_userConfig, GetOptions());
    reporter->SetCompress(compress);
    reporter->SetFilterActive(0);
    reporter->SetExportLevels(levels);
    reporter->SetFilesPerClass(perClass);
    reporter->SetManageReports(manage);
    printf("\nSaving File Classification Report ...\n");
    if (!reporter->StartExport(report, format, path)) {
        Error("Cannot start the report export - %s\n", Shown(path).c_str());
        return 0;
    }
    if (!WaitReporter(reporter.get())) return 0;
    if (reporter->GetProcessStatus() == ZRK_STATUS_COMPLETED) {
        printf("\nFile Classification Report Saved To:\n\n%s\n", Shown(path).c_str());
        return 1;
    }
    PrintFailure(reporter.get(), path);
    return 0;
}

// The status of a failed export with its reason and the file it was to
// write, on stdout with the rest of the result (the message log goes to
// stderr).
void ZRK_Vandra::PrintFailure(ZRK_ClsReporter* reporter, const char* file)
{
    const char* reason = reporter->GetFailureReason();
    printf("%s%s%s%s%s\n", Shown(reporter->GetStatusString()).c_str(), *reason ? ": " : "", Shown(reason).c_str(),
           file ? " - " : "", file ? Shown(file).c_str() : "");
}

int ZRK_Vandra::ConnectDatabase(ZRK_SqlManager* manager, const char* operation)
{
    char errText[1024] = "";
    switch (ZRK_VandraSupport::ConnectDatabase(manager, &m_userConfig, errText, sizeof errText)) {
    case ZRK_VandraSupport::kDatabaseConnected: return 1;
    case ZRK_VandraSupport::kNoDataSource:
        Error("In order to enable database %s, open the 'Options' dialog\n", operation);
        Error("and specify a valid ODBC data source, user name and password.\n");
        return 0;
    default:
        REPORT(ZRK_LEVEL_ERROR, "Unable to connect to the specified ODBC data source.");
        if (*errText) Error("%s\n", Shown(errText).c_str());
        return 0;
    }
}

int ZRK_Vandra::SaveReportDatabase()
{
    ZRK_SqlManager manager(&m_config, &m_userConfig, GetOptions());
    if (!ConnectDatabase(&manager, "export")) return 0;
    ZRK_ClsReport* report = m_manager.GetClsReport();
    ApplyReportFields(report);
    // A report is known by the moment of its run, not by the second: two runs
    // of one second are two reports. The database refuses a second copy.
    // A run's report carries no export settings of its own (0): the file
    // defaults stand in, so that the database gets the tree and its files.
    uint32_t levels = GetOptionNumber("levels", report->GetExportLevels() ? report->GetExportLevels() : 3);
    uint32_t perClass =
        GetOptionNumber("files_per_class", report->GetFilesPerClass() ? report->GetFilesPerClass() : 20);
    auto reporter = std::make_unique<ZRK_ClsReporter>(&m_config, &m_userConfig, GetOptions());
    reporter->SetCompress(0);
    reporter->SetFilterActive(0);
    reporter->SetExportLevels(levels ? levels : 1);
    reporter->SetFilesPerClass(perClass);
    reporter->SetManageReports(1);
    if (!reporter->StartProcess(&manager, report, uint32_t(-1), ZRK_REPORTER_SQL_SAVE)) {
        Error("Cannot start the database export.\n");
        return 0;
    }
    printf("\nExporting Report To the Database ...\n");
    if (!WaitReporter(reporter.get())) return 0;
    if (reporter->GetProcessStatus() == ZRK_STATUS_COMPLETED) {
        printf("\nExport Successfully Completed.\n");
        // The help promises that -max_database_reports limits what is kept;
        // the command line check let only 1 to 4294967295 through.
        if (IsOption("max_database_reports") &&
            !PruneReports(&manager, report, GetOptionNumber("max_database_reports", 1), reporter->GetReportId())) {
            Error("Unable to delete old database reports: %s\n", Shown(manager.GetLastError()).c_str());
            return 0;
        }
        return 1;
    }
    if (reporter->IsAlreadyStored()) {
        Error("This report is already in the database.\n");
        return 0;
    }
    REPORT(ZRK_LEVEL_ERROR, "%s", reporter->GetStatusString());
    PrintFailure(reporter.get(), nullptr);
    return 0;
}

int ZRK_Vandra::SaveCommandReport(const ZRK_ClsCommand& command, ZRK_ClsReport* report, std::string* where,
                                  std::string* why)
{
    WPQ_RunReportSaver saver(&m_config, &m_userConfig, GetOptions());
    saver.SetConnector(ZRK_ClsReportManager::UserDatabaseConnector(&m_userConfig));
    int saved = saver.Save(command, report, where, why);
    m_commandSave = saved ? kCommandSaved : kCommandSaveFailed;
    m_commandSaveText = saved ? *where : *why;
    return saved;
}

int ZRK_Vandra::PrintCommandSave()
{
    switch (m_commandSave) {
    case kCommandSaved:
        printf("\nFile Classification Report Saved To:\n\n%s\n", Shown(m_commandSaveText.c_str()).c_str());
        return 1;
    case kCommandSaveFailed:
        Error("\nThe command's report was not saved: %s\n", Shown(m_commandSaveText.c_str()).c_str());
        return 0;
    default: return 1;
    }
}

int ZRK_Vandra::DeleteDatabaseReports()
{
    ZRK_SqlManager manager(&m_config, &m_userConfig, GetOptions());
    if (!ConnectDatabase(&manager, "operations")) return 0;
    char host[260], label[260], title[260];
    int given = 0;
    for (auto [name, buffer] : {std::pair{"host", host}, {"label", label}, {"title", title}}) {
        if (GetOption(name, buffer, 260) && *buffer)
            ++given;
        else
            strcpy(buffer, "*");
    }
    if (!given) {
        Error("Please, specify a report host name, report label or report title.\n");
        return 0;
    }
    uint32_t count = 0;
    if (!manager.DeleteReports(kReportType, host, label, title, &count)) {
        Error("\nUnable to delete database reports.\n");
        return 0;
    }
    printf("%u - database report%s deleted.\n", count, count == 1 ? "" : "s");
    return 1;
}

namespace
{

// The path of a report command's option: 0 with the message when it is
// missing or names no file.
int ReportFileOption(ZRK_Vandra* tool, const char* option, const char* what, char* path, uint32_t size)
{
    if (!tool->GetOption(option, path, size) || !*path) {
        ZRK_CmdTool::Error("Please, specify the name of the report file to %s.\n", what);
        return 0;
    }
    struct stat st;
    if (stat(path, &st) != 0) {
        ZRK_CmdTool::Error("The specified report file does not exist - %s\n", ZRK_CmdTool::Shown(path).c_str());
        return 0;
    }
    // A FIFO or device would block the reader (or never end).
    if (!S_ISREG(st.st_mode)) {
        ZRK_CmdTool::Error("The specified report file is not a regular file - %s\n", ZRK_CmdTool::Shown(path).c_str());
        return 0;
    }
    return 1;
}

int PrintMemory()
{
    uint64_t total = 0, available = 0;
    uint32_t err = 0;
    if (!ZRK_VandraSupport::GetMemoryStatus(&total, &available, &err)) {
        REPORT(ZRK_LEVEL_ERROR, "ZRK_Vandra::ValidateReport: cannot get memory status (ERR=%lu)",
               static_cast<unsigned long>(err));
        return 0;
    }
    char a[260], b[260];
    ZRK_FormatSize(total, a, sizeof a);
    ZRK_FormatSize(available, b, sizeof b);
    printf("System Memory: %s Total, %s Free\n\n", a, b);
    return 1;
}

} // namespace

int ZRK_Vandra::ValidateReport()
{
    char path[4096];
    if (!ReportFileOption(this, "validate_report", "validate", path, sizeof path)) return 0;
    if (!PrintMemory()) return 0;
    printf("Loading report file - %s ... ", Shown(path).c_str());
    fflush(stdout);
    auto report = std::make_unique<ZRK_ClsReport>();
    int loaded = report->Load(path, 1);
    printf(loaded ? "Ok.\n\n" : "Error.\n\n");
    if (!PrintMemory()) return 0;
    if (loaded) ZRK_VandraSupport::PrintReport(report.get(), 0, 0);
    // A report that does not load fails the command, so scripts can tell.
    return loaded;
}

int ZRK_Vandra::ShowReport()
{
    char path[4096];
    if (!ReportFileOption(this, "show_report", "show", path, sizeof path)) return 0;
    // Reports are saved by the run that makes them: a save option here would
    // write nothing, so the command line is refused and says so.
    ZRK_ConfigObj* options = GetOptions();
    for (uint32_t i = 0; i < options->GetFieldCount(); ++i) {
        ZRK_Field* field = nullptr;
        if (!options->GetFieldByIndex(i, &field) || !field || strncmp(field->GetName(), "save_", 5) != 0) continue;
        const std::string given = std::string("-") + field->GetName() +
                                  (field->GetValue() && *field->GetValue() ? std::string(" ") + field->GetValue() : "");
        // The form that does save it, as the option table writes the option.
        const std::string form = ZRK_VandraOptions::Form(field->GetName());
        const std::string works = IsRunSaveOption(field->GetName())
                                      ? "a classification run saves its reports: -classify -dir ... " + form
                                      : form + " saves the reports of -server_batch_classify";
        Error("Invalid Command Line - %s: not written: -show_report only shows a report (%s)\n",
              Shown(given.c_str()).c_str(), works.c_str());
        return 0;
    }
    auto report = std::make_unique<ZRK_ClsReport>();
    if (!report->Load(path, 1)) {
        Error("Cannot load the report file - %s\n", Shown(path).c_str());
        return 0;
    }
    return ZRK_VandraSupport::PrintReport(report.get(), IsOption("show_files"), IsOption("scramble"));
}

int ZRK_Vandra::ShowCommands()
{
    ZRK_ClsCommandList* commands = m_userConfig.GetCommandList();
    if (commands->Count() == 0) {
        printf("No classification commands defined in the product configuration.\n");
        return 1;
    }
    for (auto* item = commands->GetHead(); item; item = item->GetNext()) {
        ZRK_ClsCommand* command = item->GetValue();
        if (command) printf("%-4u - %s\n", command->GetId(), Shown(command->GetName()).c_str());
    }
    return 1;
}

int ZRK_Vandra::ShowPlugins()
{
    ZRK_ClsModuleList* plugins = m_userConfig.GetPluginList();
    if (plugins->Count() == 0) {
        printf("No classification plugins defined in the product configuration.\n");
        return 1;
    }
    for (auto* item = plugins->GetHead(); item; item = item->GetNext())
        printf("%s\n", Shown(item->GetName()).c_str());
    return 1;
}

int ZRK_Vandra::ShowInputStats()
{
    m_userConfig.GetInputStats()->Show();
    return 1;
}

int ZRK_Vandra::ClearInputStats()
{
    m_userConfig.GetInputStats()->ClearAll();
    // The statistics must stay cleared: a save that fails is a failure.
    if (!m_userConfig.SaveConfig()) {
        Error("Cannot save the user configuration.\n");
        return 0;
    }
    return 1;
}
