// The session agent's requests on the server itself: status, identity and
// counters, the debug log, the configurations and custom rules, the mail
// settings, the stop, restart and web switches, and the server's disks and
// folders.
#include "agents/ZRK_VandraAgent.h"

#include "ZRK_Directory.h"
#include "ZRK_Error.h"
#include "ZRK_Event.h"
#include "ZRK_NetMessage.h"
#include "ZRK_Report.h"
#include "ZRK_SmtpClient.h"
#include "ZRK_System.h"
#include "agents/WPQ_SmtpSettings.h"
#include "agents/ZRK_ClsTaskManager.h"
#include "agents/ZRK_VandraCtrl.h"
#include "config/WPQ_Config.h"
#include "config/ZRK_ClsConfigUser.h"
#include "jobs/ZRK_DebugLog.h"
#include "net/WPQ_SmbLogins.h"
#include "protocol/ZRK_VandraServer.h"
#include "reports/ZRK_ClsReportManager.h"
#include "volumes/ZRK_DiskVolumeList.h"

#include <cinttypes>
#include <cstring>
#include <memory>
#include <openssl/crypto.h>

// Answers questions about the server and changes its settings. Configuration data is read and
// written under the controller's hold, and a reply object passes to the caller only once it is
// complete. The status takes a longer path: SharedStatus gets a snapshot from the controller's
// status share, BuildStatus and ImageStatusReply fill it, and GetStatusEx and ShareStatusReply
// both answer from it. SMTP tests run on copied settings with no hold, as they may take long.
// Stop, restart and the web switches are passed on and not carried out here.
#define REPORT ZRK_GetReportFunction("ZRK_VandraAgent", __LINE__)

namespace
{

// The readable name of an SMTP connect mode.
const char* ConnectModeName(uint32_t mode)
{
    // Modes above 2 give "INV", so a reply can still be written when the stored number is not a
    // known one.
    switch (mode) {
    case 0: return "TLS, If Available";
    case 1: return "TLS";
    case 2: return "SSL";
    default: return "INV";
    }
}

// Tries a connection and gives back just whether it worked. The client is local, so nothing of the
// connection outlives the call, and the error code is not passed on: the callers log one general
// message.
int TestSmtp(const char* server, uint16_t port, const char* user, const char* password, int doLogin, int secure,
             uint32_t mode)
{
    ZRK_SmtpClient client;
    uint32_t err = 0;
    // The && order matters: an invalid client is not asked to connect.
    return client.IsValidObject() && client.Connect(server, port, user, password, doLogin, secure, mode, &err);
}

} // namespace

// Makes the object a reply is built in, or gives null when there is no memory for it. The caller
// owns the result; callers here put it into a unique_ptr, so that failing paths free it.
ZRK_ConfigObj* ZRK_VandraAgent::NewReplyObject(const char* name)
{
    auto* object = new (std::nothrow) ZRK_ConfigObj(name);
    // Two tests are needed: the nothrow new covers the object itself, while IsValidObject covers
    // what its constructor could not set up.
    if (object && object->IsValidObject()) return object;
    // Also right when the allocation failed, since deleting null does nothing.
    delete object;
    return nullptr;
}

// ---- status and identity ---------------------------------------------------------

int ZRK_VandraAgent::GetStatus(uint32_t* status)
{
    // Passing the guard is the whole test: a client that gets this far receives status 1.
    if (!Guard(__func__)) return 0;
    *status = 1;
    return 1;
}

int ZRK_VandraAgent::GetStatusObj(ZRK_ConfigObj** statusObj)
{
    if (!Guard(__func__)) return 0;
    std::unique_ptr<ZRK_ConfigObj> object(NewReplyObject("StatusObj"));
    // Starts as empty text, so the HostName field is well defined even if no name gets written.
    char host[ZRK_NAME_SIZE] = "";
    ZRK_GetHostName(host, sizeof host);
    // The object is tested first in the chain, so no field is added to a null pointer, and one
    // report covers each way of running out of memory.
    if (!object || !object->AddField("Status", "Ok", 0) || !object->AddField("Version", ZRK_VANDRA_VERSION, 0) ||
        !object->AddField("HostName", host, 0)) {
        REPORT(ZRK_LEVEL_ERROR, "The answer to GetStatusObj cannot be made: not enough memory");
        return 0;
    }
    *statusObj = object.release();
    return 1;
}

