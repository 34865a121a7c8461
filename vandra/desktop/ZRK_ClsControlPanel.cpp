// The profiles panel: its construction and the profile slots.
#include "ZRK_ClsControlPanel.h"

#include "ZRK_FileSys.h"
#include "ZRK_Format.h"
#include "ZRK_Report.h"
#include "ZRK_Shell.h"
#include "ZRK_String.h"
#include "ZRK_System.h"
#include "base/WPQ_Prompter.h"
#include "base/WPQ_Style.h"
#include "commands/ZRK_ClsCommand.h"
#include "config/WPQ_Config.h"
#include "config/ZRK_ClsConfigUser.h"
#include "dialogs/ZRK_ClsDlg.h"
#include "dialogs/ZRK_EntryDlg.h"
#include "dialogs/ZRK_ShortcutDlg.h"
#include "engine/WPQ_Product.h"
#include "widgets/ZRK_StatusList.h"

#include "ZRK_ClsCommandsView.h"
#include "ZRK_ClsGui.h"
#include "ZRK_ClsInputsView.h"

#include <QContextMenuEvent>
#include <QMenu>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Shown when ZRK_ValidateFileName refuses a name. Profile names have to be usable as file names
// because ExportCommand names its files after them.
const char* const kSpecialCharacters =
    "The specified profile name contains one\nor more special characters: '\\/.:*?<>\"'.\n";

// Gives null for a null row. The profile belongs to the user configuration's list, so the pointer
// is good only as long as the list keeps that profile.
ZRK_ClsCommand* ProfileOfRow(QTreeWidgetItem* item)
{
    return item ? static_cast<ZRK_ClsCommand*>(item->data(0, Qt::UserRole).value<void*>()) : nullptr;
}

// A box titled "Message" with the warning icon.
void WarnMessage(QWidget* parent, const char* text)
{
    WPQ_Prompter::Ask(parent, QMessageBox::Warning, "Message", QString::fromUtf8(text), QMessageBox::Ok);
}

} // namespace

ZRK_ClsControlPanel::ZRK_ClsControlPanel(QWidget* parent, ZRK_ClsGui* mainWindow, WPQ_Config* productConfig,
                                         ZRK_ClsConfigUser* userConfig, ZRK_ConfigObj* options)
    : QSplitter(Qt::Vertical, parent), m_productConfig(productConfig), m_userConfig(userConfig), m_options(options),
      m_mainWindow(mainWindow)
{
    // Keeps the user from dragging a pane down to nothing.
    setChildrenCollapsible(false);
    // A splitter shows its children in the order they are made, so the tree, the inputs and the
    // status list have to be created in this order. The sizes below follow the same order.
    CreateCommandsView();
    CreateInputsView();
    m_statusList = new ZRK_StatusList(this, 80, 1);
    m_statusList->setStyleSheet(WPQ_Style::kTreeWidgetSelection);
    setSizes({96, 96, 100});
    // Wide enough for the run's figures beside their labels.
    setMinimumWidth(260);
}

int ZRK_ClsControlPanel::CreateCommandsView()
{
    m_commandsView = new ZRK_ClsCommandsView(this);
    // The slot hangs on clicks, not on changes of the selection, so selecting a row from code, as
    // SelectCommand does, never asks the user to stop a run.
    connect(m_commandsView, &QTreeWidget::itemClicked, this, &ZRK_ClsControlPanel::CommandSelected);
    connect(m_commandsView, &QTreeWidget::itemDoubleClicked, this, &ZRK_ClsControlPanel::CommandClicked);
    return 1;
}

int ZRK_ClsControlPanel::FillPanel()
{
    return UpdateCommandsView();
}

// Rebuilds the tree from the configuration and loses the selection. A caller that wants a row
// selected afterwards calls SelectCommand with an id it has kept.
int ZRK_ClsControlPanel::UpdateCommandsView()
{
    // Deletes the row items, so no pointer to a row may be used past this point.
    m_commandsView->clear();
    const QIcon icon = WPQ_Style::Icon("plugin_16px.png");
    for (auto* item = m_userConfig->GetCommandList()->GetHead(); item; item = item->GetNext()) {
        ZRK_ClsCommand* profile = item->GetValue();
        auto* row = new QTreeWidgetItem(m_commandsView, 0);
        row->setIcon(0, icon);
        row->setText(1, QString::fromUtf8(profile->GetName()));
        // Stored as void* and cast back in ProfileOfRow; the two have to change together.
        row->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void*>(profile)));
    }
    // No row is selected now: the title names no profile (a deleted one's
    // name must not stay).
    ShowTitle();
    return 1;
}

