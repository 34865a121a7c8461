// Local classification runs and their file actions.
#include "ZRK_Error.h"
#include "ZRK_Format.h"
#include "ZRK_ProcessStatus.h"
#include "ZRK_StopSignals.h"
#include "ZRK_String.h"
#include "ZRK_Vandra.h"
#include "ZRK_VandraSupport.h"
#include "base/WPQ_NetworkPath.h"
#include "commands/WPQ_Command.h"
#include "commands/ZRK_ClsCommand.h"
#include "commands/ZRK_CopyCommand.h"
#include "report/ZRK_ClsReport.h"
#include "report/ZRK_ClsResultsModule.h"
#include "scan/ZRK_FileScanner.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// Runs classification commands on this machine, with the file action that a command may carry. A
// command is built from the options or taken from a profile, ApplyClsOptions lays the command-line
// options over it, and its inputs come from the given directories or from the shares of network
// hosts. All paths end in ProcessCommand, once for all inputs or through RunOneInputEach once per
// input. It starts the shared m_manager, and WaitProcess then shows and saves the outcome. Options
// must be applied before ClassifyNetwork or ProcessCommand is called, as neither applies them.
int ZRK_Vandra::Classify()
{
    ZRK_ClsCommand command(&m_userConfig);
    command.SetName("File Classification");
    WPQ_Command::CopyInputs(command.GetInputs(), &m_inputs);
    if (IsOption("server") || IsOption("network")) {
        // The options apply to network runs as well: a link or copy asked for
        // with -server must run that action, not quietly classify only.
        if (!ApplyClsOptions(&command)) return 0;
        return ClassifyNetwork(&command);
    }
    return ClassifyInputs(&command);
}

// Chooses by the same two options as Classify. The given directories are passed on only for a
// local run; a network run takes its inputs from the shares it finds.
int ZRK_Vandra::Execute()
{
    if (IsOption("server") || IsOption("network")) return ExecuteProfileNetwork();
    return ExecuteProfile(&m_inputs);
}

