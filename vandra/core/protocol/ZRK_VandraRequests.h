/*
 * Turns one list of rows into code by the preprocessor: ZRK_VANDRA_REQUESTS applies the macro it
 * is handed to each row, and that macro decides what the row becomes. The fields arrive as the
 * variadic tail, each a parenthesised triple, and ZRK_VANDRA_FIELDS walks them, calling a
 * per-field macro on each triple. That macro picks the type and argument, the argument name alone
 * or the wire name, so signatures, forwarded arguments and message names follow the same row
 * order. The walk relies on __VA_OPT__, so the header needs a C++20 preprocessor.
 */
#pragma once
// The one table of the control protocol's requests. Each row names a request
// (its message, its operation and its handler), the guard the server checks
// first and the request's fields in order:
//
//   R(Name, login, permission, (kind, WireName, argName)...)
//
// login: NONE (answered on any connection) or LOGIN (a logged-in session
// only); permission: the ZRK_UserPermission bit the session's user needs on
// top (0: none). docs/GUARDS.md shows the guards to administrators and
// the test VandrasGuards.DocumentShowsTheTable keeps it equal to this table.
//
// Field kinds, inputs then outputs, and the argument each is in the
// operation: InU32 (uint32_t), InText (const char*, refused by the server
// beyond 260 bytes), InPath (the same within a path's 4096), InObj
// (ZRK_ConfigObj*, lent for the exchange), OutU32 (uint32_t*), OutU64
// (uint64_t*), OutText (char* of 260 bytes), OutObj (ZRK_ConfigObj** handed to
// the caller on success). WireName is the field's name in the message.
//
// Everything that lists the requests is made from this table: the operations
// of ZRK_VandraVirtual and their overrides (client, server agent, test
// sessions), the client's exchanges and the server's handlers
// (ZRK_VandraClient.cpp, ZRK_VandraServer.cpp), the guard table
// (ZRK_VandraGuards.cpp), the request fuzzer's list and the tests that walk
// every request. A new request is a row here and its body in the agent
// (vandra/vandras/ZRK_VandraAgent<Family>.cpp), plus its row in
// docs/GUARDS.md. Never reorder or rename a field: its name and order are
// what goes over the wire (tests/data/request_wire.txt keeps the bytes).
#include <cstdint>

// A declaration is enough here, because the field kinds only lead to ZRK_ConfigObj* and
// ZRK_ConfigObj**. Code that reads or frees such an object needs the full class from
// ZRK_ConfigObj.h.
class ZRK_ConfigObj;

