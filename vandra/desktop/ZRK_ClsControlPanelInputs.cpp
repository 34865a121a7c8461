// The profiles panel: the input tree and the input slots.
#include "ZRK_ClsControlPanel.h"

#include "ZRK_FileSys.h"
#include "ZRK_Report.h"
#include "ZRK_String.h"
#include "ZRK_System.h"
#include "base/WPQ_Prompter.h"
#include "base/WPQ_Style.h"
#include "commands/WPQ_Command.h"
#include "commands/ZRK_ClsCommand.h"
#include "config/ZRK_ClsConfigUser.h"
#include "dialogs/ZRK_FileNavigatorDlg.h"
#include "dialogs/ZRK_InputDlg.h"
#include "dialogs/ZRK_NetEnumDlg.h"
#include "dialogs/ZRK_NetEnumSharesDlg.h"
#include "dialogs/ZRK_NetServersDlg.h"
#include "dialogs/ZRK_NetSharesDlg.h"
#include "dialogs/ZRK_SharesBrowseDlg.h"
#include "net/ZRK_NetEnumManager.h"
#include "net/ZRK_NetEnumServer.h"
#include "net/ZRK_NetEnumShare.h"
#include "volumes/ZRK_DiskVolume.h"
#include "volumes/ZRK_VolumeInfo.h"

#include "ZRK_ClsGui.h"
#include "ZRK_ClsInputsView.h"
#include "ZRK_ScanTaskEvent.h"

#include <QContextMenuEvent>
#include <QMenu>

#include <algorithm>
#include <cstring>
#include <string>

namespace
{

// The same two values are the value of a profile's list item and the type of its tree row, so a
// slot can tell a folder from a file by row->type() alone.
enum : uint32_t { kFolderInput = 0, kFileInput = 1 };

// A path as the scanner names its input: without trailing slashes (but "/").
std::string ScanName(const char* path)
{
    // A null path becomes an empty name, since a std::string must not be built from a null
    // pointer.
    std::string name = path ? path : "";
    // The size test keeps the last character, so "/" stays "/" and "///" becomes "/", while
    // "/data//" becomes "/data". It also keeps back() from being called on an empty string.
    while (name.size() > 1 && name.back() == '/')
        name.pop_back();
    return name;
}

} // namespace

int ZRK_ClsControlPanel::CreateInputsView()
{
    m_inputsView = new ZRK_ClsInputsView(this);
    connect(m_inputsView, &QTreeWidget::itemDoubleClicked, this, &ZRK_ClsControlPanel::InputClicked);
    return 1;
}

// The actions belong to the menu passed in, but their slots run on this panel. Another menu can
// therefore offer the same entries, and they act on the profile selected here.
void ZRK_ClsControlPanel::AddInputEntries(QMenu* menu, const char* firstIcon)
{
    menu->addAction(WPQ_Style::Icon(firstIcon), "Add Input Directory ...", this,
                    &ZRK_ClsControlPanel::AddInputDirectory);
    menu->addAction(WPQ_Style::Icon("folder_16px.png"), "Add Multiple Directories ...", this,
                    &ZRK_ClsControlPanel::AddMultipleDirectories);
    menu->addAction(WPQ_Style::Icon("hard_disk_16px.png"), "Add All Computer Hard Drives", this,
                    &ZRK_ClsControlPanel::AddAllHardDrives);
    menu->addSeparator();
    menu->addAction(WPQ_Style::Icon("network_drive_16px.png"), "Add Network Shares ...", this,
                    &ZRK_ClsControlPanel::AddNetworkShares);
    menu->addAction(WPQ_Style::Icon("connect_16px.png"), "Add Servers or NAS Devices ...", this,
                    &ZRK_ClsControlPanel::AddServers);
    menu->addAction(WPQ_Style::Icon("web_16px.png"), "Add All Servers on the Network", this,
                    &ZRK_ClsControlPanel::AddNetwork);
}

int ZRK_ClsControlPanel::ShowInputsMenu(QContextMenuEvent* event)
{
    // The menu lives on the stack. exec() blocks until it closes and the chosen slot runs inside
    // that call, so the menu outlives the dialogs the slot opens.
    QMenu menu(this);
    AddInputEntries(&menu, "add_blue_16px.png");
    menu.addSeparator();
    menu.addAction(WPQ_Style::Icon("options_16px.png"), "Edit ...", this, &ZRK_ClsControlPanel::EditInput);
    menu.addSeparator();
    menu.addAction(WPQ_Style::Icon("close_16px.png"), "Delete", this, &ZRK_ClsControlPanel::DeleteInput);
    menu.addAction("Delete All", this, &ZRK_ClsControlPanel::DeleteAllInputs);
    menu.exec(event->globalPos());
    return 1;
}

