// Server administration: the connection and login, the server's status and
// debug log, and its classification commands.
#include "ZRK_Error.h"
#include "ZRK_Format.h"
#include "ZRK_ProcessStatus.h"
#include "ZRK_Report.h"
#include "ZRK_ServerLogin.h"
#include "ZRK_String.h"
#include "ZRK_Vandra.h"
#include "ZRK_VandraServerKit.h"
#include "commands/WPQ_Command.h"
#include "commands/ZRK_ClsCommand.h"
#include "jobs/ZRK_DebugLog.h"
#include "protocol/ZRK_VandraInterface.h"
#include "report/ZRK_ClsReport.h"
#include "run/ZRK_ProcessLog.h"
#include "run/ZRK_ProcessOp.h"

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace
{

#define REPORT(level, ...) ZRK_GetReportFunction("ZRK_Vandra", __LINE__)(level, __VA_ARGS__)
// Takes a level and a printf-style message; the source label and the line number of the call go to
// ZRK_GetReportFunction, whose result is then called with the message. A report therefore names
// the line where the macro stands, so wrapping it in a helper function would make every report
// name the helper's line.
#define REPORT_SRV(level, ...) ZRK_GetReportFunction("ZRK_VandraSrv", __LINE__)(level, __VA_ARGS__)

// Marks "no task". OpenServerCommand sets it before it asks the server, and ControlTask sends no
// request while the id still has this value. Task 0 is not treated as missing.
constexpr uint32_t kNoTask = 0xFFFFFFFF;
// The connect time-out of the tool's connections, in ms.
constexpr uint32_t kConnectLimit = 1000;

// A paused run counts as under way as well: StartServerCommand will not start a second run over it
// and ServerDeleteCommand will not delete its command.
int IsRunning(uint32_t status)
{
    return status == ZRK_STATUS_RUNNING || status == ZRK_STATUS_PAUSED;
}

// Prints the fields of a status object as name/value lines of the given form.
void PrintFields(ZRK_ConfigObj* object, const char* format)
{
    // The format is applied once per field and must take exactly two strings, name then value.
    for (uint32_t i = 0; i < object->GetFieldCount(); ++i) {
        ZRK_Field* field = nullptr;
        // A field that cannot be read, or that is itself an object, is skipped and the listing
        // goes on, so nested objects do not appear in the output.
        if (!object->GetFieldByIndex(i, &field) || !field || field->AsConfigObj()) continue;
        // The strings Shown returns live until the end of this whole call, which keeps both
        // c_str() pointers valid for printf. A null value is printed as an empty one.
        printf(format, ZRK_CmdTool::Shown(field->GetName()).c_str(),
               ZRK_CmdTool::Shown(field->GetValue() ? field->GetValue() : "").c_str());
    }
}

} // namespace

