// The main window's network actions: the server's share list (the shares
// it connects, with their drive names and logins), one network drive
// connected on the server at once, and the classification of the shares a
// network search finds (the servers or the shares dialog).
//
// The search itself runs in this program (ZRK_NetEnumManager, with the
// accounts of this process, anonymous where it has none); what it finds is
// classified by the server, with the server's own logins.
#include "ZRK_ConfigObj.h"
#include "ZRK_Report.h"
#include "ZRK_String.h"
#include "ZRK_System.h"
#include "base/WPQ_Prompter.h"
#include "dialogs/ZRK_ConnectNetworkDriveDlg.h"
#include "dialogs/ZRK_NetEnumDlg.h"
#include "dialogs/ZRK_NetEnumModeDlg.h"
#include "dialogs/ZRK_NetShareListDlg.h"
#include "net/ZRK_NetEnumManager.h"
#include "network/ZRK_ClsNetDlg.h"
#include "network/ZRK_ClsSharesDlg.h"
#include "protocol/ZRK_VandraInterface.h"
#include "session/ZRK_ClnSession.h"
#include "session/ZRK_ClnSteps.h"
#include "volumes/ZRK_NetShareList.h"
#include "window/ZRK_VandraCln.h"

#include <memory>
#include <strings.h>

namespace
{

void LogError(const char* text)
{
    ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "%s", text);
}

// The server's free drive names ("Folder", "Letter" fields); null (logged)
// when they cannot be had.
std::unique_ptr<ZRK_ConfigObj> ReadDriveLetters(ZRK_ClnSession* session)
{
    ZRK_ConfigObj* letters = nullptr;
    if (!session->ServerRequest(
            [&](ZRK_VandraInterface* server) { return server->GetAvailableDiskLetters(&letters); })) {
        delete letters;
        LogError("ZRK_VandraCln::ManageNetworkShares: Cannot get available disk letters");
        return nullptr;
    }
    return std::unique_ptr<ZRK_ConfigObj>(letters);
}

} // namespace

int VandraClnNetShareCtrl(ZRK_NetShareInfo* share, unsigned long code, void* control)
{
    auto* session = static_cast<ZRK_ClnSession*>(control);
    if (!session) {
        LogError("VandraClnNetShareCtrl: server control is not set");
        return 0;
    }
    uint32_t status = 0;
    char message[ZRK_NAME_SIZE] = "";
    switch (code) {
    case 0: {
        const char* local = share->GetAssignDriveLetter() ? share->GetDriveLetter() : "";
        // The server keeps the passwords of its share list and sends none:
        // a login whose password stayed there is left to the server, which
        // takes it from its list; a password typed here goes with its user.
        const bool typed = share->GetUseCustomLogin() && (share->GetPassword()[0] || !share->IsPasswordKept());
        const char* user = typed ? share->GetUserName() : "";
        const char* password = typed ? share->GetPassword() : "";
        if (!session->ServerRequest([&](ZRK_VandraInterface* server) {
                return server->ConnectNetworkDrive(local, share->GetShareName(), user, password, &status, message);
            })) {
            LogError("Cannot communicate with the Vandra server.");
            return 0;
        }
        if (status == 1) return 1;
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "Cannot connect network share (%s).", message);
        return 0;
    }
    case 1: {
        const char* resource = share->GetAssignDriveLetter() ? share->GetDriveLetter() : share->GetShareName();
        if (!session->ServerRequest([&](ZRK_VandraInterface* server) {
                return server->DisconnectNetworkDrive(resource, 1, &status, message);
            })) {
            LogError("Cannot communicate with the Vandra server.");
            return 0;
        }
        if (status == 1) return 1;
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "Cannot disconnect network share (%s).", message);
        return 0;
    }
    default:
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR,
                                                  "VandraClnNetShareCtrl: invalid net share control code - %lu", code);
        return 0;
    }
}

