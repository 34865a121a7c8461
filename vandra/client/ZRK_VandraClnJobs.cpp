// The main window's openers of the server's batch classification commands
// and periodic jobs. Each dialog edits on the server through the window's
// connection and lends the window's copy of the server's configurations to
// its editors: the window holds a Borrow meanwhile, and its status poll
// pauses (modalBusy) while the dialog runs.
#include "admin/ZRK_BatchCommandsDlg.h"
#include "admin/ZRK_PeriodicJobsDlg.h"
#include "window/ZRK_VandraCln.h"

void ZRK_VandraCln::SchedulePeriodicJobs()
{
    if (!CheckConnected(1) || !LoadServerConfig()) return;
    Borrow borrow(this);
    ZRK_PeriodicJobsDlg dialog(this, &serverUserConfig, this);
    if (!dialog.FillDialog()) return;
    ++modalBusy;
    dialog.exec();
    --modalBusy;
}

void ZRK_VandraCln::ManageBatchCommands()
{
    if (!CheckConnected(1) || !LoadServerConfig()) return;
    Borrow borrow(this);
    ZRK_BatchCommandsDlg dialog(this, &serverConfig, &serverUserConfig, this);
    if (!dialog.FillDialog()) return;
    ++modalBusy;
    dialog.exec();
    --modalBusy;
}