// Has to run whenever the selected profile or its name may have changed. Both values go into one
// arg call, so a "%1" inside a product name is not taken for a placeholder.
void ZRK_ClsControlPanel::ShowTitle()
{
    const QString product = QString::fromUtf8(WPQ_GetProductName(m_productConfig->GetProductType()));
    ZRK_ClsCommand* profile = nullptr;
    m_mainWindow->setWindowTitle(GetSelectedCommand(&profile)
                                     ? QString("%1 - %2").arg(product, QString::fromUtf8(profile->GetName()))
                                     : product);
}

// Returns 0 and leaves the output untouched if no profile is selected, so callers start with a
// null pointer.
int ZRK_ClsControlPanel::GetSelectedCommand(ZRK_ClsCommand** command)
{
    QTreeWidgetItem* current = m_commandsView->currentItem();
    // A row can be current without being selected, for example after ExportCommand has cleared the
    // selection, so both are checked.
    if (!current || !current->isSelected()) return 0;
    ZRK_ClsCommand* profile = ProfileOfRow(current);
    if (!profile) return 0;
    *command = profile;
    return 1;
}

// Finds the row by id because ids outlast a rebuild of the tree, which rows do not. If no row has
// the id, nothing is selected and the title shows the product alone; the return value is 1 in
// either case.
int ZRK_ClsControlPanel::SelectCommand(uint32_t id, int showInputs, const char* icon)
{
    m_commandsView->clearSelection();
    m_commandsView->clearFocus();
    // Cleared before the search, so that an id that is not found does not leave another profile's
    // inputs on show.
    if (showInputs) m_inputsView->clear();
    for (int i = 0; i < m_commandsView->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = m_commandsView->topLevelItem(i);
        ZRK_ClsCommand* profile = ProfileOfRow(row);
        if (!profile || profile->GetId() != id) continue;
        m_commandsView->setCurrentItem(row);
        row->setSelected(true);
        m_commandsView->scrollToItem(row);
        m_commandsView->setFocus(Qt::OtherFocusReason);
        if (showInputs) UpdateInputsView(icon);
        break;
    }
    ShowTitle();
    return 1;
}

int ZRK_ClsControlPanel::ProcessShortcut(QKeyEvent* event)
{
    return m_mainWindow->ProcessShortcut(event);
}

void ZRK_ClsControlPanel::resizeEvent(QResizeEvent* event)
{
    // The splitter lays out its panes first, so that the columns are adjusted to the new width.
    QSplitter::resizeEvent(event);
    m_mainWindow->AdjustColumns();
}

// The entries stay enabled even when no profile is selected. The slots that need one check for it
// themselves and tell the user.
int ZRK_ClsControlPanel::ShowCommandsMenu(QContextMenuEvent* event)
{
    QMenu menu(this);
    menu.addAction(WPQ_Style::Icon("add_blue_16px.png"), "Add Profile ...", this, &ZRK_ClsControlPanel::AddCommand);
    menu.addSeparator();
    menu.addAction(WPQ_Style::Icon("options_16px.png"), "Edit Profile ...", this, &ZRK_ClsControlPanel::EditCommand);
    menu.addAction("Copy Profile ...", this, &ZRK_ClsControlPanel::CopyCommand);
    menu.addAction("Rename Profile ...", this, &ZRK_ClsControlPanel::RenameCommand);
    menu.addSeparator();
    menu.addAction(WPQ_Style::Icon("save_16px.png"), "Export Profile ...", this, &ZRK_ClsControlPanel::ExportCommand);
    menu.addAction("Import Profile ...", this, &ZRK_ClsControlPanel::ImportCommand);
    menu.addSeparator();
    menu.addAction(WPQ_Style::Icon("move_up_16px.png"), "Move Profile Up ...", this,
                   &ZRK_ClsControlPanel::MoveCommandUp);
    menu.addAction(WPQ_Style::Icon("move_down_16px.png"), "Move Profile Down ...", this,
                   &ZRK_ClsControlPanel::MoveCommandDown);
    menu.addSeparator();
    menu.addAction(WPQ_Style::Icon("close_16px.png"), "Delete Profile", this, &ZRK_ClsControlPanel::DeleteCommand);
    // Blocks until the menu closes, and the chosen slot runs within this call, so the menu can
    // live on the stack.
    menu.exec(event->globalPos());
    return 1;
}