void ZRK_VandraCln::ManageNetworkShares()
{
    if (!CheckConnected(1)) return;
    ZRK_NetShareList shares;
    if (!ServerRequest([&](ZRK_VandraInterface* server) { return server->GetNetShareList(&shares); })) {
        LogError("ZRK_VandraCln::ManageNetworkShares: cannot get network shares");
        return;
    }
    std::unique_ptr<ZRK_ConfigObj> letters = ReadDriveLetters(m_session);
    if (!letters) return;
    {
        // The list goes back to the server it came from: a connection lost
        // meanwhile is made again only after the dialog.
        ZRK_ClnSession::Borrow borrow(m_session);
        ZRK_NetShareListDlg dialog(this, &productConfig, &userConfig, &shares, letters.get(), &VandraClnNetShareCtrl,
                                   m_session);
        dialog.FillDialog();
        if (dialog.exec() != QDialog::Accepted) return;
        if (!borrow.IsSameConnection() || !CheckConnected(0)) {
            WPQ_Prompter::Warning(this, "The connection to Vandra Server was lost while its network shares were "
                                        "open: the list was not saved. Open it again once the client is connected.");
            return;
        }
    }
    if (!ServerRequest([&](ZRK_VandraInterface* server) { return server->SetNetShareList(&shares); }))
        LogError("ZRK_VandraCln::ManageNetworkShares: cannot update network shares");
}

void ZRK_VandraCln::ConnectNetworkDrive()
{
    DoConnectNetworkDrive();
}

int ZRK_VandraCln::DoConnectNetworkDrive()
{
    if (!CheckConnected(1)) return 0;
    std::unique_ptr<ZRK_ConfigObj> letters = ReadDriveLetters(m_session);
    if (!letters) return 0;
    char local[ZRK_NAME_SIZE] = "", remote[ZRK_NAME_SIZE] = "", user[ZRK_NAME_SIZE] = "", password[ZRK_NAME_SIZE] = "";
    {
        ZRK_ConnectNetworkDriveDlg dialog(this, &productConfig, &userConfig);
        dialog.UpdateAvailableDiskLetters(letters.get());
        letters.reset();
        if (dialog.exec() != QDialog::Accepted || !dialog.GetData(local, remote, user, password)) return 0;
    }
    uint32_t status = 0;
    char message[ZRK_NAME_SIZE] = "";
    const int sent = ServerRequest([&](ZRK_VandraInterface* server) {
        return server->ConnectNetworkDrive(local, remote, user, password, &status, message);
    });
    explicit_bzero(password, sizeof password);
    if (!sent) {
        WPQ_Prompter::Information(this, "Unable to connect to the specified network share.\nVerify that the "
                                        "specified network share is properly\nconfigured and you have permissions to "
                                        "access it.");
        return 0;
    }
    if (status == 1) {
        WPQ_Prompter::Information(this, "Network Drive Successfully Connected");
        return 1;
    }
    WPQ_Prompter::Information(
        this, QString("Unable to connect to the specified network share (%1).").arg(QString::fromUtf8(message)));
    return 0;
}

void ZRK_VandraCln::ClassifyNetwork()
{
    ZRK_NetEnumManager manager;
    if (!CheckConnected(1) || !LoadServerConfig()) return;
    uint32_t kind = 0, mode = 0;
    char hosts[ZRK_PATH_SIZE] = "";
    {
        ZRK_NetEnumModeDlg choice(this);
        choice.FillDialog(0, 0);
        if (choice.exec() != 1 || !choice.GetData(&kind, &mode)) return;
        choice.GetHostList(hosts, sizeof hosts);
    }
    manager.SetHostList(hosts);
    if (!manager.EnumNetwork()) {
        LogError("ZRK_VandraCln::ClassifyNetwork: cannot enumerate network servers.");
        return;
    }
    const uint32_t cpus = ZRK_GetCpuCount();
    if (!manager.StartProcess(mode, cpus > 4 ? 4 : cpus, "Searching Servers and NAS Storage Devices ...")) {
        LogError("ZRK_VandraCln::ClassifyNetwork: cannot init net enum manager.");
        return;
    }
    {
        ZRK_NetEnumDlg progress(this, &manager, 0, 1);
        if (!progress.StartProcess()) {
            LogError("ZRK_VandraCln::ClassifyNetwork: cannot init progress dialog.");
            return;
        }
        if (progress.exec() != 1) return;
    }
    manager.StopAll();
    manager.SelectAllServers(1);
    manager.SelectAllShares(1);
    // The dialogs lend the server's configurations to the classification:
    // they stay those of this connection until the dialog has ended.
    ZRK_ClnSession::Borrow borrow(m_session);
    if (kind) {
        ZRK_ClsNetDlg dialog(this, m_session, m_session->GetServerConfig(), m_session->GetServerUserConfig(), &manager);
        dialog.FillDialog();
        dialog.exec();
    } else {
        ZRK_ClsSharesDlg dialog(this, m_session, m_session->GetServerConfig(), m_session->GetServerUserConfig(),
                                &manager);
        dialog.FillDialog();
        dialog.exec();
    }
    RefreshCommandList();
}
