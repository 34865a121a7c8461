/*
 * Turns a command line into one action. Run parses and checks the words, then walks a table of
 * option names and calls the handler of the first one present; the handler's result becomes its
 * own. Apart from help and version, a handler starts only after LoadConfigurations has filled
 * m_config and m_userConfig, which the engine object m_manager was given at construction along
 * with the option object. Failures to load are explained by ReportConfigFailure, and a result of 0
 * means failure throughout.
 */
#include "ZRK_Vandra.h"

#include "ZRK_Error.h"
#include "ZRK_Report.h"
#include "ZRK_String.h"
#include "ZRK_System.h"
#include "ZRK_VandraOptions.h"
#include "net/WPQ_SmbLogins.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{

// A macro and not a function, so that __LINE__ is the line of the message itself. The source name
// is fixed text and has to be changed by hand if this code moves.
#define REPORT(level, ...) ZRK_GetReportFunction("ZRK_Vandra", __LINE__)(level, __VA_ARGS__)

// The option table in its order of priority: only the first present option
// runs. Options that only modify a command (-dir, -output, -save_..., -host)
// are not in it.
void BuildCommandTable(tagZRK_TOOL_COMMAND* table, size_t size)
{
    // A row holds only a name and a method without arguments, so a handler has to look at the
    // options itself for anything more, its option's value included.
    struct Entry {
        const char* name;
        int (ZRK_Vandra::*handler)();
    };
    // Row order decides, not the order of the words typed: "-v -help" shows the help, because the
    // help row stands above the v row, and "-help -execute X" runs Execute. The first eight rows
    // share Classify, which is not told which of them matched. A new row therefore needs a
    // considered place, and the count below and the array in Run have to follow it.
    static const Entry entries[] = {
        {"classify", &ZRK_Vandra::Classify},
        {"link", &ZRK_Vandra::Classify},
        {"copy", &ZRK_Vandra::Classify},
        {"move", &ZRK_Vandra::Classify},
        {"compressed_copy", &ZRK_Vandra::Classify},
        {"compressed_move", &ZRK_Vandra::Classify},
        {"move_and_link", &ZRK_Vandra::Classify},
        {"classify_command", &ZRK_Vandra::Classify},
        {"execute", &ZRK_Vandra::Execute},
        {"delete_database_reports", &ZRK_Vandra::DeleteDatabaseReports},
        {"test", &ZRK_Vandra::Test},
        {"show_commands", &ZRK_Vandra::ShowCommands},
        {"show_plugins", &ZRK_Vandra::ShowPlugins},
        {"show_input_stats", &ZRK_Vandra::ShowInputStats},
        {"clear_input_stats", &ZRK_Vandra::ClearInputStats},
        {"validate_report", &ZRK_Vandra::ValidateReport},
        {"show_report", &ZRK_Vandra::ShowReport},
        {"help", &ZRK_Vandra::ShowHelp},
        {"v", &ZRK_Vandra::ShowVersion},
        {"server_about", &ZRK_Vandra::ServerAbout},
        {"server_status", &ZRK_Vandra::ServerStatus},
        {"server_debug_log", &ZRK_Vandra::ServerDebugLog},
        {"server_clear_debug_log", &ZRK_Vandra::ServerClearDebugLog},
        {"server_show_commands", &ZRK_Vandra::ServerShowCommands},
        {"server_add_command", &ZRK_Vandra::ServerAddCommand},
        {"server_command_status", &ZRK_Vandra::ServerCommandStatus},
        {"server_command_debug_status", &ZRK_Vandra::ServerCommandDebugStatus},
        {"server_start_command", &ZRK_Vandra::ServerStartCommand},
        {"server_pause_command", &ZRK_Vandra::ServerPauseCommand},
        {"server_resume_command", &ZRK_Vandra::ServerResumeCommand},
        {"server_stop_command", &ZRK_Vandra::ServerStopCommand},
        {"server_execute_command", &ZRK_Vandra::ServerExecuteCommand},
        {"server_delete_command", &ZRK_Vandra::ServerDeleteCommand},
        {"server_export_reports", &ZRK_Vandra::ServerExportReports},
        {"server_import_reports", &ZRK_Vandra::ServerImportReports},
        {"server_analyze_hosts", &ZRK_Vandra::ServerAnalyzeHosts},
        {"server_analyze_users", &ZRK_Vandra::ServerAnalyzeUsers},
        {"server_map_network_share", &ZRK_Vandra::ServerMapNetworkShare},
        {"server_batch_classify", &ZRK_Vandra::ServerBatchClassify},
        {"server_batch_classify_test", &ZRK_Vandra::ServerBatchClassifyTest},
        {"server_export_config", &ZRK_Vandra::ServerExportConfig},
        {"server_import_config", &ZRK_Vandra::ServerImportConfig},
        {"server_show_users", &ZRK_Vandra::ServerShowUsers},
        {"server_add_user", &ZRK_Vandra::ServerAddUser},
        {"server_delete_user", &ZRK_Vandra::ServerDeleteUser},
        {"server_delete_all_users", &ZRK_Vandra::ServerDeleteAllUsers},
        {"server_show_input_stats", &ZRK_Vandra::ServerShowInputStats},
        {"server_clear_input_stats", &ZRK_Vandra::ServerClearInputStats},
        {"server_test", &ZRK_Vandra::ServerTest},
    };
    // Breaks the build when a row is added or removed without a look at the array in Run, which
    // needs one slot more than there are rows.
    static_assert(sizeof entries / sizeof entries[0] == 49, "the table has 49 commands");
    size_t i = 0;
    // The test i + 1 < size keeps the last slot free for the end mark. With 49 rows and 50 slots
    // the rows fill 0 to 48 and the mark goes to 49; a smaller array would silently lose the last
    // rows. The size must be at least 1, since the mark is written in any case.
    for (; i < sizeof entries / sizeof entries[0] && i + 1 < size; ++i) {
        ZRK_StrnCpy(table[i].name, entries[i].name, sizeof table[i].name);
        table[i].handler = entries[i].handler;
    }
    // The null handler is what ends the loop in Run; the empty name only goes with it.
    table[i].name[0] = 0;
    table[i].handler = nullptr;
}

