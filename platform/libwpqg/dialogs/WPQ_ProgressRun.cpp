/*
 * Runs the dialog modally over a worker that is already running, then derives the end from the
 * dialog's result first and the worker's status second.
 */
#include "dialogs/WPQ_ProgressRun.h"

#include "ZRK_ProcessStatus.h"
#include "ZRK_ProgressObj.h"
#include "base/WPQ_Prompter.h"
#include "dialogs/ZRK_ProgressDlgEx.h"

#include <memory>

WPQ_ProgressRun::End WPQ_ProgressRun::FollowProgress(QWidget* parent, ZRK_ProgressObj* worker, const Look& look)
{
    const auto stop = [&] {
        if (look.stop) look.stop();
    };
    std::unique_ptr<ZRK_ProgressDlg> dialog;
    if (look.extended)
        dialog = std::make_unique<ZRK_ProgressDlgEx>(parent, worker, look.closeWhenDone, 1);
    else
        dialog = std::make_unique<ZRK_ProgressDlg>(parent, worker, look.closeWhenDone, 1);
    if (!dialog->StartProcess()) {
        stop();
        return End::Failed;
    }
    if (dialog->exec() != QDialog::Accepted) {
        // The dialog is destroyed before the worker is stopped and the message box opens, so no
        // progress window stays behind the box.
        dialog.reset();
        stop();
        if (look.tellCanceled) WPQ_Prompter::Information(parent, "Operation Canceled");
        return End::Canceled;
    }
    return worker->GetProcessStatus() == ZRK_STATUS_COMPLETED ? End::Completed : End::Failed;
}
