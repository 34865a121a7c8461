/*
 * Turns named network commands into calls on a session object and packs the results into the
 * reply. The constructor ties command names to handlers; each handler is one call of Serve, which
 * lists the request and reply fields in the order the session method takes its parameters. Serve
 * reads the inputs, finds the session by the agent's id, calls the method, writes the outputs and
 * names the reply OK. ConnectEvent has the factory create that session and DisconnectEvent has it
 * deleted, both through the shared m_factory. A 0 from any step ends the command with 0.
 */
#include "ZRK_VandraServer.h"

#include "ZRK_String.h"

#include <cstring>

namespace
{

// Input fields, read from the request before the session is asked.
template <size_t Size> struct ArgText {
    // The name is kept as a pointer, not copied. The handlers pass string literals, which outlive
    // the field; the other field types below rely on the same.
    explicit ArgText(const char* n) : name(n) {}
    // A text longer than the buffer is refused, never cut: a cut name or path
    // could name another item.
    int Read(ZRK_ConfigObj* data) { return data->GetTextField(name, text, Size); }
    // The pointer leads into this field, which lives until the return statement of the handler
    // ends. A session that needs the text after its method has returned must copy it.
    const char* Arg() { return text; }
    // An input adds nothing to the reply; the 1 keeps the chain of writes in Serve going.
    int Write(ZRK_ConfigObj*) { return 1; }
    const char* name;
    char text[Size] = "";
};

struct ArgU32 {
    explicit ArgU32(const char* n) : name(n) {}
    // No number is optional: a 0 from GetField ends the command, and the default in value is not
    // passed on in its place.
    int Read(ZRK_ConfigObj* data) { return data->GetField(name, &value); }
    uint32_t Arg() { return value; }
    int Write(ZRK_ConfigObj*) { return 1; }
    const char* name;
    uint32_t value = 0;
};

// An object stays owned by the request; the session only reads it.
struct ArgObj {
    explicit ArgObj(const char* n) : name(n) {}
    // A field that is found but holds a null pointer also counts as a failed read, so Serve never
    // hands the session null for an object argument.
    int Read(ZRK_ConfigObj* data) { return data->GetField(name, &object) && object; }
    ZRK_ConfigObj* Arg() { return object; }
    int Write(ZRK_ConfigObj*) { return 1; }
    const char* name;
    ZRK_ConfigObj* object = nullptr;
};

// Output fields, written into the reply after the session succeeded.
// A number: its type picks the field type that AddField writes.
template <class Number> struct ResNumber {
    explicit ResNumber(const char* n) : name(n) {}
    // An output takes nothing from the request; the 1 lets Serve go on to the next field.
    int Read(ZRK_ConfigObj*) { return 1; }
    Number* Arg() { return &value; }
    int Write(ZRK_ConfigObj* data) { return data->AddField(name, value, 0); }
    const char* name;
    // Goes out as 0 when the session succeeds without setting it, so the reply has the field
    // either way.
    Number value = 0;
};
using ResU32 = ResNumber<uint32_t>;
using ResU64 = ResNumber<uint64_t>;

struct ResText {
    explicit ResText(const char* n) : name(n) {}
    int Read(ZRK_ConfigObj*) { return 1; }
    // Only the start address goes to the session, not the size. A session method with a text
    // result must keep to ZRK_NAME_SIZE bytes, the ending zero included.
    char* Arg() { return text; }
    int Write(ZRK_ConfigObj* data)
    {
        text[sizeof text - 1] = 0; // the session writes at most the buffer; the end is kept whatever it did
        // The cast makes the argument a plain const char*, so the AddField overload is chosen by
        // that type and not by the type of the array.
        return data->AddField(name, static_cast<const char*>(text), 0);
    }
    const char* name;
    char text[ZRK_NAME_SIZE] = "";
};

// The session hands the object to the handler; linked into the reply, the
// reply owns it; an object that never got there is freed here.
struct ResObj {
    explicit ResObj(const char* n) : name(n) {}
    // With a copy, two fields would hold one object and both destructors would delete it. Serve
    // takes its fields by reference, so the temporaries in the handlers need no copy.
    ResObj(const ResObj&) = delete;
    // Runs when the handler's return statement ends, after Serve is done. It frees the object if
    // the session set it and then failed, or if an earlier field could not be written. After a
    // successful Write the pointer is null and delete does nothing.
    ~ResObj() { delete object; }
    int Read(ZRK_ConfigObj*) { return 1; }
    // The session stores its object through this address and gives it up. The object must come
    // from new, because the destructor uses delete.
    ZRK_ConfigObj** Arg() { return &object; }
    int Write(ZRK_ConfigObj* data)
    {
        // A session that reports success but leaves the pointer null makes the command fail here,
        // so a client that gets OK can count on the object being in the reply. If AddField fails,
        // the pointer is kept and the destructor frees the object.
        if (!object || !data->AddField(name, object, 0)) return 0;
        // Without this line the destructor would delete an object that the reply still links to.
        object = nullptr;
        return 1;
    }
    const char* name;
    ZRK_ConfigObj* object = nullptr;
};

} // namespace

