// Must build: the window opens the dialogs of the folders below it.
#include "admin/ZRK_BatchCommandsDlg.h"
#include "network/ZRK_ClsNetDlg.h"
#include "reports/ZRK_ClsReportsDlg.h"