// Changes only what an option asks for, so a profile keeps its own settings elsewhere. It returns
// 0 after a message at the first bad value, and the command may then be partly changed, so callers
// must not run it.
int ZRK_Vandra::ApplyClsOptions(ZRK_ClsCommand* command)
{
    uint32_t maxThreads = ZRK_VandraSupport::GetMaxProcThreads();
    // Starts from the command's own mode, so a profile that copies files still copies when no
    // action option is given.
    uint32_t kind = command->GetProcessMode();
    bool found = false;
    uint32_t actionCount = 0;
    const tagZRK_VANDRA_ACTION* actions = ZRK_VandraSupport::GetActionOptions(&actionCount);
    // The first action of the table that is present wins; further ones are ignored.
    for (uint32_t i = 0; i < actionCount && !found; ++i) {
        if (IsOption(actions[i].option)) {
            kind = actions[i].mode;
            found = true;
        }
    }
    char value[4096];
    if (found && kind == ZRK_PROCESS_EXECUTE) {
        // The size of 260 is a limit on the text, not the size of value, which is larger. A
        // command that does not fit is refused and not cut, since a cut command line could do
        // something else.
        if (!GetOption("classify_command", value, 260) || !command->SetActionValue(value)) {
            Error("The custom classification command is too long.\n");
            return 0;
        }
    }
    command->SetProcessMode(kind);
    // Every mode but plain classification needs an action value: the command line for an execute,
    // the output directory for the others. A profile that already holds one needs no -output, and
    // the option is not read then.
    if (kind != ZRK_PROCESS_CLASSIFY && !*command->GetActionValue()) {
        if (kind == ZRK_PROCESS_EXECUTE) {
            Error("Custom classification command is missing.\n");
            return 0;
        }
        if (!GetOption("output", value, sizeof value) || !*value) {
            Error("Output directory is missing.\n");
            return 0;
        }
        if (!command->SetActionValue(value)) {
            Error("Output directory name is too long.\n");
            return 0;
        }
    }
    if (GetOption("plugin", value, 260) && *value) {
        // The plugin is checked against the configured list now, so that a wrong name stops the
        // run before files are scanned.
        if (!m_userConfig.GetPluginList()->IsModuleExists(value)) {
            Error("Invalid plugin name - %s\n", Shown(value).c_str());
            return 0;
        }
        command->SetPluginName(value);
    }
    if (GetOption("perf", value, 260) && *value) {
        ZRK_VandraSupport::ToUpper(value);
        // Turns the word into a number, with 3 as the mark for an unknown one: "low" becomes LOW
        // and gives 2, while "fast" gives 3 and is refused below.
        uint32_t mode = strcmp(value, "FULL") == 0     ? 0
                        : strcmp(value, "MEDIUM") == 0 ? 1
                        : strcmp(value, "LOW") == 0    ? 2
                                                       : 3;
        if (mode == 3) {
            Error("The specified performance mode is invalid.\n");
            return 0;
        }
        command->SetPerfMode(mode);
    }
    if (GetOption("scan_mode", value, 260) && *value) {
        ZRK_VandraSupport::ToUpper(value);
        if (strcmp(value, "FT") != 0 && strcmp(value, "HP") != 0) {
            Error("The specified dir scan mode is invalid.\n");
            return 0;
        }
        // Only FT and HP get this far, so everything that is not FT is HP and gives 1.
        command->SetDirScanMode(strcmp(value, "FT") == 0 ? 0 : 1);
    }
    // Brings a thread count into the range from 1 to maxThreads. With a maximum of 8, 0 gives 1, 5
    // stays 5 and 20 gives 8.
    auto threads = [maxThreads](uint32_t n) { return n == 0 ? 1 : n > maxThreads ? maxThreads : n; };
    if (IsOption("scanners")) command->SetDirScanThreads(threads(GetOptionNumber("scanners", 0)));
    if (IsOption("streams")) command->SetStreamCount(threads(GetOptionNumber("streams", 0)));
    if (IsOption("show_users")) command->SetShowUsers(1);
    // The options add to the flags the command already has; there is none that removes DACL, SACL
    // or OWNER from a profile.
    uint32_t flags = command->GetCopyMetaData();
    if (IsOption("DACL")) flags |= ZRK_COPY_DACL;
    if (IsOption("SACL")) flags |= ZRK_COPY_SACL;
    if (IsOption("OWNER")) flags |= ZRK_COPY_OWNER;
    // The compressed flag follows the final mode in both directions. Clearing it matters for a
    // profile set up for a zip action that is now run with another one, which would otherwise keep
    // the flag.
    if (kind == ZRK_PROCESS_ZIP_COPY || kind == ZRK_PROCESS_ZIP_MOVE)
        flags |= ZRK_COPY_COMPRESSED;
    else
        flags &= ~uint32_t(ZRK_COPY_COMPRESSED);
    // The flags go to the embedded copy command, after the mode is settled, since the compressed
    // flag depends on it.
    command->GetCopyCommand()->SetCopyMetaData(flags);
    return 1;
}

// Runs the command once per input, so each input gets its own results and reports. Inputs that are
// missing are collected and fail the batch at the end; a run that fails, or a stop signal, ends it
// at once. On return the command's input list holds only the last input that was run.
int ZRK_Vandra::RunOneInputEach(ZRK_ClsCommand* command, ZRK_List<uint32_t>* inputs, const char* label)
{
    // A private copy: the command's own list is emptied between runs.
    std::vector<std::string> paths;
    for (auto* item = inputs->GetHead(); item; item = item->GetNext())
        paths.emplace_back(item->GetName());
    // An input that is not there stops only its own run: the others still
    // run, and the batch fails naming it at the end.
    std::vector<std::string> missing;
    for (size_t i = 0; i < paths.size(); ++i) {
        struct stat st;
        // A share is not a local path: its run tells what it cannot reach.
        if (!WPQ_NetworkPath::IsNetworkPath(paths[i].c_str()) && stat(paths[i].c_str(), &st) != 0) {
            // Saved at once because the printing below may change errno before strerror reads it.
            const int reason = errno;
            printf("%s: %s\n\n", label, Shown(paths[i].c_str()).c_str());
            Error("The input %s cannot be accessed (%s); the batch goes on.\n\n", Shown(paths[i].c_str()).c_str(),
                  strerror(reason));
            missing.push_back(paths[i]);
            continue;
        }
        // Without the clearing, each run would process the earlier inputs again: the third run
        // would cover three directories and not one.
        command->GetInputs()->Clear();
        command->AddInput(0, paths[i].c_str());
        printf("%s: %s\n\n", label, Shown(paths[i].c_str()).c_str());
        if (!ProcessCommand(command)) return 0;
        // Checked apart from the result, so that a stop request ends the whole batch even if the
        // interrupted run reported success.
        if (ZRK_StopSignals::Received()) return 0;
        // One second between runs, none after the last. A missing input skips the pause through
        // its continue above.
        if (i + 1 < paths.size()) usleep(1000 * 1000);
    }
    if (missing.empty()) return 1;
    Error("%zu input%s could not be accessed:\n", missing.size(), missing.size() == 1 ? "" : "s");
    for (const std::string& path : missing)
        Error("%s\n", Shown(path.c_str()).c_str());
    return 0;
}