// The base gets this pointer before the body has run, so it may keep it but must not call a
// handler yet. If the base did not come up valid, the body returns at once: no command is
// registered and no connection is opened.
ZRK_VandraServer::ZRK_VandraServer(ZRK_VandraVirtualFactory* factory, uint16_t port, uint32_t* err,
                                   const ZRK_NetServerOptions* options)
    : ZRK_NetServer<ZRK_VandraServer>(this, ZRK_VANDRA_VERSION, port, err, options)
{
    if (!IsValidObject()) return;
    // The flag is down while the factory is stored and the commands are registered, and goes back
    // to 1 only when both are in place.
    m_valid = 0;
    m_factory = factory;
    // Each call ties a command name to a handler with the common signature of agent, request and
    // reply. A new command needs a line here, a handler that calls Serve and a session method for
    // it. The string is what a request must name, so changing it cuts off clients that send the
    // old one.
    RegisterCommand("GetDebugLog", &ZRK_VandraServer::GetDebugLog);
    RegisterCommand("ClearDebugLog", &ZRK_VandraServer::ClearDebugLog);
    RegisterCommand("LoginEx2", &ZRK_VandraServer::LoginEx2);
    RegisterCommand("GetStatus", &ZRK_VandraServer::GetStatus);
    RegisterCommand("GetStatusObj", &ZRK_VandraServer::GetStatusObj);
    RegisterCommand("GetStatusEx", &ZRK_VandraServer::GetStatusEx);
    RegisterCommand("GetServerInfo", &ZRK_VandraServer::GetServerInfo);
    RegisterCommand("GetServerInfoEx", &ZRK_VandraServer::GetServerInfoEx);
    RegisterCommand("GetServerCounters", &ZRK_VandraServer::GetServerCounters);
    RegisterCommand("GetServiceInfo", &ZRK_VandraServer::GetServiceInfo);
    RegisterCommand("ResetTasksStatistics", &ZRK_VandraServer::ResetTasksStatistics);
    RegisterCommand("GetProductConfig", &ZRK_VandraServer::GetProductConfig);
    RegisterCommand("SetProductConfig", &ZRK_VandraServer::SetProductConfig);
    RegisterCommand("GetUserConfig", &ZRK_VandraServer::GetUserConfig);
    RegisterCommand("SetUserConfig", &ZRK_VandraServer::SetUserConfig);
    RegisterCommand("GetCustomRulesObj", &ZRK_VandraServer::GetCustomRulesObj);
    RegisterCommand("SetCustomRulesObj", &ZRK_VandraServer::SetCustomRulesObj);
    RegisterCommand("SetupSmtpServer", &ZRK_VandraServer::SetupSmtpServer);
    RegisterCommand("GetSmtpServerSetup", &ZRK_VandraServer::GetSmtpServerSetup);
    RegisterCommand("TestSmtpServer", &ZRK_VandraServer::TestSmtpServer);
    RegisterCommand("StopServer", &ZRK_VandraServer::StopServer);
    RegisterCommand("RestartServer", &ZRK_VandraServer::RestartServer);
    RegisterCommand("Suspend", &ZRK_VandraServer::Suspend);
    RegisterCommand("StartWebServer", &ZRK_VandraServer::StartWebServer);
    RegisterCommand("StopWebServer", &ZRK_VandraServer::StopWebServer);
    RegisterCommand("GetDiskVolumeList", &ZRK_VandraServer::GetDiskVolumeList);
    RegisterCommand("GetDirectory", &ZRK_VandraServer::GetDirectory);
    RegisterCommand("GetCommandCount", &ZRK_VandraServer::GetCommandCount);
    RegisterCommand("GetCommandInfo", &ZRK_VandraServer::GetCommandInfo);
    RegisterCommand("GetCommandStatus", &ZRK_VandraServer::GetCommandStatus);
    RegisterCommand("GetCommandStatusEx", &ZRK_VandraServer::GetCommandStatusEx);
    RegisterCommand("GetCommandStatusFull", &ZRK_VandraServer::GetCommandStatusFull);
    RegisterCommand("GetCommandDebugStatus", &ZRK_VandraServer::GetCommandDebugStatus);
    RegisterCommand("IsCommandExists", &ZRK_VandraServer::IsCommandExists);
    RegisterCommand("CopyCommand", &ZRK_VandraServer::CopyCommand);
    RegisterCommand("RenameCommand", &ZRK_VandraServer::RenameCommand);
    RegisterCommand("GetCommandList", &ZRK_VandraServer::GetCommandList);
    RegisterCommand("GetCommandInfoList", &ZRK_VandraServer::GetCommandInfoList);
    RegisterCommand("GetCommandStatusList", &ZRK_VandraServer::GetCommandStatusList);
    RegisterCommand("AddCommand", &ZRK_VandraServer::AddCommand);
    RegisterCommand("DeleteCommand", &ZRK_VandraServer::DeleteCommand);
    RegisterCommand("MoveCommandUp", &ZRK_VandraServer::MoveCommandUp);
    RegisterCommand("MoveCommandDown", &ZRK_VandraServer::MoveCommandDown);
    RegisterCommand("GetCommandObj", &ZRK_VandraServer::GetCommandObj);
    RegisterCommand("SetCommandObj", &ZRK_VandraServer::SetCommandObj);
    RegisterCommand("StartCommand", &ZRK_VandraServer::StartCommand);
    RegisterCommand("PauseCommand", &ZRK_VandraServer::PauseCommand);
    RegisterCommand("ResumeCommand", &ZRK_VandraServer::ResumeCommand);
    RegisterCommand("StopCommand", &ZRK_VandraServer::StopCommand);
    RegisterCommand("SetCommandPerfMode", &ZRK_VandraServer::SetCommandPerfMode);
    RegisterCommand("GetTaskStatusLabels", &ZRK_VandraServer::GetTaskStatusLabels);
    RegisterCommand("PauseTask", &ZRK_VandraServer::PauseTask);
    RegisterCommand("ResumeTask", &ZRK_VandraServer::ResumeTask);
    RegisterCommand("StopTask", &ZRK_VandraServer::StopTask);
    RegisterCommand("StopAllTasks", &ZRK_VandraServer::StopAllTasks);
    RegisterCommand("GetCommandResultsObj", &ZRK_VandraServer::GetCommandResultsObj);
    RegisterCommand("GetCommandErrorsObj", &ZRK_VandraServer::GetCommandErrorsObj);
    RegisterCommand("GetCommandReportObj", &ZRK_VandraServer::GetCommandReportObj);
    RegisterCommand("GetReportIndexObj", &ZRK_VandraServer::GetReportIndexObj);
    RegisterCommand("GetReportInfoObj", &ZRK_VandraServer::GetReportInfoObj);
    RegisterCommand("GetReportObj", &ZRK_VandraServer::GetReportObj);
    RegisterCommand("GetReportFileName", &ZRK_VandraServer::GetReportFileName);
    RegisterCommand("GetNextReportFileName", &ZRK_VandraServer::GetNextReportFileName);
    RegisterCommand("IsReportExists", &ZRK_VandraServer::IsReportExists);
    RegisterCommand("GetReportInfo", &ZRK_VandraServer::GetReportInfo);
    RegisterCommand("AddReportObj", &ZRK_VandraServer::AddReportObj);
    RegisterCommand("ImportReport", &ZRK_VandraServer::ImportReport);
    RegisterCommand("DeleteReport", &ZRK_VandraServer::DeleteReport);
    RegisterCommand("AddReportView", &ZRK_VandraServer::AddReportView);
    RegisterCommand("AnalyzeReports", &ZRK_VandraServer::AnalyzeReports);
    RegisterCommand("GetReportViewObj", &ZRK_VandraServer::GetReportViewObj);
    RegisterCommand("DeleteReportView", &ZRK_VandraServer::DeleteReportView);
    RegisterCommand("ConnectNetworkDrive", &ZRK_VandraServer::ConnectNetworkDrive);
    RegisterCommand("DisconnectNetworkDrive", &ZRK_VandraServer::DisconnectNetworkDrive);
    RegisterCommand("GetAvailableDiskLetters", &ZRK_VandraServer::GetAvailableDiskLetters);
    RegisterCommand("GetNetShareList", &ZRK_VandraServer::GetNetShareList);
    RegisterCommand("SetNetShareList", &ZRK_VandraServer::SetNetShareList);
    RegisterCommand("IsPeriodicJobExists", &ZRK_VandraServer::IsPeriodicJobExists);
    RegisterCommand("GetPeriodicJobsObj", &ZRK_VandraServer::GetPeriodicJobsObj);
    RegisterCommand("AddPeriodicJobObj", &ZRK_VandraServer::AddPeriodicJobObj);
    RegisterCommand("GetPeriodicJobObj", &ZRK_VandraServer::GetPeriodicJobObj);
    RegisterCommand("SetPeriodicJobObj", &ZRK_VandraServer::SetPeriodicJobObj);
    RegisterCommand("DeletePeriodicJob", &ZRK_VandraServer::DeletePeriodicJob);
    RegisterCommand("DeleteAllPeriodicJobs", &ZRK_VandraServer::DeleteAllPeriodicJobs);
    RegisterCommand("GetBatchCommandsIndex", &ZRK_VandraServer::GetBatchCommandsIndex);
    RegisterCommand("IsBatchCommandExists", &ZRK_VandraServer::IsBatchCommandExists);
    RegisterCommand("AddBatchCommandObj", &ZRK_VandraServer::AddBatchCommandObj);
    RegisterCommand("GetBatchCommandObj", &ZRK_VandraServer::GetBatchCommandObj);
    RegisterCommand("SetBatchCommandObj", &ZRK_VandraServer::SetBatchCommandObj);
    RegisterCommand("StartBatchCommand", &ZRK_VandraServer::StartBatchCommand);
    RegisterCommand("StopBatchCommand", &ZRK_VandraServer::StopBatchCommand);
    RegisterCommand("GetBatchCommandTasks", &ZRK_VandraServer::GetBatchCommandTasks);
    RegisterCommand("GetBatchCommandStatus", &ZRK_VandraServer::GetBatchCommandStatus);
    RegisterCommand("DeleteBatchCommand", &ZRK_VandraServer::DeleteBatchCommand);
    RegisterCommand("DeleteAllBatchCommands", &ZRK_VandraServer::DeleteAllBatchCommands);
    RegisterCommand("GetSpaceMonitorListObj", &ZRK_VandraServer::GetSpaceMonitorListObj);
    RegisterCommand("AddSpaceMonitorObj", &ZRK_VandraServer::AddSpaceMonitorObj);
    RegisterCommand("SetSpaceMonitorObj", &ZRK_VandraServer::SetSpaceMonitorObj);
    RegisterCommand("GetSpaceMonitorObj", &ZRK_VandraServer::GetSpaceMonitorObj);
    RegisterCommand("MoveSpaceMonitorUp", &ZRK_VandraServer::MoveSpaceMonitorUp);
    RegisterCommand("MoveSpaceMonitorDown", &ZRK_VandraServer::MoveSpaceMonitorDown);
    RegisterCommand("DeleteSpaceMonitor", &ZRK_VandraServer::DeleteSpaceMonitor);
    RegisterCommand("DeleteAllSpaceMonitors", &ZRK_VandraServer::DeleteAllSpaceMonitors);
    RegisterCommand("GetUserListObj", &ZRK_VandraServer::GetUserListObj);
    RegisterCommand("IsUserExists", &ZRK_VandraServer::IsUserExists);
    RegisterCommand("AddUser", &ZRK_VandraServer::AddUser);
    RegisterCommand("GetUserObj", &ZRK_VandraServer::GetUserObj);
    RegisterCommand("SetUserObj", &ZRK_VandraServer::SetUserObj);
    RegisterCommand("MoveUserUp", &ZRK_VandraServer::MoveUserUp);
    RegisterCommand("MoveUserDown", &ZRK_VandraServer::MoveUserDown);
    RegisterCommand("DeleteUser", &ZRK_VandraServer::DeleteUser);
    RegisterCommand("DeleteAllUsers", &ZRK_VandraServer::DeleteAllUsers);
    // Raised before OpenConnections, so the flag is already 1 when the first client can connect.
    m_valid = 1;
    // Null options mean open now. With openLater set, the constructor ends without opening, and
    // the owner has to do it when ready. This step comes last because a command that arrived
    // earlier could meet a half-filled command table.
    if (!options || !options->openLater) OpenConnections();
}