// On null the user has already been told, so callers just return.
ZRK_ClsCommand* ZRK_ClsControlPanel::SelectedOrTell(const char* message)
{
    ZRK_ClsCommand* profile = nullptr;
    if (GetSelectedCommand(&profile)) return profile;
    WPQ_Prompter::Information(this, QString::fromUtf8(message));
    return nullptr;
}

// The first click of a double click has already gone through CommandSelected, so the inputs are
// normally those of this profile by now.
void ZRK_ClsControlPanel::CommandClicked(QTreeWidgetItem*, int)
{
    ExecuteCommand();
}

// A click on another profile during a run asks whether to stop it. If the user declines, the
// selection goes back to the running profile.
void ZRK_ClsControlPanel::CommandSelected(QTreeWidgetItem*, int)
{
    ZRK_ClsCommand* profile = nullptr;
    if (!GetSelectedCommand(&profile)) return;
    // The running profile keeps the icons its inputs have from the run.
    if (m_mainWindow->IsRunActive() && profile->GetId() == m_mainWindow->GetActiveCommandId()) return;
    if (m_mainWindow->ConfirmStopClassification()) {
        ShowTitle();
        UpdateInputsView(kFolderIcon);
    } else {
        // The click has already moved the selection, so keeping the run means selecting its
        // profile again and listing its inputs anew.
        SelectCommand(m_mainWindow->GetActiveCommandId(), 1, kFolderIcon);
    }
}

void ZRK_ClsControlPanel::ExecuteCommand()
{
    ZRK_ClsCommand* profile = SelectedOrTell("Select a file classification profile.");
    if (!profile) return;
    // Comes before the question about stopping, so that starting the running profile again does
    // not offer to stop it.
    if (m_mainWindow->IsRunActive() && profile->GetId() == m_mainWindow->GetActiveCommandId()) {
        WPQ_Prompter::Information(this, "This file classification operation is already running.");
        return;
    }
    if (!m_mainWindow->ConfirmStopClassification()) return;
    // Lists the inputs with the plain folder icon again, so that no icon from an earlier run is
    // left when the new one starts.
    UpdateInputsView(kFolderIcon);
    m_mainWindow->StartCommand(profile->GetId());
}

// Asks until the name is usable or the user cancels. It returns 1 with the name in the buffer, or
// 0 on cancel, when the buffer may still hold a refused name. With add set, oldName is not read
// and may be null.
int ZRK_ClsControlPanel::EnterProfileName(ZRK_EntryDlg* dialog, int add, const char* oldName, char* name, uint32_t size)
{
    while (dialog->exec() == 1) {
        if (!dialog->GetData(0, name, size) || !*name) {
            if (add)
                WarnMessage(this, "The profile name is empty.");
            else
                WPQ_Prompter::Information(this, "Profile name is missing");
            continue;
        }
        // Has to come before the check for existing names: the old name is in the list, and the
        // user would be told that it is taken instead of that it is unchanged.
        if (!add && strcmp(name, oldName) == 0) {
            WPQ_Prompter::Information(
                this, "The new profile name is identical to the old one.\nEnter a different profile name.");
            continue;
        }
        if (m_userConfig->IsCommandExists(name)) {
            if (add)
                WarnMessage(this, "The specified profile name is already in use.");
            else
                WPQ_Prompter::Information(this,
                                          "The specified profile name already exists.\nEnter a unique profile name.");
            continue;
        }
        // A name such as "Reports/2" passes the checks above and is stopped here.
        if (!ZRK_ValidateFileName(name)) {
            WPQ_Prompter::Information(this, kSpecialCharacters);
            continue;
        }
        return 1;
    }
    return 0;
}

