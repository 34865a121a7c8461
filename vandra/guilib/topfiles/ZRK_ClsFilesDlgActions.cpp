// The file actions of the top-files dialog: the context menu, opening a
// file or its folder, its properties, and copy, move (plain or compressed)
// and delete through the file-operation managers.
#include "topfiles/ZRK_ClsFilesDlg.h"

#include "ZRK_FileSys.h"
#include "ZRK_Shell.h"
#include "ZRK_String.h"
#include "base/WPQ_Prompter.h"
#include "base/WPQ_Style.h"
#include "commands/ZRK_CopyCommand.h"
#include "commands/ZRK_DelCommand.h"
#include "dialogs/WPQ_FileOperation.h"
#include "dialogs/ZRK_CopyDlg.h"
#include "dialogs/ZRK_FilePropDlg.h"
#include "reports/ZRK_ClsFileList.h"
#include "topfiles/ZRK_ClsFilesView.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QTreeWidgetItemIterator>

#include <string_view>
#include <unordered_set>

namespace
{

// Goes to both the copy options dialog and the delete confirmation, so a change here reaches copy,
// move and delete alike.
constexpr uint32_t kOptionMask = 14;
constexpr uint32_t kOverwriteMode = 2;

} // namespace

// Builds the menu anew for each event; the chosen entry calls its slot through the triggered
// signal. No entry is disabled here: each slot finds out for itself whether a row is selected.
void ZRK_ClsFilesDlg::FilesContextEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    using Slot = void (ZRK_ClsFilesDlg::*)();
    auto add = [&](const char* text, const char* icon, Slot slot) {
        QAction* action = icon ? menu.addAction(WPQ_Style::Icon(icon), text) : menu.addAction(text);
        connect(action, &QAction::triggered, this, slot);
    };
    add("Open File With ...", "advanced_options_16px.png", &ZRK_ClsFilesDlg::OpenFileWith);
    add("Open Location in File Manager ...", "dir_16px.png", &ZRK_ClsFilesDlg::OpenFileLocation);
    menu.addSeparator();
    add("Export To SQL Database ...", "database_16px.png", &ZRK_ClsFilesDlg::ExportToDatabase);
    add("Copy To Clipboard", nullptr, &ZRK_ClsFilesDlg::CopyToClipboard);
    menu.addSeparator();
    add("Copy To Directory ...", "file_copy_16px.png", &ZRK_ClsFilesDlg::CopyFiles);
    add("Move To Directory ...", "file_move_16px.png", &ZRK_ClsFilesDlg::MoveFiles);
    menu.addSeparator();
    add("Compress and Copy To ...", "gzip_copy_16px.png", &ZRK_ClsFilesDlg::CopyFilesGZip);
    add("Compress and Move To ...", "gzip_move_16px.png", &ZRK_ClsFilesDlg::MoveFilesGZip);
    menu.addSeparator();
    add("Delete Files ...", "file_delete_16px.png", &ZRK_ClsFilesDlg::DeleteFiles);
    menu.addSeparator();
    add("File Properties ...", "options_16px.png", &ZRK_ClsFilesDlg::FileProperties);
    menu.exec(event->globalPos());
}

// Qt keeps the current row apart from the selection: a Ctrl+click on a selected row deselects it
// but leaves it current. Both must hold here, so the single-file actions never work on a row the
// user sees as unselected.
tagZRK_CLS_FILE* ZRK_ClsFilesDlg::CurrentRecord() const
{
    QTreeWidgetItem* current = m_view->currentItem();
    return current && current->isSelected() ? RecordOf(current) : nullptr;
}

void ZRK_ClsFilesDlg::FileClicked(QTreeWidgetItem*, int)
{
    FileProperties();
}

// Works on the current row alone, however many are selected, and does nothing without one. A name
// that cannot be normalized gets the same warning as a missing file.
void ZRK_ClsFilesDlg::OpenFileWith()
{
    const tagZRK_CLS_FILE* file = CurrentRecord();
    if (!file) return;
    char path[ZRK_PATH_SIZE];
    if (ZRK_NormalizePath(file->fileName, path, sizeof path, 1) && ZRK_IsFileExists(path))
        ZRK_ShellExecuteEx(path, nullptr);
    else
        WPQ_Prompter::Warning(this, "The selected file does not exist.");
}