ZRK_VandraServer::~ZRK_VandraServer()
{
    // Called here, while this class's part of the object still exists. By the time the base
    // destructor runs, the handlers and the connect and disconnect events can no longer be used.
    StopAll();
}

// Gives 0 when there is no factory, so a 0 does not by itself show that a factory is set.
uint32_t ZRK_VandraServer::GetLoginMode()
{
    return m_factory ? m_factory->GetServerLoginMode() : 0;
}

// Creates the session that later commands of this agent run on. The result is 1 only if a factory
// is set and CreateAgent succeeded; && binds tighter than ?:, so both conditions are tested
// together.
int ZRK_VandraServer::ConnectEvent(ZRK_NetServerAgent* agent)
{
    return m_factory && m_factory->CreateAgent(agent) ? 1 : 0;
}

// Deletes the session by the agent's id, the same key that Serve gives to GetAgent. The result is
// 1 even without a factory, so a disconnect is not reported as failed.
int ZRK_VandraServer::DisconnectEvent(ZRK_NetServerAgent* agent)
{
    if (m_factory) m_factory->DeleteAgent(agent->GetId());
    return 1;
}

// The order of the fields is the contract: their Arg values become the parameters of the session
// method, inputs and outputs alike. For StartCommand, Name, StartMode and DebugLevel are read, the
// method gets a text, two numbers and a pointer to a uint32_t, and TaskId is then written. A wrong
// count or a wrong pointer type does not compile, but two fields of the same type can be swapped
// unnoticed. Op is deduced, so an overloaded session method would need a cast at the call.
template <class Op, class... Fields>
int ZRK_VandraServer::Serve(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply, Op op,
                            Fields&&... fields)
{
    // The fold goes from left to right and stops at the first field that fails, so the session
    // method is not run on half-read input. With no fields, as in ClearDebugLog, the empty fold is
    // true and the command goes on.
    if (!(fields.Read(request->GetData()) && ...)) return 0;
    // Looked up anew for each command; the pointer is not kept between commands, so a session that
    // was deleted or replaced is not reached through an old pointer.
    ZRK_VandraVirtual* session = m_factory->GetAgent(agent->GetId());
    if (!session) return 0;
    // A 0 from the method drops all results: no output is written, even if the method had already
    // set some, and objects it handed over are freed by their ResObj fields.
    if (!(session->*op)(fields.Arg()...)) return 0;
    // Outputs are added in the listed order up to the first failure. Fields added before it stay
    // in the reply, and what the session method did is not undone.
    if (!(fields.Write(reply->GetData()) && ...)) return 0;
    // Set last, so a reply gets this name from Serve only when all its output fields are in it.
    reply->SetCommandName("OK");
    return 1;
}

