// The actions of the disk-space analysis results dialog on its rows: the
// context menu, properties, opening with the desktop, charts, saving a
// report, and copy, move and delete through the file-operation managers.
#include "dialogs/WPQ_ProgressRun.h"
#include "space/ZRK_SizeResultsDlg.h"
#include "widgets/ZRK_StatusLabel.h"

#include "ZRK_ConfigObj.h"
#include "ZRK_FileSys.h"
#include "ZRK_Report.h"
#include "ZRK_ReportCapture.h"
#include "ZRK_Shell.h"
#include "ZRK_String.h"
#include "base/WPQ_Prompter.h"
#include "base/WPQ_Style.h"
#include "commands/ZRK_CopyCommand.h"
#include "commands/ZRK_DelCommand.h"
#include "dialogs/WPQ_FileOperation.h"
#include "dialogs/ZRK_ChartDlg.h"
#include "dialogs/ZRK_CopyDlg.h"
#include "dialogs/ZRK_FilePropDlg.h"
#include "dialogs/ZRK_InfoDlg.h"
#include "dialogs/ZRK_SaveReportDlg.h"
#include "size/WPQ_SizePruner.h"
#include "size/ZRK_SizeManager.h"
#include "space/WPQ_SizeLevelModel.h"
#include "space/ZRK_SizeView.h"
#include "volumes/ZRK_VolumeInfo.h"
#include "writers/ZRK_SizeReporter.h"

#include <QContextMenuEvent>
#include <QMenu>

#include <cstring>
#include <functional>

namespace
{

constexpr uint32_t kOptionMask = 14;
// With either of these formats ExportReport sets compress to 0, whatever the save dialog returned.
constexpr uint32_t kFormatReportFile = 3;
constexpr uint32_t kFormatDatabase = 4;
const char* const kNotInRoot = "The operation is not allowed in the root location.";

// format must hold exactly one %s, which text fills. The file and line passed on are those of this
// helper, so the message itself has to say where it came from.
void Log(const char* format, const char* text)
{
    ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, format, text);
}

} // namespace

// Works on the row that is both current and selected, and runs the menu modally: the chosen
// action's slot has run by the time exec returns. The row number is not handed to the slots; the
// file and properties slots look the row up again through CurrentEntry, while copy, move and
// delete take the whole selection. The result is 1 even when the menu is closed without a choice.
int ZRK_SizeResultsDlg::ContextMenuEvent(QContextMenuEvent* event)
{
    const int row = m_sizeView->CurrentRow();
    if (row < 0) return 0;
    const bool folder = m_sizeView->RowKind(row) == WPQ_SizeRowKind::Folder;
    QMenu menu(this);
    using Slot = void (ZRK_SizeResultsDlg::*)();
    // A null icon gives an action with text only.
    auto add = [&](const char* text, const char* icon, Slot slot) {
        QAction* action = icon ? menu.addAction(WPQ_Style::Icon(icon), text) : menu.addAction(text);
        connect(action, &QAction::triggered, this, slot);
    };
    if (folder)
        add("Properties ...", "options_16px.png", &ZRK_SizeResultsDlg::DirProperties);
    else
        add("Properties ...", nullptr, &ZRK_SizeResultsDlg::FileProperties);
    menu.addSeparator();
    if (folder) {
        add("Open Directory", "dir_16px.png", qOverload<>(&ZRK_SizeResultsDlg::OpenDirectory));
        add("Open in File Manager ...", "folder_16px.png", &ZRK_SizeResultsDlg::OpenDirLocation);
    } else {
        add("Open File ...", nullptr, &ZRK_SizeResultsDlg::OpenFile);
        add("Open File With ...", nullptr, &ZRK_SizeResultsDlg::OpenFileWith);
        add("Open File Location in File Manager ...", "dir_16px.png", &ZRK_SizeResultsDlg::OpenFileLocation);
    }
    menu.addSeparator();
    add("Copy To ...", "file_copy_16px.png", &ZRK_SizeResultsDlg::CopyFiles);
    add("Move To ...", "file_move_16px.png", &ZRK_SizeResultsDlg::MoveFiles);
    menu.addSeparator();
    add("Delete ...", "file_delete_16px.png", &ZRK_SizeResultsDlg::DeleteFiles);
    menu.exec(event->globalPos());
    return 1;
}

// ---- one row --------------------------------------------------------------