// Answers with three objects cloned from the shared snapshot. Clients whose reply can be sent as a
// ready image are served from the same snapshot by ShareStatusReply.
int ZRK_VandraAgent::GetStatusEx(ZRK_ConfigObj** serverStatus, ZRK_ConfigObj** commandsStatus,
                                 ZRK_ConfigObj** monitorsStatus)
{
    if (!Guard(__func__)) return 0;
    std::shared_ptr<const ZRK_StatusShare::Snapshot> snapshot = SharedStatus();
    if (!snapshot) return 0;
    // The reply gets copies: it is freed by the connection, the snapshot is shared.
    std::unique_ptr<ZRK_ConfigObj> status(static_cast<ZRK_ConfigObj*>(snapshot->server.Clone()));
    std::unique_ptr<ZRK_ConfigObj> commands(static_cast<ZRK_ConfigObj*>(snapshot->commands.Clone()));
    std::unique_ptr<ZRK_ConfigObj> monitors(static_cast<ZRK_ConfigObj*>(snapshot->monitors.Clone()));
    // All three copies or none: the outputs are set after this test, and the unique_ptrs free the
    // copies already made when one is missing.
    if (!status || !commands || !monitors) {
        REPORT(ZRK_LEVEL_ERROR, "The answer to GetStatusEx cannot be made: not enough memory");
        return 0;
    }
    *serverStatus = status.release();
    *commandsStatus = commands.release();
    *monitorsStatus = monitors.release();
    return 1;
}

// Tells whether a request has a ready-made reply. 1 means the request was dealt with here, even if
// image stays empty because it was refused; 0 means it has to take the ordinary way.
int ZRK_VandraAgent::GetSharedReply(const char* request, uint16_t imageVersion,
                                    std::shared_ptr<const std::vector<uint8_t>>* image)
{
    if (strcmp(request, "GetStatusEx") == 0) return ShareStatusReply(imageVersion, image);
    if (strcmp(request, "GetCommandList") == 0) return ImageCommandListReply(imageVersion, image);
    return 0;
}

// Gives out the status as bytes already written, without cloning or writing it again for this
// client.
int ZRK_VandraAgent::ShareStatusReply(uint16_t imageVersion, std::shared_ptr<const std::vector<uint8_t>>* image)
{
    image->reset();
    // The guard gets the request's name and not __func__, so the same check applies as for
    // GetStatusEx. A refusal returns 1 with an empty image: the request has been handled, and must
    // not be tried again the ordinary way.
    if (!Guard("GetStatusEx")) return 1;
    std::shared_ptr<const ZRK_StatusShare::Snapshot> snapshot = SharedStatus();
    // The image lives as long as its snapshot: the reply holds the snapshot.
    if (snapshot) {
        // Picks by the version the client reads: kCompactVersion gets the compact image, any other
        // value the plain one. The shared_ptr made from it points at the vector but counts as an
        // owner of the whole snapshot, so no bytes are copied.
        const std::vector<uint8_t>* bytes = imageVersion == ZRK_ConfigImage::kCompactVersion
                                                ? &snapshot->statusExCompactImage
                                                : &snapshot->statusExImage;
        *image = std::shared_ptr<const std::vector<uint8_t>>(snapshot, bytes);
    }
    return 1;
}

// Asks the status share for a snapshot and passes it the way to fill one. The && keeps
// ImageStatusReply from running on a snapshot that BuildStatus could not complete.
std::shared_ptr<const ZRK_StatusShare::Snapshot> ZRK_VandraAgent::SharedStatus()
{
    return m_controller->GetStatusShare()->Get(
        [this](ZRK_StatusShare::Snapshot* s) { return BuildStatus(s) && ImageStatusReply(s); });
}

