// The main window's actions on the server's classification commands: add,
// edit (in the classification dialog), copy, rename, move, export to XML
// files, import from them, and delete; and the selection of command rows.
//
// Each action sends its requests through the session's connection. One that
// changes the server in several requests completes or takes back what it
// made (ZRK_ClnSteps): a command added but not set is deleted again, an
// import that fails takes back the commands it added, and the user is told
// which step failed and why.
#include "ZRK_FileSys.h"
#include "ZRK_Format.h"
#include "ZRK_Report.h"
#include "ZRK_String.h"
#include "base/WPQ_DialogKit.h"
#include "base/WPQ_Prompter.h"
#include "commands/ZRK_ClsCommand.h"
#include "dialogs/ZRK_ClsDlg.h"
#include "dialogs/ZRK_EntryDlg.h"
#include "protocol/ZRK_VandraInterface.h"
#include "session/ZRK_ClnSession.h"
#include "session/ZRK_ClnSteps.h"
#include "window/ZRK_ClsCmdView.h"
#include "window/ZRK_VandraCln.h"

#include <QTreeWidgetItemIterator>

#include <cstring>
#include <memory>
#include <vector>

namespace
{

constexpr uint32_t kNameSize = ZRK_NAME_SIZE;

const char* const kMissingName = "Command name is missing";
const char* const kDuplicateName = "The specified command name already exists.\nEnter a unique command name.";
const char* const kSpecialCharacters = "The specified command name contains one\nor more special characters: "
                                       "'\\/.:*?<>\"'.\n";
const char* const kIdenticalName = "The new command name is identical to the old one.\nEnter a different command name.";

} // namespace

// ---- rows --------------------------------------------------------------------------

int ZRK_VandraCln::GetCurrentCommand(char* name, uint32_t* id)
{
    QTreeWidgetItem* row = commandView->currentItem();
    if (!row || row->treeWidget() != commandView || !row->isSelected()) return 0;
    if (!WPQ_DialogKit::CopyWhole(row->text(1), name, kNameSize)) return 0;
    *id = row->data(0, Qt::UserRole).toUInt();
    return 1;
}

int ZRK_VandraCln::GetSelectedCommands(ZRK_List<uint32_t>* commands)
{
    for (QTreeWidgetItemIterator it(commandView, QTreeWidgetItemIterator::Selected); *it; ++it) {
        const QByteArray name = (*it)->text(1).toUtf8();
        if (!commands->AddItemToTail((*it)->data(0, Qt::UserRole).toUInt(), name.constData())) return 0;
    }
    return 1;
}

int ZRK_VandraCln::ChooseCommand(const char* refusal, char* name, uint32_t* id)
{
    if (GetCurrentCommand(name, id)) return 1;
    if (refusal) WPQ_Prompter::Information(this, refusal);
    return 0;
}

int ZRK_VandraCln::ChooseCommands(const char* refusal, ZRK_List<uint32_t>* commands)
{
    char current[kNameSize] = "";
    uint32_t id = 0;
    if (GetCurrentCommand(current, &id) && GetSelectedCommands(commands) && commands->Count() > 0) return 1;
    WPQ_Prompter::Information(this, refusal);
    return 0;
}

int ZRK_VandraCln::SelectCommandItem(int commandId)
{
    ClearCommandSelection();
    for (int i = 0; i < commandView->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = commandView->topLevelItem(i);
        if (row->data(0, Qt::UserRole).toInt() != commandId) continue;
        row->setSelected(true);
        commandView->setCurrentItem(row);
        commandView->scrollToItem(row);
        commandView->setFocus(Qt::OtherFocusReason);
        return 1;
    }
    return 0;
}

// ---- names -------------------------------------------------------------------------

int ZRK_VandraCln::AskCommandName(const char* title, const char* label, const char* oldName, char* name)
{
    ZRK_EntryDlg dialog(this, title, 0);
    dialog.AddEntry(label, oldName ? oldName : "", 130);
    // A refused name reopens the dialog with the entry as the user left it.
    while (dialog.exec() == 1) {
        if (!dialog.GetData(0, name, kNameSize) || !name[0]) {
            WPQ_Prompter::Information(this, kMissingName);
            continue;
        }
        if (oldName && strcmp(name, oldName) == 0) {
            WPQ_Prompter::Information(this, kIdenticalName);
            continue;
        }
        uint32_t status = 0, id = 0;
        ZRK_ClnSteps check(m_session, QString());
        if (!check.Do("asking whether the name is taken",
                      [&](ZRK_VandraInterface* server) { return server->IsCommandExists(name, &status, &id); })) {
            check.Report("Cannot communicate with Vandra server");
            return 0;
        }
        if (status == 1) {
            WPQ_Prompter::Information(this, kDuplicateName);
            continue;
        }
        if (!ZRK_ValidateFileName(name)) {
            WPQ_Prompter::Information(this, kSpecialCharacters);
            continue;
        }
        return 1;
    }
    return 0;
}

