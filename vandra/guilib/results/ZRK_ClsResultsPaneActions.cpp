// File actions of a results pane on the files behind the selected rows:
// link, copy, move, compress, delete (the file processor under the process
// dialog), and the search in them.
//
// The report may describe files of another host or of another moment: an
// action asks first (ConfirmForeignReport). The processor checks every
// source against the report before it changes it, follows no link below the
// report's input folders, and tells which files it really moved or deleted;
// only those leave the results.
#include "dialogs/WPQ_ProgressRun.h"
#include "results/ZRK_ClsResultsPane.h"

#include "ZRK_FileSys.h"
#include "ZRK_Format.h"
#include "ZRK_Report.h"
#include "ZRK_System.h"
#include "actions/ZRK_ClsProc.h"
#include "analysis/ZRK_ClsFinder.h"
#include "analysis/ZRK_SearchReport.h"
#include "base/WPQ_Prompter.h"
#include "commands/ZRK_ClsCommand.h"
#include "commands/ZRK_SearchCommand.h"
#include "dialogs/ZRK_CopyDlg.h"
#include "dialogs/ZRK_DeleteDlg.h"
#include "dialogs/ZRK_FindDialog.h"
#include "dialogs/ZRK_ProcessDlg.h"
#include "dialogs/ZRK_SearchResultsDlg.h"
#include "engine/WPQ_RunInputs.h"
#include "report/ZRK_ClsReport.h"
#include "results/WPQ_ClsLevelModel.h"
#include "results/ZRK_ClsView.h"
#include "widgets/ZRK_StatusLabel.h"
#include "window/WPQ_MainWindow.h"

namespace
{

// The delays of a performance mode: 0 full, 1 medium, 2 low.
void SetPerformance(ZRK_ClsCommand* command, uint32_t mode)
{
    command->SetPerfMode(mode);
    const uint32_t fileDelay = mode == 1 ? 1 : (mode == 2 ? 50 : 0);
    const uint32_t blockDelay = mode == 1 ? 1 : (mode == 2 ? 20 : 0);
    command->SetFileDelay(fileDelay);
    command->SetBlockDelay(blockDelay);
}

} // namespace

// Yields null when m_mainWindow is null or is not a WPQ_MainWindow, as qobject_cast does.
WPQ_MainWindow* ZRK_ClsResultsPane::MainWindow() const
{
    return qobject_cast<WPQ_MainWindow*>(m_mainWindow);
}

// Returns 1 when the action may go on and 0 when the user declined. Without "Yes to All", a report
// from another host and another day brings two questions where selectionBeforeForeignReport is
// set, and one about the host where it is not. A local report goes straight to the question about
// the date.
int ZRK_ClsResultsPane::ConfirmForeignReport()
{
    if (m_reportCurrentAndLocal || !m_warnBeforeFileActions) return 1;
    // The desktop asks about the host and then about the day, each time;
    // the client asks once, and "Yes to All" stops the question.
    const bool each = m_program.selectionBeforeForeignReport;
    // NoButton is zero, so it adds nothing to the set of buttons.
    const QMessageBox::StandardButtons buttons =
        QMessageBox::Yes | QMessageBox::No | (each ? QMessageBox::NoButton : QMessageBox::YesToAll);
    // The caller's text must end in "the ", because the fixed part continues that sentence with
    // "currently displayed files".
    auto ask = [&](const char* first) {
        const QString text = QString::fromUtf8(first) +
                             "currently displayed files and directories may not be available.\n"
                             "Are you sure you want to perform the selected operation?";
        return WPQ_Prompter::Ask(Dialogs(), QMessageBox::Warning, "Warning", text, buttons);
    };
    char first[600];
    if (!m_report->IsLocal()) {
        ZRK_Format(first, sizeof first, "The report was created on a different host computer (%s) and\nthe ",
                   m_report->GetHostName());
        const QMessageBox::StandardButton answer = ask(first);
        if (answer == QMessageBox::YesToAll) m_warnBeforeFileActions = 0;
        // Anything but the two kinds of yes, a closed box included, counts as a refusal.
        if (answer != QMessageBox::Yes && answer != QMessageBox::YesToAll) return 0;
        // With a single question the host answer settles everything. With two, the date still has
        // to be asked, unless the report is current.
        if (!each || m_report->IsCurrent()) return 1;
    }
    ZRK_Format(first, sizeof first, "The report was created on a different date (%s) and\nthe ", m_report->GetDate());
    switch (ask(first)) {
    case QMessageBox::Yes: return 1;
    case QMessageBox::YesToAll: m_warnBeforeFileActions = 0; return 1;
    default: return 0;
    }
}