// clang-format off
#define ZRK_VANDRA_REQUESTS(R) \
    /* Server status, configuration and control. */ \
    R(GetDebugLog, LOGIN, 0, (InU32, LastMessageId, lastMessageId), (InU32, Count, count), \
        (OutU32, LogSessionId, logSessionId), (OutObj, DebugLogObj, debugLogObj)) \
    R(ClearDebugLog, LOGIN, ZRK_PERMISSION_MANAGE_SERVER) \
    R(LoginEx2, NONE, 0, (InObj, LoginData, loginData), (OutObj, LoginResults, loginResults)) \
    R(GetStatus, NONE, 0, (OutU32, Status, status)) \
    R(GetStatusObj, LOGIN, 0, (OutObj, StatusObj, statusObj)) \
    R(GetStatusEx, LOGIN, 0, (OutObj, ServerStatus, serverStatus), (OutObj, CommandsStatus, commandsStatus), \
        (OutObj, MonitorsStatus, monitorsStatus)) \
    R(GetServerInfo, NONE, 0, (OutU32, ServerProductType, serverProductType), \
        (OutText, ServerVersion, serverVersion), (OutText, ServerHostName, serverHostName)) \
    R(GetServerInfoEx, NONE, 0, (OutU32, ServerProductType, serverProductType), \
        (OutText, ServerVersion, serverVersion), (OutText, ServerHostName, serverHostName), \
        (OutU32, EnableOsLogon, enableOsLogon), (OutU32, ServerLogonMode, serverLogonMode)) \
    R(GetServerCounters, LOGIN, 0, (OutU32, TotalErrors, totalErrors), (OutU32, TotalFiles, totalFiles), \
        (OutU64, TotalSpace, totalSpace)) \
    R(GetServiceInfo, LOGIN, 0, (OutText, ServiceHostName, serviceHostName), \
        (OutText, ServiceUserName, serviceUserName)) \
    R(ResetTasksStatistics, LOGIN, ZRK_PERMISSION_MANAGE_SERVER) \
    R(GetProductConfig, LOGIN, 0, (OutObj, Config, config)) \
    R(SetProductConfig, LOGIN, ZRK_PERMISSION_MODIFY_CONFIG, (InObj, Config, config)) \
    R(GetUserConfig, LOGIN, 0, (OutObj, Config, config)) \
    R(SetUserConfig, LOGIN, ZRK_PERMISSION_MODIFY_CONFIG, (InObj, Config, config), (InU32, Flags, flags)) \
    R(GetCustomRulesObj, LOGIN, 0, (OutObj, RuleSetObj, ruleSetObj)) \
    R(SetCustomRulesObj, LOGIN, ZRK_PERMISSION_MANAGE_SERVER, (InObj, RuleSetObj, ruleSetObj)) \
    R(SetupSmtpServer, LOGIN, ZRK_PERMISSION_MANAGE_SERVER, (InText, ServerName, serverName), \
        (InText, UserName, userName), (InText, Password, password), (InText, SourceAddress, sourceAddress), \
        (InU32, Port, port), (InU32, ConnectMode, connectMode), (InU32, SecureConnect, secureConnect), \
        (InU32, DoLogin, doLogin), (InU32, DoVerify, doVerify), (OutU32, Status, status)) \
    R(GetSmtpServerSetup, LOGIN, 0, (OutObj, ConfigObj, configObj)) \
    R(TestSmtpServer, LOGIN, 0, (OutU32, Status, status)) \
    R(StopServer, LOGIN, ZRK_PERMISSION_MANAGE_SERVER) \
    R(RestartServer, LOGIN, ZRK_PERMISSION_MANAGE_SERVER) \
    R(Suspend, LOGIN, ZRK_PERMISSION_MANAGE_SERVER) \
    R(StartWebServer, LOGIN, ZRK_PERMISSION_MANAGE_SERVER) \
    R(StopWebServer, LOGIN, ZRK_PERMISSION_MANAGE_SERVER) \
    R(GetDiskVolumeList, LOGIN, 0, (OutObj, DiskListObj, diskListObj)) \
    R(GetDirectory, LOGIN, ZRK_PERMISSION_MODIFY_COMMANDS, (InPath, Path, path), (InText, Filter, filter), \
        (InU32, Flags, flags), (InU32, Level, level), (InU32, UpdateAttributes, updateAttributes), \
        (OutU32, StatusCode, statusCode), (OutObj, DirectoryObj, directoryObj)) \
    /* Commands and tasks. */ \
    R(GetCommandCount, LOGIN, 0, (OutU32, CommandCount, commandCount)) \
    R(GetCommandInfo, LOGIN, 0, (InU32, Index, index), (OutText, Name, name), (OutU32, Status, status)) \
    R(GetCommandStatus, LOGIN, 0, (InText, Name, name), (OutU32, Status, status), (OutU32, TaskId, taskId)) \
    R(GetCommandStatusEx, LOGIN, 0, (InText, Name, name), (OutU32, Status, status), \
        (OutU32, LastTaskId, lastTaskId), (OutU32, LastReportId, lastReportId), (OutU32, TotalFiles, totalFiles), \
        (OutU32, ErrorCount, errorCount)) \
    R(GetCommandStatusFull, LOGIN, 0, (InText, Name, name), (OutU32, Status, status), \
        (OutU32, LastTaskId, lastTaskId), (OutU32, LastReportId, lastReportId), (OutU32, TotalFiles, totalFiles), \
        (OutU32, ErrorCount, errorCount), (OutU32, PerfMode, perfMode), (OutObj, StatusList, statusList)) \
    R(GetCommandDebugStatus, LOGIN, 0, (InText, Name, name), (OutObj, StatusObj, statusObj)) \
    R(IsCommandExists, LOGIN, 0, (InText, Name, name), (OutU32, Status, status), (OutU32, CommandId, commandId)) \
    R(CopyCommand, LOGIN, ZRK_PERMISSION_MODIFY_COMMANDS, (InText, Name, name), (InText, NewName, newName)) \
    R(RenameCommand, LOGIN, ZRK_PERMISSION_MODIFY_COMMANDS, (InText, Name, name), (InText, NewName, newName)) \
    R(GetCommandList, LOGIN, 0, (OutObj, CommandListObj, commandListObj)) \
    R(GetCommandInfoList, LOGIN, 0, (OutObj, CommandListObj, commandListObj)) \
    R(GetCommandStatusList, LOGIN, 0, (OutU32, CommandsStatusId, commandsStatusId), \
        (OutObj, StatusListObj, statusListObj)) \
    R(AddCommand, LOGIN, ZRK_PERMISSION_ADD_COMMANDS, (InText, Name, name)) \
    R(DeleteCommand, LOGIN, ZRK_PERMISSION_DELETE_COMMANDS, (InText, Name, name)) \
    R(MoveCommandUp, LOGIN, ZRK_PERMISSION_MODIFY_COMMANDS, (InText, Name, name)) \
    R(MoveCommandDown, LOGIN, ZRK_PERMISSION_MODIFY_COMMANDS, (InText, Name, name)) \
    R(GetCommandObj, LOGIN, 0, (InText, Name, name), (OutObj, CommandObj, commandObj)) \
    R(SetCommandObj, LOGIN, ZRK_PERMISSION_MODIFY_COMMANDS, (InText, Name, name), (InObj, CommandObj, commandObj)) \
    R(StartCommand, LOGIN, ZRK_PERMISSION_CONTROL_COMMANDS, (InText, Name, name), (InU32, StartMode, startMode), \
        (InU32, DebugLevel, debugLevel), (OutU32, TaskId, taskId)) \
    R(PauseCommand, LOGIN, ZRK_PERMISSION_CONTROL_COMMANDS, (InText, Name, name)) \
    R(ResumeCommand, LOGIN, ZRK_PERMISSION_CONTROL_COMMANDS, (InText, Name, name)) \
    R(StopCommand, LOGIN, ZRK_PERMISSION_CONTROL_COMMANDS, (InText, Name, name)) \
    R(SetCommandPerfMode, LOGIN, ZRK_PERMISSION_CONTROL_COMMANDS, (InText, Name, name), (InU32, PerfMode, perfMode)) \
    R(GetTaskStatusLabels, LOGIN, 0, (InU32, TaskId, taskId), (OutObj, StatusLabels, statusLabels)) \
    R(PauseTask, LOGIN, ZRK_PERMISSION_CONTROL_COMMANDS, (InU32, TaskId, taskId)) \
    R(ResumeTask, LOGIN, ZRK_PERMISSION_CONTROL_COMMANDS, (InU32, TaskId, taskId)) \
    R(StopTask, LOGIN, ZRK_PERMISSION_CONTROL_COMMANDS, (InU32, TaskId, taskId)) \
    R(StopAllTasks, LOGIN, ZRK_PERMISSION_CONTROL_COMMANDS) \
    R(GetCommandResultsObj, LOGIN, 0, (InText, CommandName, commandName), (OutObj, ResultsObj, resultsObj)) \
    R(GetCommandErrorsObj, LOGIN, 0, (InText, CommandName, commandName), (OutObj, ErrorsObj, errorsObj)) \
    R(GetCommandReportObj, LOGIN, ZRK_PERMISSION_VIEW_REPORTS, (InText, CommandName, commandName), \
        (OutObj, ReportObj, reportObj)) \
    /* Reports and report views. */ \
    R(GetReportIndexObj, LOGIN, ZRK_PERMISSION_VIEW_REPORTS, (InU32, ReportsMode, reportsMode), \
        (OutObj, ReportIndexObj, reportIndexObj)) \
    R(GetReportInfoObj, LOGIN, ZRK_PERMISSION_VIEW_REPORTS, (InU32, ReportId, reportId), \
        (OutObj, ReportInfoObj, reportInfoObj)) \
    R(GetReportObj, LOGIN, ZRK_PERMISSION_VIEW_REPORTS, (InU32, ReportsMode, reportsMode), \
        (InU32, ReportId, reportId), (OutObj, ReportObj, reportObj)) \
    R(GetReportFileName, LOGIN, ZRK_PERMISSION_ADD_REPORTS, (InU32, ReportId, reportId), \
        (OutText, ReportFileName, reportFileName)) \
    R(GetNextReportFileName, LOGIN, ZRK_PERMISSION_ADD_REPORTS, (OutText, ReportFileName, reportFileName)) \
    R(IsReportExists, LOGIN, 0, (InU32, ReportsMode, reportsMode), (InText, Date, date), (InText, Time, time), \
        (InText, HostName, hostName), (InText, Label, label), (InText, InputSignature, inputSignature), \
        (OutU32, ReportId, reportId)) \
    R(GetReportInfo, LOGIN, ZRK_PERMISSION_VIEW_REPORTS, (InU32, ReportsMode, reportsMode), \
        (InU32, ReportId, reportId), (OutU32, Status, status), (OutText, Date, date), (OutText, Time, time), \
        (OutU32, TotalFiles, totalFiles)) \
    R(AddReportObj, LOGIN, ZRK_PERMISSION_ADD_REPORTS, (InU32, ReportsMode, reportsMode), \
        (InObj, ReportObj, reportObj), (OutU32, pStatus, pStatus), (OutU32, pReportId, pReportId)) \
    R(ImportReport, LOGIN, ZRK_PERMISSION_ADD_REPORTS, (InU32, ReportsMode, reportsMode), \
        (InText, FileName, fileName), (OutU32, pStatus, pStatus), (OutU32, pReportId, pReportId)) \
    R(DeleteReport, LOGIN, ZRK_PERMISSION_DELETE_REPORTS, (InU32, ReportsMode, reportsMode), \
        (InU32, ReportId, reportId)) \
    R(AddReportView, LOGIN, ZRK_PERMISSION_VIEW_REPORTS, (InU32, ReportsMode, reportsMode), \
        (InU32, FilterActive, filterActive), (InU32, FilterMode, filterMode), \
        (InU32, FilterOperator, filterOperator), (InText, FilterValue, filterValue), (OutU32, ViewId, viewId)) \
    R(AnalyzeReports, LOGIN, ZRK_PERMISSION_VIEW_REPORTS, (InU32, ViewId, viewId), \
        (InU32, AnalysisMode, analysisMode)) \
    R(GetReportViewObj, LOGIN, ZRK_PERMISSION_VIEW_REPORTS, (InU32, ViewId, viewId), (OutObj, ViewObj, viewObj)) \
    R(DeleteReportView, LOGIN, ZRK_PERMISSION_VIEW_REPORTS, (InU32, ViewId, viewId)) \
    /* Network drives, shares and periodic jobs. */ \
    R(ConnectNetworkDrive, LOGIN, ZRK_PERMISSION_MANAGE_SERVER, (InText, LocalName, localName), \
        (InText, RemoteName, remoteName), (InText, UserName, userName), (InText, Password, password), \
        (OutU32, Status, status), (OutText, ErrorMessage, errorMessage)) \
    R(DisconnectNetworkDrive, LOGIN, ZRK_PERMISSION_MANAGE_SERVER, (InText, ResourceName, resourceName), \
        (InU32, Force, force), (OutU32, Status, status), (OutText, ErrorMessage, errorMessage)) \
    R(GetAvailableDiskLetters, LOGIN, 0, (OutObj, Letters, letters)) \
    R(GetNetShareList, LOGIN, 0, (OutObj, NetShareListObj, netShareListObj)) \
    R(SetNetShareList, LOGIN, ZRK_PERMISSION_MANAGE_SERVER, (InObj, NetShareListObj, netShareListObj)) \
    R(IsPeriodicJobExists, LOGIN, 0, (InText, JobName, jobName), (OutU32, Status, status)) \
    R(GetPeriodicJobsObj, LOGIN, 0, (OutObj, PeriodicJobs, periodicJobs)) \
    R(AddPeriodicJobObj, LOGIN, ZRK_PERMISSION_ADD_PERIODIC_JOBS, (InText, JobName, jobName), \
        (InObj, PeriodicJob, periodicJob)) \
    R(GetPeriodicJobObj, LOGIN, 0, (InU32, JobId, jobId), (OutObj, PeriodicJob, periodicJob)) \
    R(SetPeriodicJobObj, LOGIN, ZRK_PERMISSION_MODIFY_PERIODIC_JOBS, (InU32, JobId, jobId), \
        (InObj, PeriodicJob, periodicJob)) \
    R(DeletePeriodicJob, LOGIN, ZRK_PERMISSION_DELETE_PERIODIC_JOBS, (InU32, JobId, jobId)) \
    R(DeleteAllPeriodicJobs, LOGIN, ZRK_PERMISSION_DELETE_PERIODIC_JOBS) \
    /* Batch commands, space monitors and users. */ \
    R(GetBatchCommandsIndex, LOGIN, 0, (OutObj, BatchCommandsIndex, batchCommandsIndex)) \
    R(IsBatchCommandExists, LOGIN, 0, (InText, CommandName, commandName), (OutU32, Status, status)) \
    R(AddBatchCommandObj, LOGIN, ZRK_PERMISSION_CONTROL_COMMANDS, (InText, CommandName, commandName), \
        (InObj, BatchCommand, batchCommand)) \
    R(GetBatchCommandObj, LOGIN, 0, (InText, CommandName, commandName), (OutObj, BatchCommand, batchCommand)) \
    R(SetBatchCommandObj, LOGIN, ZRK_PERMISSION_CONTROL_COMMANDS, (InText, CommandName, commandName), \
        (InObj, BatchCommand, batchCommand)) \
    R(StartBatchCommand, LOGIN, ZRK_PERMISSION_CONTROL_COMMANDS, (InText, CommandName, commandName), \
        (OutObj, TaskListObj, taskListObj)) \
    R(StopBatchCommand, LOGIN, ZRK_PERMISSION_CONTROL_COMMANDS, (InText, CommandName, commandName)) \
    R(GetBatchCommandTasks, LOGIN, 0, (InText, CommandName, commandName), (OutObj, TaskListObj, taskListObj)) \
    R(GetBatchCommandStatus, LOGIN, 0, (InText, CommandName, commandName), (OutU32, SessionId, sessionId), \
        (OutU32, ProcessStatus, processStatus), (OutU32, TasksStatus, tasksStatus), \
        (OutU32, SubmittedTasks, submittedTasks), (OutU32, CompletedTasks, completedTasks), \
        (OutU32, ErrorTasks, errorTasks)) \
    R(DeleteBatchCommand, LOGIN, ZRK_PERMISSION_CONTROL_COMMANDS, (InText, CommandName, commandName)) \
    R(DeleteAllBatchCommands, LOGIN, ZRK_PERMISSION_CONTROL_COMMANDS) \
    R(GetSpaceMonitorListObj, LOGIN, 0, (OutObj, SpaceMonListObj, spaceMonListObj)) \
    R(AddSpaceMonitorObj, LOGIN, ZRK_PERMISSION_MANAGE_SERVER, (InObj, SpaceMonObj, spaceMonObj)) \
    R(SetSpaceMonitorObj, LOGIN, ZRK_PERMISSION_MANAGE_SERVER, (InU32, MonitorId, monitorId), \
        (InObj, SpaceMonObj, spaceMonObj)) \
    R(GetSpaceMonitorObj, LOGIN, 0, (InU32, MonitorId, monitorId), (OutObj, SpaceMonObj, spaceMonObj)) \
    R(MoveSpaceMonitorUp, LOGIN, ZRK_PERMISSION_MANAGE_SERVER, (InU32, MonitorId, monitorId)) \
    R(MoveSpaceMonitorDown, LOGIN, ZRK_PERMISSION_MANAGE_SERVER, (InU32, MonitorId, monitorId)) \
    R(DeleteSpaceMonitor, LOGIN, ZRK_PERMISSION_MANAGE_SERVER, (InU32, MonitorId, monitorId)) \
    R(DeleteAllSpaceMonitors, LOGIN, ZRK_PERMISSION_MANAGE_SERVER) \
    R(GetUserListObj, LOGIN, 0, (OutObj, UserListObj, userListObj)) \
    R(IsUserExists, LOGIN, 0, (InText, UserName, userName), (OutU32, Status, status)) \
    R(AddUser, LOGIN, ZRK_PERMISSION_MANAGE_USERS, (InText, UserName, userName), (InText, Password, password), \
        (InU32, Permissions, permissions), (OutU32, UserId, userId)) \
    R(GetUserObj, LOGIN, 0, (InText, UserName, userName), (OutObj, UserObj, userObj)) \
    R(SetUserObj, LOGIN, ZRK_PERMISSION_MANAGE_USERS, (InText, UserName, userName), (InObj, UserObj, userObj)) \
    R(MoveUserUp, LOGIN, ZRK_PERMISSION_MANAGE_USERS, (InText, UserName, userName)) \
    R(MoveUserDown, LOGIN, ZRK_PERMISSION_MANAGE_USERS, (InText, UserName, userName)) \
    R(DeleteUser, LOGIN, ZRK_PERMISSION_MANAGE_USERS, (InText, UserName, userName)) \
    R(DeleteAllUsers, LOGIN, ZRK_PERMISSION_MANAGE_USERS)
