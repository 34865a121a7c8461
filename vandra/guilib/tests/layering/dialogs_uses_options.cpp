// Must build: the classification dialog opens the options dialog.
#include "options/ZRK_ClsCommandDlg.h"
