// The server's reports from the main window: the reports dialog over the
// server's report store.
#include "reports/ZRK_ClsReportsDlg.h"
#include "session/ZRK_ClnSession.h"
#include "window/ZRK_VandraCln.h"

#include <memory>

void ZRK_VandraCln::ViewReports()
{
    if (!CheckConnected(1)) return;
    // The dialog works on copies of the server's configurations: a
    // connection made anew while it is open replaces the window's copies,
    // never the ones its operations are using.
    WPQ_Config config(*m_session->GetServerConfig());
    std::unique_ptr<ZRK_ClsConfigUser> user(m_session->GetServerUserConfig()->Clone(&config));
    if (!user) return;
    ZRK_ClsReportsDlg dialog(m_session, &config, user.get(), &commandLine);
    if (dialog.FillDialog()) dialog.exec();
}
