/*
 * Presets the network view's button for adding shares and sets the window title; the base class
 * does the rest.
 */
#include "dialogs/ZRK_SharesBrowseDlg.h"

ZRK_SharesBrowseDlg::ZRK_SharesBrowseDlg(QWidget* parent, WPQ_Config* config, WPQ_ConfigUser* userConfig,
                                         ZRK_NetEnumManager* manager)
    : ZRK_NetworkDlg(parent, config, userConfig, manager, ":/images/add_blue_16px.png", "Add",
                     "Add the Checked Shares as Inputs")
{
    setWindowTitle("Add Network Shares");
}