// The tree is a plain copy of the profile's input list: rows carry kind and path but no pointer to
// the list item. Slots therefore change the list first, finding items by path, and then rebuild
// the rows.
int ZRK_ClsControlPanel::UpdateInputsView(const char* icon)
{
    // Clearing comes before the profile lookup, so that rows of a previously selected profile do
    // not stay behind when nothing is selected.
    m_inputsView->clear();
    ZRK_ClsCommand* profile = nullptr;
    if (!GetSelectedCommand(&profile)) return 0;
    for (auto* input = profile->GetInputs()->GetHead(); input; input = input->GetNext())
        AddInputItem(icon, input);
    return 1;
}

// Constructing the row with the tree as parent appends it, which keeps the rows in list order.
// Column 0 holds the icon and column 1 the path; SetInputIcon, EditInput and DeleteInput read the
// path back from column 1, so the text must stay exactly the input's name.
int ZRK_ClsControlPanel::AddInputItem(const char* icon, ZRK_ListItem<uint32_t>* input)
{
    const uint32_t type = input->GetValue();
    auto* row = new QTreeWidgetItem(m_inputsView, int(type));
    row->setIcon(0, WPQ_Style::Icon(type == kFileInput ? "file_attr_16px.png" : icon));
    row->setText(1, QString::fromUtf8(input->GetName() ? input->GetName() : ""));
    return 1;
}

int ZRK_ClsControlPanel::SetInputIcon(const tagZRK_SCAN_TASK_EVENT* event, const char* icon)
{
    // Paths are compared as the file system does: exactly (the scanner
    // drops an input's trailing slashes).
    const std::string wanted = ScanName(event->path);
    for (int i = 0; i < m_inputsView->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = m_inputsView->topLevelItem(i);
        // Both sides go through ScanName, so an event for "/srv/data" finds the row "/srv/data/",
        // but not "/srv/Data". File rows are passed over even when their path is equal, and the
        // search ends at the first match.
        if (row->type() != int(kFolderInput) || ScanName(row->text(1).toUtf8().constData()) != wanted) continue;
        row->setIcon(0, WPQ_Style::Icon(icon));
        return 1;
    }
    return 0;
}

// Each slot that changes inputs calls this first and gives up on null, which means that no profile
// is selected or that the run was not confirmed to stop. The selection is tested first, so the
// question about the run is not asked when there is no profile to change.
ZRK_ClsCommand* ZRK_ClsControlPanel::InputProfile()
{
    ZRK_ClsCommand* profile = SelectedOrTell("Select a file classification profile.");
    if (!profile || !m_mainWindow->ConfirmStopClassification()) return nullptr;
    return profile;
}

// All rows are rebuilt, so the current row, the selection and any icon set by SetInputIcon are
// lost. Row pointers taken before this call must not be used after it.
void ZRK_ClsControlPanel::RefillInputs()
{
    UpdateInputsView(kFolderIcon);
}

// The arguments can be ignored because a double click has already made its row the current one,
// and that is the row EditInput works on.
void ZRK_ClsControlPanel::InputClicked(QTreeWidgetItem*, int)
{
    EditInput();
}

void ZRK_ClsControlPanel::AddInputDirectory()
{
    ZRK_ClsCommand* profile = InputProfile();
    if (!profile) return;
    ZRK_InputDlg dialog(this, "Add Input Directory", 1, 1);
    if (dialog.exec() != 1) return;
    char typed[4096] = "";
    char path[4096] = "";
    // The path is normalized before the checks, so the existence test, the duplicate test and the
    // stored input all use the same spelling. If reading or normalizing fails, the profile stays
    // as it was.
    if (!dialog.GetInputValue(typed, sizeof typed, 1) || !ZRK_NormalizePath(typed, path, sizeof path, 1)) return;
    if (!ZRK_IsPathExists(path)) {
        WPQ_Prompter::Warning(this, "The specified directory does not exist.");
        return;
    }
    if (WPQ_Command::IsInputExists(profile->GetInputs(), kFolderInput, path)) {
        WPQ_Prompter::Information(this, "The specified input directory already exists.");
        return;
    }
    profile->GetInputs()->AddItemToTail(kFolderInput, path);
    RefillInputs();
}

