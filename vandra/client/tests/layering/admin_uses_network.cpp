// Must not build: the jobs and batch run dialogs know nothing of the network
// search.
#include "network/ZRK_ClsNetDlg.h"