int ZRK_VandraServer::GetDebugLog(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    // DebugLogObj must be set even when there is nothing to report. LogSessionId is written first,
    // but a null object after it still makes the whole command fail.
    return Serve(agent, request, reply, &ZRK_VandraVirtual::GetDebugLog, ArgU32("LastMessageId"), ArgU32("Count"),
                 ResU32("LogSessionId"), ResObj("DebugLogObj"));
}

int ZRK_VandraServer::ClearDebugLog(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    // No fields on either side: Serve still needs a session and a nonzero result, and the reply
    // then gets just its name.
    return Serve(agent, request, reply, &ZRK_VandraVirtual::ClearDebugLog);
}

int ZRK_VandraServer::LoginEx2(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    // The login runs on a session that ConnectEvent has already created, so Serve finds it by id
    // as for any other command. LoginResults must be set for the client to get OK, so a method
    // that wants to send details of a refused login has to return nonzero with the object filled.
    return Serve(agent, request, reply, &ZRK_VandraVirtual::LoginEx2, ArgObj("LoginData"), ResObj("LoginResults"));
}

int ZRK_VandraServer::GetStatus(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    return Serve(agent, request, reply, &ZRK_VandraVirtual::GetStatus, ResU32("Status"));
}

int ZRK_VandraServer::GetStatusObj(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    return Serve(agent, request, reply, &ZRK_VandraVirtual::GetStatusObj, ResObj("StatusObj"));
}

int ZRK_VandraServer::GetStatusEx(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    // All three objects are needed. If the session leaves CommandsStatus null, ServerStatus is
    // already linked and stays with the reply, MonitorsStatus is freed by its own field, and the
    // command returns 0.
    return Serve(agent, request, reply, &ZRK_VandraVirtual::GetStatusEx, ResObj("ServerStatus"),
                 ResObj("CommandsStatus"), ResObj("MonitorsStatus"));
}

int ZRK_VandraServer::GetServerInfo(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    // The version comes before the host name. Both are plain char pointers, so swapping them would
    // compile and send each text under the other's name.
    return Serve(agent, request, reply, &ZRK_VandraVirtual::GetServerInfo, ResU32("ServerProductType"),
                 ResText("ServerVersion"), ResText("ServerHostName"));
}

int ZRK_VandraServer::GetServerInfoEx(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    // Starts with the three fields of GetServerInfo under the same names, then adds two numbers.
    // ServerLogonMode is what the session method sets; GetLoginMode of this class is not asked
    // here.
    return Serve(agent, request, reply, &ZRK_VandraVirtual::GetServerInfoEx, ResU32("ServerProductType"),
                 ResText("ServerVersion"), ResText("ServerHostName"), ResU32("EnableOsLogon"),
                 ResU32("ServerLogonMode"));
}

int ZRK_VandraServer::GetServerCounters(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    // TotalSpace is 64 bits wide, unlike the two counts before it. A total of 5000000000 would not
    // fit in 32 bits: 705032704 would be left of it.
    return Serve(agent, request, reply, &ZRK_VandraVirtual::GetServerCounters, ResU32("TotalErrors"),
                 ResU32("TotalFiles"), ResU64("TotalSpace"));
}

int ZRK_VandraServer::GetServiceInfo(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    return Serve(agent, request, reply, &ZRK_VandraVirtual::GetServiceInfo, ResText("ServiceHostName"),
                 ResText("ServiceUserName"));
}

int ZRK_VandraServer::ResetTasksStatistics(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    return Serve(agent, request, reply, &ZRK_VandraVirtual::ResetTasksStatistics);
}

int ZRK_VandraServer::GetProductConfig(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    // The field is called Config in the user configuration commands too; only the command name
    // tells the two kinds apart.
    return Serve(agent, request, reply, &ZRK_VandraVirtual::GetProductConfig, ResObj("Config"));
}

int ZRK_VandraServer::SetProductConfig(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    // The object still belongs to the request after the call, so a session that wants to keep the
    // settings must copy them.
    return Serve(agent, request, reply, &ZRK_VandraVirtual::SetProductConfig, ArgObj("Config"));
}

int ZRK_VandraServer::GetUserConfig(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    return Serve(agent, request, reply, &ZRK_VandraVirtual::GetUserConfig, ResObj("Config"));
}

int ZRK_VandraServer::SetUserConfig(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    // Flags is required next to the object. GetUserConfig does not return it, so a client that
    // sends a fetched configuration back has to add it.
    return Serve(agent, request, reply, &ZRK_VandraVirtual::SetUserConfig, ArgObj("Config"), ArgU32("Flags"));
}

int ZRK_VandraServer::GetCustomRulesObj(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    return Serve(agent, request, reply, &ZRK_VandraVirtual::GetCustomRulesObj, ResObj("RuleSetObj"));
}

int ZRK_VandraServer::SetCustomRulesObj(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    return Serve(agent, request, reply, &ZRK_VandraVirtual::SetCustomRulesObj, ArgObj("RuleSetObj"));
}

int ZRK_VandraServer::SetupSmtpServer(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    // Four texts come first, then five numbers, and within each group the compiler cannot tell one
    // from another, so this order must follow the session method exactly. All nine must be in the
    // request, UserName and Password too when DoLogin is 0.
    return Serve(agent, request, reply, &ZRK_VandraVirtual::SetupSmtpServer, ArgText<ZRK_NAME_SIZE>("ServerName"),
                 ArgText<ZRK_NAME_SIZE>("UserName"), ArgText<ZRK_NAME_SIZE>("Password"),
                 ArgText<ZRK_NAME_SIZE>("SourceAddress"), ArgU32("Port"), ArgU32("ConnectMode"),
                 ArgU32("SecureConnect"), ArgU32("DoLogin"), ArgU32("DoVerify"), ResU32("Status"));
}

int ZRK_VandraServer::GetSmtpServerSetup(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    // The setup comes back as one object, not as the separate fields that SetupSmtpServer reads,
    // so this reply cannot be sent back as it is.
    return Serve(agent, request, reply, &ZRK_VandraVirtual::GetSmtpServerSetup, ResObj("ConfigObj"));
}

int ZRK_VandraServer::TestSmtpServer(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    // The request brings no settings, so the test can use only what the session side already
    // holds. OK says that the method returned nonzero; the outcome it reports is in Status.
    return Serve(agent, request, reply, &ZRK_VandraVirtual::TestSmtpServer, ResU32("Status"));
}

int ZRK_VandraServer::StopServer(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    // The reply is named OK only after the session method has returned, so a method that does not
    // return leaves the client without this answer. The same goes for RestartServer and Suspend.
    return Serve(agent, request, reply, &ZRK_VandraVirtual::StopServer);
}