// Goes through port, login data, connect, login and server information in that order, and returns
// at the first step that fails. The caller's pointer is cleared first and set only at the very
// end, so after a 0 it is null and there is nothing to delete.
int ZRK_Vandra::ConnectServer(ZRK_VandraInterface** connection)
{
    *connection = nullptr;
    ZRK_ServerLogin login;
    // The user's configuration wins when its port is not 0; otherwise the port of the tool's
    // configuration is taken. The result is handed to Prepare, and the messages below print the
    // port the login object reports.
    uint16_t port =
        m_userConfig.GetConnectControlPort() ? m_userConfig.GetConnectControlPort() : m_config.GetControlPort();
    if (!login.Prepare(this, port)) return 0;
    // Held by a unique_ptr until every step has passed, so each early return below also deletes
    // the client.
    auto client = std::make_unique<ZRK_VandraInterface>();
    uint32_t err = 0;
    if (!login.GetRoute().Connect(client.get(), kConnectLimit, &err)) {
        char where[4400];
        // A local connection is named by its socket, another by host and port. A host that
        // contains a colon gets brackets to keep the port apart: "::1" with port 7000 gives
        // "[::1]:7000", while "alpha" gives "alpha:7000".
        if (login.IsLocal())
            snprintf(where, sizeof where, "%s", login.GetSocket());
        else
            snprintf(where, sizeof where, strchr(login.GetHost(), ':') ? "[%s]:%u" : "%s:%u", login.GetHost(),
                     unsigned(login.GetPort()));
        Error("\nCannot connect to Vandra Server @ %s%s\n", login.IsLocal() ? "local:" : "", Shown(where).c_str());
        Error("Reason: %s.\n", ZRK_ServerLogin::DescribeFailure(where, err).c_str());
        return 0;
    }
    uint32_t status = 0, userId = 0, permissions = 0;
    // Two outcomes are kept apart: a 0 from Login means the login could not be carried out, while
    // a login that was carried out still has to bring back status 1 to be accepted.
    if (!login.GetRoute().Login(client.get(), login.GetPassword(), &status, &userId, &permissions)) {
        Error("\nCannot login to Vandra Server - %s@%s\n", Shown(login.GetUser()).c_str(),
              Shown(login.IsLocal() ? "local" : login.GetHost()).c_str());
        return 0;
    }
    if (status != 1) {
        REPORT_SRV(ZRK_LEVEL_ERROR, "Vandra Server authentication failed.");
        REPORT_SRV(ZRK_LEVEL_ERROR, "Please, login with a valid user name and password.");
        return 0;
    }
    uint32_t productType = 0;
    char version[260] = "", host[260] = "";
    // The last condition for success: a server that accepts the login but does not answer this
    // request gives no connection. Of the three values only the version is printed.
    if (!client->GetServerInfo(&productType, version, host)) {
        REPORT_SRV(ZRK_LEVEL_ERROR, "Cannot get Vandra Server info");
        return 0;
    }
    printf("Connected To: Vandra Server v%s\n\n", Shown(version).c_str());
    *connection = client.release();
    return 1;
}

// Builds the whole line in a fixed buffer, where text beyond 8191 characters is cut off, and
// always returns 0 so that a handler can report and leave in one statement.
int ZRK_Vandra::RequestFailed(ZRK_VandraInterface* connection, const char* format, ...)
{
    char line[8192];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    // The line is already formatted and goes out through "%s"; passed as the format itself, a
    // command name such as "50%d" would be read as a conversion.
    Error("%s", line);
    // The reason is taken from the connection, so call this right after the failed request and
    // before sending another one. An empty reason prints no second line.
    const char* reason = connection->GetServerError();
    if (*reason) Error("Vandra Server: %s\n", Shown(reason).c_str());
    return 0;
}

int ZRK_Vandra::GetCommandName(const char* option, char* name)
{
    // The buffer must hold at least 260 bytes, since only a bare pointer arrives here. The order
    // of the tests matters: callers pass uninitialised arrays, and the first character is looked
    // at only once GetOption has succeeded.
    if (!GetOption(option, name, 260) || !*name) {
        Error("\nCommand name is missing.\n");
        return 0;
    }
    return 1;
}

int ZRK_Vandra::ReadCommandStatus(ZRK_VandraInterface* connection, const char* name, uint32_t* status, uint32_t* taskId)
{
    if (connection->GetCommandStatus(name, status, taskId)) return 1;
    return RequestFailed(connection, "Cannot get command status.\n");
}

// The name is checked before connecting, so a missing one costs no login. Status and task get
// known values before the query; the connection belongs to the caller and stays open for the
// requests that follow.
int ZRK_Vandra::OpenServerCommand(const char* option, char* name, Connection* connection, uint32_t* status,
                                  uint32_t* taskId)
{
    if (!GetCommandName(option, name)) return 0;
    *connection = Connect(this);
    *status = 0;
    *taskId = kNoTask;
    // The dereference relies on the left test: without a connection the status is not asked for,
    // and the result is 0.
    return *connection && ReadCommandStatus(connection->get(), name, status, taskId);
}

// Decides on the status the caller read earlier and does not ask again, so call it straight after
// OpenServerCommand. On success the task id of the new run is in taskId.
int ZRK_Vandra::StartServerCommand(ZRK_VandraInterface* connection, const char* name, uint32_t status,
                                   uint32_t startMode, uint32_t* taskId)
{
    if (IsRunning(status)) {
        Error("%s - command is already running.\n", Shown(name).c_str());
        return 0;
    }
    if (!connection->StartCommand(name, startMode, m_debugLevel, taskId))
        return RequestFailed(connection, "Unable to start command: %s\n", Shown(name).c_str());
    printf("%s - command started.\n\n", Shown(name).c_str());
    return 1;
}