void ZRK_ClsControlPanel::AddMultipleDirectories()
{
    ZRK_ClsCommand* profile = InputProfile();
    if (!profile) return;
    ZRK_FileNavigatorDlg dialog(this, m_productConfig, m_userConfig, "Select Directories or Files To Process",
                                "Select ", "select_16px.png");
    dialog.FillDialog();
    ZRK_List<uint32_t> chosen;
    if (dialog.exec() != 1 || !dialog.GetSelectedInputs(&chosen) || chosen.Count() == 0) return;
    // Each item is tested against the profile's list as it grows, so a path chosen twice is added
    // once. Duplicates are skipped without a message, and the item's value carries over whether it
    // is a folder or a file.
    for (auto* item = chosen.GetHead(); item; item = item->GetNext())
        if (!WPQ_Command::IsInputExists(profile->GetInputs(), item->GetValue(), item->GetName()))
            profile->GetInputs()->AddItemToTail(item->GetValue(), item->GetName());
    RefillInputs();
}

// This touches only the profile's list and no view, so a caller that shows the profile must refill
// the tree itself, as AddAllHardDrives does.
int ZRK_ClsControlPanel::AddLocalDisks(ZRK_ClsCommand* profile)
{
    ZRK_List<tagZRK_DISK_VOLUME*> volumes;
    if (!ZRK_GetDiskVolumeList(&volumes)) return 0;
    for (auto* item = volumes.GetHead(); item; item = item->GetNext()) {
        const tagZRK_DISK_VOLUME* volume = item->GetValue();
        if (volume->type == ZRK_VOLUME_FIXED &&
            !WPQ_Command::IsInputExists(profile->GetInputs(), kFolderInput, volume->rootPath))
            profile->GetInputs()->AddItemToTail(kFolderInput, volume->rootPath);
    }
    // The list holds pointers to volume records, so the records are released only after the loop
    // has read the last rootPath.
    ZRK_FreeDiskVolumeList(&volumes);
    return 1;
}

void ZRK_ClsControlPanel::AddAllHardDrives()
{
    ZRK_ClsCommand* profile = InputProfile();
    // The result is 1 even when every disk was already an input; only an unreadable volume list
    // ends the slot here, without a message.
    if (!profile || !AddLocalDisks(profile)) return;
    RefillInputs();
}

void ZRK_ClsControlPanel::AddNetworkShares()
{
    ZRK_ClsCommand* profile = InputProfile();
    if (!profile) return;
    auto report = ZRK_GetReportFunction(__FILE__, __LINE__);
    // The manager is declared before the dialog that receives its address, so it is destroyed
    // after it.
    ZRK_NetEnumManager manager;
    if (!manager.EnumNetwork()) {
        report(ZRK_LEVEL_ERROR, "ZRK_SizeControlPanel::AddNetworkShares: cannot enumerate network servers.");
        return;
    }
    // At most four threads search: 16 processors give 4, and 2 give 2.
    if (!FollowEnumeration(this, &manager, 0, std::min<uint32_t>(ZRK_GetCpuCount(), 4),
                           "Searching Servers and NAS Storage Devices ...", 0, "ZRK_SizeControlPanel::AddNetworkShares",
                           "progress dialog"))
        return;
    // The search is stopped before its results are marked and shown. Everything is marked selected
    // first, so that is the state the dialog starts from.
    manager.StopAll();
    manager.SelectAllServers(1);
    manager.SelectAllShares(1);
    ZRK_SharesBrowseDlg dialog(this, m_productConfig, m_userConfig, &manager);
    dialog.FillDialog();
    ZRK_List<uint32_t> shares;
    if (dialog.exec() != QDialog::Accepted || !dialog.GetSelectedShares(&shares)) return;
    for (auto* item = shares.GetHead(); item; item = item->GetNext())
        if (!WPQ_Command::IsInputExists(profile->GetInputs(), kFolderInput, item->GetName()))
            profile->GetInputs()->AddItemToTail(kFolderInput, item->GetName());
    RefillInputs();
}