int ZRK_VandraCln::EditInDialog(ZRK_ClsCommand* command, int saveMode)
{
    // The dialog shows the window's copies of the server's configurations:
    // the connection that filled them stays until it has ended.
    ZRK_ClnSession::Borrow borrow(m_session);
    ZRK_ClsDlg dialog(this, m_session->GetServerConfig(), m_session->GetServerUserConfig(), &commandLine, command,
                      saveMode);
    if (!dialog.FillDialog(command) || dialog.exec() != 1) return 0;
    if (!CheckConnected(0) || !borrow.IsSameConnection()) {
        WPQ_Prompter::Warning(this, "The connection to Vandra Server was lost while the classification dialog was "
                                    "open: nothing was sent. Try again once the client is connected.");
        return 0;
    }
    if (!dialog.UpdateCommand(command)) {
        WPQ_Prompter::Warning(this, "A value of the command does not fit: nothing was sent.");
        return 0;
    }
    if (m_session->IsSystemAccount() && command->IncludesNetworkLocations())
        ZRK_ClnSession::ShowSystemAccountWarning(this);
    return 1;
}

// ---- add, edit, copy, rename, move -------------------------------------------------

void ZRK_VandraCln::AddCommand()
{
    if (!CheckConnected(1) || !LoadServerConfig()) return;
    char name[kNameSize] = "";
    if (!AskCommandName("Add File Classification Command", "Command Name:", nullptr, name)) return;
    ZRK_ClsCommand command(m_session->GetServerUserConfig());
    command.SetName(name);
    if (!EditInDialog(&command, 1)) return;
    ZRK_ClnSteps steps(m_session, QString("The command %1 was not added.").arg(ZRK_ClnSteps::Quoted(name)));
    if (!steps.Do("adding the command", [&](ZRK_VandraInterface* server) { return server->AddCommand(name); })) {
        steps.Fail(QString("Cannot add command - %1").arg(name));
        return;
    }
    steps.OnUndo(QString("deleting the half-made command %1").arg(ZRK_ClnSteps::Quoted(name)),
                 [&](ZRK_VandraInterface* server) { return server->DeleteCommand(name); });
    if (!steps.Do("saving the command's settings",
                  [&](ZRK_VandraInterface* server) { return server->SetCommand(name, &command); })) {
        steps.Fail(QString("Cannot update command - %1").arg(name));
        RefreshCommandList();
        return;
    }
    steps.Commit();
    RefreshCommandList();
}