// The width only selects one of two fixed formats: 20 gives the narrow name column, any other
// value the 28-character one. A new width needs a format of its own here.
int ZRK_Vandra::ShowServerStatus(int width)
{
    Connection connection = Connect(this);
    if (!connection) return 0;
    ZRK_ConfigObj* status = nullptr;
    if (!connection->GetStatusObj(&status)) return RequestFailed(connection.get(), "Cannot get server status.\n");
    // The status object is the caller's to delete; taking it over here frees it on return, after
    // the fields are printed.
    std::unique_ptr<ZRK_ConfigObj> owned(status);
    PrintFields(status, width == 20 ? "%-20s %s\n" : "%-28s %s\n");
    return 1;
}

// Shows the same status object as ServerStatus; the two differ only in the width of the name
// column.
int ZRK_Vandra::ServerAbout()
{
    return ShowServerStatus(20);
}

int ZRK_Vandra::ServerStatus()
{
    return ShowServerStatus(28);
}

int ZRK_Vandra::ServerDebugLog()
{
    Connection connection = Connect(this);
    if (!connection) return 0;
    ZRK_DebugLog log(1000);
    uint32_t session = 0;
    if (!connection->GetDebugLog(0xFFFFFFFF, 0xFFFFFFFF, &session, &log))
        return RequestFailed(connection.get(), "Cannot get server debug log.\n");
    // The heading is printed only once the log has arrived, so a failed request leaves standard
    // output without an empty section.
    printf("Server Debug Log:\n\n");
    log.Show();
    return 1;
}

int ZRK_Vandra::ServerClearDebugLog()
{
    Connection connection = Connect(this);
    if (!connection) return 0;
    // Success prints nothing beyond the connection line; the return value tells the caller that
    // the log was cleared.
    if (!connection->ClearDebugLog()) return RequestFailed(connection.get(), "Cannot clear server debug log.\n");
    return 1;
}

int ZRK_Vandra::ServerShowCommands()
{
    Connection connection = Connect(this);
    if (!connection) return 0;
    uint32_t count = 0;
    if (!connection->GetCommandCount(&count))
        return RequestFailed(connection.get(), "Cannot get the number of commands.\n");
    // An empty list is a normal answer and counts as success.
    if (count == 0) {
        printf("No file classification commands configured.\n\n");
        return 1;
    }
    printf("%ld File Classification Command%s:\n\n", long(count), count == 1 ? "" : "s");
    for (uint32_t i = 0; i < count; ++i) {
        char name[260] = "", shortName[260] = "";
        uint32_t status = 0;
        // Commands are fetched one at a time by index against the count read before. A failure
        // part way ends the handler with 0, with the earlier lines already printed.
        if (!connection->GetCommandInfo(i, name, &status))
            return RequestFailed(connection.get(), "Cannot get command %lu.\n", static_cast<unsigned long>(i));
        // The limit of 36 stays under the 40-character column below, which keeps the status column
        // aligned for long names.
        ZRK_BuildShortName(name, 36, shortName, sizeof shortName);
        printf("%-40s %-10s\n", Shown(shortName).c_str(), GetStatusDescription(status));
    }
    return 1;
}

