/*
 * Passes its arguments on unchanged and adds a final 1, which picks the server form.
 */
#include "dialogs/ZRK_NetworkDlg.h"

ZRK_NetworkDlg::ZRK_NetworkDlg(QWidget* parent, WPQ_Config* config, WPQ_ConfigUser* userConfig,
                               ZRK_NetEnumManager* manager, const char* icon, const char* text, const char* longText)
    : ZRK_SharesDlg(parent, config, userConfig, manager, icon, text, longText, 1)
{
}