int ZRK_VandraServer::RestartServer(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    return Serve(agent, request, reply, &ZRK_VandraVirtual::RestartServer);
}

int ZRK_VandraServer::Suspend(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    return Serve(agent, request, reply, &ZRK_VandraVirtual::Suspend);
}

int ZRK_VandraServer::StartWebServer(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    return Serve(agent, request, reply, &ZRK_VandraVirtual::StartWebServer);
}

int ZRK_VandraServer::StopWebServer(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    return Serve(agent, request, reply, &ZRK_VandraVirtual::StopWebServer);
}

int ZRK_VandraServer::GetDiskVolumeList(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    return Serve(agent, request, reply, &ZRK_VandraVirtual::GetDiskVolumeList, ResObj("DiskListObj"));
}

int ZRK_VandraServer::GetDirectory(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    // Path is the one text here with room for ZRK_PATH_SIZE; Filter has ZRK_NAME_SIZE. StatusCode
    // reaches the client as part of an OK reply only if DirectoryObj is set too, so a method that
    // wants to report a code for a failed listing must still hand over an object.
    return Serve(agent, request, reply, &ZRK_VandraVirtual::GetDirectory, ArgText<ZRK_PATH_SIZE>("Path"),
                 ArgText<ZRK_NAME_SIZE>("Filter"), ArgU32("Flags"), ArgU32("Level"), ArgU32("UpdateAttributes"),
                 ResU32("StatusCode"), ResObj("DirectoryObj"));
}

int ZRK_VandraServer::GetCommandCount(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    return Serve(agent, request, reply, &ZRK_VandraVirtual::GetCommandCount, ResU32("CommandCount"));
}

int ZRK_VandraServer::GetCommandInfo(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    // Name is an output here, while the commands that act on one item take it as input. Index is
    // passed on as sent; its range is left to the session.
    return Serve(agent, request, reply, &ZRK_VandraVirtual::GetCommandInfo, ArgU32("Index"), ResText("Name"),
                 ResU32("Status"));
}

int ZRK_VandraServer::GetCommandStatus(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    // The task number is called TaskId in this reply but LastTaskId in the two longer status
    // commands below, so a client cannot read all three in the same way.
    return Serve(agent, request, reply, &ZRK_VandraVirtual::GetCommandStatus, ArgText<ZRK_NAME_SIZE>("Name"),
                 ResU32("Status"), ResU32("TaskId"));
}

int ZRK_VandraServer::GetCommandStatusEx(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    // Five uint32_t pointers stand in a row. Only their order links each value to its name, so a
    // new field has to be added at the same place in the session method.
    return Serve(agent, request, reply, &ZRK_VandraVirtual::GetCommandStatusEx, ArgText<ZRK_NAME_SIZE>("Name"),
                 ResU32("Status"), ResU32("LastTaskId"), ResU32("LastReportId"), ResU32("TotalFiles"),
                 ResU32("ErrorCount"));
}

int ZRK_VandraServer::GetCommandStatusFull(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    // The fields of GetCommandStatusEx followed by PerfMode and a list. If StatusList is null, the
    // command fails although the six numbers were already added.
    return Serve(agent, request, reply, &ZRK_VandraVirtual::GetCommandStatusFull, ArgText<ZRK_NAME_SIZE>("Name"),
                 ResU32("Status"), ResU32("LastTaskId"), ResU32("LastReportId"), ResU32("TotalFiles"),
                 ResU32("ErrorCount"), ResU32("PerfMode"), ResObj("StatusList"));
}

int ZRK_VandraServer::GetCommandDebugStatus(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    return Serve(agent, request, reply, &ZRK_VandraVirtual::GetCommandDebugStatus, ArgText<ZRK_NAME_SIZE>("Name"),
                 ResObj("StatusObj"));
}

int ZRK_VandraServer::IsCommandExists(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    // A missing command can be reported without an error: the method returns nonzero and puts its
    // answer in Status. If it returned 0 instead, the client could not tell that answer from a
    // failed call.
    return Serve(agent, request, reply, &ZRK_VandraVirtual::IsCommandExists, ArgText<ZRK_NAME_SIZE>("Name"),
                 ResU32("Status"), ResU32("CommandId"));
}

int ZRK_VandraServer::CopyCommand(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    // Both names have the same type, so their order alone says which is which. A NewName that is
    // too long fails in Read, before the session has copied anything.
    return Serve(agent, request, reply, &ZRK_VandraVirtual::CopyCommand, ArgText<ZRK_NAME_SIZE>("Name"),
                 ArgText<ZRK_NAME_SIZE>("NewName"));
}

int ZRK_VandraServer::RenameCommand(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    return Serve(agent, request, reply, &ZRK_VandraVirtual::RenameCommand, ArgText<ZRK_NAME_SIZE>("Name"),
                 ArgText<ZRK_NAME_SIZE>("NewName"));
}

int ZRK_VandraServer::GetCommandList(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    return Serve(agent, request, reply, &ZRK_VandraVirtual::GetCommandList, ResObj("CommandListObj"));
}

int ZRK_VandraServer::GetCommandInfoList(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    return Serve(agent, request, reply, &ZRK_VandraVirtual::GetCommandInfoList, ResObj("CommandListObj"));
}

int ZRK_VandraServer::GetCommandStatusList(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    // The number is written before the list, but it is not sent with OK on its own: StatusListObj
    // must be set as well, even when nothing has changed.
    return Serve(agent, request, reply, &ZRK_VandraVirtual::GetCommandStatusList, ResU32("CommandsStatusId"),
                 ResObj("StatusListObj"));
}

int ZRK_VandraServer::AddCommand(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    return Serve(agent, request, reply, &ZRK_VandraVirtual::AddCommand, ArgText<ZRK_NAME_SIZE>("Name"));
}

int ZRK_VandraServer::DeleteCommand(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    return Serve(agent, request, reply, &ZRK_VandraVirtual::DeleteCommand, ArgText<ZRK_NAME_SIZE>("Name"));
}

int ZRK_VandraServer::MoveCommandUp(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    return Serve(agent, request, reply, &ZRK_VandraVirtual::MoveCommandUp, ArgText<ZRK_NAME_SIZE>("Name"));
}

int ZRK_VandraServer::MoveCommandDown(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    return Serve(agent, request, reply, &ZRK_VandraVirtual::MoveCommandDown, ArgText<ZRK_NAME_SIZE>("Name"));
}

int ZRK_VandraServer::GetCommandObj(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    return Serve(agent, request, reply, &ZRK_VandraVirtual::GetCommandObj, ArgText<ZRK_NAME_SIZE>("Name"),
                 ResObj("CommandObj"));
}