void ZRK_VandraCln::EditCommand()
{
    if (!CheckConnected(1) || !LoadServerConfig()) return;
    char name[kNameSize] = "";
    uint32_t id = 0;
    if (!ChooseCommand("Select a command to edit.", name, &id)) return;
    ZRK_ClsCommand command(m_session->GetServerUserConfig());
    ZRK_ClnSteps steps(m_session,
                       QString("The changes to the command %1 were not saved.").arg(ZRK_ClnSteps::Quoted(name)));
    if (!steps.Do("reading the command",
                  [&](ZRK_VandraInterface* server) { return server->GetCommand(name, &command); })) {
        steps.Report(QString("Cannot get command - %1").arg(name));
        return;
    }
    if (!EditInDialog(&command, 1)) return;
    uint32_t status = 0, taskId = 0;
    if (!steps.Do("asking the command's status",
                  [&](ZRK_VandraInterface* server) { return server->GetCommandStatus(name, &status, &taskId); })) {
        steps.Fail(QString("Cannot get command status for - %1").arg(name));
        return;
    }
    int restart = 0;
    if (status == 11 || status == 12) {
        const auto answer = WPQ_Prompter::Ask(
            this, QMessageBox::Warning, "Warning",
            "The command you have requested to save is active.\nWould you like to save and restart the command?",
            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        if (answer != QMessageBox::Yes && answer != QMessageBox::No) return;
        restart = answer == QMessageBox::Yes;
    }
    if (!steps.Do("saving the command's settings",
                  [&](ZRK_VandraInterface* server) { return server->SetCommand(name, &command); })) {
        steps.Fail(QString("Cannot update command - %1").arg(name));
        return;
    }
    if (restart) {
        ZRK_ClnSteps again(m_session,
                           QString("The command %1 was saved but not restarted.").arg(ZRK_ClnSteps::Quoted(name)));
        if (!again.Do("stopping the command", [&](ZRK_VandraInterface* server) { return server->StopCommand(name); }) ||
            !again.Do("starting the command",
                      [&](ZRK_VandraInterface* server) { return server->StartCommand(name, 1, 0, &taskId); })) {
            again.Fail(QString("Cannot restart command - %1").arg(name));
            return;
        }
    }
    ClearCommandSelection();
}

void ZRK_VandraCln::CopyCommand()
{
    CopyOrRename(0);
}

void ZRK_VandraCln::RenameCommand()
{
    CopyOrRename(1);
}

void ZRK_VandraCln::CopyOrRename(int rename)
{
    if (!CheckConnected(1)) return;
    char oldName[kNameSize] = "", newName[kNameSize] = "";
    uint32_t id = 0;
    if (!ChooseCommand(rename ? "Select a command to rename" : "Select a command to copy", oldName, &id)) return;
    if (!AskCommandName(rename ? "Rename Command" : "Copy Command", "New Command Name", oldName, newName)) return;
    ZRK_ClnSteps steps(m_session, QString());
    if (!steps.Do(rename ? "renaming the command" : "copying the command", [&](ZRK_VandraInterface* server) {
            return rename ? server->RenameCommand(oldName, newName) : server->CopyCommand(oldName, newName);
        })) {
        steps.Report(QString(rename ? "Cannot rename command - %1" : "Cannot copy command - %1").arg(oldName));
        return;
    }
    RefreshCommandList();
}

void ZRK_VandraCln::MoveCommandUp()
{
    MoveCommand(1);
}

void ZRK_VandraCln::MoveCommandDown()
{
    MoveCommand(0);
}

void ZRK_VandraCln::MoveCommand(int up)
{
    if (!CheckConnected(1)) return;
    char name[kNameSize] = "";
    uint32_t id = 0;
    if (!ChooseCommand("Select a command to move.", name, &id)) return;
    ZRK_ClnSteps steps(m_session, QString());
    if (!steps.Do("moving the command", [&](ZRK_VandraInterface* server) {
            return up ? server->MoveCommandUp(name) : server->MoveCommandDown(name);
        })) {
        steps.Report(QString("Cannot move command - %1").arg(name));
        return;
    }
    RefreshCommandList();
    SelectCommandItem(int(id));
}

// ---- delete ------------------------------------------------------------------------

void ZRK_VandraCln::DeleteCommand()
{
    if (!CheckConnected(1)) return;
    ZRK_List<uint32_t> commands;
    if (!ChooseCommands("Select one or more commands to delete.", &commands)) return;
    const uint32_t count = commands.Count();
    if (WPQ_Prompter::Ask(
            this, QMessageBox::Warning, "Warning",
            QString("Are you sure you want to delete %1 selected command%2?").arg(count).arg(count == 1 ? "" : "s"),
            QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
        return;
    // A delete cannot be taken back: a failure stops the walk and tells
    // which commands are gone already.
    QStringList deleted;
    for (auto* item = commands.GetHead(); item; item = item->GetNext()) {
        const char* name = item->GetName();
        QString headline = QString("The command %1 was not deleted.").arg(ZRK_ClnSteps::Quoted(name));
        if (!deleted.isEmpty()) headline += QString(" Deleted before it: %1.").arg(deleted.join(", "));
        ZRK_ClnSteps steps(m_session, headline);
        uint32_t status = 0, taskId = 0;
        if (!steps.Do("asking the command's status",
                      [&](ZRK_VandraInterface* server) { return server->GetCommandStatus(name, &status, &taskId); })) {
            steps.Fail(QString("Cannot get command status for - %1").arg(name));
            break;
        }
        if (status == 11 || status == 12)
            steps.Do("stopping the command", [&](ZRK_VandraInterface* server) { return server->StopCommand(name); });
        if (!steps.Do("deleting the command",
                      [&](ZRK_VandraInterface* server) { return server->DeleteCommand(name); })) {
            steps.Fail(QString("Cannot delete command - %1").arg(name));
            break;
        }
        deleted << ZRK_ClnSteps::Quoted(name);
    }
    RefreshCommandList();
}

// ---- export and import -------------------------------------------------------------

void ZRK_VandraCln::ExportCommand()
{
    if (!CheckConnected(1) || !LoadServerConfig()) return;
    ZRK_List<uint32_t> commands;
    if (!ChooseCommands("One or more commands to export.", &commands)) return;
    const QString folder =
        WPQ_Prompter::ChoosePath(this, WPQ_PathKind::Directory, "Select Destination Directory", StartFolder());
    if (folder.isEmpty()) return;
    const QByteArray dir = folder.toUtf8();
    ZRK_ClsCommand command(m_session->GetServerUserConfig());
    for (auto* item = commands.GetHead(); item; item = item->GetNext()) {
        const char* name = item->GetName();
        ZRK_ClnSteps steps(m_session, QString());
        if (!steps.Do("reading the command",
                      [&](ZRK_VandraInterface* server) { return server->GetCommand(name, &command); })) {
            steps.Report(QString("Cannot export command - %1").arg(name));
            return;
        }
        // The file is named after the command, inside the chosen folder only.
        char path[4096] = "";
        const std::string file = ZRK_JoinPath(dir.constData(), command.GetName()) + ".xml";
        if (!ZRK_ValidateFileName(command.GetName())) {
            steps.SetFailure("naming the command file", "the command's name cannot be a file name");
        } else if (!ZRK_NormalizePath(file.c_str(), path, sizeof path, 1) ||
                   !command.ExportXml(m_session->GetServerConfig(), path)) {
            steps.SetFailure("writing the command file", QString("cannot write %1").arg(QString::fromUtf8(file)));
        } else {
            continue;
        }
        steps.Report(QString("Cannot export command - %1").arg(name));
        return;
    }
    WPQ_Prompter::Information(this, "Export Successfully Completed");
    ClearCommandSelection();
}

void ZRK_VandraCln::ImportCommand()
{
    if (!CheckConnected(1) || !LoadServerConfig()) return;
    const QStringList files = WPQ_Prompter::ChoosePaths(this, "Import Commands", StartFolder(), "*.xml");
    if (files.isEmpty()) return;
    // Every file is read before anything is sent: a file that does not read
    // changes nothing on the server.
    std::vector<std::unique_ptr<ZRK_ClsCommand>> read;
    for (const QString& file : files) {
        auto command = std::make_unique<ZRK_ClsCommand>(m_session->GetServerUserConfig());
        char path[4096] = "";
        if (!ZRK_NormalizePath(file.toUtf8().constData(), path, sizeof path, 1) ||
            !command->ImportXml(m_session->GetServerConfig(), path)) {
            ZRK_ClnSteps steps(m_session, "No command was imported.");
            steps.SetFailure(QString("reading %1").arg(file), "it is not a command file that this client can read");
            steps.Fail(QString("Cannot load XML command file - %1").arg(path[0] ? path : file.toUtf8().constData()));
            return;
        }
        read.push_back(std::move(command));
    }
    // The commands are added one after the other; a failure takes back every
    // command this import added.
    ZRK_ClnSteps steps(m_session, "No command was imported.");
    uint32_t imported = 0;
    for (auto& command : read) {
        const char* name = command->GetName();
        uint32_t status = 0, id = 0;
        if (!steps.Do(QString("asking whether the name %1 is taken").arg(ZRK_ClnSteps::Quoted(name)),
                      [&](ZRK_VandraInterface* server) { return server->IsCommandExists(name, &status, &id); })) {
            steps.Fail("Unable to communicate with Vandra server.");
            RefreshCommandList();
            return;
        }
        if (status == 1) {
            ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "Duplicate command name - %s", name);
            continue;
        }
        if (!ZRK_ValidateFileName(name)) {
            ZRK_GetReportFunction(__FILE__, __LINE__)(
                ZRK_LEVEL_ERROR, "The specified command name contains one\nor more special characters: '\\/.:*?<>\"'.");
            continue;
        }
        if (!steps.Do(QString("adding the command %1").arg(ZRK_ClnSteps::Quoted(name)),
                      [&](ZRK_VandraInterface* server) { return server->AddCommand(name); })) {
            steps.Fail(QString("Cannot add command - %1").arg(name));
            RefreshCommandList();
            return;
        }
        steps.OnUndo(QString("deleting the command %1").arg(ZRK_ClnSteps::Quoted(name)),
                     [name](ZRK_VandraInterface* server) { return server->DeleteCommand(name); });
        ZRK_ClsCommand* settings = command.get();
        if (!steps.Do(QString("saving the settings of the command %1").arg(ZRK_ClnSteps::Quoted(name)),
                      [&](ZRK_VandraInterface* server) { return server->SetCommand(name, settings); })) {
            steps.Fail(QString("Cannot update command - %1").arg(name));
            RefreshCommandList();
            return;
        }
        ++imported;
    }
    steps.Commit();
    WPQ_Prompter::Information(this, QString("%1 Command%2 Imported").arg(imported).arg(imported == 1 ? "" : "s"));
    ClearCommandSelection();
    RefreshCommandList();
}