// Asks for the name first and for the settings second. The configuration changes only with the
// last step, so cancelling either dialog leaves nothing behind.
void ZRK_ClsControlPanel::AddCommand()
{
    if (!m_mainWindow->ConfirmStopClassification()) return;
    auto working = std::make_unique<ZRK_ClsCommand>(m_userConfig);
    ZRK_EntryDlg entry(this, "Add File Classification Profile", 0);
    entry.AddEntry("Profile Name:", "", 130);
    char name[260] = "";
    if (!EnterProfileName(&entry, 1, nullptr, name, sizeof name)) return;
    working->SetName(name);
    ZRK_ClsDlg dialog(this, m_productConfig, m_userConfig, m_options, working.get(), 1);
    dialog.FillDialog(working.get());
    uint32_t id = 0;
    // The order matters: the dialog's settings go into the profile before the list gets it. If any
    // step fails, the profile is still owned here and is freed on return.
    if (dialog.exec() != 1 || !dialog.UpdateCommand(working.get()) ||
        !m_userConfig->GetCommandList()->AddCommand(working.get(), &id))
        return;
    working.release(); // the list has it now
    UpdateCommandsView();
    // The rebuild has dropped the selection, so the new profile is selected by the id the list
    // gave it.
    SelectCommand(id, 1, kFolderIcon);
}

// The dialog works on a clone, so cancelling leaves the profile as it was. On OK the content goes
// into the existing object, which keeps the pointers in the tree valid, and no rebuild is needed.
void ZRK_ClsControlPanel::EditCommand()
{
    ZRK_ClsCommand* profile = SelectedOrTell("Select a profile to edit.");
    if (!profile || !m_mainWindow->ConfirmStopClassification()) return;
    std::unique_ptr<ZRK_ClsCommand> clone(profile->Clone());
    if (!clone) {
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "Cannot copy command item");
        return;
    }
    ZRK_ClsDlg dialog(this, m_productConfig, m_userConfig, m_options, clone.get(), 1);
    dialog.FillDialog(clone.get());
    if (dialog.exec() != 1) return;
    dialog.UpdateCommand(clone.get());
    profile->SetContent(clone.get());
    // The change went in through the profile and not through the list, so the list is told of it
    // here.
    m_userConfig->GetCommandList()->Touch();
    SelectCommand(profile->GetId(), 1, kFolderIcon);
}

void ZRK_ClsControlPanel::CopyCommand()
{
    ZRK_EntryDlg entry(this, "Copy Profile", 0);
    ZRK_ClsCommand* profile = SelectedOrTell("Select a profile to copy");
    if (!profile || !m_mainWindow->ConfirmStopClassification()) return;
    const std::string oldName = profile->GetName();
    entry.AddEntry("New Profile Name:", oldName.c_str(), 130);
    char name[260] = "";
    if (!EnterProfileName(&entry, 0, oldName.c_str(), name, sizeof name)) return;
    if (m_userConfig->GetCommandList()->CopyCommand(oldName.c_str(), name)) UpdateCommandsView();
}

void ZRK_ClsControlPanel::RenameCommand()
{
    ZRK_EntryDlg entry(this, "Rename Profile", 0);
    ZRK_ClsCommand* profile = SelectedOrTell("Select a profile to rename");
    if (!profile || !m_mainWindow->ConfirmStopClassification()) return;
    // DeleteCommand looks this profile up by its name to have something to select, so the name has
    // to stay.
    if (strcmp(profile->GetName(), ZRK_DEFAULT_PROFILE) == 0) {
        WPQ_Prompter::Information(this, "Unable to rename the default classification profile.");
        return;
    }
    // A copy, because the old name is still needed after the rename to find the desktop shortcut.
    const std::string oldName = profile->GetName();
    entry.AddEntry("New Profile Name:", oldName.c_str(), 260);
    char name[260] = "";
    if (!EnterProfileName(&entry, 0, oldName.c_str(), name, sizeof name)) return;
    if (!m_userConfig->GetCommandList()->RenameCommand(oldName.c_str(), name)) return;
    if (ZRK_IsDesktopShortcutExists(oldName.c_str())) {
        // The shortcut starts this profile by its id, which the rename keeps.
        ZRK_ClsCommand* renamed = nullptr;
        char program[4096] = "";
        // Ample for the text: "-execute " has 9 characters and a 32-bit id at most 10 digits,
        // which makes 20 bytes with the terminator.
        char arguments[64] = "";
        if (!m_userConfig->GetCommand(name, &renamed) || !renamed || !ZRK_GetExeFileName(program, sizeof program) ||
            !ZRK_Format(arguments, sizeof arguments, "-execute %u", renamed->GetId()) ||
            !ZRK_RenameDesktopShortcut(oldName.c_str(), name, program, arguments))
            return;
    }
    UpdateCommandsView();
}