// Lays the content of the current run command, if there is one, under the new command. Call it
// before setting the mode, action value, delays or streams: those setters must come last to have
// the final word over the profile.
void ZRK_ClsResultsPane::StartFileCommand(ZRK_ClsCommand* command) const
{
    if (m_runCommand) command->SetContent(m_runCommand);
}

// Returns 0 when the user declines, gives no archive or the process cannot be started. The
// selection must already be filled, since the question shows its file count: 1 gives "1 selected
// file will", 5 gives "5 selected files will".
int ZRK_ClsResultsPane::CompressSelection(tagZRK_CLS_SELECT* select, uint32_t processMode)
{
    ZRK_ClsCommand command(m_userConfig);
    char question[260];
    ZRK_Format(question, sizeof question, "%lu selected file%s will be compressed. Are you sure?",
               (unsigned long)select->fileCount, select->fileCount == 1 ? "" : "s");
    if (WPQ_Prompter::Ask(Dialogs(), QMessageBox::Warning, "Warning", question, QMessageBox::Yes | QMessageBox::No) !=
        QMessageBox::Yes)
        return 0;
    char archive[ZRK_PATH_SIZE] = "";
    // Only these two modes ask for an archive file; plain ZRK_PROCESS_ZIP goes on without a path.
    if (processMode == ZRK_PROCESS_ZIP_COPY || processMode == ZRK_PROCESS_ZIP_MOVE) {
        char folder[ZRK_PATH_SIZE] = "";
        ZRK_GetUserDir(folder, sizeof folder);
        const QString answer = WPQ_Prompter::ChoosePath(Dialogs(), WPQ_PathKind::SaveFile, "Compress Files",
                                                        QString::fromUtf8(folder), "ZIP Files (*.zip)");
        // An empty answer means the file dialog was cancelled. A path that cannot be normalized
        // ends the action as well, before the command is set up.
        if (answer.isEmpty() || !ZRK_NormalizePath(answer.toUtf8().constData(), archive, sizeof archive, 1)) return 0;
    }
    StartFileCommand(&command);
    command.SetProcessMode(processMode);
    command.SetActionValue(archive);
    command.SetStreamCount(1);
    return RunFileProcess(&command, select, "Compress");
}

// Common last step of link, copy, move, compress and delete. The command must be complete by now.
// It returns 0 only when the processor cannot be initialised or started; otherwise 1, whether or
// not files were removed.
int ZRK_ClsResultsPane::RunFileProcess(ZRK_ClsCommand* command, tagZRK_CLS_SELECT* select, const char* title)
{
    // The report's input folders are the roots below which no link is followed.
    command->SetInputDirs(m_report->GetInputs());
    // The dialog works on a pointer to this processor, so the processor is declared first and is
    // destroyed last.
    ZRK_ClsProc proc(m_config, m_userConfig);
    if (!proc.Init(command, m_report->GetPathHash(), select) || !proc.StartProcess()) return 0;
    ZRK_ProcessDlg dialog(Dialogs(), Qt::WindowTitleHint | Qt::WindowSystemMenuHint, MainWindow(), m_config,
                          m_userConfig, &proc, title, 282);
    if (dialog.StartProcess()) dialog.exec();
    m_clsView->clearSelection();
    // These are pointers to entries of the report, so they are used up by RemoveEntries below and
    // must not be read after it.
    const std::vector<const tagWPQ_FILE_EX*> removed = proc.GetRemovedEntries();
    if (!removed.empty()) {
        // The rows and the categories point into the report: both go before it changes.
        m_clsView->GetModel()->Clear();
        ReleaseListedFiles();
        StopCategories();
        m_report->RemoveEntries(removed);
        // The list was emptied above and is built again from the reduced report; the status line
        // follows it.
        UpdateItemList(1);
        UpdateStatusLine();
    }
    return 1;
}