// Name and inputs are checked before connecting. The command is then made in two stages: it is
// added by name alone, then read back, given the inputs and written again.
int ZRK_Vandra::ServerAddCommand()
{
    char name[260];
    if (!GetCommandName("server_add_command", name)) return 0;
    if (m_inputs.Count() == 0) {
        Error("No input directories specified.\n");
        return 0;
    }
    Connection connection = Connect(this);
    if (!connection) return 0;
    uint32_t exists = 0, id = 0;
    if (!connection->IsCommandExists(name, &exists, &id))
        return RequestFailed(connection.get(), "Cannot check command status.\n");
    if (exists == 1) {
        Error("%s - command already exists.\n", Shown(name).c_str());
        return 0;
    }
    if (!connection->AddCommand(name)) return RequestFailed(connection.get(), "Cannot add command\n");
    // A command half made is taken back: it would run with no inputs.
    ZRK_ClsCommand command(&m_userConfig);
    // Reading the new command back first means that SetCommand returns it with the settings the
    // server gave it, and only the inputs are replaced here.
    if (!connection->GetCommand(name, &command)) {
        RequestFailed(connection.get(), "Cannot access command\n");
        // The refusal is printed before this request, so the reason shown belongs to the step that
        // failed. The result of the delete is not checked, as the handler fails either way.
        connection->DeleteCommand(name);
        return 0;
    }
    // The command is sent only when the inputs were copied; either failure leads to the same
    // removal.
    if (!WPQ_Command::CopyInputs(command.GetInputs(), &m_inputs) || !connection->SetCommand(name, &command)) {
        RequestFailed(connection.get(), "Cannot update command\n");
        connection->DeleteCommand(name);
        return 0;
    }
    printf("%s - command added.\n", Shown(name).c_str());
    return 1;
}

int ZRK_Vandra::ServerCommandStatus()
{
    char name[260];
    Connection connection;
    uint32_t status = 0, task = kNoTask;
    if (!OpenServerCommand("server_command_status", name, &connection, &status, &task)) return 0;
    printf("%s - command is - %s\n\n", Shown(name).c_str(), GetStatusDescription(status));
    return 1;
}

int ZRK_Vandra::ServerCommandDebugStatus()
{
    char name[260];
    // Goes without OpenServerCommand because the command's ordinary status and task are not needed
    // for this request.
    if (!GetCommandName("server_command_debug_status", name)) return 0;
    Connection connection = Connect(this);
    if (!connection) return 0;
    ZRK_ConfigObj* status = nullptr;
    if (!connection->GetCommandDebugStatus(name, &status))
        return RequestFailed(connection.get(), "Cannot get command debug status.\n");
    std::unique_ptr<ZRK_ConfigObj> owned(status);
    PrintFields(status, "%-20s: %s\n");
    return 1;
}

int ZRK_Vandra::ServerStartCommand()
{
    char name[260];
    Connection connection;
    uint32_t status = 0, task = kNoTask;
    // Returns as soon as the server has accepted the start, without waiting for the run;
    // ServerExecuteCommand is the variant that waits. The start mode is 1 with -active and 0
    // without it.
    return OpenServerCommand("server_start_command", name, &connection, &status, &task) &&
           StartServerCommand(connection.get(), name, status, IsOption("active") ? 1 : 0, &task);
}

// The two statuses are alternatives; a caller that accepts just one passes it twice. Both done and
// failed are used as printf formats and must contain exactly one %s, for the command's name.
int ZRK_Vandra::ControlTask(const char* option, uint32_t status1, uint32_t status2,
                            int (ZRK_VandraInterface::*request)(uint32_t), const char* done, const char* failed)
{
    char name[260];
    Connection connection;
    uint32_t status = 0, task = kNoTask;
    if (!OpenServerCommand(option, name, &connection, &status, &task)) return 0;
    // An accepted status alone is not enough, as the request is addressed to a task id. Pausing a
    // command that is already paused, for example, matches neither status and ends here without a
    // request.
    if ((status != status1 && status != status2) || task == kNoTask) {
        Error("%s - command is not active.\n", Shown(name).c_str());
        return 0;
    }
    if (!(connection.get()->*request)(task)) return RequestFailed(connection.get(), failed, Shown(name).c_str());
    printf(done, Shown(name).c_str());
    return 1;
}

int ZRK_Vandra::ServerPauseCommand()
{
    return ControlTask("server_pause_command", ZRK_STATUS_RUNNING, ZRK_STATUS_RUNNING, &ZRK_VandraInterface::PauseTask,
                       "%s - command paused.\n\n", "Unable to pause command - %s\n");
}