int ZRK_VandraServer::SetCommandObj(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    // Name selects the item and the object travels beside it. A name held inside the object is not
    // compared with it here.
    return Serve(agent, request, reply, &ZRK_VandraVirtual::SetCommandObj, ArgText<ZRK_NAME_SIZE>("Name"),
                 ArgObj("CommandObj"));
}

int ZRK_VandraServer::StartCommand(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    // StartMode and DebugLevel are passed on as sent, with no range check here. TaskId is 0 in the
    // reply if the session succeeds without setting it.
    return Serve(agent, request, reply, &ZRK_VandraVirtual::StartCommand, ArgText<ZRK_NAME_SIZE>("Name"),
                 ArgU32("StartMode"), ArgU32("DebugLevel"), ResU32("TaskId"));
}

int ZRK_VandraServer::PauseCommand(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    return Serve(agent, request, reply, &ZRK_VandraVirtual::PauseCommand, ArgText<ZRK_NAME_SIZE>("Name"));
}

int ZRK_VandraServer::ResumeCommand(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    return Serve(agent, request, reply, &ZRK_VandraVirtual::ResumeCommand, ArgText<ZRK_NAME_SIZE>("Name"));
}

int ZRK_VandraServer::StopCommand(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    return Serve(agent, request, reply, &ZRK_VandraVirtual::StopCommand, ArgText<ZRK_NAME_SIZE>("Name"));
}

int ZRK_VandraServer::SetCommandPerfMode(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    return Serve(agent, request, reply, &ZRK_VandraVirtual::SetCommandPerfMode, ArgText<ZRK_NAME_SIZE>("Name"),
                 ArgU32("PerfMode"));
}

int ZRK_VandraServer::GetTaskStatusLabels(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    return Serve(agent, request, reply, &ZRK_VandraVirtual::GetTaskStatusLabels, ArgU32("TaskId"),
                 ResObj("StatusLabels"));
}

int ZRK_VandraServer::PauseTask(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    // The task commands take a number, while PauseCommand, ResumeCommand and StopCommand take a
    // name. StartCommand returns a field with the same name, TaskId.
    return Serve(agent, request, reply, &ZRK_VandraVirtual::PauseTask, ArgU32("TaskId"));
}

int ZRK_VandraServer::ResumeTask(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    return Serve(agent, request, reply, &ZRK_VandraVirtual::ResumeTask, ArgU32("TaskId"));
}

int ZRK_VandraServer::StopTask(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    return Serve(agent, request, reply, &ZRK_VandraVirtual::StopTask, ArgU32("TaskId"));
}

int ZRK_VandraServer::StopAllTasks(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    return Serve(agent, request, reply, &ZRK_VandraVirtual::StopAllTasks);
}

int ZRK_VandraServer::GetCommandResultsObj(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    // The input is called CommandName here and in the next two handlers, not Name as in the
    // command handlers above. A request that has only Name fails in Read.
    return Serve(agent, request, reply, &ZRK_VandraVirtual::GetCommandResultsObj, ArgText<ZRK_NAME_SIZE>("CommandName"),
                 ResObj("ResultsObj"));
}

int ZRK_VandraServer::GetCommandErrorsObj(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    return Serve(agent, request, reply, &ZRK_VandraVirtual::GetCommandErrorsObj, ArgText<ZRK_NAME_SIZE>("CommandName"),
                 ResObj("ErrorsObj"));
}

int ZRK_VandraServer::GetCommandReportObj(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    return Serve(agent, request, reply, &ZRK_VandraVirtual::GetCommandReportObj, ArgText<ZRK_NAME_SIZE>("CommandName"),
                 ResObj("ReportObj"));
}

int ZRK_VandraServer::GetReportIndexObj(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    return Serve(agent, request, reply, &ZRK_VandraVirtual::GetReportIndexObj, ArgU32("ReportsMode"),
                 ResObj("ReportIndexObj"));
}

int ZRK_VandraServer::GetReportInfoObj(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    // Takes ReportId without ReportsMode, unlike GetReportObj and GetReportInfo, so the session
    // must find the report by the number alone.
    return Serve(agent, request, reply, &ZRK_VandraVirtual::GetReportInfoObj, ArgU32("ReportId"),
                 ResObj("ReportInfoObj"));
}

int ZRK_VandraServer::GetReportObj(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    // ReportsMode comes before ReportId. Both are uint32_t, so swapping them would compile and ask
    // for the wrong report; DeleteReport and GetReportInfo have the same order.
    return Serve(agent, request, reply, &ZRK_VandraVirtual::GetReportObj, ArgU32("ReportsMode"), ArgU32("ReportId"),
                 ResObj("ReportObj"));
}

int ZRK_VandraServer::GetReportFileName(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    // The file name has to fit in ZRK_NAME_SIZE bytes, as for any ResText; a longer path cannot be
    // returned this way.
    return Serve(agent, request, reply, &ZRK_VandraVirtual::GetReportFileName, ArgU32("ReportId"),
                 ResText("ReportFileName"));
}

int ZRK_VandraServer::GetNextReportFileName(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    return Serve(agent, request, reply, &ZRK_VandraVirtual::GetNextReportFileName, ResText("ReportFileName"));
}

int ZRK_VandraServer::IsReportExists(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    // All five texts must be in the request, none is optional. There is no Status field: the
    // answer is in ReportId, which is 0 if the session does not set it.
    return Serve(agent, request, reply, &ZRK_VandraVirtual::IsReportExists, ArgU32("ReportsMode"),
                 ArgText<ZRK_NAME_SIZE>("Date"), ArgText<ZRK_NAME_SIZE>("Time"), ArgText<ZRK_NAME_SIZE>("HostName"),
                 ArgText<ZRK_NAME_SIZE>("Label"), ArgText<ZRK_NAME_SIZE>("InputSignature"), ResU32("ReportId"));
}

int ZRK_VandraServer::GetReportInfo(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    return Serve(agent, request, reply, &ZRK_VandraVirtual::GetReportInfo, ArgU32("ReportsMode"), ArgU32("ReportId"),
                 ResU32("Status"), ResText("Date"), ResText("Time"), ResU32("TotalFiles"));
}

int ZRK_VandraServer::AddReportObj(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    // The reply fields are really called pStatus and pReportId, here and in ImportReport, while
    // other commands use Status and ReportId. Clients look fields up by name, so these strings
    // cannot be aligned on one side only.
    return Serve(agent, request, reply, &ZRK_VandraVirtual::AddReportObj, ArgU32("ReportsMode"), ArgObj("ReportObj"),
                 ResU32("pStatus"), ResU32("pReportId"));
}

