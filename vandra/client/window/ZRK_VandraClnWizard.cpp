// The classification wizard of the main window: ready classifications of
// every local disk of the server (the presets of WPQ_WizardPresets), one
// server command per preset named "Classify <description>", made on first
// use and reused; each use points it at the server's disks, gives it the
// preset's title and rules, starts it and follows it.
//
// The wizard completes or leaves the server as it found it: a wizard command
// it added is deleted again when a later step fails (or the owner's name is
// not given), and one it changed gets its old settings back when it cannot
// be started.
#include "ZRK_Report.h"
#include "ZRK_String.h"
#include "base/WPQ_Prompter.h"
#include "base/WPQ_Style.h"
#include "commands/WPQ_WizardPresets.h"
#include "commands/ZRK_ClsCommand.h"
#include "protocol/ZRK_VandraInterface.h"
#include "session/ZRK_ClnSession.h"
#include "session/ZRK_ClnSteps.h"
#include "volumes/ZRK_DiskVolumeList.h"
#include "window/ZRK_VandraCln.h"

#include <QAction>
#include <QMenu>

const char* ZRK_VandraCln::GetWizardFilesDescription(uint32_t type)
{
    return WPQ_WizardPresets::GetDescription(type);
}

const char* ZRK_VandraCln::GetWizardIconName(uint32_t type)
{
    return WPQ_WizardPresets::GetIconName(type);
}

int ZRK_VandraCln::BuildWizardMenu(QMenu* menu, uint32_t type)
{
    QAction* action = menu->addAction(WPQ_Style::Icon(GetWizardIconName(type)),
                                      QString("Classify %1 ...").arg(GetWizardFilesDescription(type)));
    action->setData(type);
    return 1;
}

int ZRK_VandraCln::InitWizardMenu(QMenu* menu)
{
    uint32_t count = 0;
    const uint32_t* order = WPQ_WizardPresets::GetMenuOrder(&count);
    for (uint32_t i = 0; i < count; ++i) {
        if (order[i] == WPQ_WIZARD_SEPARATOR)
            menu->addSeparator();
        else
            BuildWizardMenu(menu, order[i]);
    }
    connect(menu, &QMenu::triggered, this, &ZRK_VandraCln::WizardActionTriggered);
    return 1;
}

int ZRK_VandraCln::WizardSetupCommand(uint32_t type, ZRK_ClsCommand* command)
{
    char user[130] = "";
    if (type == WPQ_WIZARD_OWNER && !ShowEntryDialog(this, "Enter User Name", "User Name:", "", user, sizeof user))
        return 0;
    return WPQ_WizardPresets::Apply(type, command, &userConfig, user, "ZRK_VandraCln");
}

void ZRK_VandraCln::WizardActionTriggered(QAction* action)
{
    if (!action || !CheckConnected(1)) return;
    ZRK_ClsCommand command(m_session->GetServerUserConfig());
    ZRK_DiskVolumeList volumes;
    const uint32_t type = action->data().toUInt();
    char name[ZRK_NAME_SIZE] = "";
    if (!ZRK_Format(name, sizeof name, "Classify %s", GetWizardFilesDescription(type))) return;
    ZRK_ClnSteps steps(m_session,
                       QString("The wizard's classification %1 was not started.").arg(ZRK_ClnSteps::Quoted(name)));
    uint32_t status = 0, id = 0;
    if (!steps.Do("asking whether its command exists",
                  [&](ZRK_VandraInterface* server) { return server->IsCommandExists(name, &status, &id); })) {
        steps.Fail(QString("Cannot get file classiifcation command status - %1").arg(name));
        return;
    }
    const int added = status != 1;
    if (added) {
        if (!steps.Do("adding its command", [&](ZRK_VandraInterface* server) { return server->AddCommand(name); })) {
            steps.Fail(QString("Cannot add file classification wizard command - %1").arg(name));
            return;
        }
        steps.OnUndo(QString("deleting the command %1").arg(ZRK_ClnSteps::Quoted(name)),
                     [&](ZRK_VandraInterface* server) { return server->DeleteCommand(name); });
    }
    uint32_t taskId = 0;
    if (!steps.Do("asking its command's status",
                  [&](ZRK_VandraInterface* server) { return server->GetCommandStatus(name, &status, &taskId); })) {
        steps.Fail(QString("Cannot get file classification command status - %1").arg(name));
        return;
    }
    // A running, paused or pending wizard command is left alone.
    if (status == 11 || status == 12 || status == 14) {
        WPQ_Prompter::Information(this, "The file classification wizard command is already active.");
        return;
    }
    if (!steps.Do("reading its command",
                  [&](ZRK_VandraInterface* server) { return server->GetCommand(name, &command); })) {
        steps.Fail(QString("Cannot get file classification wizard command - %1").arg(name));
        return;
    }
    ZRK_ClsCommand previous(command);
    command.GetInputs()->Clear();
    if (!steps.Do("asking the server's disks",
                  [&](ZRK_VandraInterface* server) { return server->GetDiskVolumeList(&volumes); })) {
        steps.Fail("ZRK_VandraCln::WizardActionTriggered: cannot get disk volume list");
        return;
    }
    // Every local disk of the server, each once.
    for (auto* item = volumes.GetHead(); item; item = item->GetNext()) {
        const ZRK_DiskVolume* volume = item->GetValue();
        if (volume->GetType() == ZRK_VOLUME_FIXED &&
            !WPQ_Command::IsInputExists(command.GetInputs(), WPQ_INPUT_DIRECTORY, volume->GetPath()))
            command.AddInput(WPQ_INPUT_DIRECTORY, volume->GetPath());
    }
    if (!WizardSetupCommand(type, &command)) {
        // Nothing is left half-made: a wizard command added now goes again.
        ZRK_ClnSteps undo(m_session, QString());
        if (added)
            undo.Do("deleting the command", [&](ZRK_VandraInterface* server) { return server->DeleteCommand(name); });
        RefreshCommandList();
        return;
    }
    if (!steps.Do("saving its command's inputs and rules",
                  [&](ZRK_VandraInterface* server) { return server->SetCommand(name, &command); })) {
        steps.Fail(QString("Cannot set file classification wizard command - %1").arg(name));
        RefreshCommandList();
        return;
    }
    if (!added)
        steps.OnUndo(QString("giving the command %1 its settings back").arg(ZRK_ClnSteps::Quoted(name)),
                     [&](ZRK_VandraInterface* server) { return server->SetCommand(name, &previous); });
    RefreshCommandList();
    if (!steps.Do("starting its command",
                  [&](ZRK_VandraInterface* server) { return server->StartCommand(name, 1, 0, &taskId); })) {
        steps.Fail(QString("Cannot start file classification command - %1").arg(name));
        RefreshCommandList();
        return;
    }
    steps.Commit();
    OpenProcessDlg(name);
    FollowRun(name, "", 0);
}
