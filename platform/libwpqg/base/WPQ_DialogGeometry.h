#pragma once
// Dialogs reopen where the user left them: the size and place of a dialog
// are kept under the dialog's name in "dialogs.ini" of the user's
// configuration folder (WPQ_Paths::GetConfigDir, so $VANDRA_HOME when set)
// and given back the next time a dialog of that name shows. A dialog of fixed
// size gets its place back only; a place that is off every screen now is
// pulled back onto one (QWidget::restoreGeometry). A dialog never shown
// before opens where Qt puts it (centred over its parent).
//
// GUI thread only. A file that cannot be written costs the geometry, never
// the dialog.
#include <QString>

class QDialog;

class WPQ_DialogGeometry
{
  public:
    // From now on dialog (borrowed; the keeper lives as its child) takes the
    // geometry saved under name when it first shows, and saves its geometry
    // under name whenever it is hidden (accepted, rejected, closed). name is
    // the dialog's class name ("ZRK_ClsDlg"), letters, digits and '_'.
    static void Keep(QDialog* dialog, const char* name);
    // The settings file; empty when the configuration folder is unknown.
    static QString SettingsFile();
};