// Printed piece by piece in this order, with nothing added between the pieces, so each string
// carries its own tabs and line breaks. The -server_map_network_share usage is one string split
// over two source lines; its parentheses show that the missing comma is meant. The texts are not
// built from the command table, so a change to an option there has to be repeated here by hand.
const char* const kHelpText[] = {
    "\nCommand Line Syntax:\n\n\n",
    "vandra -execute <Command Name>\n\n",
    "\tExecutes the specified file classification command.\n\n\n",
    "vandra -classify -dir <Directory 1> ... <Directory X>\n\n",
    "\tClassifies the specified directories.\n\n\n",
    "vandra -classify -server <Host name or IP address>\n\n",
    "\tClassifies all network shares in the specified servers or NAS storage devices.\n",
    "\tMultiple host names or IP addresses should be delimited by the ';' character.\n\n\n",
    "vandra -classify -network\n\n",
    "\tClassifies all network shares in all servers on the network.\n\n\n",
    "vandra -link -dir <Directory 1> ... <Directory X> -output <Output Directory>\n\n",
    "\tClassifies the specified directories and builds\n",
    "\tan hierarchy of links in the output directory.\n\n\n",
    "vandra -copy -dir <Directory 1> ... <Directory X> -output <Output Directory>\n\n",
    "\tClassifies the specified directories and copies\n",
    "\tfiles organized according to the selected file\n",
    "\tclassification plugin to the output directory.\n\n\n",
    "vandra -move -dir <Directory 1> ... <Directory X> -output <Output Directory>\n\n",
    "\tClassifies the specified directories and moves\n",
    "\tfiles organized according to the selected file\n",
    "\tclassification plugin to the output directory.\n\n\n",
    "vandra -compressed_copy -dir <Directory 1> ... <Directory X> -output <Output Directory>\n\n",
    "\tClassifies the specified directories, compresses and copies\n",
    "\tfiles organized according to the selected file\n",
    "\tclassification plugin to the output directory.\n\n\n",
    "vandra -compressed_move -dir <Directory 1> ... <Directory X> -output <Output Directory>\n\n",
    "\tClassifies the specified directories, compresses and moves\n",
    "\tfiles organized according to the selected file\n",
    "\tclassification plugin to the output directory.\n\n\n",
    "vandra -move_and_link -dir <Directory 1> ... <Directory X> -output <Output Directory>\n\n",
    "\tClassifies the specified directories and moves\n",
    "\tfiles organized according to the selected file\n",
    "\tclassification plugin to the output directory\n",
    "\treplacing original files with links pointing\n",
    "\tto files located in the output directpry.\n\n\n",
    // The help shows the custom-command option under the name the table knows.
    "vandra -classify_command <Command> -dir <Directory 1> ... <Directory X>\n\n",
    "\tClassifies the specified directories and executes\n",
    "\tthe specified custom command with the group/class\n",
    "\tname as an argument for each classified file.\n\n\n",
    "vandra -delete_database_reports -host <Report Host Name | *> -label <Label | *> -title <Title | *>\n\n",
    "\tDeletes file classification reports from the SQL database.\n\n\n",
    "\nVandra Server Commands:\n\n\n",
    "vandra -server_show_commands\n\n",
    "\tShows file classification commands configured in Vandra Server.\n\n",
    "vandra -server_start_command <Command Name> [ -active ]\n\n",
    "\tStarts the specified file classification command.\n\n",
    "vandra -server_stop_command <Command Name>\n\n",
    "\tStops the specified file classification command.\n\n",
    "vandra -server_command_status <Command Name>\n\n",
    "\tShows the current status of a file classification command.\n\n",
    "vandra -server_delete_command <Command Name>\n\n",
    "\tDeletes the specified file classification command.\n\n",
    "vandra -server_export_reports -reports_dir <Directory>\n\n",
    "\tExports file classification reports to the specified directory.\n\n",
    "vandra -server_import_reports -reports_dir <Directory>\n\n",
    "\tImports file classification reports from the specified directory.\n\n",
    "vandra -server_batch_classify -command <Command Name> -server <Server1;Server2;ServerX>\n\n",
    "\tPerforms batch file classification operation.\n\n",
    ("vandra -server_map_network_share -drive_letter <Drive Letter> -share_name <Share Name> -share_user <User "
     "Name> -share_password <Password>\n\n"),
    "\tMaps a network share for the Vandra service.\n\n\n",
    "vandra -server_status\n\n",
    "\tShows the current Vandra Server status.\n\n",
    "vandra -server_debug_log\n\n",
    "\tShows the Vandra Server debug log.\n\n",
    "vandra -server_export_config <File Name>\n\n",
    "\tExports the Vandra Server configuration to the specified file.\n\n\n",
    "vandra -server_import_config <File Name>\n\n",
    "\tImports the Vandra Server configuration from the specified file.\n\n\n",
    "\nMiscellaneous Commands:\n\n\n",
    "vandra -help\n\n",
    "\tShows the command line usage information.\n\n\n",
    "vandra -v\n\n",
    "\tShows the major version, minor version and revision.\n\n",
    "\nOptional arguments:\n\n",
    "\t-save_html_report [ File Name or Directory Name ]\n\n",
    "\tSaves an HTML report to the specified file.\n\n",
    "\t-save_html_summary [ File Name or Directory Name ]\n\n",
    "\tSaves an HTML summary to the specified file.\n\n",
    "\t-save_text_report [ File Name or Directory Name ]\n\n",
    "\tSaves a text report to the specified file.\n\n",
    "\t-save_text_summary [ File Name or Directory Name ]\n\n",
    "\tSaves a text summary to the specified file.\n\n",
    "\t-save_csv_report [ File Name or Directory Name ]\n\n",
    "\tSaves a CSV report to the specified file.\n\n",
    "\t-save_csv_summary [ File Name or Directory Name ]\n\n",
    "\tSaves a CSV summary to the specified file.\n\n",
    "\t-save_xml_report [ File Name or Directory Name ]\n\n",
    "\tSaves an XML report to the specified file.\n\n",
    "\t-save_xml_summary [ File Name or Directory Name ]\n\n",
    "\tSaves an XML summary to the specified file.\n\n",
    "\t-save_pdf_report [ File Name or Directory Name ]\n\n",
    "\tSaves a PDF report to the specified file.\n\n",
    "\t-save_pdf_summary [ File Name or Directory Name ]\n\n",
    "\tSaves a PDF summary to the specified file.\n\n",
    "\t-save_excel_report [ File Name or Directory Name ]\n\n",
    "\tSaves an Excel report to the specified file.\n\n",
    "\t-save_excel_summary [ File Name or Directory Name ]\n\n",
    "\tSaves an Excel summary to the specified file.\n\n",
    "\t-save_report [ File or Directory Name ]\n\n",
    "\tSaves the Vandra native report to the specified file or directory.\n\n",
    "\t-save_to_database [ -max_database_reports <Number of Reports To Keep> ]\n\n",
    "\tSaves file classification results to the specified SQL database.\n\n",
    "\t-show_users\n\n",
    "\tEnables processing and display of files user names.\n\n",
    "\t-batch\n\n",
    "\tEnables the batch file classification mode and generates\n",
    "\tan individual report for each processed disk or network share.\n\n",
    "\t-title <Report Title>\n\n",
    "\tSets the report title.\n\n",
    "\t-label <Report Label>\n\n",
    "\tSets the report label.\n\n",
    "\t-host <Report Host>\n\n",
    "\tSets a custom report file host name.\n\n",
    "\t-levels <Report Levels>\n\n",
    "\tSets the number of class hierarchy levels to export.\n\n",
    "\t-files_per_class <Report Files Per Class>\n\n",
    "\tSets the number of files per class to export.\n\n",
    "\t-output <Output Directory>\n\n",
    "\tSets the output directory for categorized files.\n\n",
    "\t-perf <FULL | MEDIUM | LOW>\n\n",
    "\tFULL\t- Full-speed file classification\n",
    "\tMEDIUM\t- Medium-speed file classification\n",
    "\tLOW\t- Low-speed file file classification\n\n",
    "\t-scanners <1 ... 16>\n\n",
    "\tSpecifies the maximum number of parallel dir scanning threads.\n\n",
    "\t-streams <1 ... 16>\n\n",
    "\tSpecifies the number of parallel file classification threads.\n\n",
    "\t-DACL\t - Instructs to copy POSIX access control lists\n",
    "\t-SACL\t - Instructs to copy extended attributes\n",
    "\t-OWNER\t - Instructs to copy user/group information\n",
};

} // namespace

