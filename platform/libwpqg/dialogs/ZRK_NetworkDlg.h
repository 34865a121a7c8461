#pragma once
// The network view of a search: every server or NAS device with its shares
// below it (ZRK_SharesDlg in its server form). A server's box checks or
// clears all its shares. GUI thread only.
#include "dialogs/ZRK_SharesDlg.h"

class ZRK_NetworkDlg : public ZRK_SharesDlg
{
    Q_OBJECT

  public:
    ZRK_NetworkDlg(QWidget* parent, WPQ_Config* config, WPQ_ConfigUser* userConfig, ZRK_NetEnumManager* manager,
                   const char* icon, const char* text, const char* longText);
};