// Writes the filled snapshot into its two byte images. It has to follow BuildStatus, because it
// copies the three objects made there.
int ZRK_VandraAgent::ImageStatusReply(ZRK_StatusShare::Snapshot* snapshot)
{
    // The fields as the server's handler writes GetStatusEx's outputs: the
    // three objects under their names, in the request table's order, in the
    // field object of a reply message.
    ZRK_NetMessage reply;
    ZRK_ConfigObj* fields = reply.GetData();
    uint32_t err = 0;
    // The order of this list is the order of the fields in the reply, so a change here changes
    // what clients receive.
    for (const ZRK_ConfigObj* object : {&snapshot->server, &snapshot->commands, &snapshot->monitors}) {
        ZRK_Field* copy = object->Clone();
        // Once AddField succeeds, the copy belongs to the fields. If it fails, the copy is still
        // owned here and must be deleted; if Clone gave null, the delete does nothing.
        if (!copy || !fields->AddField(copy)) {
            delete copy;
            REPORT(ZRK_LEVEL_ERROR, "The answer to GetStatusEx cannot be made: not enough memory");
            return 0;
        }
    }
    // Both images come from the same fields, so clients of either version see the same status. One
    // failed write gives up the snapshot as a whole.
    if (!ZRK_ConfigImage::Write(*fields, snapshot->statusExImage, ZRK_ConfigLimits(), &err) ||
        !ZRK_ConfigImage::Write(*fields, snapshot->statusExCompactImage, ZRK_ConfigLimits(), &err,
                                ZRK_ConfigImage::kCompactVersion)) {
        REPORT(ZRK_LEVEL_ERROR, "The status cannot be written into the answer: %s", ZRK_GetErrorDescr(err));
        return 0;
    }
    return 1;
}

// Fills a snapshot in three parts: the command rows, the server's counters and the rows of the
// space monitors. Returning 0 from any part makes the snapshot unusable.
int ZRK_VandraAgent::BuildStatus(ZRK_StatusShare::Snapshot* snapshot)
{
    ZRK_ConfigObj* status = &snapshot->server;
    ZRK_ClsTaskManager* tasks = m_controller->GetTaskManager();
    // Outside the configuration lock: the report store has its own, and the
    // command rows take the lock only while they are copied.
    uint32_t reports = m_controller->GetReportManager()->GetReportCount();
    // Rows and id come from one call and belong together. If the id is 7 here and a change makes
    // it 8 before the hold below, this snapshot still says 7; a later one shows 8, and the client
    // then fetches the new rows.
    if (!BuildCommandStatusList(&snapshot->commands, &snapshot->commandsStatusId)) return 0;
    ZRK_VandraCtrl::ConfigHold hold(m_controller, 1);
    ZRK_ClsCommandList* list = m_userConfig->GetCommandList();
    // The id of the rows copied above, not the list's id now: a change made
    // since would give the client the new id with the old rows, and it would
    // not ask for the rows again until the next change.
    int ok =
        status->AddField("ServerStatus", 1, 0) && status->AddField("CommandsStatusId", snapshot->commandsStatusId, 0) &&
        status->AddField("CommandCount", list->Count(), 0) && status->AddField("TaskCount", tasks->GetTaskCount(), 0) &&
        status->AddField("RunningTasks", tasks->GetActiveCount(), 0) &&
        status->AddField("PendingTasks", tasks->GetPendingCount(), 0) &&
        status->AddField("CompletedTasks", tasks->GetCompletedCount(), 0) &&
        status->AddField("ErrorTasks", tasks->GetFailedCount(), 0) &&
        status->AddField("LastDebugMessageId", m_debugLog->GetLastMessageId(), 0) &&
        status->AddField("ErrorMessages", m_debugLog->GetErrorCount(), 0) &&
        status->AddField("MonitorsStatusId", m_userConfig->GetSpaceMonitors()->GetMonitorsStatus(), 0) &&
        status->AddField("Reports", reports, 0) &&
        status->AddField("Jobs", m_userConfig->GetPeriodicJobs()->Count(), 0);
    // The chain above stops at the first field that cannot be added, so a single test is enough
    // for all of them.
    if (!ok) {
        REPORT(ZRK_LEVEL_ERROR, "The answer to GetStatusEx cannot be made: not enough memory");
        return 0;
    }
    // Under the same hold as MonitorsStatusId above, so that the id and the monitor rows describe
    // the same state.
    if (!m_userConfig->GetSpaceMonitors()->BuildStatusList(&snapshot->monitors)) {
        REPORT(ZRK_LEVEL_ERROR, "The status of the space monitors cannot be written into the answer");
        return 0;
    }
    return 1;
}