// Expects the inputs to be in the command already and applies the options itself, so Classify must
// not do it before for a local run.
int ZRK_Vandra::ClassifyInputs(ZRK_ClsCommand* command)
{
    if (command->GetInputs()->Count() == 0) {
        Error("No input directories specified.\n");
        return 0;
    }
    if (!ApplyClsOptions(command)) return 0;
    if (!IsOption("batch")) return ProcessCommand(command);
    // RunOneInputEach clears the command's list as it goes, so it is handed a separate copy of the
    // inputs.
    ZRK_List<uint32_t> inputs;
    WPQ_Command::CopyInputs(&inputs, command->GetInputs());
    return RunOneInputEach(command, &inputs, "Processing Directory");
}

// Expects the options to be applied already. It gathers host names, lists the shares of each and
// makes them the command's inputs, replacing those it had. -network takes precedence when -server
// is given as well.
int ZRK_Vandra::ClassifyNetwork(ZRK_ClsCommand* command)
{
    std::string hosts;
    if (IsOption("network")) {
        std::vector<std::string> found;
        uint32_t err = 0;
        if (!ZRK_VandraSupport::EnumHosts(&found, &err)) {
            Error("Unable (%s) to enumerate hosts on the network.\n", ZRK_GetErrorDescr(err));
            return 0;
        }
        if (found.empty()) {
            Error("No servers detected on the network.\n");
            return 0;
        }
        for (const std::string& host : found) {
            std::string lower = ZRK_VandraSupport::ToLower(host);
            // The joined list has a fixed budget: hosts that do not fit are left out, never cut.
            if (hosts.size() + lower.size() + 1 >= 8192) break;
            hosts += (hosts.empty() ? "" : ";") + lower;
        }
    } else {
        char value[260];
        if (!GetOption("server", value, sizeof value) || !*value) {
            Error("Please, specify the server host name or an IP address.\n");
            return 0;
        }
        // The option may name several hosts; SplitHosts below takes this text and the joined list
        // alike.
        hosts = value;
    }
    printf("Detecting Available Network Shares ...\n\n");
    std::vector<std::string> shares;
    for (const std::string& host : ZRK_VandraSupport::SplitHosts(hosts.c_str())) {
        uint32_t err = 0;
        // The result is not tested, so a host that cannot be listed does not stop the others. Only
        // when no host gave a share does the run fail.
        ZRK_VandraSupport::EnumNetworkDrives(host.c_str(), &shares, &err);
    }
    if (shares.empty()) {
        Error("No Accessible Network Shares Detected\n\n");
        return 0;
    }
    printf("%zu - Accessible Network Share%s Detected:\n\n", shares.size(), shares.size() == 1 ? "" : "s");
    for (const std::string& share : shares)
        printf("%s\n", Shown(share.c_str()).c_str());
    printf("\n");
    command->GetInputs()->Clear();
    ZRK_List<uint32_t> inputs;
    for (const std::string& share : shares)
        inputs.AddItemToTail(0u, share.c_str());
    // Taken before the inputs are copied, as RunOneInputEach fills the command's list itself, one
    // share at a time.
    if (IsOption("batch")) return RunOneInputEach(command, &inputs, "Processing Network Share");
    WPQ_Command::CopyInputs(command->GetInputs(), &inputs);
    printf("Processing Network Shares:\n\n");
    for (const std::string& share : shares)
        printf("%s\n", Shown(share.c_str()).c_str());
    printf("\n");
    return ProcessCommand(command);
}

