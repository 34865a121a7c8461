// Must not build: dialogs/ is built on widgets/, so a widget cannot include a dialog.
#include "dialogs/ZRK_InputDlg.h"