int ZRK_VandraServer::ImportReport(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    // FileName has ZRK_NAME_SIZE, not the larger buffer type used for Path in GetDirectory. A
    // longer name is refused before the session is asked.
    return Serve(agent, request, reply, &ZRK_VandraVirtual::ImportReport, ArgU32("ReportsMode"),
                 ArgText<ZRK_NAME_SIZE>("FileName"), ResU32("pStatus"), ResU32("pReportId"));
}

int ZRK_VandraServer::DeleteReport(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    return Serve(agent, request, reply, &ZRK_VandraVirtual::DeleteReport, ArgU32("ReportsMode"), ArgU32("ReportId"));
}

int ZRK_VandraServer::AddReportView(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    // The filter fields are read even when FilterActive is 0, so a client has to send them all.
    // ViewId in the reply is the number that the view commands below take.
    return Serve(agent, request, reply, &ZRK_VandraVirtual::AddReportView, ArgU32("ReportsMode"),
                 ArgU32("FilterActive"), ArgU32("FilterMode"), ArgU32("FilterOperator"),
                 ArgText<ZRK_NAME_SIZE>("FilterValue"), ResU32("ViewId"));
}

int ZRK_VandraServer::AnalyzeReports(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    // The reply has no result fields. What the analysis produced has to be fetched by another
    // command, such as GetReportViewObj with the same ViewId.
    return Serve(agent, request, reply, &ZRK_VandraVirtual::AnalyzeReports, ArgU32("ViewId"), ArgU32("AnalysisMode"));
}

int ZRK_VandraServer::GetReportViewObj(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    return Serve(agent, request, reply, &ZRK_VandraVirtual::GetReportViewObj, ArgU32("ViewId"), ResObj("ViewObj"));
}

int ZRK_VandraServer::DeleteReportView(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    return Serve(agent, request, reply, &ZRK_VandraVirtual::DeleteReportView, ArgU32("ViewId"));
}

int ZRK_VandraServer::ConnectNetworkDrive(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    // To tell the client why a connection failed, the session method has to return nonzero and set
    // Status and ErrorMessage. If it returned 0, Serve would write neither and the message would
    // be lost.
    return Serve(agent, request, reply, &ZRK_VandraVirtual::ConnectNetworkDrive, ArgText<ZRK_NAME_SIZE>("LocalName"),
                 ArgText<ZRK_NAME_SIZE>("RemoteName"), ArgText<ZRK_NAME_SIZE>("UserName"),
                 ArgText<ZRK_NAME_SIZE>("Password"), ResU32("Status"), ResText("ErrorMessage"));
}

int ZRK_VandraServer::DisconnectNetworkDrive(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    // Status and ErrorMessage follow the same rule as in ConnectNetworkDrive. Force is a plain
    // number and is passed on unchanged, not reduced to 0 or 1.
    return Serve(agent, request, reply, &ZRK_VandraVirtual::DisconnectNetworkDrive,
                 ArgText<ZRK_NAME_SIZE>("ResourceName"), ArgU32("Force"), ResU32("Status"), ResText("ErrorMessage"));
}

int ZRK_VandraServer::GetAvailableDiskLetters(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    return Serve(agent, request, reply, &ZRK_VandraVirtual::GetAvailableDiskLetters, ResObj("Letters"));
}

int ZRK_VandraServer::GetNetShareList(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    return Serve(agent, request, reply, &ZRK_VandraVirtual::GetNetShareList, ResObj("NetShareListObj"));
}

int ZRK_VandraServer::SetNetShareList(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    // Uses the field name that GetNetShareList writes, so a client can change the list it received
    // and send it back under the same name.
    return Serve(agent, request, reply, &ZRK_VandraVirtual::SetNetShareList, ArgObj("NetShareListObj"));
}

int ZRK_VandraServer::IsPeriodicJobExists(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    // Jobs are looked up by name here and added by name below, while the get, set and delete
    // commands take JobId.
    return Serve(agent, request, reply, &ZRK_VandraVirtual::IsPeriodicJobExists, ArgText<ZRK_NAME_SIZE>("JobName"),
                 ResU32("Status"));
}

int ZRK_VandraServer::GetPeriodicJobsObj(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    return Serve(agent, request, reply, &ZRK_VandraVirtual::GetPeriodicJobsObj, ResObj("PeriodicJobs"));
}

int ZRK_VandraServer::AddPeriodicJobObj(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    // The reply does not carry the id of the new job, so a client that wants to read, change or
    // delete it by JobId has to get the number in another way.
    return Serve(agent, request, reply, &ZRK_VandraVirtual::AddPeriodicJobObj, ArgText<ZRK_NAME_SIZE>("JobName"),
                 ArgObj("PeriodicJob"));
}

int ZRK_VandraServer::GetPeriodicJobObj(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    return Serve(agent, request, reply, &ZRK_VandraVirtual::GetPeriodicJobObj, ArgU32("JobId"), ResObj("PeriodicJob"));
}

int ZRK_VandraServer::SetPeriodicJobObj(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    // JobId selects the job; the object stays with the request, so the session must copy what it
    // keeps.
    return Serve(agent, request, reply, &ZRK_VandraVirtual::SetPeriodicJobObj, ArgU32("JobId"), ArgObj("PeriodicJob"));
}

int ZRK_VandraServer::DeletePeriodicJob(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    return Serve(agent, request, reply, &ZRK_VandraVirtual::DeletePeriodicJob, ArgU32("JobId"));
}

int ZRK_VandraServer::DeleteAllPeriodicJobs(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    return Serve(agent, request, reply, &ZRK_VandraVirtual::DeleteAllPeriodicJobs);
}

int ZRK_VandraServer::GetBatchCommandsIndex(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    return Serve(agent, request, reply, &ZRK_VandraVirtual::GetBatchCommandsIndex, ResObj("BatchCommandsIndex"));
}

int ZRK_VandraServer::IsBatchCommandExists(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    // The answer is in Status, as in IsCommandExists. Batch commands are addressed by CommandName
    // throughout, not by Name.
    return Serve(agent, request, reply, &ZRK_VandraVirtual::IsBatchCommandExists, ArgText<ZRK_NAME_SIZE>("CommandName"),
                 ResU32("Status"));
}

int ZRK_VandraServer::AddBatchCommandObj(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    return Serve(agent, request, reply, &ZRK_VandraVirtual::AddBatchCommandObj, ArgText<ZRK_NAME_SIZE>("CommandName"),
                 ArgObj("BatchCommand"));
}

int ZRK_VandraServer::GetBatchCommandObj(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    return Serve(agent, request, reply, &ZRK_VandraVirtual::GetBatchCommandObj, ArgText<ZRK_NAME_SIZE>("CommandName"),
                 ResObj("BatchCommand"));
}

