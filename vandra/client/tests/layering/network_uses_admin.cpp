// Must build: the batch classification of shares opens the batch run dialog.
#include "admin/ZRK_BatchProcessDlg.h"