// clang-format on

constexpr uint32_t ZRK_VANDRA_REQUEST_COUNT = 112;

// The C++ type of each field kind in an operation's arguments.
#define ZRK_VANDRA_TYPE_InU32 uint32_t
// The pointer carries no length, so the size limit lives in the kind's name and not in the C++
// type. Text arguments that stand side by side, such as name and newName in CopyCommand, share
// this type, so the compiler does not notice when a caller or a row swaps them.
#define ZRK_VANDRA_TYPE_InText const char*
// The same C++ type as InText, kept as a kind of its own because its size limit differs.
// GetDirectory has both: path is InPath and filter is InText, yet both become const char* in the
// signature. Changing a field from one to the other therefore leaves the signature as it was and
// still changes which length is accepted.
#define ZRK_VANDRA_TYPE_InPath const char*
// Lent means that the operation must neither free the object nor keep the pointer once the
// exchange is over. The type is not const, so the contents may change: the check behind LoginEx2
// deciphers its loginData in place.
#define ZRK_VANDRA_TYPE_InObj ZRK_ConfigObj*
// The operation answers through the pointer, apart from the int it returns. GetStatus becomes int
// GetStatus(uint32_t* status), so the returned int and the status are two different answers and a
// caller has to look at both.
#define ZRK_VANDRA_TYPE_OutU32 uint32_t*
// TotalSpace of GetServerCounters is the one field of this kind; an OutU32 would end at
// 4294967295. The address of a uint32_t does not convert to uint64_t*, so a caller with too narrow
// a variable fails to compile instead of having its neighbour overwritten.
#define ZRK_VANDRA_TYPE_OutU64 uint64_t*
// The caller owns the buffer, and its size does not travel with the pointer: a shorter array
// compiles just as well, and a long answer would run past its end. GetServerInfo takes two such
// buffers, serverVersion and serverHostName, which must not be the same one.
#define ZRK_VANDRA_TYPE_OutText char*
// One star more than InObj, because the operation sets the caller's own pointer to an object, as
// Seal does with *results in the login check. The receiver then has to free it: GetStatusEx hands
// out three objects in one call, so its caller has three to free.
#define ZRK_VANDRA_TYPE_OutObj ZRK_ConfigObj**

