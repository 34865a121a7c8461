// The desktop window's reach into the network: classifying the shares of
// the servers and NAS devices a search finds, and connecting a share under
// a drive name.
//
// A network classification runs a command of its own: a copy of the
// selected profile (else "Default Profile") whose inputs are the chosen
// shares. The user's profiles keep their inputs; the copy lives until the
// next network classification.
#include "ZRK_ClsGui.h"

#include "ZRK_Report.h"
#include "ZRK_System.h"
#include "base/WPQ_Prompter.h"
#include "dialogs/ZRK_ConnectNetworkDriveDlg.h"
#include "dialogs/ZRK_NetEnumModeDlg.h"
#include "dialogs/ZRK_NetworkDlg.h"
#include "dialogs/ZRK_SharesDlg.h"
#include "net/ZRK_NetDrives.h"
#include "net/ZRK_NetEnumManager.h"
#include "net/ZRK_NetEnumShare.h"

#include "ZRK_ClsControlPanel.h"

#include <QTimer>

#include <algorithm>
#include <cstring>
#include <new>

namespace
{

constexpr const char* kWhere = "ZRK_ClsGui::ClassifyNetwork";

// Lets the user check the shares of the search in the dialog of that kind
// (1 the servers with their shares, 0 the shares); 0 when cancelled or none
// was chosen. Any other kind chooses nothing.
int ChooseShares(ZRK_ClsGui* window, uint32_t kind, ZRK_NetEnumManager* manager, ZRK_List<ZRK_NetEnumShare*>* shares)
{
    if (kind > 1) return 1;
    std::unique_ptr<ZRK_SharesDlg> dialog;
    if (kind == 1)
        dialog = std::make_unique<ZRK_NetworkDlg>(window, &window->productConfig, &window->userConfig, manager,
                                                  ":/images/vandrag_16px.png", "Classify ", "Classify Files ...");
    else
        dialog = std::make_unique<ZRK_SharesDlg>(window, &window->productConfig, &window->userConfig, manager,
                                                 ":/images/vandrag_16px.png", "Classify ", "Classify Files ...");
    dialog->FillDialog();
    return dialog->exec() == QDialog::Accepted && dialog->GetSelectedShares(shares) ? 1 : 0;
}

} // namespace

void ZRK_ClsGui::ClassifyNetwork()
{
    auto report = ZRK_GetReportFunction(__FILE__, __LINE__);
    if (!ConfirmStopClassification()) return;
    ZRK_NetEnumModeDlg modeDialog(this);
    // Every search starts from the first choices.
    modeDialog.FillDialog(0, 0);
    if (modeDialog.exec() != QDialog::Accepted) return;
    uint32_t kind = 0, mode = 0;
    modeDialog.GetData(&kind, &mode);
    ZRK_NetEnumManager manager;
    if (!manager.EnumNetwork()) {
        report(ZRK_LEVEL_ERROR, "%s: cannot enumerate network servers.", kWhere);
        return;
    }
    if (!m_controlPanel->FollowEnumeration(this, &manager, mode, std::min<uint32_t>(ZRK_GetCpuCount(), 4),
                                           "Searching Servers and NAS Storage Devices ...", 0, kWhere,
                                           "progress dialog"))
        return;
    manager.StopAll();
    manager.SelectAllServers(1);
    manager.SelectAllShares(1);
    ZRK_List<ZRK_NetEnumShare*> shares;
    if (!ChooseShares(this, kind, &manager, &shares)) return;
    m_startedFromCommandLine = 0;
    commandLineRun = 0;
    ZRK_ClsCommand* profile = GetProfileToRun();
    if (!profile) {
        report(ZRK_LEVEL_ERROR, "%s: Cannot access the default profile", kWhere);
        return;
    }
    // The run's own command: the profile's settings, the shares as inputs.
    auto command = std::unique_ptr<ZRK_ClsCommand>(new (std::nothrow) ZRK_ClsCommand(*profile));
    if (!command || !command->IsValidObject()) {
        report(ZRK_LEVEL_ERROR, "%s: cannot copy profile - %s", kWhere, profile->GetName());
        return;
    }
    command->GetInputs()->Clear();
    for (auto* item = shares.GetHead(); item; item = item->GetNext()) {
        const ZRK_NetEnumShare* share = item->GetValue();
        if (share->IsAccessible() && !command->GetInputs()->AddItemToTail(0, share->GetNetworkPath())) {
            report(ZRK_LEVEL_ERROR, "%s: cannot add input - %s", kWhere, share->GetNetworkPath());
            return;
        }
    }
    m_networkCommand = std::move(command);
    m_selectedCommandId = profile->GetId();
    m_controlPanel->SelectCommand(m_selectedCommandId, 1, ZRK_ClsControlPanel::kFolderIcon);
    QTimer::singleShot(0, this, &ZRK_ClsGui::DoNetworkProcess);
}

void ZRK_ClsGui::DoNetworkProcess()
{
    if (!m_networkCommand) return;
    StartClassification(m_networkCommand.get());
    m_startedFromCommandLine = 0;
    commandLineRun = 0;
}

void ZRK_ClsGui::ConnectNetworkDrive()
{
    ZRK_ConnectNetworkDriveDlg dialog(this, &productConfig, &userConfig);
    if (dialog.exec() != QDialog::Accepted) return;
    char localName[272] = "", remoteName[272] = "", userName[272] = "", password[272] = "";
    dialog.GetData(localName, remoteName, userName, password);
    uint32_t err = 0;
    const int connected = ZRK_ConnectNetworkDrive(localName, remoteName, *userName ? userName : nullptr,
                                                  *password ? password : nullptr, &err);
    // The password is kept nowhere.
    explicit_bzero(password, sizeof password);
    if (connected)
        WPQ_Prompter::Information(this, "Network Drive Successfully Connected");
    else
        WPQ_Prompter::Information(this, "Unable to connect to the specified network share.\nVerify that the specified "
                                        "network share is properly\nconfigured and you have permissions to access it.");
}