int ZRK_VandraAgent::GetServerInfo(uint32_t* serverProductType, char* serverVersion, char* serverHostName)
{
    if (!Guard(__func__)) return 0;
    {
        // Needed for the product type alone and released before the host name is looked up. Both
        // text buffers must hold ZRK_NAME_SIZE characters.
        ZRK_VandraCtrl::ConfigHold hold(m_controller);
        *serverProductType = m_config->GetProductType();
    }
    ZRK_StrnCpy(serverVersion, ZRK_VANDRA_VERSION, ZRK_NAME_SIZE);
    serverHostName[0] = '\0';
    ZRK_GetHostName(serverHostName, ZRK_NAME_SIZE);
    return 1;
}

// Adds the two logon settings to the answer of GetServerInfo, which fills the first three outputs.
int ZRK_VandraAgent::GetServerInfoEx(uint32_t* serverProductType, char* serverVersion, char* serverHostName,
                                     uint32_t* enableOsLogon, uint32_t* serverLogonMode)
{
    // The guard runs twice, once under each request's name, so a refusal of either ends the
    // request. GetServerInfo has let go of its own hold by the time the one below is taken.
    if (!Guard(__func__) || !GetServerInfo(serverProductType, serverVersion, serverHostName)) return 0;
    ZRK_VandraCtrl::ConfigHold hold(m_controller);
    *enableOsLogon = uint32_t(m_userConfig->GetEnableOsLogon());
    *serverLogonMode = m_userConfig->GetServerLogonMode();
    return 1;
}

int ZRK_VandraAgent::GetServerCounters(uint32_t* totalErrors, uint32_t* totalFiles, uint64_t* totalSpace)
{
    if (!Guard(__func__)) return 0;
    // The task manager fills the three outputs itself, and its result is the request's result.
    return m_controller->GetTaskManager()->GetCounters(totalErrors, totalFiles, totalSpace);
}

int ZRK_VandraAgent::GetServiceInfo(char* serviceHostName, char* serviceUserName)
{
    if (!Guard(__func__)) return 0;
    // Emptied first, so that a lookup which writes nothing leaves an empty text in the reply.
    serviceHostName[0] = serviceUserName[0] = '\0';
    ZRK_GetHostName(serviceHostName, ZRK_NAME_SIZE);
    ZRK_GetUserName(serviceUserName, ZRK_NAME_SIZE);
    return 1;
}

// Sets the file and space totals of the user configuration back to 0 and commits them. Both are
// changed under one hold, so no other session reads one total reset and the other not.
int ZRK_VandraAgent::ResetTasksStatistics()
{
    if (!Guard(__func__)) return 0;
    ZRK_VandraCtrl::ConfigHold hold(m_controller);
    m_userConfig->SetTotalFiles(0);
    m_userConfig->SetTotalSpace(0);
    return Commit(__func__);
}

// ---- debug log -------------------------------------------------------------------

