#pragma once
// A worker the caller has just started (a loader, reporter, finder or
// exporter), followed to its end under a progress dialog, and how it ended:
// the one place that runs the dialog and reads the worker's status after it.
//
// Completed: the worker ended with ZRK_STATUS_COMPLETED. Canceled: the user
// cancelled the dialog (even when the last of the work came in meanwhile);
// the worker was stopped (Look::stop, else its StopAll) and "Operation
// Canceled" told when tellCanceled is set. Failed: the worker ended with
// another status (its status code is the caller's to tell), or the dialog
// could not follow it (the worker was then stopped).
//
// The worker is borrowed. GUI thread only.
#include <functional>

class QWidget;
class ZRK_ProgressObj;

class WPQ_ProgressRun
{
  public:
    enum class End { Completed, Canceled, Failed };

    struct Look {
        // ZRK_ProgressDlgEx (percentage and elapsed time) when set, else
        // ZRK_ProgressDlg (a moving bar).
        int extended = 1;
        // 1: the dialog closes as soon as the work has ended; 0: it shows the
        // final status until the user closes it.
        int closeWhenDone = 1;
        int tellCanceled = 1;
        // How a cancelled worker is stopped; empty: its StopAll.
        std::function<void()> stop;
    };

    // Worker: a ZRK_ProgressObj with StopAll (a thread object).
    // (Overloads rather than a default argument: clang does not take a
    // default Look() before this class is complete.)
    template <class Worker> static End Follow(QWidget* parent, Worker* worker)
    {
        return Follow(parent, worker, Look());
    }
    template <class Worker> static End Follow(QWidget* parent, Worker* worker, Look look)
    {
        if (!look.stop) look.stop = [worker] { worker->StopAll(); };
        return FollowProgress(parent, worker, look);
    }
    // The same for any progress object: look.stop says how a cancelled one
    // is stopped (empty: it is not).
    static End FollowProgress(QWidget* parent, ZRK_ProgressObj* worker, const Look& look);
};