int ZRK_ClsControlPanel::EnumNetworkShares(QWidget* parent, uint32_t mode, ZRK_List<uint32_t>* hosts,
                                           ZRK_ClsCommand* profile)
{
    auto report = ZRK_GetReportFunction(__FILE__, __LINE__);
    ZRK_NetEnumManager manager;
    // The loop only queues the hosts; the search starts in FollowEnumeration. One host that cannot
    // be queued abandons the whole batch, before the profile has been changed.
    for (auto* host = hosts->GetHead(); host; host = host->GetNext()) {
        if (!manager.EnumShares(host->GetName())) {
            report(ZRK_LEVEL_ERROR, "ZRK_ClsControlPanel::EnumNetworkShares: cannot enumerate shares for server - %s",
                   host->GetName());
            return 0;
        }
    }
    // One thread per host, but no more than there are processors: 8 processors and 3 hosts give 3
    // threads. The outer max turns a count of 0 into 1. The progress dialog shows its log only for
    // more than one host.
    const uint32_t threads = std::max<uint32_t>(1, std::min<uint32_t>(ZRK_GetCpuCount(), hosts->Count()));
    if (!FollowEnumeration(parent, &manager, mode, threads, "Searching Network Shares ...", hosts->Count() > 1 ? 1 : 0,
                           "ZRK_ClsControlPanel::EnumNetworkShares", "progress dialog"))
        return 0;
    manager.StopAll();
    manager.SelectAllServers(1);
    manager.SelectAllShares(1);
    ZRK_List<ZRK_NetEnumShare*> shares;
    if (!manager.FillShareList(&shares)) {
        report(ZRK_LEVEL_ERROR, "ZRK_ClsControlPanel::EnumNetworkShares: cannot fill share list.");
        return 0;
    }
    ZRK_NetSharesDlg dialog(parent, &manager, &shares);
    dialog.FillDialog();
    if (dialog.exec() != QDialog::Accepted) return 0;
    for (auto* item = shares.GetHead(); item; item = item->GetNext()) {
        const ZRK_NetEnumShare* share = item->GetValue();
        // The user's choice is read back from the share objects after the dialog closes.
        // SelectAllShares marked the shares without regard to access, so the access test is needed
        // to keep unreachable ones out of the profile.
        if (share->IsSelected() && share->IsAccessible() &&
            !WPQ_Command::IsInputExists(profile->GetInputs(), kFolderInput, share->GetNetworkPath()))
            profile->GetInputs()->AddItemToTail(kFolderInput, share->GetNetworkPath());
    }
    // Accepting counts as success even when no share was new, so callers refill the tree in that
    // case too.
    return 1;
}

void ZRK_ClsControlPanel::AddServers()
{
    ZRK_ClsCommand* profile = InputProfile();
    if (!profile) return;
    ZRK_NetEnumSharesDlg dialog(this, "Enter One or More Host Names or IP Addresses");
    dialog.FillDialog();
    uint32_t mode = 0;
    char text[520] = "";
    if (dialog.exec() != QDialog::Accepted || !dialog.GetData(&mode, text, sizeof text) || !*text) return;
    ZRK_List<uint32_t> hosts;
    uint32_t position = 0;
    char token[260];
    // Semicolon, comma and space separate hosts, so "nas1; nas2,nas3" gives three. The test for an
    // empty token drops whatever lies between adjacent separators; text made only of separators
    // leaves no hosts and the slot ends quietly.
    while (ZRK_GetToken3(text, &position, token, sizeof token, ";, "))
        if (*token) hosts.AddItemToTail(0, token);
    if (hosts.Count() > 0 && EnumNetworkShares(this, mode, &hosts, profile)) RefillInputs();
}

// The work has two stages: this manager finds the servers and the user picks some, then
// EnumNetworkShares searches the picked hosts with a manager of its own. The mode chosen in the
// server dialog applies to the second stage.
void ZRK_ClsControlPanel::AddNetwork()
{
    ZRK_ClsCommand* profile = InputProfile();
    if (!profile) return;
    auto report = ZRK_GetReportFunction(__FILE__, __LINE__);
    ZRK_NetEnumManager manager;
    if (!manager.EnumServers()) {
        report(ZRK_LEVEL_ERROR, "ZRK_ClsControlPanel::AddNetwork: cannot enumerate servers.");
        return;
    }
    if (!FollowEnumeration(this, &manager, 0, 1, "Searching Servers and NAS Storage Devices ...", 0,
                           "ZRK_ClsControlPanel::AddNetwork", "net enum dialog"))
        return;
    manager.StopAll();
    ZRK_NetServersDlg servers(this, &manager);
    servers.FillDialog();
    if (servers.exec() != QDialog::Accepted) return;
    uint32_t mode = 0;
    servers.GetData(&mode);
    ZRK_List<uint32_t> hosts;
    uint32_t number = 0;
    // The names are gathered into hosts before ClearAll, because the second stage works from that
    // list alone. The running number is only the item's value, which EnumNetworkShares does not
    // read.
    for (auto* item = manager.GetServerList()->GetHead(); item; item = item->GetNext())
        if (item->GetValue()->IsSelected()) hosts.AddItemToTail(number++, item->GetValue()->GetHostName());
    if (hosts.Count() == 0) {
        WPQ_Prompter::Information(this, "Select at least one server or NAS storage device.");
        return;
    }
    manager.ClearAll();
    if (EnumNetworkShares(this, mode, &hosts, profile)) RefillInputs();
}