void ZRK_SizeResultsDlg::FileProperties()
{
    tagZRK_SIZE_LIST_ITEM* entry = CurrentEntry(WPQ_SizeRowKind::File);
    if (!entry) return;
    ZRK_FilePropDlg dialog(this);
    // With /data shown and the entry a.txt, Join gives /data/a.txt; the dialog runs only when Init
    // accepted that path.
    if (dialog.Init(Join(ShownPath(), entry->name).c_str(), 0)) dialog.exec();
}

void ZRK_SizeResultsDlg::OpenFile()
{
    tagZRK_SIZE_LIST_ITEM* entry = CurrentEntry(WPQ_SizeRowKind::File);
    if (!entry) return;
    const std::string dir = ShownPath();
    // The shown folder goes along as the second argument; a result of 0 is what brings up the
    // message.
    if (!ZRK_ShellExecute(Join(dir, entry->name).c_str(), dir.c_str()))
        WPQ_Prompter::Information(this, "No application assosiated with this file type.");
}

void ZRK_SizeResultsDlg::OpenFileWith()
{
    tagZRK_SIZE_LIST_ITEM* entry = CurrentEntry(WPQ_SizeRowKind::File);
    if (!entry) return;
    const std::string dir = ShownPath();
    ZRK_ShellExecuteEx(Join(dir, entry->name).c_str(), dir.c_str());
}

void ZRK_SizeResultsDlg::OpenFileLocation()
{
    // The entry serves only as a check that a file row is current: what gets opened is the shown
    // folder, which holds the file.
    if (CurrentEntry(WPQ_SizeRowKind::File)) ZRK_ShellExecute(ShownPath().c_str(), nullptr);
}

void ZRK_SizeResultsDlg::OpenDirLocation()
{
    tagZRK_SIZE_LIST_ITEM* entry = CurrentEntry(WPQ_SizeRowKind::Folder);
    // A folder entry carries a subtree that knows its own full path, so nothing is joined here.
    if (entry && entry->subtree) ZRK_ShellExecute(entry->subtree->FullPath().c_str(), nullptr);
}

// Shows one of two dialogs, depending on the level. Below the root, the row is an ordinary folder
// and gets the file properties dialog. At the root, ShownPath is "" and the entry's name is
// already a full path, so Join returns it unchanged and the file system's data is shown instead. A
// path that cannot be normalized ends the call without a message; a failed file system inquiry is
// only logged.
void ZRK_SizeResultsDlg::DirProperties()
{
    tagZRK_SIZE_LIST_ITEM* entry = CurrentEntry(WPQ_SizeRowKind::Folder);
    if (!entry) return;
    char path[ZRK_PATH_SIZE];
    if (!ZRK_NormalizePath(Join(ShownPath(), entry->name).c_str(), path, sizeof path, 1)) return;
    if (m_shownNode->GetParentTree()) {
        ZRK_FilePropDlg dialog(this);
        if (dialog.Init(path, 1)) dialog.exec();
        return;
    }
    // An analysed folder: the file system it lies on.
    ZRK_ConfigObj info("FileSystemInfo");
    if (!ZRK_GetFileSystemInfo(path, &info)) {
        Log("Unable to inquire file system info for - %s", path);
        return;
    }
    const std::string title = std::string(path) + " - Disk Properties";
    ZRK_InfoDlg dialog(this, title.c_str());
    dialog.SetStatusString(ZRK_StatusLabel::kInfo, title.c_str());
    dialog.UpdateInfo(&info);
    dialog.exec();
}

// ---- the level ------------------------------------------------------------

void ZRK_SizeResultsDlg::ViewCharts()
{
    if (!m_shownNode || m_shownNode->GetItemList()->count == 0) {
        WPQ_Prompter::Information(this, "No data to display.");
        return;
    }
    ZRK_ChartDlg dialog(this, m_config);
    ZRK_SizeReport* report = m_manager->GetSizeReport();
    // The two charts read the same level and differ only in the last argument: 0 for space, 1 for
    // file counts. The dialog opens only if both were added and FillDialog succeeded.
    if (dialog.AddChart("Disk Space Usage Per Directory", report, m_shownNode, 0, 0) &&
        dialog.AddChart("Number of Files Per Directory", report, m_shownNode, 0, 1) && dialog.FillDialog())
        dialog.exec();
}

