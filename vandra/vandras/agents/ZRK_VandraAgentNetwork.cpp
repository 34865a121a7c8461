// The network drive and share list requests of the session agent.
#include "agents/ZRK_VandraAgent.h"

#include "ZRK_ConfigObj.h"
#include "ZRK_Error.h"
#include "ZRK_Report.h"
#include "ZRK_String.h"
#include "agents/ZRK_VandraCtrl.h"
#include "config/ZRK_ClsConfigUser.h"
#include "config/ZRK_WpqUserList.h"
#include "net/WPQ_SmbLogins.h"
#include "net/ZRK_NetDrives.h"
#include "net/ZRK_NetShareCtrl.h"
#include "volumes/ZRK_NetShareList.h"

#include <memory>

// Serves a session's requests to connect and disconnect network drives, to list free disk letters,
// and to read or replace the stored share list. Every request passes Guard first. A drive the
// platform refuses is still an answer: the drive requests return 1 and carry the outcome in status
// and errorMessage. The share requests work on the list inside the user configuration, under the
// controller's configuration hold, and a replaced list reaches the SMB logins before it is
// committed.
#define REPORT ZRK_GetReportFunction("ZRK_VandraAgent", __LINE__)

namespace
{

// An empty text of the request stands for "not given".
const char* Given(const char* text)
{
    // Null and "" both become null. Other text comes back as the caller's own pointer, so it lives
    // no longer than the request's.
    return text && *text ? text : nullptr;
}

// Status and message of a drive request: the platform's text of err.
void Answer(int ok, uint32_t err, uint32_t* status, char* errorMessage)
{
    *status = ok ? 1 : 0;
    // Needs room for ZRK_NAME_SIZE characters. On success the text is emptied and err is not
    // looked at.
    ZRK_StrnCpy(errorMessage, ok ? "" : ZRK_GetErrorDescr(err), ZRK_NAME_SIZE);
}

} // namespace

int ZRK_VandraAgent::ConnectNetworkDrive(const char* localName, const char* remoteName, const char* userName,
                                         const char* password, uint32_t* status, char* errorMessage)
{
    if (!Guard(__func__)) return 0;
    uint32_t err = 0;
    int ok = ZRK_ConnectNetworkDrive(Given(localName), remoteName, Given(userName), Given(password), &err);
    Answer(ok, err, status, errorMessage);
    // The message names the user, the host and the remote resource, and leaves the password out.
    if (ok) AddMessage("%s@%s - Network drive connected - %s", m_userName, m_hostName, remoteName);
    return 1;
}

int ZRK_VandraAgent::DisconnectNetworkDrive(const char* resourceName, uint32_t force, uint32_t* status,
                                            char* errorMessage)
{
    if (!Guard(__func__)) return 0;
    uint32_t err = 0;
    // Any value of force but 0 becomes 1.
    int ok = ZRK_DisconnectNetworkDrive(resourceName, force ? 1 : 0, &err);
    Answer(ok, err, status, errorMessage);
    if (ok) AddMessage("%s@%s - Network drive disconnected - %s", m_userName, m_hostName, resourceName);
    return 1;
}

int ZRK_VandraAgent::GetAvailableDiskLetters(ZRK_ConfigObj** letters)
{
    if (!Guard(__func__)) return 0;
    auto object = std::make_unique<ZRK_ConfigObj>("Letters");
    uint32_t err = 0;
    // The unique_ptr frees the object on failure, and letters is written only when the answer is
    // complete.
    if (!object->IsValidObject() || !ZRK_GetAvailableDiskLetters(object.get(), &err)) {
        REPORT(ZRK_LEVEL_ERROR, "Cannot get available disk letters.");
        return 0;
    }
    *letters = object.release();
    return 1;
}

int ZRK_VandraAgent::GetNetShareList(ZRK_ConfigObj** netShareListObj)
{
    if (!Guard(__func__)) return 0;
    auto object = std::make_unique<ZRK_ConfigObj>("NetShareListObj");
    if (!object->IsValidObject()) {
        REPORT(ZRK_LEVEL_ERROR, "The answer to GetNetShareList cannot be made: not enough memory");
        return 0;
    }
    // The shares pointer leads into the live configuration, so the hold must last through
    // ApplyStatus and Serialize.
    ZRK_VandraCtrl::ConfigHold hold(m_controller);
    ZRK_NetShareList* shares = m_userConfig->GetNetShares();
    m_controller->GetNetShareCtrl()->ApplyStatus(shares);
    // Passwords stay on the server: the reply says only whether one is set.
    if (!shares->Serialize(object.get(), 0)) {
        REPORT(ZRK_LEVEL_ERROR, "The network shares cannot be written into the answer");
        return 0;
    }
    *netShareListObj = object.release();
    return 1;
}

int ZRK_VandraAgent::SetNetShareList(ZRK_ConfigObj* netShareListObj)
{
    if (!Guard(__func__)) return 0;
    ZRK_NetShareList received;
    // Read into a local list before the hold, so an unreadable request leaves the stored shares as
    // they were.
    if (!netShareListObj || !received.Deserialize(netShareListObj)) {
        REPORT(ZRK_LEVEL_ERROR, "The net share list sent cannot be read");
        return 0;
    }
    ZRK_VandraCtrl::ConfigHold hold(m_controller);
    ZRK_NetShareList* shares = m_userConfig->GetNetShares();
    // A share sent back without its password (as GetNetShareList gives it)
    // keeps the one the server holds.
    received.KeepSecretsFrom(*shares);
    *shares = received;
    if (!shares->IsValidObject()) {
        REPORT(ZRK_LEVEL_ERROR, "The net share list sent cannot be read");
        return 0;
    }
    // Still under the hold, so that the logins and the committed configuration come from the same
    // list.
    WPQ_SmbLogins::Instance().SetShareList(shares);
    return Commit(__func__);
}