// Writes one XML file for each selected row and stops at the first that fails.
void ZRK_ClsControlPanel::ExportCommand()
{
    QTreeWidgetItem* current = m_commandsView->currentItem();
    if (!current || !current->isSelected()) {
        WPQ_Prompter::Information(this, "Select one or more profiles to export.");
        return;
    }
    const QString folder = WPQ_Prompter::ChoosePath(this, WPQ_PathKind::Directory, "Select Destination Directory",
                                                    WPQ_MainWindow::StartFolder());
    if (folder.isEmpty()) return;
    auto report = ZRK_GetReportFunction(__FILE__, __LINE__);
    for (int i = 0; i < m_commandsView->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = m_commandsView->topLevelItem(i);
        ZRK_ClsCommand* profile = ProfileOfRow(row);
        if (!row->isSelected() || !profile) continue;
        // With the folder "/home/out", a profile called "Invoices" goes to
        // "/home/out/Invoices.xml".
        const std::string chosen =
            (folder + "/" + QString::fromUtf8(profile->GetName()) + ".xml").toUtf8().toStdString();
        char path[4096];
        // ExportXml runs only if the path could be normalized, since the buffer holds nothing
        // usable otherwise.
        if (!ZRK_NormalizePath(chosen.c_str(), path, sizeof path, 1) || !profile->ExportXml(m_productConfig, path)) {
            // Files written so far stay; the console shows why this one failed.
            report(ZRK_LEVEL_ERROR, "Cannot export profile - %s", chosen.c_str());
            return;
        }
    }
    WPQ_Prompter::Information(this, "Export Successfully Completed");
    m_commandsView->clearSelection();
}

// Works in two passes: the first reads and checks the files, the second adds what was accepted. An
// unreadable file ends the import, while a name that is taken or not allowed only leaves that file
// out.
void ZRK_ClsControlPanel::ImportCommand()
{
    if (!m_mainWindow->ConfirmStopClassification()) return;
    const QStringList files =
        WPQ_Prompter::ChooseFiles(this, "Import Profiles", WPQ_MainWindow::StartFolder(), "*.xml");
    if (files.isEmpty()) return;
    auto report = ZRK_GetReportFunction(__FILE__, __LINE__);
    // Every file is read before anything changes: one that cannot be read
    // leaves the profiles as they were, and the user learns which one.
    std::vector<std::unique_ptr<ZRK_ClsCommand>> accepted;
    QStringList skipped;
    for (const QString& file : files) {
        const std::string chosen = file.toUtf8().toStdString();
        char path[4096];
        auto profile = std::make_unique<ZRK_ClsCommand>(m_userConfig);
        if (!ZRK_NormalizePath(chosen.c_str(), path, sizeof path, 1) || !profile->ImportXml(m_productConfig, path)) {
            report(ZRK_LEVEL_ERROR, "Cannot load XML profile file - %s", chosen.c_str());
            WPQ_Prompter::Critical(this,
                                   QString("Cannot load XML profile file - %1\n\nNo profile was imported.").arg(file));
            return;
        }
        const char* name = profile->GetName();
        // The accepted profiles are not in the list yet, so they are compared separately. Of two
        // files that both hold a profile "Invoices", the first is accepted and the second is
        // skipped.
        bool taken = m_userConfig->IsCommandExists(name);
        for (const auto& earlier : accepted)
            taken = taken || strcmp(earlier->GetName(), name) == 0;
        if (taken) {
            report(ZRK_LEVEL_ERROR, "Duplicate profile name - %s", name);
            skipped << QString("%1: a profile named \"%2\" exists").arg(file, QString::fromUtf8(name));
            continue;
        }
        if (!ZRK_ValidateFileName(name)) {
            report(ZRK_LEVEL_ERROR,
                   "The specified profile name contains one\nor more special characters: '\\/.:*?<>\"'.");
            skipped << QString("%1: the profile name contains special characters").arg(file);
            continue;
        }
        accepted.push_back(std::move(profile));
    }
    ZRK_ClsCommandList* list = m_userConfig->GetCommandList();
    // The ids added so far, needed to take them out again if a later profile cannot be added.
    std::vector<uint32_t> added;
    for (auto& profile : accepted) {
        uint32_t id = 0;
        // A profile the list refuses is still owned by accepted, so its name can be shown below,
        // and it is freed on return.
        if (!list->AddCommand(profile.get(), &id)) {
            // All or nothing: what this import added goes again.
            for (uint32_t taken : added)
                list->DeleteCommand(taken);
            WPQ_Prompter::Critical(this, QString("Cannot add the profile \"%1\".\n\nNo profile was imported.")
                                             .arg(QString::fromUtf8(profile->GetName())));
            return;
        }
        profile.release(); // the list has it now
        added.push_back(id);
    }
    if (!m_userConfig->SaveConfig()) {
        WPQ_Prompter::Ask(this, QMessageBox::Warning, "Error", "Cannot save configuration file.", QMessageBox::Ok);
        return;
    }
    // One profile gives "1 Classification Profile Imported", while 0 and 2 take the plural. If all
    // files were skipped, the count is 0 and the reasons follow.
    QString text = QString("%1 Classification Profile%2 Imported").arg(added.size()).arg(added.size() == 1 ? "" : "s");
    if (!skipped.isEmpty()) text += "\n\nNot imported:\n" + skipped.join("\n");
    WPQ_Prompter::Information(this, text);
    UpdateCommandsView();
}