// The name is tried first as a profile of the configuration and then as the path of an exported
// profile. Given directories replace the profile's own, which are used only when none are given.
int ZRK_Vandra::ExecuteProfile(ZRK_List<uint32_t>* inputs)
{
    char name[260];
    if (!GetOption("execute", name, sizeof name) || !*name) {
        Error("Profile name is missing.\n");
        return 0;
    }
    ZRK_ClsCommand* command = nullptr;
    // Declared at function level because command may point to it until the end of the run; inside
    // the if block it would be gone too early.
    ZRK_ClsCommand imported(&m_userConfig);
    if (!m_userConfig.GetCommand(name, &command) || !command) {
        command = nullptr;
        // The file is tested first, so a plain misspelt profile name goes straight to the message
        // below without an import attempt.
        if (access(name, F_OK) == 0 && imported.ImportXml(&m_config, name)) command = &imported;
    }
    if (!command) {
        Error("Invalid profile name - %s\n", Shown(name).c_str());
        return 0;
    }
    if (!ApplyClsOptions(command)) return 0;
    if (IsOption("batch")) {
        // The batch falls back on the profile's own inputs when none were given.
        if (inputs->Count() == 0) WPQ_Command::CopyInputs(inputs, command->GetInputs());
        return RunOneInputEach(command, inputs, "Processing Directory");
    }
    // An empty list is not copied, since that would wipe the inputs stored in the profile.
    if (inputs->Count() != 0) WPQ_Command::CopyInputs(command->GetInputs(), inputs);
    return ProcessCommand(command);
}

// Looks the name up in the configuration only; unlike ExecuteProfile it does not try it as a file.
// The profile's own inputs are replaced by the shares that ClassifyNetwork finds.
int ZRK_Vandra::ExecuteProfileNetwork()
{
    char name[260];
    if (!GetOption("execute", name, sizeof name) || !*name) {
        Error("Profile name is missing.\n");
        return 0;
    }
    ZRK_ClsCommand* command = nullptr;
    if (!m_userConfig.GetCommand(name, &command) || !command) {
        Error("Invalid profile name - %s\n", Shown(name).c_str());
        return 0;
    }
    if (!ApplyClsOptions(command)) return 0;
    return ClassifyNetwork(command);
}

// Prepares the shared manager and runs the command to its end. It may be called repeatedly, as the
// batch loop does, so what belongs to a single run is set anew each time.
int ZRK_Vandra::ProcessCommand(ZRK_ClsCommand* command)
{
    uint32_t flags = command->GetCopyMetaData();
    if (flags & (ZRK_COPY_OWNER | ZRK_COPY_DACL | ZRK_COPY_SACL)) {
        uint32_t err = 0;
        // Copying owners and access lists usually needs more rights than reading files. The result
        // is not tested: the run goes on even if the rights could not be raised.
        ZRK_VandraSupport::ElevatePermissions(flags, &err);
    }
    m_manager.SetWalkOptions(m_userConfig.GetWalkOptions());
    // Forgets the outcome of the previous run's save, which in a batch would otherwise be there
    // still when this run ends.
    m_commandSave = kNoCommandSave;
    // The saver has to be in place before the manager starts. It captures this, so it can be
    // called only while this object exists.
    m_manager.SetReportSaver([this](const ZRK_ClsCommand& run, ZRK_ClsReport* report, std::string* where,
                                    std::string* why) { return SaveCommandReport(run, report, where, why); });
    if (!m_manager.Init(command) || !m_manager.StartProcess()) return 0;
    return WaitProcess();
}

// The manager ran the command's file action as the last stage of the run;
// this tells how it went. Files the scan or the action could not process
// fail the run, so that scripts never take a partial action for a whole one.
int ZRK_Vandra::ReportAction()
{
    ZRK_ClsCommand* command = m_manager.GetClsCommand();
    // Only a full completion counts. A run that completed with errors is reported as a failure
    // here.
    if (m_manager.GetProcessStatus() != ZRK_STATUS_COMPLETED) {
        Error("The file action (%s) could not process every file.\n", command->GetProcessModeName());
        return 0;
    }
    printf("File action (%s) completed.\n", command->GetProcessModeName());
    return 1;
}