// The members are handed each other's addresses, so they depend on one another for as long as this
// object lives. GetOptions() can be used here because the base class, which owns the option
// object, is complete before the first member is built.
ZRK_Vandra::ZRK_Vandra()
    : ZRK_CmdTool("vandra"), m_userConfig(&m_config, GetOptions()), m_manager(&m_config, &m_userConfig, GetOptions())
{
    m_valid = 1;
}

ZRK_Vandra::~ZRK_Vandra()
{
    m_inputs.Clear();
}

int ZRK_Vandra::ShowHelp()
{
    // Goes through "%s" so that a percent sign in a help text would print as it stands.
    for (const char* line : kHelpText)
        printf("%s", line);
    return 1;
}

// Words the failure by what is known. An empty file name means that no folder could be found, so
// only the environment variables are named. Otherwise the file and the reason are given, and for
// the first file of the folder also advice on choosing another one. It only prints; the caller
// returns the failure.
void ZRK_Vandra::ReportConfigFailure(const char* what, const char* file, uint32_t err, int firstFile)
{
    if (!*file) {
        // No HOME (or a relative one) and no VANDRA_HOME: no folder to name.
        REPORT(ZRK_LEVEL_ERROR,
               "Unable to load %s: neither VANDRA_HOME nor HOME names a folder for it. Choose one this account "
               "may write with VANDRA_HOME=FOLDER.",
               what);
        return;
    }
    // An err of 0 means that the failing step gave no reason; it is shown as "not found", as
    // happens when Init fails and LoadConfig is never reached.
    REPORT(ZRK_LEVEL_ERROR, "Unable to load %s %s: %s.", what, file, ZRK_GetErrorDescr(err ? err : ZRK_ERR_NOT_FOUND));
    // The first file of the folder (made on the first run) that this account
    // cannot make, read or write: a folder it cannot use (a system
    // account's home is often /nonexistent, as in cron); say how to choose
    // another.
    char account[260] = "";
    // The advice fits only errors of the system, such as a denied permission. Codes from
    // ZRK_ERR_BASE up, damaged content and an unknown reason (0) would not be cured by another
    // folder. The account name is looked up last, and without it the advice is left out.
    if (firstFile && err < ZRK_ERR_BASE && err != 0 && !ZRK_IsDamageError(err) &&
        ZRK_GetUserName(account, sizeof account))
        REPORT(ZRK_LEVEL_ERROR,
               "This account (%s) cannot keep its configuration in that folder. Choose a folder it may write with "
               "VANDRA_HOME=FOLDER (configuration, reports and the report database go there).",
               Shown(account).c_str());
}