int ZRK_VandraAgent::GetDebugLog(uint32_t lastMessageId, uint32_t count, uint32_t* logSessionId,
                                 ZRK_ConfigObj** debugLogObj)
{
    if (!Guard(__func__)) return 0;
    std::unique_ptr<ZRK_ConfigObj> object(NewReplyObject("DebugLogObj"));
    if (!object) {
        REPORT(ZRK_LEVEL_ERROR, "Cannot create debug log object");
        return 0;
    }
    // Mind the order: Serialize takes the count before the last message id, the reverse of this
    // method's parameters.
    if (!m_debugLog->Serialize(object.get(), count, lastMessageId)) {
        REPORT(ZRK_LEVEL_ERROR, "Cannot serialize debug log.");
        return 0;
    }
    *logSessionId = m_debugLog->GetSessionId();
    *debugLogObj = object.release();
    return 1;
}

int ZRK_VandraAgent::ClearDebugLog()
{
    if (!Guard(__func__)) return 0;
    m_debugLog->Clear();
    // Noted after the clearing, which therefore cannot remove it.
    AddMessage("Clear Debug Log");
    return 1;
}

// ---- configurations --------------------------------------------------------------

int ZRK_VandraAgent::GetProductConfig(ZRK_ConfigObj** config)
{
    if (!Guard(__func__)) return 0;
    std::unique_ptr<ZRK_ConfigObj> object(NewReplyObject("Config"));
    if (!object) {
        REPORT(ZRK_LEVEL_ERROR, "Cannot create config object");
        return 0;
    }
    // Taken after the reply object is made, and kept until the configuration is completely written
    // into it.
    ZRK_VandraCtrl::ConfigHold hold(m_controller);
    if (!m_config->Serialize(object.get())) return 0;
    *config = object.release();
    return 1;
}

// Reads the product configuration sent into the live one and saves it. The hold covers both steps,
// so the file is written from exactly what was read and no other change comes in between.
int ZRK_VandraAgent::SetProductConfig(ZRK_ConfigObj* config)
{
    if (!Guard(__func__)) return 0;
    ZRK_VandraCtrl::ConfigHold hold(m_controller);
    if (!m_config->Deserialize(config)) {
        REPORT(ZRK_LEVEL_ERROR, "Cannot deserialize configuration object");
        return 0;
    }
    if (!m_config->SaveConfig()) {
        REPORT(ZRK_LEVEL_ERROR, "Unable to save product configuration.");
        return 0;
    }
    AddMessage("Product Configuration File Saved");
    return 1;
}

// Sends the user configuration in the form SetUserConfig accepts back: a part returned without its
// passwords does not erase them.
int ZRK_VandraAgent::GetUserConfig(ZRK_ConfigObj** config)
{
    if (!Guard(__func__)) return 0;
    std::unique_ptr<ZRK_ConfigObj> object(NewReplyObject("Config"));
    if (!object) {
        REPORT(ZRK_LEVEL_ERROR, "Cannot create config object");
        return 0;
    }
    ZRK_VandraCtrl::ConfigHold hold(m_controller, 1);
    // Every part, each password only as its "...Set" marker.
    if (!m_userConfig->SerializeParts(object.get(), WPQ_CFG_PART_ALL, 0)) return 0;
    *config = object.release();
    return 1;
}

// The flags name the parts that are to be taken from the object. The share logins are refreshed
// only when the shares part is among them.
int ZRK_VandraAgent::SetUserConfig(ZRK_ConfigObj* config, uint32_t flags)
{
    if (!Guard(__func__)) return 0;
    ZRK_VandraCtrl::ConfigHold hold(m_controller, 1);
    // Parts sent without passwords keep the stored ones (libwpq).
    if (!m_userConfig->Deserialize(m_config, config, flags)) {
        REPORT(ZRK_LEVEL_ERROR, "Cannot deserialize configuration object");
        return 0;
    }
    // New share logins serve share inputs at once.
    if (flags & WPQ_CFG_PART_SHARES) WPQ_SmbLogins::Instance().SetShareList(m_userConfig->GetNetShares());
    // Comes after reading and under the same hold, so the saved file holds the parts just taken
    // together with those left alone.
    if (!m_userConfig->SaveConfig()) {
        REPORT(ZRK_LEVEL_ERROR, "Unable to save configuration.");
        return 0;
    }
    AddMessage("User Configuration File Saved");
    return 1;
}

