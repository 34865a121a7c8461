#pragma once
// The choice of network shares as inputs: the servers a search found with
// their shares (the network view), ended with Add once shares are checked.
// GetSelectedShares gives their network paths. GUI thread only.
#include "dialogs/ZRK_NetworkDlg.h"

class ZRK_SharesBrowseDlg : public ZRK_NetworkDlg
{
    Q_OBJECT

  public:
    ZRK_SharesBrowseDlg(QWidget* parent, WPQ_Config* config, WPQ_ConfigUser* userConfig, ZRK_NetEnumManager* manager);
};