// Runs the checks in the order the program expects: with selectionBeforeForeignReport an empty
// selection is refused before any question, otherwise the question comes first. On 0 the caller
// must stop and not use the selection.
int ZRK_ClsResultsPane::SelectionForAction(const char* refusal, tagZRK_CLS_SELECT* select)
{
    const bool selectionFirst = m_program.selectionBeforeForeignReport;
    if (!selectionFirst && !ConfirmForeignReport()) return 0;
    if (SelectedCurrent() < 0) {
        WPQ_Prompter::Information(Dialogs(), refusal);
        return 0;
    }
    if (selectionFirst && !ConfirmForeignReport()) return 0;
    return InitSelection(select);
}

// Shared path of link, copy and move: check the selection, start from the profile, let the dialog
// edit the copy settings, then carry them over to the command and run it. The move flag is 1 for
// the two modes that move the files, ZRK_PROCESS_MOVE and ZRK_PROCESS_MOVE_AND_LINK.
int ZRK_ClsResultsPane::ProcessFiles(const char* name, uint32_t processMode, int move, int compress)
{
    ZRK_ClsCommand command(m_userConfig);
    tagZRK_CLS_SELECT select;
    if (!SelectionForAction("Select one or more groups, classes or files to process.", &select)) return 0;
    StartFileCommand(&command);
    // Belongs to the command above, so what the dialog changes through this pointer is changed in
    // the command itself.
    ZRK_CopyCommand* copy = command.GetCopyCommand();
    // A profile whose own action writes into a folder offers that folder.
    const std::string destination = WPQ_RunInputs::OutputFolderAsGiven(&command);
    if (!destination.empty()) copy->SetDestDir(destination.c_str());
    copy->SetMove(move);
    copy->SetCompressedCopy(compress);
    ZRK_CopyDlg dialog(Dialogs(), m_config, m_userConfig, m_options, copy, name,
                       processMode == ZRK_PROCESS_LINK ? 0x20 : 0x30);
    char status[260];
    ZRK_Format(status, sizeof status, "%ld File%s Selected For %s%s", long(select.fileCount),
               select.fileCount > 1 ? "s" : "", "", name);
    dialog.GetStatusLabel()->SetStatusString(ZRK_StatusLabel::kFilter, status, 0);
    if (dialog.exec() != QDialog::Accepted) return 0;
    // Brings the user's input into the copy settings. The target folder, performance mode and
    // stream count are read from there below, so this has to come first.
    dialog.UpdateCommand();
    command.SetProcessMode(processMode);
    // The processor receives the target folder as its action value, the same way it receives the
    // archive path when compressing.
    command.SetActionValue(copy->GetDestDir());
    SetPerformance(&command, copy->GetPerfMode());
    command.SetStreamCount(copy->GetStreamCount());
    if (copy->AreAdminPrivilegesRequired()) {
        uint32_t err = 0;
        ZRK_ElevatePermissions(copy->GetCopyMetaData(), &err);
    }
    return RunFileProcess(&command, &select, name);
}

void ZRK_ClsResultsPane::LinkFiles()
{
    ProcessFiles("Link", ZRK_PROCESS_LINK, 0, 0);
}

void ZRK_ClsResultsPane::MoveAndLinkFiles()
{
    ProcessFiles("M-Link", ZRK_PROCESS_MOVE_AND_LINK, 1, 0);
}

void ZRK_ClsResultsPane::CopyFiles()
{
    ProcessFiles("Copy", ZRK_PROCESS_COPY, 0, 0);
}

void ZRK_ClsResultsPane::MoveFiles()
{
    ProcessFiles("Move", ZRK_PROCESS_MOVE, 1, 0);
}

void ZRK_ClsResultsPane::CompressAs(uint32_t processMode)
{
    // Both programs check the selection before the foreign-report question here.
    tagZRK_CLS_SELECT select;
    if (SelectedCurrent() < 0) {
        WPQ_Prompter::Information(Dialogs(), "Select one or more groups, classes or files to compress.");
        return;
    }
    if (!ConfirmForeignReport() || !InitSelection(&select)) return;
    CompressSelection(&select, processMode);
}