int ZRK_VandraAgent::GetCustomRulesObj(ZRK_ConfigObj** ruleSetObj)
{
    if (!Guard(__func__)) return 0;
    std::unique_ptr<ZRK_ConfigObj> object(NewReplyObject("RuleSetObj"));
    if (!object) {
        REPORT(ZRK_LEVEL_ERROR, "The answer to GetCustomRulesObj cannot be made: not enough memory");
        return 0;
    }
    ZRK_VandraCtrl::ConfigHold hold(m_controller);
    // The rules are read straight from the live configuration, so the hold must last until they
    // are written into the object.
    if (!m_userConfig->GetCustomRules()->Serialize(object.get())) return 0;
    *ruleSetObj = object.release();
    return 1;
}

int ZRK_VandraAgent::SetCustomRulesObj(ZRK_ConfigObj* ruleSetObj)
{
    if (!Guard(__func__)) return 0;
    ZRK_VandraCtrl::ConfigHold hold(m_controller);
    if (!m_userConfig->GetCustomRules()->Deserialize(ruleSetObj)) {
        REPORT(ZRK_LEVEL_ERROR, "The custom rules sent cannot be read");
        return 0;
    }
    // The rules are in the live configuration by now; Commit decides the request's result, still
    // under the hold.
    return Commit(__func__);
}

// ---- mail settings ---------------------------------------------------------------

int ZRK_VandraAgent::SetupSmtpServer(const char* serverName, const char* userName, const char* password,
                                     const char* sourceAddress, uint32_t port, uint32_t connectMode,
                                     uint32_t secureConnect, uint32_t doLogin, uint32_t doVerify, uint32_t* status)
{
    if (!Guard(__func__)) return 0;
    // A client never receives the stored password (GetSmtpServerSetup), so a
    // setup sent back without one keeps it.
    char kept[ZRK_NAME_SIZE] = "";
    // Holds the password the test uses. If "abc" is sent, it is tested and later stored; if "" is
    // sent, the stored one is copied into kept and tested, and the stored one is left alone.
    const char* usedPassword = password;
    if (!password[0]) {
        ZRK_VandraCtrl::ConfigHold hold(m_controller);
        // Copied because the hold ends with this block, and a pointer into the configuration could
        // go stale during the test.
        ZRK_StrnCpy(kept, m_userConfig->GetEmailPassword(), sizeof kept);
        usedPassword = kept;
    }
    // The test connection may take long: no lock is held meanwhile.
    if (doVerify &&
        !TestSmtp(serverName, uint16_t(port), userName, usedPassword, int(doLogin), int(secureConnect), connectMode)) {
        // This path returns early, so the copy is wiped here as well. It must not come sooner:
        // usedPassword may point at kept during the test.
        OPENSSL_cleanse(kept, sizeof kept);
        REPORT(ZRK_LEVEL_ERROR, "Cannot connect to the specified SMTP server.");
        *status = 0;
        return 1;
    }
    // The test is over or was not asked for, and nothing below reads kept. With no password sent,
    // kept held the stored one.
    OPENSSL_cleanse(kept, sizeof kept);
    {
        // A new hold, with the settings written as a group, so other sessions do not see the new
        // server with the old account.
        ZRK_VandraCtrl::ConfigHold hold(m_controller);
        m_userConfig->SetEmailServer(serverName);
        m_userConfig->SetEmailServerPort(uint16_t(port));
        m_userConfig->SetEmailAccount(userName);
        // Without this test an empty password from the client would erase the stored one.
        if (password[0]) m_userConfig->SetEmailPassword(password);
        m_userConfig->SetEmailAddress(sourceAddress);
        m_userConfig->SetEmailConnectMode(connectMode);
        m_userConfig->SetEmailSecureConnect(int(secureConnect));
        m_userConfig->SetEmailLogin(int(doLogin));
        // Setting up a server also switches mail notifications on, even if they were disabled
        // before.
        m_userConfig->SetEnableEmail(1);
        // Inside the hold, so that what is committed is exactly the group set above.
        if (!Commit(__func__)) return 0;
    }
    AddMessage("SMTP server configuration updated");
    *status = 1;
    return 1;
}

