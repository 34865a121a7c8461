// The desktop's classification wizard: the presets of WPQ_WizardPresets (the
// table the client's wizard shares) run over every local disk through one
// profile, "File Classification Wizard", made on first use and reused; each
// use replaces its inputs, report title and rules and starts it.
#include "ZRK_ClsGui.h"

#include "ZRK_Report.h"
#include "base/WPQ_Style.h"
#include "commands/WPQ_WizardPresets.h"
#include "commands/ZRK_ClsCommand.h"
#include "dialogs/ZRK_EntryDlg.h"

#include "ZRK_ClsControlPanel.h"

#include <QAction>
#include <QMenu>
#include <QTimer>

namespace
{

constexpr const char* kWizardProfile = "File Classification Wizard";

// The owner's name of preset 15; 0 when cancelled or left empty.
int AskUserName(QWidget* parent, char* name, uint32_t size)
{
    name[0] = 0;
    ZRK_EntryDlg dialog(parent, "Enter User Name", 0);
    dialog.AddEntry("User Name:", "", size);
    return dialog.exec() == QDialog::Accepted && dialog.GetData(0, name, size) && name[0] ? 1 : 0;
}

} // namespace

int ZRK_ClsGui::BuildWizardMenu(QMenu* menu)
{
    uint32_t count = 0;
    const uint32_t* order = WPQ_WizardPresets::GetMenuOrder(&count);
    for (uint32_t i = 0; i < count; ++i) {
        if (order[i] == WPQ_WIZARD_SEPARATOR) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(WPQ_Style::Icon(WPQ_WizardPresets::GetIconName(order[i])),
                                          QString("Classify %1 ...").arg(WPQ_WizardPresets::GetDescription(order[i])));
        action->setData(order[i]);
    }
    connect(menu, &QMenu::triggered, this, &ZRK_ClsGui::WizardActionTriggered);
    return 1;
}

int ZRK_ClsGui::WizardSetupCommand(uint32_t preset, ZRK_ClsCommand* profile)
{
    char user[130] = "";
    if (preset == WPQ_WIZARD_OWNER) {
        // A cancelled entry leaves the rules cleared, as every preset does
        // first.
        profile->GetSearchRules()->ClearAll();
        if (!AskUserName(this, user, sizeof user)) return 0;
    }
    return WPQ_WizardPresets::Apply(preset, profile, &userConfig, user, "ZRK_ClsGui");
}

void ZRK_ClsGui::WizardActionTriggered(QAction* action)
{
    auto report = ZRK_GetReportFunction(__FILE__, __LINE__);
    if (!action || !ConfirmStopClassification()) return;
    ZRK_ClsCommand* profile = nullptr;
    if (!userConfig.GetCommand(kWizardProfile, &profile) || !profile) {
        uint32_t id = 0;
        if (!userConfig.GetCommandList()->AddCommand(kWizardProfile, &id)) {
            report(ZRK_LEVEL_ERROR,
                   "ZRK_ClsGui::WizardActionTriggered: cannot create file classification wizard command");
            return;
        }
        if (!userConfig.GetCommand(kWizardProfile, &profile) || !profile) {
            report(ZRK_LEVEL_ERROR, "ZRK_ClsGui::WizardActionTriggered: cannot get file classification wizard command");
            return;
        }
        m_controlPanel->UpdateCommandsView();
    }
    profile->GetInputs()->Clear();
    // Every local disk once.
    if (!ZRK_ClsControlPanel::AddLocalDisks(profile)) {
        report(ZRK_LEVEL_ERROR, "ZRK_ClsGui::WizardActionTriggered: cannot get disk volume list");
        return;
    }
    if (!WizardSetupCommand(action->data().toUInt(), profile)) return;
    m_startedFromCommandLine = 0;
    commandLineRun = 0;
    m_selectedCommandId = profile->GetId();
    m_controlPanel->SelectCommand(m_selectedCommandId, 1, ZRK_ClsControlPanel::kFolderIcon);
    QTimer::singleShot(0, this, &ZRK_ClsGui::DoProcess);
}