// Asks for format, file and options, writes title and scope into the manager's own report, then
// lets a reporter on the stack export it. The reporter's options must be set before StartExport,
// and Follow has to return before the reporter goes out of scope.
void ZRK_SizeResultsDlg::ExportReport()
{
    if (!m_manager || m_manager->GetTotalFiles() == 0) {
        WPQ_Prompter::Information(
            this, "No data to save a storage analysis report.\nAnalyze one or more directories and try again.");
        return;
    }
    ZRK_SizeReport* report = m_manager->GetSizeReport();
    ZRK_SaveReportDlg dialog(this, m_config, m_userConfig, ZRK_SizeReport::GetType(), 0);
    uint32_t format = 0;
    char file[ZRK_PATH_SIZE];
    // The order matters: the dialog is prepared, then run, and only an accepted dialog is asked
    // for its data, so format and file are filled past this point.
    if (!dialog.InitDialog(report) || dialog.exec() != QDialog::Accepted || !dialog.GetData(&format, file, sizeof file))
        return;
    char title[ZRK_NAME_SIZE];
    if (!dialog.GetReportTitle(title, sizeof title) || !title[0])
        ZRK_StrnCpy(title, "Disk Space Analysis Report", sizeof title);
    report->SetReportTitle(title);
    // A null tree stands for the whole analysis. The report outlives this call, so the scope is
    // set on each export, or the one chosen last time would still apply.
    report->SetExportTree(dialog.GetExportScope() == ZRK_SaveReportDlg::kScopeWhole ? nullptr : m_shownNode);

    int compress = dialog.GetCompress();
    if (format == kFormatReportFile || format == kFormatDatabase) {
        compress = 0;
    } else if (compress) {
        char extension[ZRK_NAME_SIZE] = "";
        const char* found = ZRK_GetExtension(file);
        // The comparison is made in upper case, so report.Zip also counts as zipped; a name
        // without an extension compares as "" and gets .zip added.
        ZRK_StrCopyToUpper(found ? found : "", extension, sizeof extension);
        // report.html becomes report.html.zip; report.zip stays.
        if (strcmp(extension, "ZIP") != 0 &&
            !ZRK_StrCpyWhole(file + strlen(file), ".zip", sizeof file - strlen(file))) {
            // The longer name must still fit into file with its terminator: .zip needs 5 bytes, so
            // when only 4 are left the export stops here instead of writing to a shortened name.
            WPQ_Prompter::Critical(this, "The report file name is too long.");
            return;
        }
    }
    ZRK_SizeReporter reporter(m_config, m_userConfig, m_results);
    reporter.SetCompress(compress);
    reporter.SetExportLevels(dialog.GetExportLevels());
    reporter.SetExportPerLevel(dialog.GetFilesPerClass());
    {
        // The capture must exist before StartExport, since its text supplies the reason shown on
        // failure. The block ends its life before the progress run begins.
        ZRK_ReportCapture why;
        if (!reporter.StartExport(report, format, file)) {
            WPQ_Prompter::Critical(
                this, QString("The report could not be started.\n%1").arg(QString::fromUtf8(why.GetText().c_str())));
            return;
        }
    }
    WPQ_ProgressRun::Look look;
    look.closeWhenDone = 0;
    switch (WPQ_ProgressRun::Follow(this, &reporter, look)) {
    // Neither end needs a further message; only a failure is logged and explained with the
    // reporter's reason.
    case WPQ_ProgressRun::End::Canceled:
    case WPQ_ProgressRun::End::Completed: break;
    case WPQ_ProgressRun::End::Failed:
        Log("ZRK_SizeResultsDlg::ExportReport: Cannot save report file - %s", file);
        WPQ_Prompter::Critical(this, QString("Cannot save report file - %1\n%2")
                                         .arg(QString::fromUtf8(file), QString::fromUtf8(reporter.GetFailureReason())));
        break;
    }
}

// ---- copy, move, delete ---------------------------------------------------