int ZRK_VandraServer::SetBatchCommandObj(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    return Serve(agent, request, reply, &ZRK_VandraVirtual::SetBatchCommandObj, ArgText<ZRK_NAME_SIZE>("CommandName"),
                 ArgObj("BatchCommand"));
}

int ZRK_VandraServer::StartBatchCommand(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    // Returns a list object where StartCommand returns a single TaskId. The batch may already be
    // running when the result is written, so a method that starts it but leaves TaskListObj null
    // has started tasks and still gives the client a failure.
    return Serve(agent, request, reply, &ZRK_VandraVirtual::StartBatchCommand, ArgText<ZRK_NAME_SIZE>("CommandName"),
                 ResObj("TaskListObj"));
}

int ZRK_VandraServer::StopBatchCommand(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    return Serve(agent, request, reply, &ZRK_VandraVirtual::StopBatchCommand, ArgText<ZRK_NAME_SIZE>("CommandName"));
}

int ZRK_VandraServer::GetBatchCommandTasks(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    return Serve(agent, request, reply, &ZRK_VandraVirtual::GetBatchCommandTasks, ArgText<ZRK_NAME_SIZE>("CommandName"),
                 ResObj("TaskListObj"));
}

int ZRK_VandraServer::GetBatchCommandStatus(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    // Six numbers of the same type in a row: the compiler would accept any order, so a check
    // against the session method is needed after each change. Any that the session leaves unset
    // goes out as 0.
    return Serve(agent, request, reply, &ZRK_VandraVirtual::GetBatchCommandStatus,
                 ArgText<ZRK_NAME_SIZE>("CommandName"), ResU32("SessionId"), ResU32("ProcessStatus"),
                 ResU32("TasksStatus"), ResU32("SubmittedTasks"), ResU32("CompletedTasks"), ResU32("ErrorTasks"));
}

int ZRK_VandraServer::DeleteBatchCommand(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    return Serve(agent, request, reply, &ZRK_VandraVirtual::DeleteBatchCommand, ArgText<ZRK_NAME_SIZE>("CommandName"));
}

int ZRK_VandraServer::DeleteAllBatchCommands(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    return Serve(agent, request, reply, &ZRK_VandraVirtual::DeleteAllBatchCommands);
}

int ZRK_VandraServer::GetSpaceMonitorListObj(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    return Serve(agent, request, reply, &ZRK_VandraVirtual::GetSpaceMonitorListObj, ResObj("SpaceMonListObj"));
}

int ZRK_VandraServer::AddSpaceMonitorObj(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    // No MonitorId comes back for the new monitor, although the commands that read, change, move
    // or delete one need it.
    return Serve(agent, request, reply, &ZRK_VandraVirtual::AddSpaceMonitorObj, ArgObj("SpaceMonObj"));
}

int ZRK_VandraServer::SetSpaceMonitorObj(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    // The id comes first and the object second, as in SetPeriodicJobObj. An id held inside the
    // object is not compared with MonitorId here.
    return Serve(agent, request, reply, &ZRK_VandraVirtual::SetSpaceMonitorObj, ArgU32("MonitorId"),
                 ArgObj("SpaceMonObj"));
}

int ZRK_VandraServer::GetSpaceMonitorObj(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    return Serve(agent, request, reply, &ZRK_VandraVirtual::GetSpaceMonitorObj, ArgU32("MonitorId"),
                 ResObj("SpaceMonObj"));
}

int ZRK_VandraServer::MoveSpaceMonitorUp(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    // The reply does not tell the new position; a client that shows the order has to fetch the
    // list again. The same goes for the other move commands.
    return Serve(agent, request, reply, &ZRK_VandraVirtual::MoveSpaceMonitorUp, ArgU32("MonitorId"));
}

int ZRK_VandraServer::MoveSpaceMonitorDown(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    return Serve(agent, request, reply, &ZRK_VandraVirtual::MoveSpaceMonitorDown, ArgU32("MonitorId"));
}

int ZRK_VandraServer::DeleteSpaceMonitor(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    return Serve(agent, request, reply, &ZRK_VandraVirtual::DeleteSpaceMonitor, ArgU32("MonitorId"));
}

int ZRK_VandraServer::DeleteAllSpaceMonitors(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    return Serve(agent, request, reply, &ZRK_VandraVirtual::DeleteAllSpaceMonitors);
}

int ZRK_VandraServer::GetUserListObj(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    return Serve(agent, request, reply, &ZRK_VandraVirtual::GetUserListObj, ResObj("UserListObj"));
}

int ZRK_VandraServer::IsUserExists(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    // An unknown user can be reported through Status with a nonzero return; a 0 return would look
    // to the client like a failed call.
    return Serve(agent, request, reply, &ZRK_VandraVirtual::IsUserExists, ArgText<ZRK_NAME_SIZE>("UserName"),
                 ResU32("Status"));
}

int ZRK_VandraServer::AddUser(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    // Permissions is passed on as sent, without a check here. The reply has a UserId, but the
    // other user commands take UserName.
    return Serve(agent, request, reply, &ZRK_VandraVirtual::AddUser, ArgText<ZRK_NAME_SIZE>("UserName"),
                 ArgText<ZRK_NAME_SIZE>("Password"), ArgU32("Permissions"), ResU32("UserId"));
}

int ZRK_VandraServer::GetUserObj(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    return Serve(agent, request, reply, &ZRK_VandraVirtual::GetUserObj, ArgText<ZRK_NAME_SIZE>("UserName"),
                 ResObj("UserObj"));
}

int ZRK_VandraServer::SetUserObj(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    // UserName selects the user and UserObj brings the data. Both are read before the session is
    // looked up, so a request without the object changes nothing.
    return Serve(agent, request, reply, &ZRK_VandraVirtual::SetUserObj, ArgText<ZRK_NAME_SIZE>("UserName"),
                 ArgObj("UserObj"));
}

int ZRK_VandraServer::MoveUserUp(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    return Serve(agent, request, reply, &ZRK_VandraVirtual::MoveUserUp, ArgText<ZRK_NAME_SIZE>("UserName"));
}

int ZRK_VandraServer::MoveUserDown(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    return Serve(agent, request, reply, &ZRK_VandraVirtual::MoveUserDown, ArgText<ZRK_NAME_SIZE>("UserName"));
}

int ZRK_VandraServer::DeleteUser(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    return Serve(agent, request, reply, &ZRK_VandraVirtual::DeleteUser, ArgText<ZRK_NAME_SIZE>("UserName"));
}

int ZRK_VandraServer::DeleteAllUsers(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
{
    // Takes no name and no confirmation field, so the command name alone is enough to start it, as
    // with the other commands that delete all items.
    return Serve(agent, request, reply, &ZRK_VandraVirtual::DeleteAllUsers);
}