int ZRK_Vandra::ServerResumeCommand()
{
    return ControlTask("server_resume_command", ZRK_STATUS_PAUSED, ZRK_STATUS_PAUSED, &ZRK_VandraInterface::ResumeTask,
                       "%s - command resumed.\n\n", "Unable to resume command - %s\n");
}

int ZRK_Vandra::ServerStopCommand()
{
    // Both statuses are given so that a paused run can be stopped without resuming it first.
    return ControlTask("server_stop_command", ZRK_STATUS_RUNNING, ZRK_STATUS_PAUSED, &ZRK_VandraInterface::StopTask,
                       "%s - command stopped.\n\n", "Unable to stop command: %s\n");
}

int ZRK_Vandra::ServerExecuteCommand()
{
    char name[260];
    Connection connection;
    uint32_t status = 0, task = kNoTask;
    // Start mode 1 is fixed here, whether or not -active was given.
    if (!OpenServerCommand("server_execute_command", name, &connection, &status, &task) ||
        !StartServerCommand(connection.get(), name, status, 1, &task))
        return 0;
    printf("Please Wait, Operation in Progress ... ");
    // The text has no line end, so without the flush it could stay in the buffer until the run is
    // over.
    fflush(stdout);
    // A run that waits for a free slot (pending) has not ended yet; a paused
    // one ends the wait, as does any end of the run.
    do {
        // The wait comes before each query, which limits the polling to about ten requests a
        // second.
        usleep(100 * 1000);
        // A failed query ends the handler at once with 0; the run on the server is not stopped by
        // that.
        if (!ReadCommandStatus(connection.get(), name, &status, &task)) return 0;
    } while (status == ZRK_STATUS_RUNNING || status == ZRK_STATUS_PENDING);
    // Only the completed status counts as success; each other status that ends the loop prints
    // "Error" and makes the handler return 0.
    const int ok = status == ZRK_STATUS_COMPLETED;
    printf("%s.\n\n", ok ? "Ok" : "Error");
    // A run that did not complete says why: the errors its log kept.
    if (!ok) ShowRunErrors(connection.get(), name);
    ZRK_ConfigObj results("Results");
    if (!connection->GetCommandResults(name, &results))
        return RequestFailed(connection.get(), "Cannot get command results.\n");
    // Results and report are fetched and shown for an unsuccessful run too, so the final status
    // message and the return value come after them.
    ShowResults(&results);
    ZRK_ClsReport report(&m_config, &m_userConfig);
    if (!connection->GetCommandReport(name, &report))
        return RequestFailed(connection.get(), "Cannot get command report.\n");
    ShowClsResults(&report);
    // A run that did not complete is a failure for the caller's script,
    // after its results were shown.
    if (!ok) Error("\n%s - the command ended with the status %s.\n", Shown(name).c_str(), GetStatusDescription(status));
    return ok;
}

void ZRK_Vandra::ShowRunErrors(ZRK_VandraInterface* connection, const char* name)
{
    ZRK_ProcessLog log(1000);
    // A log that cannot be read or is empty is passed over silently: the run's failure has already
    // been printed, and the caller goes on to the results.
    if (!connection->GetCommandErrors(name, &log) || !log.GetOperationList()->GetHead()) return;
    Error("%s - the run's errors:\n", Shown(name).c_str());
    for (auto* item = log.GetOperationList()->GetHead(); item; item = item->GetNext())
        if (const ZRK_ProcessOp* op = item->GetValue())
            Error("  %s: %s\n", Shown(op->GetName()).c_str(), Shown(op->GetDescription()).c_str());
    printf("\n");
}

int ZRK_Vandra::ServerDeleteCommand()
{
    char name[260];
    Connection connection;
    uint32_t status = 0, task = kNoTask;
    if (!OpenServerCommand("server_delete_command", name, &connection, &status, &task)) return 0;
    // A running or paused command has to be stopped first; the delete request is not sent for it.
    if (IsRunning(status)) {
        Error("%s - command is active.\n", Shown(name).c_str());
        return 0;
    }
    if (!connection->DeleteCommand(name))
        return RequestFailed(connection.get(), "Unable to delete command: %s\n", Shown(name).c_str());
    printf("%s - command deleted.\n\n", Shown(name).c_str());
    return 1;
}
