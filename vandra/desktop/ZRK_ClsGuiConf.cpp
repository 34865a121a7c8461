// The desktop window's settings beyond the profiles: notification sounds,
// plug-ins, the advanced options with the file managers' entry and the crash
// log that follow them, and the backup and restore of the whole user
// configuration (".qzc").
#include "ZRK_ClsGui.h"

#include "ZRK_Dck.h"
#include "ZRK_Error.h"
#include "ZRK_FileSys.h"
#include "ZRK_Report.h"
#include "ZRK_Shell.h"
#include "base/WPQ_Prompter.h"
#include "config/WPQ_ShellExtension.h"
#include "dialogs/WPQ_OptionsDlg.h"
#include "dialogs/ZRK_ClsPluginsDlg.h"
#include "dialogs/ZRK_SoundListDlg.h"
#include "engine/WPQ_Product.h"

#include "ZRK_ClsControlPanel.h"

#include <cerrno>
#include <memory>
#include <string>

namespace
{

constexpr const char* kShellOption = "Enable Windows Shell Extension";
constexpr const char* kCrashLogOption = "Enable Crash Log File";
constexpr const char* kConfigFilter = "(*.qzc)";
// The pages the desktop's options dialog shows: general, e-mail, database,
// exclusions, advanced, shortcuts and rules.
constexpr uint32_t kOptionPages = 191;

// The chosen path in its normal form; empty when it does not fit.
std::string NormalPath(const QString& chosen)
{
    char path[4096] = "";
    if (!ZRK_NormalizePath(chosen.toUtf8().constData(), path, sizeof path, 1)) return "";
    return path;
}

// A file-manager entry that cannot be written or removed for want of rights
// (the design's "not enough permissions").
bool IsPermissionError(uint32_t err)
{
    return err == ZRK_ErrorFromErrno(EACCES) || err == ZRK_ErrorFromErrno(EPERM) || err == ZRK_ErrorFromErrno(EROFS);
}

} // namespace

void ZRK_ClsGui::NotificationSounds()
{
    std::unique_ptr<ZRK_SoundList> sounds(userConfig.GetSoundList()->Clone());
    if (!sounds) {
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "Cannot copy sound list");
        return;
    }
    ZRK_SoundListDlg dialog(this, sounds.get());
    dialog.UpdateSoundsView();
    if (dialog.exec() == QDialog::Accepted) userConfig.GetSoundList()->SetContents(sounds.get());
}

void ZRK_ClsGui::ManagePlugins()
{
    ZRK_ClsPluginsDlg dialog(this, &productConfig, &userConfig, &commandLine);
    dialog.FillDialog();
    dialog.exec();
}

int ZRK_ClsGui::PlayNotificationSound(uint32_t soundId)
{
    if (soundId == 0xFFFFFFFF) return 1;
    for (auto* item = userConfig.GetSoundList()->GetHead(); item; item = item->GetNext()) {
        if (item->GetId() != soundId) continue;
        const ZRK_Sound* sound = item->GetValue();
        if (sound && sound->IsEnabled() && ZRK_IsFileExists(sound->GetFileName()))
            return ZRK_PlayNotificationSound(sound->GetFileName());
        return 1;
    }
    return 1;
}

void ZRK_ClsGui::AdvancedOptions()
{
    auto report = ZRK_GetReportFunction(__FILE__, __LINE__);
    const int shellBefore = userConfig.GetAdvancedOption(kShellOption) != 0;
    if (!ConfirmStopClassification()) return;
    std::unique_ptr<ZRK_ClsConfigUser> copy(userConfig.Clone(&productConfig));
    if (!copy) {
        report(ZRK_LEVEL_ERROR, "Cannot copy user configuration");
        return;
    }
    WPQ_OptionsDlg dialog(this, &productConfig, copy.get(), &commandLine, kOptionPages, 0xFFFFFFFF);
    dialog.SetKeyActions(GetActingKeys());
    dialog.FillDialog();
    if (dialog.exec() != QDialog::Accepted) return;
    dialog.UpdateConfig();
    userConfig.SetConfig(&productConfig, copy.get(), WPQ_OptionsDlg::GetConfigParts(kOptionPages));
    copy.reset();
    const int shellAfter = userConfig.GetAdvancedOption(kShellOption) != 0;
    // The option keeps describing the entry as it is when the entry could
    // not follow it.
    if (shellAfter != shellBefore && !ApplyShellExtension()) userConfig.SetAdvancedOption(kShellOption, shellBefore);
    if (!userConfig.SaveConfig()) {
        report(ZRK_LEVEL_ERROR, "Cannot save user configuration");
        return;
    }
    if (userConfig.GetAdvancedOption(kCrashLogOption)) m_crashLog.Init(&productConfig, &userConfig);
    ApplyGuiOptions();
}