int ZRK_ClsControlPanel::FollowEnumeration(QWidget* parent, ZRK_NetEnumManager* manager, uint32_t mode,
                                           uint32_t threads, const char* text, int showLog, const char* where,
                                           const char* dialogName)
{
    auto report = ZRK_GetReportFunction(__FILE__, __LINE__);
    // The manager must be running before the progress dialog starts to follow it. The failure
    // texts take the caller's name from where, since several slots share this method.
    if (!manager->StartProcess(mode, threads, text)) {
        report(ZRK_LEVEL_ERROR, "%s: cannot init net enum manager.", where);
        return 0;
    }
    ZRK_NetEnumDlg progress(parent, manager, showLog, 1);
    if (!progress.StartProcess()) {
        report(ZRK_LEVEL_ERROR, "%s: cannot init %s.", where, dialogName);
        return 0;
    }
    // Any end other than acceptance gives 0, and the callers in this panel then drop what was
    // found so far.
    return progress.exec() == QDialog::Accepted ? 1 : 0;
}

void ZRK_ClsControlPanel::EditInput()
{
    ZRK_ClsCommand* profile = InputProfile();
    if (!profile) return;
    QTreeWidgetItem* row = m_inputsView->currentItem();
    // A row can be current without being selected, for example after a Ctrl+click clears it, so
    // both are required before editing.
    if (!row || !row->isSelected()) {
        WPQ_Prompter::Information(this, "Select an input to edit.");
        return;
    }
    const int type = row->type();
    if (type != int(kFolderInput) && type != int(kFileInput)) {
        RefillInputs();
        return;
    }
    // The old path is copied out of the row because it is the key for finding the list item once
    // the dialog has closed.
    const std::string oldPath = row->text(1).toUtf8().toStdString();
    ZRK_InputDlg dialog(this, type == int(kFolderInput) ? "Edit Input Directory" : "Edit Input File",
                        type == int(kFolderInput) ? 1 : 0, 1);
    dialog.FillDialog(oldPath.c_str());
    char path[4096] = "";
    // Paths are compared as the file system does: exactly.
    if (dialog.exec() != 1 || !dialog.GetInputValue(path, sizeof path, 1) || oldPath == path) return;
    // The check follows the row's kind: a folder input needs an existing path, a file input an
    // existing file.
    if (type == int(kFolderInput) ? !ZRK_IsPathExists(path) : !ZRK_IsFileExists(path)) {
        WPQ_Prompter::Warning(this, type == int(kFolderInput) ? "The specified directory does not exist."
                                                              : "The specified file does not exist.");
        return;
    }
    // An unchanged path has already returned above, so the input being edited does not trigger
    // this warning against itself.
    if (WPQ_Command::IsInputExists(profile->GetInputs(), uint32_t(type), path)) {
        WPQ_Prompter::Warning(this, type == int(kFolderInput) ? "The specified input directory already exists."
                                                              : "The specified input file already exists.");
        return;
    }
    // Only the name is replaced, so the input keeps its kind and its place in the list. If no item
    // has the old path any more, nothing changes and the refill shows the list as it is.
    ZRK_ListItem<uint32_t>* item = profile->GetInputs()->GetListItem(oldPath.c_str());
    if (item) item->SetName(path);
    RefillInputs();
}

void ZRK_ClsControlPanel::DeleteInput()
{
    ZRK_ClsCommand* profile = InputProfile();
    if (!profile) return;
    // Only the profile's list shrinks inside the loop; the rows stay alive until RefillInputs, so
    // the selected row pointers remain valid throughout. With nothing selected the tree is simply
    // rebuilt.
    for (QTreeWidgetItem* row : m_inputsView->selectedItems())
        profile->GetInputs()->DeleteItem(row->text(1).toUtf8().constData());
    RefillInputs();
}

void ZRK_ClsControlPanel::DeleteAllInputs()
{
    ZRK_ClsCommand* profile = InputProfile();
    if (!profile) return;
    // The list is emptied without a further question, whatever rows are selected; the profile
    // itself remains.
    profile->GetInputs()->Clear();
    RefillInputs();
}
