// Must not build: the window's parts in window/ open no dialog; those that
// do lie above the dialogs' folders.
#include "admin/ZRK_BatchCommandsDlg.h"