int ZRK_SizeResultsDlg::InitSelection(ZRK_List<uint32_t>* list, std::vector<std::string>* names)
{
    if (!m_shownNode || !list) return 0;
    const std::string base = ShownPath();
    for (int row : m_sizeView->SelectedRows()) {
        const QByteArray name = m_sizeView->RowName(row);
        tagZRK_SIZE_LIST_ITEM* entry = FindEntry(name);
        if (!entry) {
            Log("Cannot access item - %s", name.constData());
            return 0;
        }
        // Whole, or not at all: a cut path could name another file.
        const std::string path = Join(base, entry->name);
        // The terminator needs a byte too: a path of ZRK_PATH_SIZE - 1 bytes passes, one byte more
        // is refused.
        if (path.size() >= ZRK_PATH_SIZE) {
            WPQ_Prompter::Warning(this, QString("The path of a selected item is too long (more than %1 bytes); "
                                                "nothing was done:\n%2")
                                            .arg(ZRK_PATH_SIZE - 1)
                                            .arg(QString::fromUtf8(path.c_str())));
            return 0;
        }
        list->AddItemToTail(entry->subtree ? 0u : 1u, path.c_str());
        // The list carries whole paths for the operation, names the bare entry names by which
        // RemoveSelectedItems later finds the entries in the shown node.
        if (names) names->push_back(entry->name);
    }
    if (list->Count() > 0) return 1;
    WPQ_Prompter::Information(this, "Select one or more files or directories.");
    return 0;
}

void ZRK_SizeResultsDlg::CopyFiles()
{
    DoCopy(0);
}

void ZRK_SizeResultsDlg::MoveFiles()
{
    DoCopy(1);
}

// The command is filled in two steps, first the inputs from the selection, then the choices from
// the options dialog, and runs only after both. Each early return comes before the tree is
// touched.
int ZRK_SizeResultsDlg::DoCopy(int move)
{
    ZRK_CopyCommand command(m_userConfig);
    if (!m_shownNode || !m_manager || m_manager->GetTotalFiles() == 0) return 0;
    // A node without a parent is the root, whose rows are the analysed folders themselves; they
    // are not copied, moved or deleted from here.
    if (!m_shownNode->GetParentTree()) {
        WPQ_Prompter::Information(this, kNotInRoot);
        return 0;
    }
    std::vector<std::string> names;
    if (!InitSelection(command.GetInputs(), &names)) return 0;
    command.SetMove(move);
    const char* title = move ? "Move" : "Copy";
    ZRK_CopyDlg options(this, m_config, m_userConfig, m_results, &command, title, kOptionMask);
    if (options.exec() != QDialog::Accepted || !options.UpdateCommand()) return 0;
    std::vector<std::string> removed;
    if (!WPQ_FileOperation::Copy(this, m_mainWindow, m_config, m_userConfig, m_results, &command, title, 0, &removed))
        return 0;
    // A copy takes nothing from the source, so the tree stays as it is and only the selection is
    // cleared.
    if (move)
        RemoveSelectedItems(removed, names);
    else
        m_sizeView->clearSelection();
    // After a move the rows still reflect the entries from before the pruning, so the refill has
    // to come after it.
    Refill();
    return 1;
}

// The selection is put into the command before the confirmation, which is given that command. A
// refusal or an operation that returns 0 leaves tree and view unchanged.
void ZRK_SizeResultsDlg::DeleteFiles()
{
    ZRK_DelCommand command(m_userConfig);
    if (!m_shownNode || !m_manager || m_manager->GetTotalFiles() == 0) return;
    if (!m_shownNode->GetParentTree()) {
        WPQ_Prompter::Information(this, kNotInRoot);
        return;
    }
    std::vector<std::string> names;
    if (!InitSelection(command.GetInputs(), &names)) return;
    if (!WPQ_FileOperation::ConfirmDelete(this, m_config, m_userConfig, m_results, &command, kOptionMask, "item"))
        return;
    std::vector<std::string> removed;
    if (!WPQ_FileOperation::Delete(this, m_mainWindow, m_config, m_userConfig, m_results, &command, 0, &removed))
        return;
    RemoveSelectedItems(removed, names);
    Refill();
}

// The two lists differ in form: removed has full paths, names has entry names of the shown node.
// If docs was selected and only /data/docs/a.txt could be deleted, a.txt leaves the tree and the
// totals drop by its size, while docs stays with what is left.
int ZRK_SizeResultsDlg::RemoveSelectedItems(const std::vector<std::string>& removed,
                                            const std::vector<std::string>& names)
{
    if (!m_shownNode) return 0;
    // The process dialog has returned: the manager's threads have ended.
    WPQ_SizePruner pruner(removed);
    return pruner.Prune(m_manager->GetSizeReport(), m_shownNode, names, nullptr, nullptr);
}
