/*
 * Asks for confirmation of a delete, and runs a copy or delete from start to end under the process
 * dialog. Copy and Delete each build their manager on the stack, give it the command through Init
 * and hand both to Follow, which starts it, shows its progress and collects the removed paths. The
 * calls block until the process dialog is done, so the manager outlives its use there.
 */
#include "dialogs/WPQ_FileOperation.h"

#include "ZRK_ReportCapture.h"
#include "actions/ZRK_CopyManager.h"
#include "actions/ZRK_DelManager.h"
#include "base/WPQ_Prompter.h"
#include "commands/ZRK_DelCommand.h"
#include "dialogs/ZRK_DeleteDlg.h"
#include "dialogs/ZRK_ProcessDlg.h"
#include "widgets/ZRK_StatusLabel.h"

namespace
{

// Title bar and system menu; the status table, Pause, the percentage and
// the error log.
constexpr uint32_t kWindowFlags = 0x3000;
constexpr uint32_t kProcessMode = 282;

// Starts manager (Init already given its command) and follows it; the
// reason of a start that failed is what the manager reported.
template <class Manager>
int Follow(QWidget* parent, WPQ_MainWindow* mainWindow, WPQ_Config* config, WPQ_ConfigUser* userConfig,
           Manager* manager, int initialised, const char* title, int keepOpen, std::vector<std::string>* removed,
           ZRK_ReportCapture* why)
{
    // StartProcess is not called when Init failed; both failures end in the same message.
    if (!initialised || !manager->StartProcess()) {
        // The title "Delete" gives "The delete operation could not be started."; a captured reason
        // follows on a new line.
        QString text = QString("The %1 operation could not be started.").arg(QString(title).toLower());
        if (!why->GetText().empty()) text += "\n" + QString::fromUtf8(why->GetText().c_str());
        WPQ_Prompter::Critical(parent, text);
        return 0;
    }
    {
        // This block destroys the dialog, which holds a pointer to the manager, before the manager
        // is read below.
        ZRK_ProcessDlg process(parent, kWindowFlags, mainWindow, config, userConfig, manager, title, kProcessMode);
        process.keepOpen = keepOpen;
        if (process.StartProcess()) process.exec();
    }
    // The process dialog returns once the manager's thread has ended.
    if (removed) *removed = manager->GetRemovedPaths();
    // Tells that the manager started, not that every file succeeded.
    return 1;
}

} // namespace

namespace WPQ_FileOperation
{

int ConfirmDelete(QWidget* parent, WPQ_Config* config, WPQ_ConfigUser* userConfig, ZRK_ConfigObj* results,
                  ZRK_DelCommand* command, uint32_t mask, const char* noun)
{
    ZRK_DeleteDlg confirm(parent, config, userConfig, results, command, mask);
    const uint32_t count = command->GetInputs()->Count();
    // A count of 1 gives "1 selected file will be deleted", 3 gives "3 selected files". The bytes
    // are held in a variable so that the pointer passed on stays valid during the call.
    const QByteArray question =
        QString("%1 selected %2%3 will be deleted. Are you sure?").arg(count).arg(noun, count == 1 ? "" : "s").toUtf8();
    confirm.GetStatusLabel()->SetStatusString(ZRK_StatusLabel::kAction, question.constData(), 0);
    if (confirm.exec() != QDialog::Accepted) return 0;
    // A 0 from UpdateCommand reaches the caller just as a cancel does, so only a nonzero result
    // means go ahead.
    return confirm.UpdateCommand();
}

int Copy(QWidget* parent, WPQ_MainWindow* mainWindow, WPQ_Config* config, WPQ_ConfigUser* userConfig,
         ZRK_ConfigObj* results, ZRK_CopyCommand* command, const char* title, int keepOpen,
         std::vector<std::string>* removed)
{
    ZRK_CopyManager manager(config, userConfig, results);
    // Made before Init, so that what Init reports is caught too, and kept until Follow has read
    // it.
    ZRK_ReportCapture why;
    const int initialised = manager.Init(command, results);
    return Follow(parent, mainWindow, config, userConfig, &manager, initialised, title, keepOpen, removed, &why);
}

int Delete(QWidget* parent, WPQ_MainWindow* mainWindow, WPQ_Config* config, WPQ_ConfigUser* userConfig,
           ZRK_ConfigObj* results, ZRK_DelCommand* command, int keepOpen, std::vector<std::string>* removed)
{
    ZRK_DelManager manager(config, userConfig, results);
    ZRK_ReportCapture why;
    const int initialised = manager.Init(command, results);
    return Follow(parent, mainWindow, config, userConfig, &manager, initialised, "Delete", keepOpen, removed, &why);
}

} // namespace WPQ_FileOperation