// ZRK_VANDRA_FIELDS(M, fields...): M(kind, WireName, argName) for each field
// of a row, separated by commas (nothing for a row without fields).
#define ZRK_VANDRA_FIELDS(M, ...) __VA_OPT__(ZRK_VANDRA_EXPAND(ZRK_VANDRA_EACH(M, __VA_ARGS__)))
// Emits one field per expansion. first is a whole triple with its parentheses, so "M first" reads
// as a call: with ZRK_VANDRA_PARAM and (InU32, Index, index) it becomes uint32_t index. The comma
// and the next step stand inside __VA_OPT__, so the last field leaves no trailing comma and ends
// the walk. The next step is only prepared here: the preprocessor does not expand a macro again
// inside its own expansion, so ZRK_VANDRA_EACH written directly would stay in the output as plain
// text.
#define ZRK_VANDRA_EACH(M, first, ...) M first __VA_OPT__(, ZRK_VANDRA_EACH_AGAIN ZRK_VANDRA_PARENS(M, __VA_ARGS__))
// Gives the walker's name without calling it. When a later scan meets this macro followed by (),
// it yields ZRK_VANDRA_EACH, and the list standing right behind, M and the remaining fields,
// completes the call for the next field.
#define ZRK_VANDRA_EACH_AGAIN() ZRK_VANDRA_EACH
// Holds the parentheses back for one scan. While ZRK_VANDRA_EACH is being expanded,
// ZRK_VANDRA_EACH_AGAIN is followed by this name and not by an opening parenthesis, so it is no
// call yet; only after that does this name turn into (). Writing () there directly would make the
// call at once, with ZRK_VANDRA_EACH still barred from expanding, and the walk would stop after
// the first field.
#define ZRK_VANDRA_PARENS ()
// Supplies the repeated scans that the deferred steps wait for; each takes an unfinished walk at
// least one field further. Four nested calls here and four in each of the two levels below come to
// 4 x 4 x 4 = 64 calls of ZRK_VANDRA_EXPAND1. The longest row, SetupSmtpServer, has ten fields, so
// the walk ends long before the scans do, and the spare ones change nothing. A row beyond their
// reach would leave ZRK_VANDRA_EACH_AGAIN in the generated code, which then fails to compile.
#define ZRK_VANDRA_EXPAND(...)                                                                                         \
    ZRK_VANDRA_EXPAND3(ZRK_VANDRA_EXPAND3(ZRK_VANDRA_EXPAND3(ZRK_VANDRA_EXPAND3(__VA_ARGS__))))