// Waits for the started run, shows its results and settles the return value. ok starts at 1 and
// each failing stage only lowers it, so a later success cannot hide an earlier failure, and the
// remaining output is still printed.
int ZRK_Vandra::WaitProcess()
{
    // If the wait itself fails, nothing is shown or saved, since there may be no complete results.
    if (!DoProcess(&m_manager)) return 0;
    ShowResults(m_manager.GetResults());
    int ok = 1;
    ZRK_ClsCommand* command = m_manager.GetClsCommand();
    if (command->GetProcessMode() == ZRK_PROCESS_CLASSIFY) {
        if (!IsOption("no_results")) ShowClsResults(m_manager.GetClsReport());
        // A save that was asked for and failed fails the run: scripts must not
        // take a missing report for a saved one.
        // A run with nothing to report saves nothing: a script (cron) that
        // keeps only standard error learns that too.
        if (ZRK_VandraSupport::HasSaveOption(GetOptions())) {
            if (m_manager.GetProcessedFiles() == 0)
                Error("\nNo report saved: the run found no file to classify in its inputs.\n");
            else if (!SaveReports())
                ok = 0;
        }
    } else if (m_manager.GetProcessedFiles() != 0) {
        // An action run is judged by ReportAction in place of the results table and the save
        // options. With no file processed there is no action to report, and ok keeps its value.
        ok = ReportAction();
    }
    // The command's own save after every run: a failed one fails the run too.
    if (!PrintCommandSave()) ok = 0;
    if (m_manager.GetProcessLog()->GetErrorCount() != 0) ShowProcessErrors(m_manager.GetProcessLog());
    char path[260];
    // Done after every kind of run, as it needs only the classes in the report and not the action.
    if (GetOption("exp_uns", path, sizeof path) && *path)
        ExportUnknownExtensions(m_manager.GetClsReport()->GetResultsModule(), path);
    printf("\n");
    return ok;
}

int ZRK_Vandra::ShowClsResults(ZRK_ClsReport* report)
{
    return ZRK_VandraSupport::PrintResultsTable(report);
}

// Writes one class rule for each unknown class, taking the extension from the first file of that
// class. The text is built whole in memory and written at the end, so an error on the way leaves
// no half-written file.
int ZRK_Vandra::ExportUnknownExtensions(ZRK_ClsResultsModule* module, const char* path)
{
    const char* name = "Unknown Files";
    ZRK_ClsResultsGroup* group = nullptr;
    if (!module->GetGroup(name, &group) || !group) {
        Error("Unable to access '%s' class group\n", name);
        return 0;
    }
    // Having no unknown files is a good result, so it returns 1; no file is written then.
    if (group->GetClassCount() == 0) {
        printf("%s class group is empty\n", name);
        return 1;
    }
    printf("\nExporting %u unknown classes...\n\n", group->GetClassCount());
    std::string text;
    for (auto* item = group->GetClassList()->GetHead(); item; item = item->GetNext()) {
        ZRK_ClsResultsClass* cls = item->GetValue();
        // Classes without a file pool have no file name to take an extension from.
        if (!cls || !cls->GetFilePool()) continue;
        tagWPQ_FILE_EX* entry = nullptr;
        // Item 0 stands for the whole class, so the classes of this group are expected to hold
        // files of one extension each.
        if (!cls->GetFilePool()->GetFileItem(0, &entry) || !entry) {
            Error("Cannot access first file in - %s\n", Shown(cls->GetClassName()).c_str());
            return 0;
        }
        // Put in upper case so that the rules come out uniform, however the files on disk are
        // written.
        std::string extension = ZRK_VandraSupport::ToUpper(ZRK_VandraSupport::GetExtension(entry->fileName));
        printf("%s\n", Shown(entry->fileName).c_str());
        // Names come from the disk: quoted for XML so the rule file stays well-formed.
        text += "<class name='" + ZRK_VandraSupport::EscapeXml(cls->GetClassName()) + "'>\n";
        text += "\t<rule>EXTENSION = " + ZRK_VandraSupport::EscapeXml(extension.c_str()) + "</rule>\n";
        text += "</class>\n\n";
    }
    uint32_t err = 0;
    // The target file is touched only here, after all the rules have been collected.
    if (!ZRK_VandraSupport::WriteWholeFile(path, text, &err)) {
        Error("Cannot create file - %s\n", Shown(path).c_str());
        return 0;
    }
    return 1;
}