// Unlike the slots that edit, move or delete a profile, this one does not ask to stop a run.
void ZRK_ClsControlPanel::SetKeyboardShortcut()
{
    ZRK_ClsCommand* profile = SelectedOrTell("Select a profile to set shortcut for");
    if (!profile) return;
    ZRK_ShortcutDlg dialog(this, m_userConfig, profile->GetName(), profile->GetShortcut());
    if (dialog.exec() != 1) return;
    profile->SetShortcut(dialog.GetNewKey());
    UpdateCommandsView();
}

void ZRK_ClsControlPanel::MoveCommandUp()
{
    MoveCommand(true);
}

void ZRK_ClsControlPanel::MoveCommandDown()
{
    MoveCommand(false);
}

void ZRK_ClsControlPanel::MoveCommand(bool up)
{
    ZRK_ClsCommand* profile = SelectedOrTell("Select a profile to move");
    if (!profile || !m_mainWindow->ConfirmStopClassification()) return;
    // Kept so that the row can be found again once the rebuild has replaced all rows.
    const uint32_t id = profile->GetId();
    ZRK_ClsCommandList* list = m_userConfig->GetCommandList();
    if (up)
        list->MoveCommandUp(profile->GetName());
    else
        list->MoveCommandDown(profile->GetName());
    UpdateCommandsView();
    // The profile is the same as before the move, so its inputs stay as they are listed; hence the
    // 0.
    SelectCommand(id, 0, kFolderIcon);
}

void ZRK_ClsControlPanel::DeleteCommand()
{
    ZRK_ClsCommand* profile = SelectedOrTell("Select a profile to delete.");
    if (!profile || !m_mainWindow->ConfirmStopClassification()) return;
    // The default profile has to remain, as it is the one selected after another has been deleted.
    if (strcmp(profile->GetName(), ZRK_DEFAULT_PROFILE) == 0) {
        WPQ_Prompter::Information(this, "Cannot delete the default classification profile.");
        return;
    }
    const QString question =
        QString("Are you sure you want to delete profile - '%1'?").arg(QString::fromUtf8(profile->GetName()));
    if (WPQ_Prompter::Ask(this, QMessageBox::Warning, "Warning", question, QMessageBox::Ok | QMessageBox::Cancel) !=
        QMessageBox::Ok)
        return;
    // From here on the profile pointer must not be used, and the tree still holds it until the
    // rebuild on the next line, so the two belong together.
    m_userConfig->GetCommandList()->DeleteCommand(profile->GetId());
    UpdateCommandsView();
    ZRK_ClsCommand* fallback = nullptr;
    // Selected by id in the rebuilt tree, which also lists its inputs in place of the deleted
    // profile's.
    if (m_userConfig->GetCommand(ZRK_DEFAULT_PROFILE, &fallback) && fallback)
        SelectCommand(fallback->GetId(), 1, kFolderIcon);
}