// Loads the product configuration first, since the user configuration is set up from it. A damaged
// user file is replaced by the defaults with a warning and the run goes on; any other failure
// returns 0. The share logins are set at the end, so that they come from the profile finally in
// use, whether it was loaded or reset.
int ZRK_Vandra::LoadConfigurations()
{
    uint32_t err = 0;
    // When Init fails, LoadConfig is skipped and err stays 0, which the report function allows
    // for.
    if (!m_config.Init("vandrag") || !m_config.LoadConfig(&err)) {
        ReportConfigFailure("product configuration", m_config.GetConfigFileName(), err, 1);
        return 0;
    }
    if (!m_userConfig.Init(&m_config, "")) {
        ReportConfigFailure("user configuration file", m_userConfig.GetConfigFileName(), 0, 0);
        return 0;
    }
    if (!m_userConfig.LoadConfig(&m_config, &err)) {
        // A file that cannot be read (another account's, an I/O error) is
        // not damaged: resetting it would overwrite it, so the run stops.
        if (!ZRK_IsDamageError(err)) {
            // The last argument is 0 because the product configuration has already loaded by now,
            // so the advice about the folder is not given.
            ReportConfigFailure("user configuration file", m_userConfig.GetConfigFileName(), err, 0);
            return 0;
        }
        // Two messages: the console shows a line break inside a message as
        // "\x0A", like any control byte of a text from outside.
        REPORT(ZRK_LEVEL_WARNING, "User configuration file is corrupted.");
        REPORT(ZRK_LEVEL_WARNING, "Reseting the current user profile to the default configuration.");
        // The steps run in this order and stop at the first failure, so the file on disk is
        // overwritten only after a full set of defaults has been built in memory. A reset that
        // cannot be saved also ends the run.
        if (!m_userConfig.Init(&m_config, "") || !m_userConfig.InitDefConfig(&m_config) || !m_userConfig.SaveConfig()) {
            REPORT(ZRK_LEVEL_ERROR, "Unable to reset user configuration file.");
            return 0;
        }
    }
    // Shares of the user's share list that have a login of their own are
    // opened with it, inputs and -server alike.
    WPQ_SmbLogins::Instance().SetShareList(m_userConfig.GetNetShares());
    return 1;
}