// Answers with the mail settings as named fields. They are made as text for display, such as
// "Enabled" or "Yes", with the port as the one number among them.
int ZRK_VandraAgent::GetSmtpServerSetup(ZRK_ConfigObj** configObj)
{
    if (!Guard(__func__)) return 0;
    std::unique_ptr<ZRK_ConfigObj> object(NewReplyObject("ConfigObj"));
    if (!object) {
        REPORT(ZRK_LEVEL_ERROR, "The answer to GetSmtpServerSetup cannot be made: not enough memory");
        return 0;
    }
    ZRK_VandraCtrl::ConfigHold hold(m_controller);
    ZRK_ClsConfigUser* u = m_userConfig;
    // The password stays on the server: only whether one is set.
    int ok = object->AddField("E-Mail Notifications", u->GetEnableEmail() ? "Enabled" : "Disabled", 0) &&
             object->AddField("Source E-Mail Address", u->GetEmailAddress(), 0) &&
             object->AddField("SMTP Server", u->GetEmailServer(), 0) &&
             object->AddField("SMTP Server Port", uint32_t(u->GetEmailServerPort()), 0) &&
             object->AddField("SMTP Server Login", u->GetEmailLogin() ? "Yes" : "No", 0) &&
             object->AddField("SMTP User Name", u->GetEmailAccount(), 0) &&
             object->AddField("SMTP Password Set", u->GetEmailPassword()[0] ? "Yes" : "No", 0) &&
             object->AddField("SMTP Secure Connect", u->GetEmailSecureConnect() ? "Yes" : "No", 0) &&
             object->AddField("SMTP Connect Mode", ConnectModeName(u->GetEmailConnectMode()), 0);
    // One test for the whole chain, which stops at the first field that cannot be added; the
    // unfinished object is freed on return.
    if (!ok) {
        REPORT(ZRK_LEVEL_ERROR, "The answer to GetSmtpServerSetup cannot be made: not enough memory");
        return 0;
    }
    *configObj = object.release();
    return 1;
}

// Tests the stored mail settings, while SetupSmtpServer tests the ones sent. Every outcome of the
// test returns 1, and status tells whether the connection worked.
int ZRK_VandraAgent::TestSmtpServer(uint32_t* status)
{
    if (!Guard(__func__)) return 0;
    WPQ_SmtpSettings s;
    {
        ZRK_VandraCtrl::ConfigHold hold(m_controller);
        // Takes the settings into s under the hold, so that the connection attempt below can run
        // without it.
        s.Read(m_userConfig, 1);
    }
    *status = 0;
    // With notifications switched off no connection is tried, and the client gets status 0.
    if (!s.enabled) {
        REPORT(ZRK_LEVEL_ERROR, "E-Mail Notifications are disabled");
        return 1;
    }
    if (!TestSmtp(s.server.c_str(), s.port, s.account.c_str(), s.password.c_str(), s.login, s.secure, s.mode)) {
        REPORT(ZRK_LEVEL_ERROR, "Cannot connect to the specified SMTP server.");
        return 1;
    }
    *status = 1;
    return 1;
}

// ---- server control --------------------------------------------------------------

int ZRK_VandraAgent::StopServer()
{
    if (!Guard(__func__)) return 0;
    // The controller's run loop sees it within 100 ms; this reply goes first.
    m_stopEvent->Set();
    return 1;
}

int ZRK_VandraAgent::RestartServer()
{
    if (!Guard(__func__)) return 0;
    m_controller->RequestRestart();
    return 1;
}

