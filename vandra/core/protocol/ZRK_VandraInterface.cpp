/*
 * Client calls here turn the objects of the control protocol into the program's own classes and
 * back, and carry out the login. A receiving method sends a request through ZRK_VandraClient, gets
 * a ZRK_ConfigObj it then owns, and lets Take convert and free it; a sending method serializes
 * into an object on its stack and lends that to the request. Both logins gather their fields and
 * meet in ExchangeLogin, which encrypts them, sends them and decrypts the results. Reports can
 * also come as files through the transport, by way of the temporary folder. The methods share one
 * connection and its request and reply messages, so calls on one object must follow one another.
 * They return 1 or 0, and most failures also leave an error message.
 */
#include "protocol/ZRK_VandraInterface.h"

#include "commands/ZRK_ClsCommandList.h"

#include "ZRK_Directory.h"
#include "ZRK_Error.h"
#include "ZRK_FileSys.h"
#include "ZRK_Logon.h"
#include "ZRK_Report.h"
#include "ZRK_String.h"
#include "ZRK_System.h"
#include "commands/ZRK_ClsCommand.h"
#include "commands/ZRK_ClsCommandList.h"
#include "commands/ZRK_ClsCommandStream.h"
#include "config/WPQ_Config.h"
#include "config/ZRK_ClsConfigUser.h"
#include "config/ZRK_WpqUserList.h"
#include "jobs/ZRK_BatchCommand.h"
#include "jobs/ZRK_BatchTaskList.h"
#include "jobs/ZRK_DebugLog.h"
#include "jobs/ZRK_PeriodicJob.h"
#include "jobs/ZRK_PeriodicJobs.h"
#include "jobs/ZRK_SpaceMon.h"
#include "jobs/ZRK_SpaceMonList.h"
#include "protocol/ZRK_VandraLogin.h"
#include "report/ZRK_ClsReport.h"
#include "reports/ZRK_ClsReportIndex.h"
#include "reports/ZRK_ClsReportInfo.h"
#include "reports/ZRK_ClsReportView.h"
#include "rules/ZRK_SearchRuleSet.h"
#include "run/ZRK_ProcessLog.h"
#include "volumes/ZRK_DiskVolumeList.h"
#include "volumes/ZRK_NetShareList.h"

#include <openssl/crypto.h>

