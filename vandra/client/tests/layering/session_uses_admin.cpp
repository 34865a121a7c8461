// Must not build: the session lies below every dialog that is given it.
#include "admin/ZRK_ClsProcessDlg.h"
