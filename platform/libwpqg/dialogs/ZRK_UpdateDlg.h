#pragma once
// Whether a newer release exists for a connected server. GetUpdate asks
// the update site named in the server's product configuration (the window
// keeps answering while it waits) and fills the dialog: the server's
// version, the newest release with its date, and the release notes to open.
// It only informs: nothing is downloaded or installed (the server's
// packages come from its system's package repository), so the dialog ends
// with Close and exec never returns Accepted. GUI thread only.
#include "update/WPQ_Update.h"

#include <QDialog>

#include <cstdint>

class QLabel;
class QPushButton;
class WPQ_Config;
class WPQ_ConfigUser;

class ZRK_UpdateDlg : public QDialog
{
    Q_OBJECT

  public:
    // The configurations are the server's (copies the client holds); host
    // is the server's host name.
    ZRK_UpdateDlg(QWidget* parent, WPQ_Config* serverConfig, WPQ_ConfigUser* serverUserConfig, const char* host);

    // Runs the check (at most timeoutMs); 1 when it completed and the dialog
    // is filled; 0 after telling the user why it failed.
    int GetUpdate(uint32_t timeoutMs = 60000);
    // 1 when the newest release is newer than the server's version.
    int IsNewer() const { return m_newer; }
    const WPQ_Update& GetUpdateInfo() const { return m_update; }
    QPushButton* GetNotesButton() const { return m_notes; }

  private:
    void ShowResult();

    WPQ_Config* m_serverConfig;
    WPQ_ConfigUser* m_serverUserConfig;
    QString m_host;
    WPQ_Update m_update;
    int m_newer = 0;
    QLabel* m_headline;
    QLabel* m_details;
    QPushButton* m_notes;
};