int ZRK_ClsGui::ApplyShellExtension()
{
    auto report = ZRK_GetReportFunction(__FILE__, __LINE__);
    uint32_t err = 0;
    const int enable = userConfig.GetAdvancedOption(kShellOption) != 0;
    // Removing entries that are not there is no failure.
    if (enable ? WPQ_RegisterShellExtension(productConfig.GetProductType(), productConfig.GetRootDir(),
                                            "Classify Files ...", "classify", &err)
               : WPQ_UnregisterShellExtension(productConfig.GetProductType(), &err))
        return 1;
    if (IsPermissionError(err))
        WPQ_Prompter::Ask(this, QMessageBox::Warning, "Error",
                          enable ? "Not enough permissions to enable the shell extension.\nStart the program as "
                                   "Administrator and try again."
                                 : "Not enough permissions to disable the shell extension.\nStart the program as "
                                   "Administrator and try again.",
                          QMessageBox::Ok);
    else if (enable)
        report(ZRK_LEVEL_ERROR, "Cannot register shell extension (ERR:%u)", err);
    else
        report(ZRK_LEVEL_ERROR, "Cannot unregister shell extension (ERR:%u)", err);
    return 0;
}

void ZRK_ClsGui::ExportConfiguration()
{
    auto report = ZRK_GetReportFunction(__FILE__, __LINE__);
    ZRK_ConfigObj tree("UserConfig");
    const QString proposed =
        StartFolder() + "/" + QString::fromUtf8(WPQ_GetProductName(productConfig.GetProductType())) + " Config.qzc";
    const QString chosen =
        WPQ_Prompter::ChoosePath(this, WPQ_PathKind::SaveFile, "Export Configuration", proposed, kConfigFilter);
    if (chosen.isEmpty()) return;
    SaveWindowState();
    // An import checks the file type (Serialize writes it) and the
    // product's code.
    if (!userConfig.Serialize(&tree) || !tree.AddField("ProductType", productConfig.GetProductType(), 0)) return;
    const std::string path = NormalPath(chosen);
    uint32_t err = ZRK_ERR_PATH_TOO_LONG;
    if (!path.empty() && tree.Save(path.c_str(), ZRK_GetDck(), &err)) {
        WPQ_Prompter::Information(this, "User configuration exported.");
        return;
    }
    report(ZRK_LEVEL_ERROR, "Cannot export the user configuration");
}

void ZRK_ClsGui::ImportConfiguration()
{
    auto report = ZRK_GetReportFunction(__FILE__, __LINE__);
    // The engine threads of a run read the user configuration: it is never
    // replaced under them.
    if (!CheckClassificationIdle()) return;
    if (WPQ_Prompter::Ask(this, QMessageBox::Warning, "Warning",
                          "The current user configuration will be lost.\nAre you sure you want to continue?",
                          QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
        return;
    const QString chosen =
        WPQ_Prompter::ChoosePath(this, WPQ_PathKind::OpenFile, "Import Configuration", StartFolder(), kConfigFilter);
    if (chosen.isEmpty()) return;
    // The chooser ran the event loop: a run may have started meanwhile.
    if (!CheckClassificationIdle()) return;
    const std::string path = NormalPath(chosen);
    ZRK_ConfigObj tree("UserConfig");
    uint32_t err = ZRK_ERR_PATH_TOO_LONG;
    if (path.empty() || !tree.Load(path.c_str(), ZRK_GetDck(), &err)) {
        report(ZRK_LEVEL_ERROR, "Error loading configuration file - %s", chosen.toUtf8().constData());
        return;
    }
    uint32_t fileType = 0, productType = 0;
    if (!tree.GetField("FileType", &fileType) || fileType != WPQ_USER_CONFIG_FILE_TYPE ||
        !tree.GetField("ProductType", &productType) || productType != productConfig.GetProductType()) {
        report(ZRK_LEVEL_ERROR, "The specified configuration file is invalid.");
        return;
    }
    // Deserialize takes the whole file or nothing.
    if (!userConfig.Deserialize(&productConfig, &tree, WPQ_CFG_PART_ALL)) return;
    if (!userConfig.SaveConfig()) {
        report(ZRK_LEVEL_ERROR, "Unable to save the user configuration file.");
        return;
    }
    ClearResults();
    ResetCategories();
    ShowResultsStatus();
    // The profile objects the panel showed may be gone: it reads them anew.
    m_selectedCommandId = 0xFFFFFFFF;
    m_controlPanel->UpdateCommandsView();
    WPQ_Prompter::Information(this, "User configuration imported.");
}