// Each level needs a name of its own, since a macro cannot use itself in its own body. Nesting one
// macro in its own argument, as here, is allowed: the argument is fully expanded before the outer
// call is replaced. One call stands for 4 x 4 = 16 calls of ZRK_VANDRA_EXPAND1.
#define ZRK_VANDRA_EXPAND3(...)                                                                                        \
    ZRK_VANDRA_EXPAND2(ZRK_VANDRA_EXPAND2(ZRK_VANDRA_EXPAND2(ZRK_VANDRA_EXPAND2(__VA_ARGS__))))
// Passes the text through ZRK_VANDRA_EXPAND1 four times, each result being the argument of the
// next call outwards. The reach grows with the nesting: a fifth call here would give 5 x 4 x 4 =
// 80 in all.
#define ZRK_VANDRA_EXPAND2(...)                                                                                        \
    ZRK_VANDRA_EXPAND1(ZRK_VANDRA_EXPAND1(ZRK_VANDRA_EXPAND1(ZRK_VANDRA_EXPAND1(__VA_ARGS__))))
// Gives its arguments back unchanged; the work lies in the scanning, once before they are
// substituted and once more in the result, which turns a waiting ZRK_VANDRA_EACH_AGAIN () into a
// live call. It is variadic because the commas between fields already expanded would otherwise
// split the text into too many arguments.
#define ZRK_VANDRA_EXPAND1(...) __VA_ARGS__

