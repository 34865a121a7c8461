// Must not build: the report dialogs read the report store, not the server's
// jobs and batch runs.
#include "admin/ZRK_ClnRequestDlg.h"
