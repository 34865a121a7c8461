// The main window's openers of the server's batch classification commands
// and periodic jobs. Each dialog edits on the server through the session
// and lends the session's copy of the server's configurations to its
// editors: the window holds a Borrow meanwhile. The status poll goes on.
#include "admin/ZRK_BatchCommandsDlg.h"
#include "admin/ZRK_PeriodicJobsDlg.h"
#include "session/ZRK_ClnSession.h"
#include "window/ZRK_VandraCln.h"

void ZRK_VandraCln::SchedulePeriodicJobs()
{
    if (!CheckConnected(1) || !LoadServerConfig()) return;
    ZRK_ClnSession::Borrow borrow(m_session);
    ZRK_PeriodicJobsDlg dialog(this, m_session->GetServerUserConfig(), m_session);
    if (dialog.FillDialog()) dialog.exec();
}

void ZRK_VandraCln::ManageBatchCommands()
{
    if (!CheckConnected(1) || !LoadServerConfig()) return;
    ZRK_ClnSession::Borrow borrow(m_session);
    ZRK_BatchCommandsDlg dialog(this, m_session->GetServerConfig(), m_session->GetServerUserConfig(), m_session);
    if (dialog.FillDialog()) dialog.exec();
}