#include <cinttypes>
#include <cstdarg>
#include <cstring>
#include <memory>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace
{

// A level 5 message of this file, at the caller's line.
void Error(int line, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Error(int line, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // The line has to come in as an argument: __LINE__ written here would name this line in every
    // message. __FILE__ can stay here because the callers are in the same file.
    ZRK_GetReportFunction(__FILE__, line).Report(ZRK_LEVEL_ERROR, format, args);
    va_end(args);
}

// Steps 3 and 4 of every receiving method: the received object converted
// into the caller's object, then freed, whatever the conversion gave.
template <class Convert> int Take(ZRK_ConfigObj* received, Convert convert)
{
    // A null object gives 0 without calling convert, so the lambdas may use their argument
    // untested. Any non-zero result becomes 1, the value callers return as it is.
    int ok = received && convert(received) ? 1 : 0;
    // Freed only after convert has run, since convert reads from it. The caller's pointer dangles
    // from here on and must not be used again; deleting null does nothing.
    delete received;
    return ok;
}

// uint32_t is an unsigned int here, while the messages use %lu. The cast makes the argument match
// the format, which the printf attribute on Error lets the compiler check.
unsigned long Id(uint32_t id)
{
    return static_cast<unsigned long>(id);
}

// A name in a message: a missing one is shown empty.
const char* Name(const char* name)
{
    // Passing null for %s is undefined in the printf family, so a missing name must be replaced
    // before it reaches a message.
    return name ? name : "";
}

// The fields every login data object starts with, in this order: this
// machine's host name and the user's name.
void StartLoginData(ZRK_ConfigObj* login, const char* user)
{
    // The buffer starts as an empty string, so there is terminated text to add even if the host
    // name call writes nothing.
    char host[ZRK_NAME_SIZE] = "";
    ZRK_GetHostName(host, sizeof host);
    login->AddField("HostName", host, 0);
    login->AddField("UserName", user, 0);
}

} // namespace

ZRK_VandraInterface::ZRK_VandraInterface() = default;

// ---- login ----------------------------------------------------------------

int ZRK_VandraInterface::Login(const char* user, const char* password, uint32_t* loginStatus, uint32_t* clientUserId,
                               uint32_t* permissions)
{
    // Null is taken as empty text, so the length checks and the field calls below need no null
    // tests.
    if (!user) user = "";
    if (!password) password = "";
    // The server reads both into 260-byte buffers: a longer one is refused
    // here, before anything is sent, rather than cut there.
    if (strlen(user) >= ZRK_LOGIN_TEXT_SIZE || strlen(password) >= ZRK_LOGIN_TEXT_SIZE) {
        Error(__LINE__, "ZRK_VandraInterface::Login: user name or password too long");
        return 0;
    }
    ZRK_ConfigObj login("LoginData");
    StartLoginData(&login, user);
    ZRK_NetTransport* transport = GetNetTransport();
    // The server decides how the password is proved, and the transport knows that mode from the
    // connection, so the connection must exist before Login is called. Each case either adds what
    // the server needs to the login data or returns 0 before anything is sent.
    uint32_t mode = transport->GetServerLoginMode();
    switch (mode) {
    case ZRK_LOGIN_MODE_OS_ACCOUNT: {
        uint32_t err = 0;
        // In this mode the password is checked on this machine and does not go into the login
        // data, which then holds just the host and user names. A failed check ends the login here
        // with the system's reason in the message.
        if (!ZRK_LogonUser(user, password, 0, &err)) {
            char text[ZRK_NAME_SIZE];
            ZRK_GetErrorDescr(err, text, sizeof text);
            Error(__LINE__, "User authentication error (%s)", text);
            return 0;
        }
        break;
    }
    // The password is added as plain text at this point; ExchangeLogin encrypts the whole object
    // before it is sent.
    case ZRK_LOGIN_MODE_OS_LOGON: login.AddField("Password", password, 0); break;
    case ZRK_LOGIN_MODE_SIGNATURE: {
        char signature[ZRK_LOGIN_TEXT_SIZE];
        // The signature is made from the connection, the user name and the password, and is sent
        // in place of the password. Its buffer is of fixed size, and a signature that cannot be
        // made ends the login before the exchange.
        if (!ZRK_VandraLogin::MakeSignature(transport, user, password, signature, sizeof signature)) {
            Error(__LINE__, "ZRK_VandraInterface::Login: user name or password too long");
            return 0;
        }
        login.AddField("AuthSig", signature, 0);
        break;
    }
    // A mode this client does not know is refused rather than tried with incomplete login data.
    default: Error(__LINE__, "ZRK_VandraInterface::Login: invaid server login mode - %lu", Id(mode)); return 0;
    }
    return ExchangeLogin(&login, loginStatus, clientUserId, permissions);
}

// Logs in as the account this process runs under, without a password. The outputs and the return
// value are those of ExchangeLogin, as for Login.
int ZRK_VandraInterface::LoginAsProcessAccount(uint32_t* loginStatus, uint32_t* clientUserId, uint32_t* permissions)
{
    ZRK_NetTransport* transport = GetNetTransport();
    // The server can learn the process's account from the kernel only over the local socket, so on
    // any other connection this login is refused before anything is sent.
    if (!transport->IsLocal()) {
        Error(__LINE__, "ZRK_VandraInterface::LoginAsProcessAccount: not connected over the local socket");
        return 0;
    }
    char user[ZRK_LOGIN_TEXT_SIZE];
    if (!GetProcessAccountName(user, sizeof user)) {
        Error(__LINE__, "ZRK_VandraInterface::LoginAsProcessAccount: this process's account has no name");
        return 0;
    }
    ZRK_ConfigObj login("LoginData");
    StartLoginData(&login, user);
    // Whatever login mode the server announced: the field asks it to check
    // the kernel's account of this end of the socket instead of a password.
    login.AddField(ZRK_LOGIN_PEER_ACCOUNT_FIELD, uint32_t(1), 0);
    return ExchangeLogin(&login, loginStatus, clientUserId, permissions);
}

// Writes the name of the effective user's account, not the real user's: the two differ in a
// set-user-ID program. Returns 1 only with a non-empty name in buffer; a null or zero-sized buffer
// gives 0 and is not touched.
int ZRK_VandraInterface::GetProcessAccountName(char* buffer, size_t size)
{
    if (!buffer || size == 0) return 0;
    // Emptied first, so that a failed lookup leaves an empty string rather than old text.
    buffer[0] = 0;
    // sysconf returns -1 when the system sets no limit. The size is then 16384 bytes; a positive
    // hint such as 1024 is used as it is.
    long hint = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> work(hint > 0 ? size_t(hint) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // getpwuid_r returns 0 with found still null when the account has no entry, so both must be
    // tested. An entry too large for work is an error too, and ends as "no name".
    if (getpwuid_r(geteuid(), &entry, work.data(), work.size(), &found) != 0 || !found) return 0;
    // pw_name points into work, so the name has to be copied out before this function returns. The
    // test of buffer[0] turns down an account whose name is empty.
    return ZRK_StrCpyWhole(buffer, found->pw_name, size) && buffer[0] ? 1 : 0;
}

// The common second half of both logins. It encrypts login in place, so the caller's object is no
// longer readable afterwards. A return of 1 means that the results arrived and were read, not that
// the user was let in: the caller must still look at loginStatus.
int ZRK_VandraInterface::ExchangeLogin(ZRK_ConfigObj* login, uint32_t* loginStatus, uint32_t* clientUserId,
                                       uint32_t* permissions)
{
    ZRK_NetTransport* transport = GetNetTransport();
    char key[ZRK_LOGIN_KEY_SIZE];
    // The && keeps Encrypt from running with a key that was not made. The key is derived from the
    // connection, so login data encrypted for one connection is not meant for another.
    int sealed = ZRK_VandraLogin::MakeDataKey(transport, key, sizeof key) && login->Encrypt(key, 0, nullptr);
    // Wiped before the result is tested, so the key leaves the stack on the failure path as well.
    // OPENSSL_cleanse is used because a compiler may drop a plain memset of a buffer it sees as
    // finished with.
    OPENSSL_cleanse(key, sizeof key);
    if (!sealed) {
        Error(__LINE__, "ZRK_VandraInterface::Login: login data error");
        return 0;
    }
    ZRK_ConfigObj* received = nullptr;
    // The results are handed over only when the request succeeds, so this failure path has nothing
    // to free.
    if (!LoginEx2(login, &received)) {
        Error(__LINE__, "ZRK_VandraInterface::Login: cannot communicate with the server");
        return 0;
    }
    // Owns the results from here on, so each of the returns below frees them.
    std::unique_ptr<ZRK_ConfigObj> results(received);
    // The reply is opened with a key of its own, made by a different call from the one that
    // encrypted the request; the same buffer is reused and wiped again straight after.
    int opened = ZRK_VandraLogin::MakeResultsKey(transport, key, sizeof key) && results->Decrypt(key, 0, nullptr);
    OPENSSL_cleanse(key, sizeof key);
    if (!opened) {
        Error(__LINE__, "ZRK_VandraInterface::Login: login results error");
        return 0;
    }
    // The outputs are written together once all three are read: a failed
    // Login leaves none of them changed.
    uint32_t status = 0, id = 0, bits = 0;
    if (!results->GetField("LoginStatus", &status)) {
        Error(__LINE__, "ZRK_VandraInterface::Login: cannot get login status");
        return 0;
    }
    if (!results->GetField("ClientUserId", &id)) {
        Error(__LINE__, "ZRK_VandraInterface::Login: cannot get client user ID");
        return 0;
    }
    if (!results->GetField("Permissions", &bits)) {
        Error(__LINE__, "ZRK_VandraInterface::Login: cannot get user permissions");
        return 0;
    }
    // A caller may pass null for any output it does not need. A missing field has already failed
    // the call above, whether or not its output was wanted.
    if (loginStatus) *loginStatus = status;
    if (clientUserId) *clientUserId = id;
    if (permissions) *permissions = bits;
    return 1;
}

// ---- receiving methods ----------------------------------------------------

int ZRK_VandraInterface::GetProductConfig(WPQ_Config* config)
{
    ZRK_ConfigObj* object = nullptr;
    // The qualified name selects the base class's request, which yields a ZRK_ConfigObj. The plain
    // name would find this method instead, since it hides the base's. The other methods that share
    // their request's name do the same.
    if (!ZRK_VandraClient::GetProductConfig(&object)) {
        Error(__LINE__, "Error receiving product config object.");
        return 0;
    }
    // A null config makes the lambda return 0, and Take still frees the object. As in the
    // receiving methods below, the null is noticed only after the exchange, and is reported as a
    // failed conversion.
    if (Take(object, [&](ZRK_ConfigObj* o) { return config && config->Deserialize(o); })) return 1;
    Error(__LINE__, "Error deserializing config object.");
    return 0;
}

// productConfig is handed to the conversion along with the received object, so the caller should
// have filled it, for instance by GetProductConfig, before asking for the user's part.
int ZRK_VandraInterface::GetUserConfig(WPQ_Config* productConfig, ZRK_ClsConfigUser* userConfig)
{
    ZRK_ConfigObj* object = nullptr;
    if (!ZRK_VandraClient::GetUserConfig(&object)) {
        Error(__LINE__, "Error receiving config object.");
        return 0;
    }
    if (Take(object,
             [&](ZRK_ConfigObj* o) { return userConfig && userConfig->Deserialize(productConfig, o, 0xFFFFFFFF); }))
        return 1;
    Error(__LINE__, "Error deserializing config object.");
    return 0;
}

int ZRK_VandraInterface::GetCustomRules(ZRK_SearchRuleSet* rules)
{
    ZRK_ConfigObj* object = nullptr;
    if (!GetCustomRulesObj(&object)) {
        Error(__LINE__, "ZRK_VandraInterface::GetCustomRules: Cannot get custom rules object.");
        return 0;
    }
    if (Take(object, [&](ZRK_ConfigObj* o) { return rules && rules->Deserialize(o); })) return 1;
    Error(__LINE__, "ZRK_VandraInterface::GetCustomRules: Cannot deserialize custom rules object.");
    return 0;
}

int ZRK_VandraInterface::GetDiskVolumeList(ZRK_DiskVolumeList* volumes)
{
    ZRK_ConfigObj* object = nullptr;
    if (!ZRK_VandraClient::GetDiskVolumeList(&object)) {
        Error(__LINE__, "ZRK_VandraInterface::GetDiskVolumeList: Cannot get disk volume list");
        return 0;
    }
    // A failed conversion shows only in the return value here; the message above is for a failed
    // request. GetDebugLog, GetCommand and GetCommandInfoList end in the same way.
    return Take(object, [&](ZRK_ConfigObj* o) { return volumes && volumes->Deserialize(o); });
}

// statusCode is written only when 0 is returned, and may be null. It then holds the code received
// from the server, 0 if none was read, or ZRK_VANDRA_DIRECTORY_UNREADABLE when the listing came
// but could not be converted.
int ZRK_VandraInterface::GetDirectory(const char* path, const char* filter, uint32_t flags, uint32_t level,
                                      uint32_t updateAttributes, uint32_t* statusCode, ZRK_Directory* directory)
{
    uint32_t status = 0; // stays 0 when the reply's status code was never read
    ZRK_ConfigObj* object = nullptr;
    if (!ZRK_VandraClient::GetDirectory(path, filter, flags, level, updateAttributes, &status, &object) ||
        status != 1) {
        // The request can succeed and hand over an object while status is not 1, so the object
        // must be freed here. After a failed request the pointer is still null and the delete does
        // nothing.
        delete object;
        if (statusCode) *statusCode = status;
        return 0;
    }
    if (Take(object, [&](ZRK_ConfigObj* o) { return directory && directory->Deserialize(o); })) return 1;
    if (statusCode) *statusCode = ZRK_VANDRA_DIRECTORY_UNREADABLE;
    return 0;
}

int ZRK_VandraInterface::GetDebugLog(uint32_t lastMessageId, uint32_t count, uint32_t* logSessionId, ZRK_DebugLog* log)
{
    ZRK_ConfigObj* object = nullptr;
    // logSessionId must not be null: the exchange counts an output without a place to go as a
    // failed read. It is written while the reply is read, so it may already have changed when this
    // method returns 0 because the log could not be converted.
    if (!ZRK_VandraClient::GetDebugLog(lastMessageId, count, logSessionId, &object)) {
        Error(__LINE__, "Cannot access remote debug log");
        return 0;
    }
    return Take(object, [&](ZRK_ConfigObj* o) { return log && log->Deserialize(o); });
}

int ZRK_VandraInterface::GetCommand(const char* name, ZRK_ClsCommand* command)
{
    ZRK_ConfigObj* object = nullptr;
    if (!GetCommandObj(name, &object)) {
        Error(__LINE__, "Cannot get command object - %s", Name(name));
        return 0;
    }
    return Take(object, [&](ZRK_ConfigObj* o) { return command && command->Deserialize(o); });
}

int ZRK_VandraInterface::GetCommandResults(const char* name, ZRK_ConfigObj* results)
{
    ZRK_ConfigObj* object = nullptr;
    if (!GetCommandResultsObj(name, &object)) {
        Error(__LINE__, "ZRK_VandraInterface::GetCommandResults: cannot get results object for command - %s",
              Name(name));
        return 0;
    }
    // The caller's results are a ZRK_ConfigObj themselves, so the content is copied instead of
    // deserialized. The received object is freed as usual, and the caller keeps its own.
    if (Take(object, [&](ZRK_ConfigObj* o) { return results && results->CopyFrom(o); })) return 1;
    Error(__LINE__, "ZRK_VandraInterface::GetCommandResults: cannot deserialize results object for command - %s",
          Name(name));
    return 0;
}

int ZRK_VandraInterface::GetReportIndex(uint32_t reportsMode, ZRK_ClsReportIndex* index)
{
    ZRK_ConfigObj* object = nullptr;
    if (!GetReportIndexObj(reportsMode, &object)) {
        Error(__LINE__, "ZRK_VandraInterface::GetReportIndex: cannot get report index");
        return 0;
    }
    if (Take(object, [&](ZRK_ConfigObj* o) { return index && index->Deserialize(o); })) return 1;
    Error(__LINE__, "ZRK_VandraInterface::GetReportIndex: cannot deserialize report index");
    return 0;
}

int ZRK_VandraInterface::GetReportInfoObj(uint32_t reportId, ZRK_ClsReportInfo* info)
{
    ZRK_ConfigObj* object = nullptr;
    if (!ZRK_VandraClient::GetReportInfoObj(reportId, &object)) {
        Error(__LINE__, "ZRK_VandraInterface::GetReportInfo: cannot get report info - %lu", Id(reportId));
        return 0;
    }
    if (Take(object, [&](ZRK_ConfigObj* o) { return info && info->Deserialize(o); })) return 1;
    Error(__LINE__, "ZRK_VandraInterface::GetReport: cannot deserialize report info - %lu", Id(reportId));
    return 0;
}

int ZRK_VandraInterface::GetReportView(uint32_t viewId, ZRK_ClsReportView* view)
{
    ZRK_ConfigObj* object = nullptr;
    if (!GetReportViewObj(viewId, &object)) {
        Error(__LINE__, "ZRK_VandraInterface::GetReportView: cannot get report view - %lu", Id(viewId));
        return 0;
    }
    if (Take(object, [&](ZRK_ConfigObj* o) { return view && view->Deserialize(o); })) return 1;
    Error(__LINE__, "ZRK_VandraInterface::GetReportView: cannot deserialize report view - %lu", Id(viewId));
    return 0;
}

// Gets the report as an object inside the reply, so it has to arrive within the reply time-out.
// GetLocalReport transfers the report's file instead, but takes no reportsMode.
int ZRK_VandraInterface::GetReport(uint32_t reportsMode, uint32_t reportId, ZRK_ClsReport* report)
{
    ZRK_ConfigObj* object = nullptr;
    if (!GetReportObj(reportsMode, reportId, &object)) {
        Error(__LINE__, "ZRK_VandraInterface::GetReport: cannot get report - %lu:%lu", Id(reportsMode), Id(reportId));
        return 0;
    }
    if (Take(object, [&](ZRK_ConfigObj* o) { return report && report->Load(o, nullptr); })) return 1;
    Error(__LINE__, "ZRK_VandraInterface::GetReport: cannot deserialize report - %lu:%lu", Id(reportsMode),
          Id(reportId));
    return 0;
}

int ZRK_VandraInterface::GetCommandErrors(const char* name, ZRK_ProcessLog* log)
{
    ZRK_ConfigObj* object = nullptr;
    if (!GetCommandErrorsObj(name, &object)) {
        Error(__LINE__, "ZRK_VandraInterface::GetCommandErrors: cannot get process log object for command - %s",
              Name(name));
        return 0;
    }
    if (Take(object, [&](ZRK_ConfigObj* o) { return log && log->Deserialize(o); })) return 1;
    Error(__LINE__, "ZRK_VandraInterface::GetCommandErrors: cannot deserialize process log object for command - %s",
          Name(name));
    return 0;
}

int ZRK_VandraInterface::GetPeriodicJobs(ZRK_PeriodicJobs* jobs)
{
    // Cleared before the request, so that a failed request leaves an empty list and not the jobs
    // of an earlier call.
    if (jobs) jobs->ClearAll();
    ZRK_ConfigObj* object = nullptr;
    if (!GetPeriodicJobsObj(&object)) {
        Error(__LINE__, "ZRK_VandraInterface::GetPeriodicJobs: cannot get periodic jobs config object");
        return 0;
    }
    if (Take(object, [&](ZRK_ConfigObj* o) { return jobs && jobs->Deserialize(o); })) return 1;
    Error(__LINE__, "ZRK_VandraInterface::GetPeriodicJobs: cannot deserialize periodic jobs config object");
    return 0;
}

int ZRK_VandraInterface::GetPeriodicJob(uint32_t jobId, ZRK_PeriodicJob* job)
{
    ZRK_ConfigObj* object = nullptr;
    if (!GetPeriodicJobObj(jobId, &object)) {
        Error(__LINE__, "ZRK_VandraInterface::GetPeriodicJob: cannot get periodic job config object");
        return 0;
    }
    if (Take(object, [&](ZRK_ConfigObj* o) { return job && job->Deserialize(o); })) return 1;
    Error(__LINE__, "ZRK_VandraInterface::GetPeriodicJob: cannot deserialize periodic job config object");
    return 0;
}

int ZRK_VandraInterface::GetNetShareList(ZRK_NetShareList* shares)
{
    ZRK_ConfigObj* object = nullptr;
    if (!ZRK_VandraClient::GetNetShareList(&object)) {
        Error(__LINE__, "ZRK_VandraInterface::GetNetShareList: cannot get network shares config object");
        return 0;
    }
    if (Take(object, [&](ZRK_ConfigObj* o) { return shares && shares->Deserialize(o); })) return 1;
    Error(__LINE__, "ZRK_VandraInterface::GetNetShareList: cannot deserialize network shares config object");
    return 0;
}

int ZRK_VandraInterface::GetBatchCommand(const char* name, ZRK_BatchCommand* command)
{
    ZRK_ConfigObj* object = nullptr;
    if (!GetBatchCommandObj(name, &object)) {
        Error(__LINE__, "ZRK_VandraInterface::GetBatchCommand: cannot get batch command config object");
        return 0;
    }
    if (Take(object, [&](ZRK_ConfigObj* o) { return command && command->Deserialize(o); })) return 1;
    Error(__LINE__, "ZRK_VandraInterface::GetBatchCommand: cannot deserialize batch command config object");
    return 0;
}

int ZRK_VandraInterface::StartBatchCommand(const char* name, ZRK_BatchTaskList* tasks)
{
    ZRK_ConfigObj* object = nullptr;
    // The server has already acted on the request when the reply arrives. A 0 from the conversion
    // below therefore means that the task list could not be read, not that the batch did not
    // start; GetBatchCommandTasks can ask for the tasks again.
    if (!ZRK_VandraClient::StartBatchCommand(name, &object)) {
        Error(__LINE__, "ZRK_VandraInterface::StartBatchCommand: cannot start batch command - %s", Name(name));
        return 0;
    }
    if (Take(object, [&](ZRK_ConfigObj* o) { return tasks && tasks->Deserialize(o); })) return 1;
    Error(__LINE__, "ZRK_VandraInterface::StartBatchCommand: cannot deserialize batch task list for - %s", Name(name));
    return 0;
}

int ZRK_VandraInterface::GetBatchCommandTasks(const char* name, ZRK_BatchTaskList* tasks)
{
    ZRK_ConfigObj* object = nullptr;
    if (!ZRK_VandraClient::GetBatchCommandTasks(name, &object)) {
        Error(__LINE__, "ZRK_VandraInterface::GetBatchCommandTasks: cannot get tasks for batch command - %s",
              Name(name));
        return 0;
    }
    if (Take(object, [&](ZRK_ConfigObj* o) { return tasks && tasks->Deserialize(o); })) return 1;
    Error(__LINE__, "ZRK_VandraInterface::GetBatchCommandTasks: cannot deserialize batch command tasks for - %s",
          Name(name));
    return 0;
}

int ZRK_VandraInterface::GetSpaceMonitorList(ZRK_SpaceMonList* monitors)
{
    ZRK_ConfigObj* object = nullptr;
    if (!GetSpaceMonitorListObj(&object)) {
        Error(__LINE__, "ZRK_VandraInterface::GetSpaceMonList: cannot get space monitor list");
        return 0;
    }
    if (Take(object, [&](ZRK_ConfigObj* o) { return monitors && monitors->Deserialize(o); })) return 1;
    Error(__LINE__, "ZRK_VandraInterface::GetSpaceMonList: cannot deserialize space mon list");
    return 0;
}

int ZRK_VandraInterface::GetSpaceMonitor(uint32_t monitorId, ZRK_SpaceMon* monitor)
{
    ZRK_ConfigObj* object = nullptr;
    if (!GetSpaceMonitorObj(monitorId, &object)) {
        Error(__LINE__, "ZRK_VandraInterface::GetSpaceMonitor: cannot get space monitor - %lu", Id(monitorId));
        return 0;
    }
    // Take passes on just success or failure, so whatever an unsuccessful Deserialize has already
    // put into monitor stays there. As after the other receiving methods, the caller should not
    // use the target when 0 is returned.
    if (Take(object, [&](ZRK_ConfigObj* o) { return monitor && monitor->Deserialize(o, 0); })) return 1;
    Error(__LINE__, "ZRK_VandraInterface::GetSpaceMonitor: cannot deserialize space monitor - %lu", Id(monitorId));
    return 0;
}

int ZRK_VandraInterface::GetUserList(ZRK_WpqUserList* users)
{
    ZRK_ConfigObj* object = nullptr;
    if (!GetUserListObj(&object)) {
        Error(__LINE__, "ZRK_VandraInterface::GetUserList: cannot get user list");
        return 0;
    }
    if (Take(object, [&](ZRK_ConfigObj* o) { return users && users->Deserialize(o); })) return 1;
    Error(__LINE__, "ZRK_VandraInterface::GetUserList: cannot deserialize user list");
    return 0;
}

// ---- sending methods ------------------------------------------------------
// Each builds its object on its own stack: the proxy lends it to the request
// under the request's field name and unlinks it again in every outcome.

int ZRK_VandraInterface::SetProductConfig(WPQ_Config* config)
{
    ZRK_ConfigObj object("");
    // Nothing is sent unless the whole configuration was serialized, so the server never receives
    // half of one. The other sending methods keep the same order, and a null argument counts as a
    // failed serialization.
    if (!config || !config->Serialize(&object)) {
        Error(__LINE__, "Unable to serialize product configuration.");
        return 0;
    }
    if (ZRK_VandraClient::SetProductConfig(&object)) return 1;
    Error(__LINE__, "Error saving product configuration.");
    return 0;
}

int ZRK_VandraInterface::SetUserConfig(ZRK_ClsConfigUser* userConfig, uint32_t flags)
{
    // The caller's copy came from the server without the stored passwords:
    // only the ones typed into it go back.
    ZRK_ConfigObj object("");
    if (!userConfig || !userConfig->SerializeParts(&object, flags, WPQ_SECRETS_GIVEN)) {
        Error(__LINE__, "Unable to serialize configuration.");
        return 0;
    }
    // The same flags select the parts that were serialized above and tell the server about them.
    // The two uses must stay in step, or the server would be told of parts the object does not
    // hold.
    if (ZRK_VandraClient::SetUserConfig(&object, flags)) return 1;
    Error(__LINE__, "Error saving configuration.");
    return 0;
}

int ZRK_VandraInterface::SetCustomRules(ZRK_SearchRuleSet* rules)
{
    ZRK_ConfigObj object("");
    if (!rules || !rules->Serialize(&object)) {
        Error(__LINE__, "ZRK_VandraInterface::SetCustomRules: Cannot serialize custom rules.");
        return 0;
    }
    if (SetCustomRulesObj(&object)) return 1;
    Error(__LINE__, "ZRK_VandraInterface::SetCustomRules: Cannot set custom rules.");
    return 0;
}

int ZRK_VandraInterface::SetCommand(const char* name, ZRK_ClsCommand* command)
{
    ZRK_ConfigObj object("CommandObj");
    if (!command || !command->Serialize(&object)) {
        Error(__LINE__, "Cannot serialize command - %s", Name(name));
        return 0;
    }
    if (SetCommandObj(name, &object)) return 1;
    Error(__LINE__, "Cannot update command - %s", Name(name));
    return 0;
}

int ZRK_VandraInterface::AddReport(uint32_t reportsMode, ZRK_ClsReport* report, uint32_t* status, uint32_t* reportId)
{
    ZRK_ConfigObj object("Report");
    if (!report || !report->Save(&object, nullptr)) {
        Error(__LINE__, "ZRK_VandraInterface::AddReport: cannot serialize report object");
        return 0;
    }
    // status and reportId must both be non-null, because the exchange fails on an output it cannot
    // store, and by then the report has been sent. A return of 1 says that the reply was read;
    // what became of the report is in status.
    if (AddReportObj(reportsMode, &object, status, reportId)) return 1;
    Error(__LINE__, "ZRK_VandraInterface::AddReport: cannot add report");
    return 0;
}

int ZRK_VandraInterface::AddPeriodicJob(const char* name, ZRK_PeriodicJob* job)
{
    ZRK_ConfigObj object("PeriodicJob");
    if (!job || !job->Serialize(&object)) {
        Error(__LINE__, "ZRK_VandraInterface::AddPeriodicJob: cannot serialize periodic job - %s", Name(name));
        return 0;
    }
    if (AddPeriodicJobObj(name, &object)) return 1;
    Error(__LINE__, "ZRK_VandraInterface::AddPeriodicJob: cannot add periodic job - %s", Name(name));
    return 0;
}

int ZRK_VandraInterface::SetPeriodicJob(uint32_t jobId, ZRK_PeriodicJob* job)
{
    ZRK_ConfigObj object("PeriodicJob");
    if (!job || !job->Serialize(&object)) {
        Error(__LINE__, "ZRK_VandraInterface::SetPeriodicJob: cannot serialize periodic job - %lu", Id(jobId));
        return 0;
    }
    if (SetPeriodicJobObj(jobId, &object)) return 1;
    Error(__LINE__, "ZRK_VandraInterface::SetPeriodicJob: cannot set periodic job - %lu", Id(jobId));
    return 0;
}

int ZRK_VandraInterface::SetNetShareList(ZRK_NetShareList* shares)
{
    ZRK_ConfigObj object("NetShares");
    if (!shares || !shares->Serialize(&object)) {
        Error(__LINE__, "ZRK_VandraInterface::SetNetShareList: cannot serialize network shares list object");
        return 0;
    }
    if (ZRK_VandraClient::SetNetShareList(&object)) return 1;
    Error(__LINE__, "ZRK_VandraInterface::SetNetShareList: cannot set network shares list object");
    return 0;
}

int ZRK_VandraInterface::AddBatchCommand(const char* name, ZRK_BatchCommand* command)
{
    ZRK_ConfigObj object("BatchCommand");
    if (!command || !command->Serialize(&object)) {
        Error(__LINE__, "ZRK_VandraInterface::AddBatchCommand: cannot serialize batch command - %s", Name(name));
        return 0;
    }
    if (AddBatchCommandObj(name, &object)) return 1;
    Error(__LINE__, "ZRK_VandraInterface::AddBatchCommand: cannot add batch command - %s", Name(name));
    return 0;
}

int ZRK_VandraInterface::SetBatchCommand(const char* name, ZRK_BatchCommand* command)
{
    ZRK_ConfigObj object("BatchCommand");
    if (!command || !command->Serialize(&object)) {
        Error(__LINE__, "ZRK_VandraInterface::SetBatchCommand: cannot serialize batch command - %s", Name(name));
        return 0;
    }
    if (SetBatchCommandObj(name, &object)) return 1;
    Error(__LINE__, "ZRK_VandraInterface::SetBatchCommand: cannot set batch command - %s", Name(name));
    return 0;
}

int ZRK_VandraInterface::AddSpaceMonitor(ZRK_SpaceMon* monitor)
{
    ZRK_ConfigObj object("SpaceMon");
    if (!monitor || !monitor->Serialize(&object, 0)) {
        Error(__LINE__, "ZRK_VandraInterface::AddSpaceMonitor: cannot serialize space monitor");
        return 0;
    }
    // The request has no output for an identifier, so the caller learns only whether the monitor
    // was accepted.
    if (AddSpaceMonitorObj(&object)) return 1;
    Error(__LINE__, "ZRK_VandraInterface::AddSpaceMonitor: cannot add space monitor");
    return 0;
}

int ZRK_VandraInterface::SetSpaceMonitor(uint32_t monitorId, ZRK_SpaceMon* monitor)
{
    ZRK_ConfigObj object("SpaceMon");
    if (!monitor || !monitor->Serialize(&object, 0)) {
        Error(__LINE__, "ZRK_VandraInterface::SetSpaceMonitor: cannot serialize space monitor - %lu", Id(monitorId));
        return 0;
    }
    if (SetSpaceMonitorObj(monitorId, &object)) return 1;
    Error(__LINE__, "ZRK_VandraInterface::SetSpaceMonitor: cannot set space monitor - %lu", Id(monitorId));
    return 0;
}

// ---- methods with more steps ----------------------------------------------

int ZRK_VandraInterface::GetLocalReport(uint32_t reportId, ZRK_ClsReport* report)
{
    char serverFile[ZRK_PATH_SIZE] = "";
    // The server is asked where it keeps the report's file; that path is then given back to it for
    // the download.
    if (!GetReportFileName(reportId, serverFile)) {
        Error(__LINE__, "ZRK_VandraInterface::GetLocalReport: cannot get report info for - %lu", Id(reportId));
        return 0;
    }
    char temp[ZRK_PATH_SIZE], path[ZRK_PATH_SIZE], local[ZRK_PATH_SIZE];
    // The process id keeps two processes from sharing a file: process 4321 fetching report 17 uses
    // "<temp>/4321_17.qzc". Two threads of one process fetching the same report would use the same
    // name, so they must not do so at once. A failure of any of the three steps ends the call
    // before a file is made.
    if (!ZRK_GetTempDir(temp, sizeof temp, 1) ||
        !ZRK_Format(path, sizeof path, "%s/%" PRId32 "_%" PRId32 ".qzc", temp, int32_t(ZRK_GetProcId()),
                    int32_t(reportId)) ||
        !ZRK_NormalizePath(path, local, sizeof local, 1)) {
        Error(__LINE__, "ZRK_VandraInterface::GetLocalReport: cannot access temp directory");
        return 0;
    }
    uint32_t err = 0;
    // The transfer runs directly on the transport, outside the request and reply messages, yet on
    // the same connection, so no other call may be under way.
    int ok = GetNetTransport()->DownloadFile(serverFile, local, 1, &err, nullptr);
    if (!ok) {
        Error(__LINE__, "ZRK_VandraInterface::GetLocalReport: cannot download report file - %s", serverFile);
    } else {
        // Loaded only after a successful download, so a partly transferred file is never read. A
        // null report counts as a failed load, after the transfer has been made.
        ok = report && report->Load(local, 1, &err);
        if (!ok) Error(__LINE__, "ZRK_VandraInterface::GetLocalReport: cannot load report file - %s", local);
    }
    // Deleted on every path, the failed download's too: nothing of a report
    // stays behind in the temporary folder.
    ZRK_DeleteFile(local, &err);
    // The result of the deletion is not looked at, and ok still holds the outcome of the download
    // and the load.
    return ok;
}

// Two steps: the command's status gives the id of its last report, and GetLocalReport fetches that
// report's file.
int ZRK_VandraInterface::GetCommandReport(const char* name, ZRK_ClsReport* report)
{
    uint32_t status = 0, lastTaskId = 0xFFFFFFFF, lastReportId = 0xFFFFFFFF, totalFiles = 0, errorCount = 0;
    // Only lastReportId is used, but the request needs a place for each output or it fails, hence
    // the other variables.
    if (!GetCommandStatusEx(name, &status, &lastTaskId, &lastReportId, &totalFiles, &errorCount)) {
        Error(__LINE__, "ZRK_VandraInterface::GetCommandReport: cannot get status for command - %s", Name(name));
        return 0;
    }
    // 0xFFFFFFFF stands for "no report". It is also the starting value above, and it is tested
    // here so that it is not sent on as a report id.
    if (lastReportId == 0xFFFFFFFF) {
        Error(__LINE__, "ZRK_VandraInterface::GetCommandReport: there are no reports for command - %s", Name(name));
        return 0;
    }
    return GetLocalReport(lastReportId, report);
}

int ZRK_VandraInterface::GetCommandInfoList(ZRK_List<uint32_t>* list)
{
    // Emptied before the request, so a failed call leaves no entries of an earlier one.
    if (list) list->Clear();
    ZRK_ConfigObj* object = nullptr;
    if (!ZRK_VandraClient::GetCommandInfoList(&object)) {
        Error(__LINE__, "ZRK_VandraInterface::GetCommandInfoList: Cannot get command info list");
        return 0;
    }
    return Take(object, [&](ZRK_ConfigObj* o) {
        if (!list) return 0;
        for (uint32_t i = 0; i < o->GetFieldCount(); ++i) {
            ZRK_Field* field = nullptr;
            // A child that cannot be fetched or is not an object becomes null here and is skipped
            // below, so one odd field does not spoil the list.
            ZRK_ConfigObj* command = o->GetFieldByIndex(i, &field) && field ? field->AsConfigObj() : nullptr;
            uint32_t id = 0;
            char name[ZRK_NAME_SIZE];
            // A record without its id or a whole name would take a neighbour's values: it is left out.
            if (!command || !command->GetField("Id", &id) || !command->GetTextField("Name", name, sizeof name))
                continue;
            // The id is the item's value and the command's name is the item's name. Skipped
            // records do not fail the call: of three records with the second lacking its name, two
            // items are added and the result is 1.
            list->AddItemToTail(id, name);
        }
        return 1;
    });
}

int ZRK_VandraInterface::GetCommandList(ZRK_ClsCommandList* list)
{
    // A long list's commands are read as the reply is parsed.
    ZRK_ClsCommandStream stream(list ? list->GetUserConfig() : nullptr);
    // A null list is refused before the request, unlike in the other receiving methods. The stream
    // is the exchange's listener and is told of the reply's objects during parsing, so it must
    // exist before the call and live until Deserialize has used it.
    if (!list || !ExchangeInPlace("GetCommandList", &stream)) {
        Error(__LINE__, "ZRK_VandraInterface::GetCommandList: Cannot get command list");
        return 0;
    }
    // This node looks into the reply message itself and owns nothing, so there is no Take and
    // nothing to free. It is valid only until the next exchange, so the list must be deserialized
    // before any other request is made on this connection.
    ZRK_ConfigNode object = GetReplyMessage()->GetDataNode().GetConfigObj("CommandListObj");
    // A reply without "CommandListObj" gives an empty node, which is reported in the same way as a
    // list that cannot be converted.
    if (object && list->Deserialize(object, stream)) return 1;
    Error(__LINE__, "ZRK_VandraInterface::GetCommandList: Cannot deserialize command list");
    return 0;
}