void ZRK_ClsResultsPane::CompressFiles()
{
    CompressAs(ZRK_PROCESS_ZIP);
}

// Despite the name, the result is a ZIP archive, whose path CompressSelection asks for.
void ZRK_ClsResultsPane::CopyFilesGZip()
{
    CompressAs(ZRK_PROCESS_ZIP_COPY);
}

void ZRK_ClsResultsPane::MoveFilesGZip()
{
    CompressAs(ZRK_PROCESS_ZIP_MOVE);
}

// The delete dialog is itself the confirmation: the number of files stands in its status line, and
// leaving it without accepting ends the action before a process exists.
void ZRK_ClsResultsPane::DeleteFiles()
{
    ZRK_ClsCommand command(m_userConfig);
    tagZRK_CLS_SELECT select;
    if (!SelectionForAction("Select one or more groups, classes or files to delete.", &select)) return;
    StartFileCommand(&command);
    ZRK_DelCommand* settings = command.GetDelCommand();
    ZRK_DeleteDlg dialog(Dialogs(), m_config, m_userConfig, m_options, settings, 0x10);
    char question[260];
    ZRK_Format(question, sizeof question, "%ld selected file%s will be deleted. Are you sure?", long(select.fileCount),
               select.fileCount == 1 ? "" : "s");
    dialog.GetStatusLabel()->SetStatusString(ZRK_StatusLabel::kBusy, question, 0);
    if (dialog.exec() != QDialog::Accepted) return;
    dialog.UpdateCommand();
    command.SetProcessMode(ZRK_PROCESS_DELETE);
    SetPerformance(&command, settings->GetPerfMode());
    command.SetStreamCount(settings->GetStreamCount());
    RunFileProcess(&command, &select, "Delete");
}

// Unlike the file actions, this demands no selection and does not ask about a foreign report; it
// only needs a report that has files. The search runs on the report, and its hits go into a
// separate search report that lives as long as this call.
void ZRK_ClsResultsPane::SearchFiles()
{
    ZRK_SearchReport found(m_config, m_userConfig, m_options);
    ZRK_SearchCommand command(m_userConfig);
    ZRK_List<ZRK_ClsResultsGroup*> groups;
    ZRK_List<ZRK_ClsResultsClass*> classes;
    if (m_report->GetTotalFiles() == 0) {
        WPQ_Prompter::Information(Dialogs(), "No data to search.");
        return;
    }
    GetSearchSelection(&groups, &classes);
    command.SetName("Search Classification Results");
    WPQ_Command::CopyInputs(command.GetInputs(), m_report->GetInputs());
    ZRK_FindDialog dialog(Dialogs(), m_config, m_userConfig, m_options, &command, "Search Files");
    // The order matters: the dialog must be filled before it is shown, and its input is read only
    // once it was accepted.
    if (!dialog.FillDialog() || dialog.exec() != QDialog::Accepted || !dialog.GetSearchData()) return;
    // The finder gets pointers to the command, the lists and the search report, all declared
    // before it, so they outlive it.
    ZRK_ClsFinder finder(m_config, m_userConfig, m_options);
    if (!finder.StartSearch(m_report, &groups, &classes, &command, &found)) return;
    switch (WPQ_ProgressRun::Follow(Dialogs(), &finder)) {
    // A cancelled search shows nothing, not even hits found so far.
    case WPQ_ProgressRun::End::Canceled: break;
    case WPQ_ProgressRun::End::Completed:
        if (found.GetResultCount() == 0) {
            WPQ_Prompter::Information(Dialogs(), "No search results to display.");
            break;
        }
        // The finder has put the totals it searched into the search report.
        {
            // The braces around this dialog are needed: without them the jump to the next case
            // label would cross its initialisation, which C++ does not allow.
            ZRK_SearchResultsDlg results(MainWindow(), m_config, m_userConfig, m_options, &found, m_customRules);
            if (results.UpdateDialog()) results.exec();
        }
        break;
    case WPQ_ProgressRun::End::Failed:
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "Cannot search files (ERR:%lu)",
                                                  (unsigned long)finder.GetStatusCode());
    }
}