// Does at most one action per call and returns its result, 1 or 0. The checks come in order of
// cost: the shape of the command line, then its options and values, and only then the
// configuration files, so a mistyped command line is refused before any of them is read or
// written.
int ZRK_Vandra::Run(int argc, char** argv)
{
    // 49 commands and the end mark.
    tagZRK_TOOL_COMMAND table[50];
    BuildCommandTable(table, sizeof table / sizeof table[0]);
    // The date is the day this source file was compiled, not the day of the run.
    printf("\nVandra Version %s (%s)\n\n", GetVersion(), __DATE__);
    // The GNU spellings users type (--help, -h, --version) name the
    // table's own options.
    std::vector<char*> words(argv, argv + argc);
    // Replaces pointers in the copied list only; the caller's argv keeps the words as typed. The
    // cast is there because ParseCommandLine takes plain char pointers.
    for (char*& word : words)
        word = const_cast<char*>(ZRK_VandraOptions::Canonical(word));
    // The words after -dir land in m_inputs, everything else in the option object, and both are
    // then checked together. A line that cannot be parsed gets the help; one that parses but fails
    // the check below gets only the reason.
    if (!ParseCommandLine(argc, words.data(), &m_inputs)) {
        ShowHelp();
        return 0;
    }
    // Nothing runs on a command line that holds an option or value the
    // program would otherwise drop or misread.
    std::string why;
    if (!ZRK_VandraOptions::Check(GetOptions(), &m_inputs, &why)) {
        Error("Invalid Command Line - %s\n", Shown(why.c_str()).c_str());
        return 0;
    }
    // Ends at the null handler, not at a count. The first option found returns from inside the
    // loop, so the code after it runs only when no command was given.
    for (const tagZRK_TOOL_COMMAND* entry = table; entry->handler; ++entry) {
        if (!IsOption(entry->name)) continue;
        // The help and the version need no configuration (and write none).
        const bool plain = entry->handler == &ZRK_Vandra::ShowHelp || entry->handler == &ZRK_Vandra::ShowVersion;
        // Handlers are compared, not names, so another option name for the help or the version
        // would be let through here as well. A failed load has already printed its reason.
        if (!plain && !LoadConfigurations()) return 0;
        // Read before the handler starts, because both the engine and the server requests take
        // their level from m_debugLevel.
        GetOptions()->GetField("debug", &m_debugLevel);
        // The debug level reaches the local engine too, not only the server.
        m_manager.SetDebugLevel(m_debugLevel);
        int ok = (this->*entry->handler)();
        // When standard output is a file or a pipe, the C library holds text back in its buffer;
        // this sends the command's output on before the caller goes ahead.
        fflush(stdout);
        return ok;
    }
    // Even without a command the configuration is loaded, so a first run can still make its files.
    // If that fails, its own message is the only one, and neither the error below nor the help is
    // shown.
    if (!LoadConfigurations()) return 0;
    // A command line that asks for nothing is a failure for the caller's script.
    Error("Invalid Command Line\n\n");
    ShowHelp();
    return 0;
}

// Falls back to defaultValue when the option is absent or its text does not fit in 260 bytes. A
// value that is present is converted as far as it is a number: "12abc" gives 12, while an empty
// value or one without leading digits gives 0 and not the default.
uint32_t ZRK_Vandra::GetOptionNumber(const char* name, uint32_t defaultValue)
{
    char text[260];
    if (!GetOption(name, text, sizeof text)) return defaultValue;
    return uint32_t(strtoul(text, nullptr, 10));
}