int ZRK_VandraAgent::Suspend()
{
    if (!Guard(__func__)) return 0;
    // The product name is read from the configuration, so the hold has to last until the message
    // is made.
    ZRK_VandraCtrl::ConfigHold hold(m_controller);
    AddMessage("%s Suspended", m_config->GetProductName());
    return 1;
}

int ZRK_VandraAgent::StartWebServer()
{
    if (!Guard(__func__)) return 0;
    m_controller->RequestWebStart();
    return 1;
}

int ZRK_VandraAgent::StopWebServer()
{
    if (!Guard(__func__)) return 0;
    m_controller->RequestWebStop();
    return 1;
}

// ---- disks and folders -----------------------------------------------------------

int ZRK_VandraAgent::GetDiskVolumeList(ZRK_ConfigObj** diskListObj)
{
    if (!Guard(__func__)) return 0;
    // Read from the system anew for each request. No configuration hold is needed, as the list is
    // local.
    ZRK_DiskVolumeList volumes;
    uint32_t err = 0;
    if (!volumes.Update(&err)) return 0;
    std::unique_ptr<ZRK_ConfigObj> object(NewReplyObject("DiskListObj"));
    if (!object) {
        REPORT(ZRK_LEVEL_ERROR, "The answer to GetDiskVolumeList cannot be made: not enough memory");
        return 0;
    }
    // Writes the volumes into the reply. On failure the output stays unset and the object is
    // freed.
    if (!volumes.Serialize(object.get())) {
        REPORT(ZRK_LEVEL_ERROR, "The disk volume list cannot be written into the answer");
        return 0;
    }
    *diskListObj = object.release();
    return 1;
}

// Lists a folder of the server for a client choosing paths. The request returns 1 even when the
// folder cannot be read: statusCode then has the error, and the object sent along has no listing
// in it.
int ZRK_VandraAgent::GetDirectory(const char* path, const char* filter, uint32_t flags, uint32_t level,
                                  uint32_t updateAttributes, uint32_t* statusCode, ZRK_ConfigObj** directoryObj)
{
    if (!Guard(__func__)) return 0;
    std::unique_ptr<ZRK_ConfigObj> object(NewReplyObject("DirectoryObj"));
    if (!object) {
        REPORT(ZRK_LEVEL_ERROR, "The answer to GetDirectory cannot be made: not enough memory");
        return 0;
    }
    // The server's account reads the folders: a listing is capped in depth,
    // entries and size, and shows files only to who reaches that account
    // anyway (docs/GUARDS.md); choosing a command's input needs the folders.
    if (!HasPermission(ZRK_PERMISSION_MANAGE_SERVER)) flags |= ZRK_PARSE_NO_FILES;
    ZRK_Directory directory;
    // Must be set before Parse, since the limits are there to stop the reading itself and not just
    // to shorten the answer.
    directory.SetLimits(ZRK_VANDRA_DIRECTORY_ENTRIES, ZRK_VANDRA_DIRECTORY_BYTES);
    // A level equal to the cap still passes. If the cap were 4, level 4 would be read and level 5
    // would give ZRK_ERR_TOO_DEEP.
    uint32_t err = level > ZRK_VANDRA_DIRECTORY_DEPTH ? uint32_t(ZRK_ERR_TOO_DEEP) : 0;
    // With an error already set, the || skips Parse, so a request that is too deep does not touch
    // the disk.
    if (err || !directory.Parse(path, filter, flags, level, int(updateAttributes), &err)) {
        // A folder that cannot be listed is an answer, not a failure.
        *statusCode = err;
        *directoryObj = object.release();
        return 1;
    }
    // Unlike an unreadable folder, a listing that was read but cannot be written into the reply
    // fails the request.
    if (!directory.Serialize(object.get())) {
        REPORT(ZRK_LEVEL_ERROR, "The directory object cannot be written into the answer");
        return 0;
    }
    *statusCode = 1;
    *directoryObj = object.release();
    return 1;
}
