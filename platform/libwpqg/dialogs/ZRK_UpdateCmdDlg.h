#pragma once
// An update check's answer that carries an update command (op code): what
// the release is and that the command is not carried out here, since
// packages are installed from the system's package repository. The one
// button closes the dialog with 1, so the caller's window stays open.
// GUI thread only.
#include "update/WPQ_Update.h"

#include <QDialog>

class QLabel;
class WPQ_Config;

class ZRK_UpdateCmdDlg : public QDialog
{
    Q_OBJECT

  public:
    ZRK_UpdateCmdDlg(QWidget* parent, WPQ_Config* config);

    // Takes the release record; 0 (nothing to show) when it is null or
    // carries no update command.
    int Init(const WPQ_Update* update);

  private:
    WPQ_Config* m_config;
    WPQ_Update m_update;
    QLabel* m_text;
};
