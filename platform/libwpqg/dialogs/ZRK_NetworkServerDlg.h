#pragma once
// One server or NAS device of a search: what is known of it (host, how it
// was found, comment, state, disk space counted once per volume) and its
// shares with a check box on each that can be taken. The checks are kept
// in the dialog until UpdateServer writes them into the server's shares
// (after an accepted exec). GUI thread only.
#include <QDialog>

class QLabel;
class QTreeWidget;
class WPQ_Config;
class WPQ_ConfigUser;
class ZRK_NetEnumServer;

class ZRK_NetworkServerDlg : public QDialog
{
    Q_OBJECT

  public:
    ZRK_NetworkServerDlg(QWidget* parent, WPQ_Config* config, WPQ_ConfigUser* userConfig, ZRK_NetEnumServer* server);

    // 0 without a server.
    int FillDialog();
    // Writes the checks into the shares' selected flags; 1.
    int UpdateServer();
    QTreeWidget* GetList() const { return m_list; }

  private:
    ZRK_NetEnumServer* m_server;
    QLabel* m_facts;
    QTreeWidget* m_list;
};