// Checks the folder only, so the location of a file deleted since the list was made still opens
// while its folder exists.
void ZRK_ClsFilesDlg::OpenFileLocation()
{
    const tagZRK_CLS_FILE* file = CurrentRecord();
    if (!file) return;
    char dir[ZRK_PATH_SIZE];
    if (ZRK_GetDirName(file->fileName, dir, sizeof dir) && ZRK_IsPathExists(dir))
        ZRK_ShellExecute(dir, nullptr);
    else
        WPQ_Prompter::Warning(this, "The selected directory does not exist.");
}

void ZRK_ClsFilesDlg::FileProperties()
{
    const tagZRK_CLS_FILE* file = CurrentRecord();
    if (!file) return;
    ZRK_FilePropDlg dialog(this);
    if (dialog.Init(file->fileName, 0)) dialog.exec();
}

// Success is judged by the count of the list, so it must come in empty. Two selected rows, say,
// add two items of value 1, each named by its record's file name.
int ZRK_ClsFilesDlg::InitSelection(ZRK_List<uint32_t>* list, const char* action, int)
{
    for (QTreeWidgetItemIterator it(m_view, QTreeWidgetItemIterator::Selected); *it; ++it)
        if (const tagZRK_CLS_FILE* file = RecordOf(*it)) list->AddItemToTail(1u, file->fileName);
    if (list->Count() > 0) return 1;
    WPQ_Prompter::Information(this, QString("Select one or more files to %1.").arg(action));
    return 0;
}

void ZRK_ClsFilesDlg::CopyFiles()
{
    DoCopyProcess(0, 0);
}

void ZRK_ClsFilesDlg::MoveFiles()
{
    DoCopyProcess(1, 0);
}

void ZRK_ClsFilesDlg::CopyFilesGZip()
{
    DoCopyProcess(0, 1);
}

void ZRK_ClsFilesDlg::MoveFilesGZip()
{
    DoCopyProcess(1, 1);
}

// Fills the command from the selection, then with the fixed settings, then with the user's
// choices. An empty selection or a cancelled dialog returns 0 before the operation starts.
int ZRK_ClsFilesDlg::DoCopyProcess(int move, int compressed)
{
    ZRK_CopyCommand command(m_userConfig);
    // Kept in a variable because its bytes are passed on by pointer to the prompt, the dialog and
    // the operation; move 1 with compressed 1 gives "Compressed Move".
    const QByteArray title = QString("%1%2").arg(compressed ? "Compressed " : "", move ? "Move" : "Copy").toUtf8();
    if (!InitSelection(command.GetInputs(), title.constData(), move)) return 0;
    command.SetMove(move);
    command.SetCompressedCopy(compressed);
    command.SetShowProgress(1);
    command.SetOverwriteMode(kOverwriteMode);
    ZRK_CopyDlg options(this, m_config, m_userConfig, m_results, &command, title.constData(), kOptionMask);
    if (options.exec() != QDialog::Accepted || !options.UpdateCommand()) return 0;
    std::vector<std::string> removed;
    if (!WPQ_FileOperation::Copy(this, nullptr, m_config, m_userConfig, m_results, &command, title.constData(), 1,
                                 &removed))
        return 0;
    RemoveGoneRows(removed);
    return 1;
}

void ZRK_ClsFilesDlg::DeleteFiles()
{
    ZRK_DelCommand command(m_userConfig);
    if (!InitSelection(command.GetInputs(), "delete", 1)) return;
    if (!WPQ_FileOperation::ConfirmDelete(this, m_config, m_userConfig, m_results, &command, kOptionMask, "file"))
        return;
    std::vector<std::string> removed;
    if (WPQ_FileOperation::Delete(this, nullptr, m_config, m_userConfig, m_results, &command, 1, &removed))
        RemoveGoneRows(removed);
}

// Matches by the exact bytes of the recorded name. The set only views the strings of removed,
// which must stay unchanged until the loop is done.
void ZRK_ClsFilesDlg::RemoveGoneRows(const std::vector<std::string>& removed)
{
    // The rows of the files the run took away go; what it could not touch
    // stays listed (the process dialog named it).
    const std::unordered_set<std::string_view> gone(removed.begin(), removed.end());
    // Goes from the last row up, because taking a row shifts those below it: when row 3 goes, row
    // 4 becomes row 3, which has been checked already.
    for (int i = m_view->topLevelItemCount() - 1; i >= 0; --i) {
        const tagZRK_CLS_FILE* file = RecordOf(m_view->topLevelItem(i));
        // takeTopLevelItem hands the row over to the caller, hence the delete; the record it
        // points at belongs to the list and stays.
        if (file && gone.count(file->fileName)) delete m_view->takeTopLevelItem(i);
    }
    // With nothing selected, CurrentRecord returns null until the user picks a row again.
    m_view->clearSelection();
}
