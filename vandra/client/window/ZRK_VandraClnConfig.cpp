// The server's configuration as a whole: backup into a configuration export
// file, restore from one, and the options dialog over the server's user
// configuration (which also carries the client's keyboard shortcuts).
#include "ZRK_Dck.h"
#include "ZRK_Error.h"
#include "ZRK_FileSys.h"
#include "ZRK_Report.h"
#include "ZRK_String.h"
#include "base/WPQ_Prompter.h"
#include "config/ZRK_WpqUser.h"
#include "dialogs/WPQ_OptionsDlg.h"
#include "engine/WPQ_Product.h"
#include "protocol/ZRK_VandraInterface.h"
#include "session/ZRK_ClnSession.h"
#include "window/ZRK_VandraCln.h"

#include <cstring>
#include <memory>

namespace
{

constexpr const char* kBackupFilter = "(*.qzc)";
constexpr const char* kBackupRoot = "ServerConfig";

// The chosen path in its normal form; empty when it does not fit.
std::string NormalPath(const QString& chosen)
{
    char path[4096] = "";
    if (!ZRK_NormalizePath(chosen.toUtf8().constData(), path, sizeof path, 1)) return "";
    return path;
}

} // namespace

void ZRK_VandraCln::BackupConfiguration()
{
    auto report = ZRK_GetReportFunction(__FILE__, __LINE__);
    if (!CheckConnected(1) || !LoadServerConfig()) return;
    const QString proposed =
        StartFolder() + "/" + QString::fromUtf8(WPQ_GetProductName(m_session->GetServerProductType())) + " Config.qzc";
    // The copy to write is taken before the file chooser: the window's own
    // may be made anew while it is open.
    ZRK_ConfigObj tree(kBackupRoot);
    // The server sends no passwords, so the file holds none: only whether
    // each is set (a restore keeps the server's own then).
    if (!m_session->GetServerUserConfig()->SerializeParts(&tree, WPQ_CFG_PART_ALL, 0) ||
        !tree.AddField("ProductType", m_session->GetServerProductType(), 0))
        return;
    const QString chosen =
        WPQ_Prompter::ChoosePath(this, WPQ_PathKind::SaveFile, "Backup Server Configuration", proposed, kBackupFilter);
    if (chosen.isEmpty()) return;
    const std::string path = NormalPath(chosen);
    uint32_t err = ZRK_ERR_PATH_TOO_LONG;
    if (!path.empty() && tree.Save(path.c_str(), ZRK_GetDck(), &err)) {
        WPQ_Prompter::Information(this, "Product configuration exported.");
        return;
    }
    report(ZRK_LEVEL_ERROR, "Cannot backup product configuration - %s (%s)", chosen.toUtf8().constData(),
           ZRK_GetErrorDescr(err));
}