// A row's operation arguments ("uint32_t count, char* name") and their names.
#define ZRK_VANDRA_PARAM(kind, wire, arg) ZRK_VANDRA_TYPE_##kind arg
// Takes the triples only, without the row's name, login and permission. GetCommandInfo's fields
// give uint32_t index, char* name, uint32_t* status; a row without fields, such as StopServer,
// gives nothing and so an empty parameter list. The row's order is the parameter order, so moving
// a field changes the C++ signature as well as the message.
#define ZRK_VANDRA_PARAMS(...) ZRK_VANDRA_FIELDS(ZRK_VANDRA_PARAM, __VA_ARGS__)
// Drops the kind and the wire name. What remains is the same identifier that ZRK_VANDRA_PARAM
// declares, so a generated body can name its own parameters.
#define ZRK_VANDRA_ARG(kind, wire, arg) arg
// Walks the fields in the same order as ZRK_VANDRA_PARAMS, so a generated call that passes them on
// cannot swap two arguments of one type, such as userName and password in AddUser. Without fields
// it gives nothing, so a macro that puts another argument in front has to make the comma
// conditional too, with __VA_OPT__.
#define ZRK_VANDRA_ARGS(...) ZRK_VANDRA_FIELDS(ZRK_VANDRA_ARG, __VA_ARGS__)
// Makes a string literal of the token itself, so spelling and letter case in the row count:
// pReportId in AddReportObj gives "pReportId", while ReportId in GetReportObj gives "ReportId".
// The triple has passed through other macros before it gets here, so a field name must not also be
// a macro defined at that point: its replacement would be quoted instead.
#define ZRK_VANDRA_WIRE_NAME(kind, wire, arg) #wire
// For GetDebugLog this gives "LastMessageId", "Count", "LogSessionId", "DebugLogObj": inputs and
// outputs in one list, with nothing to tell where the outputs begin, so code that needs that
// border has to take it from the kinds. A row without fields gives no literal at all, so the
// result belongs where an empty list is allowed.
#define ZRK_VANDRA_WIRE_NAMES(...) ZRK_VANDRA_FIELDS(ZRK_VANDRA_WIRE_NAME, __VA_ARGS__)

// Row macros of the classes that implement every request:
// ZRK_VANDRA_REQUESTS(ZRK_VANDRA_OVERRIDE) in a class body declares them all.
#define ZRK_VANDRA_OVERRIDE(name, login, permission, ...) int name(ZRK_VANDRA_PARAMS(__VA_ARGS__)) override;
