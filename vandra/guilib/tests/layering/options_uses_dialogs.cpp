// Must not build: an options page is part of the dialogs, not their user.
#include "dialogs/ZRK_ClsDlg.h"