void ZRK_VandraCln::RestoreConfiguration()
{
    auto report = ZRK_GetReportFunction(__FILE__, __LINE__);
    if (!CheckConnected(1)) return;
    if (WPQ_Prompter::Ask(this, QMessageBox::Warning, "Warning",
                          "The current server configuration will be lost.\nAre you sure you want to continue?",
                          QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
        return;
    const QString chosen = WPQ_Prompter::ChoosePath(this, WPQ_PathKind::OpenFile, "Restore Server Configuration",
                                                    StartFolder(), kBackupFilter);
    if (chosen.isEmpty()) return;
    const std::string path = NormalPath(chosen);
    ZRK_ConfigObj tree(kBackupRoot);
    uint32_t err = ZRK_ERR_PATH_TOO_LONG;
    if (path.empty() || !tree.Load(path.c_str(), ZRK_GetDck(), &err)) {
        report(ZRK_LEVEL_ERROR, "Error loading server configuration file - %s (%s)", chosen.toUtf8().constData(),
               ZRK_GetErrorDescr(err));
        return;
    }
    // The questions above ran the event loop: the connection is checked
    // again, and the file must be of the connected server's product.
    if (!CheckConnected(1)) return;
    uint32_t fileType = 0, productType = 0;
    if (!tree.GetField("FileType", &fileType) || fileType != WPQ_USER_CONFIG_FILE_TYPE ||
        !tree.GetField("ProductType", &productType) || productType != m_session->GetServerProductType()) {
        report(ZRK_LEVEL_ERROR, "The specified configuration file is invalid.");
        return;
    }
    // Read into a copy first: a file that does not read whole changes
    // nothing, here or on the server.
    std::unique_ptr<ZRK_ClsConfigUser> restored(m_session->GetServerUserConfig()->Clone(m_session->GetServerConfig()));
    if (!restored || !restored->Deserialize(m_session->GetServerConfig(), &tree, WPQ_CFG_PART_ALL)) {
        report(ZRK_LEVEL_ERROR, "The specified configuration file is invalid.");
        return;
    }
    const char* failed = nullptr;
    if (!ServerRequest([](ZRK_VandraInterface* server) { return server->StopAllTasks(); }))
        failed = "Cannot stop the server's tasks: the configuration was not restored.";
    else if (!ServerRequest(
                 [&](ZRK_VandraInterface* server) { return server->SetUserConfig(restored.get(), WPQ_CFG_PART_ALL); }))
        failed = "The server did not take the configuration: it was not restored (its tasks are stopped).";
    else if (!ServerRequest([](ZRK_VandraInterface* server) { return server->RestartServer(); }))
        failed = "The configuration was restored, but the server could not be restarted: restart it to apply "
                 "every setting.";
    if (failed) {
        report(ZRK_LEVEL_ERROR, "%s", failed);
        WPQ_Prompter::Critical(this, failed);
        return;
    }
    m_session->GetServerUserConfig()->SetConfig(m_session->GetServerConfig(), restored.get(), WPQ_CFG_PART_ALL);
    // The restart usually ends the connection: the tick makes it again.
    RefreshCommandList();
    WPQ_Prompter::Information(this, "Server configuration imported.");
}

void ZRK_VandraCln::AdvancedOptions()
{
    auto report = ZRK_GetReportFunction(__FILE__, __LINE__);
    if (!CheckConnected(1) || !LoadServerConfig()) return;
    // The client's keyboard shortcuts are edited on the server copy's
    // Shortcuts page and moved back afterwards.
    ZRK_ConfigObj shortcuts("Shortcuts");
    if (!userConfig.SerializeShortcuts(&shortcuts) ||
        !m_session->GetServerUserConfig()->DeserializeShortcuts(&shortcuts))
        return;
    const uint16_t oldPort = m_session->GetServerUserConfig()->GetServerControlPort();
    const std::string oldServerUser = m_session->GetServerUserConfig()->GetServerUserName();
    const uint32_t pages = (m_session->GetUserPermissions() & ZRK_PERMISSION_MANAGE_USERS) ? 2047 : 1023;
    {
        // The dialog edits the window's copies: they stay the ones of this
        // connection until it has ended.
        ZRK_ClnSession::Borrow borrow(m_session);
        WPQ_OptionsDlg dialog(this, m_session->GetServerConfig(), m_session->GetServerUserConfig(), &commandLine, pages,
                              m_session->GetClientUserId());
        dialog.FillDialog();
        if (dialog.exec() != 1) return;
        if (!CheckConnected(0) || !borrow.IsSameConnection()) {
            WPQ_Prompter::Warning(this, "The connection to Vandra Server was lost while the options were open: "
                                        "nothing was saved. Open the options again once the client is connected.");
            return;
        }
        dialog.UpdateConfig();
    }
    if (m_session->GetServerUserConfig()->GetServerControlPort() != oldPort &&
        WPQ_Prompter::Ask(this, QMessageBox::Information, "Message",
                          "In order to apply the changed server control port, you need to restart the server."
                          "Press 'Ok' to save the new control port or press 'Cancel' to restore the last value.",
                          QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
        m_session->GetServerUserConfig()->SetServerControlPort(oldPort);
    // Only what the pages edit goes back: the rest of the copy (commands,
    // jobs, monitors) may be older than the server's by now.
    const uint32_t parts = WPQ_OptionsDlg::GetConfigParts(pages);
    if (!ServerRequest([&](ZRK_VandraInterface* server) {
            return server->SetUserConfig(m_session->GetServerUserConfig(), parts);
        })) {
        report(ZRK_LEVEL_ERROR, "Cannot save server configuration file");
        return;
    }
    const int webOn = m_session->GetServerUserConfig()->GetEnableWebServer();
    ServerRequest(
        [webOn](ZRK_VandraInterface* server) { return webOn ? server->StartWebServer() : server->StopWebServer(); });
    shortcuts.Clear();
    if (!m_session->GetServerUserConfig()->SerializeShortcuts(&shortcuts) ||
        !userConfig.DeserializeShortcuts(&shortcuts))
        return;
    if (!userConfig.SaveConfig()) {
        report(ZRK_LEVEL_ERROR, "Cannot save configuration file");
        return;
    }
    // The client follows the server's administrative account when it logs in
    // as that account over TCP; a new password only when one was typed (the
    // copy holds none otherwise).
    if (!IsLocalLogin() && m_session->GetLoginUser().toStdString() == oldServerUser) {
        userConfig.SetConnectUserName(m_session->GetServerUserConfig()->GetServerUserName());
        if (m_session->GetServerUserConfig()->GetServerPassword()[0])
            userConfig.SetConnectPassword(m_session->GetServerUserConfig()->GetServerPassword());
    }
    userConfig.SetConnectControlPort(m_session->GetServerUserConfig()->GetServerControlPort());
    report(ZRK_LEVEL_INFO, "Product configuration saved.");
}
