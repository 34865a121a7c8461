#pragma once
// The network shares a search found: one row per share (or, in the network
// view of ZRK_NetworkDlg, per server with its shares below it) with its
// disk space and state, a check box on every share that can be taken, and
// the dialog's own action (the caller's icon and texts), which by default
// ends the dialog with the checked shares. Buttons: the action, control
// buttons a caller adds (AddControlButton), Open (the share in the file
// manager), Export (the checked shares, or all, as a list report), Select
// All, Unselect All, Log (the search's log) and Close.
//
// The checks are the shares' selected flags in the manager's records: the
// manager must have stopped (StopAll) before the dialog is filled. A derived
// dialog replaces the action (DoMainAction) and the list's context menu
// (ContextMenuEvent). GUI thread only.
#include "ZRK_List.h"

#include <QDialog>

#include <cstdint>

class QContextMenuEvent;
class QMenu;
class QHBoxLayout;
class QTreeWidget;
class QTreeWidgetItem;
class WPQ_Config;
class WPQ_ConfigUser;
class ZRK_NetEnumManager;
class ZRK_NetEnumShare;
class ZRK_StatusLabel;
class ZRK_ToolButton;

class ZRK_SharesDlg : public QDialog
{
    Q_OBJECT

  public:
    // icon: a resource; text: the action button's text ("Classify "),
    // longText: its tool tip and menu entry ("Classify Files ...").
    ZRK_SharesDlg(QWidget* parent, WPQ_Config* config, WPQ_ConfigUser* userConfig, ZRK_NetEnumManager* manager,
                  const char* icon, const char* text, const char* longText);

    // Shows the records; 1.
    int FillDialog();
    // Appends the checked shares: named with their network paths (value 0,
    // a folder input), or as the manager's records. 0 when none is checked
    // (said to the user while the dialog is open).
    int GetSelectedShares(ZRK_List<uint32_t>* list);
    int GetSelectedShares(ZRK_List<ZRK_NetEnumShare*>* list);
    // A button beside the action (beside 1) or before Close (beside 0);
    // the caller connects it.
    ZRK_ToolButton* AddControlButton(const char* icon, const char* text, int beside);

    QTreeWidget* GetList() const { return m_list; }
    ZRK_StatusLabel* GetStatusLabel() const { return m_status; }
    ZRK_ToolButton* GetMainButton() const { return m_main; }

  public slots:
    void OpenShare();
    void ExportShareList();
    void ViewNetworkSearchLog();
    void SelectAll();
    void UnselectAll();

  protected:
    // network 1: the servers with their shares below them.
    ZRK_SharesDlg(QWidget* parent, WPQ_Config* config, WPQ_ConfigUser* userConfig, ZRK_NetEnumManager* manager,
                  const char* icon, const char* text, const char* longText, int network);
    // The action: by default accepts once shares are checked. 1 when done.
    virtual int DoMainAction();
    // The list's menu: the action, Open, Export and Log.
    virtual void ContextMenuEvent(QContextMenuEvent* event);
    // The menu's entries after the action: a separator, Open and Export, a
    // separator and Log (a dialog that replaces the menu ends it with them).
    void AddShareEntries(QMenu* menu);
    void UpdateStatusLine();

    WPQ_Config* m_config;
    WPQ_ConfigUser* m_userConfig;
    ZRK_NetEnumManager* m_manager;
    QString m_icon;
    QString m_longText;

  private:
    void Build(const char* icon, const char* text, const char* longText);
    // Every share and server of the search selected (1) or not (0).
    void SelectEvery(int selected);

    int m_network;
    ZRK_StatusLabel* m_status;
    QTreeWidget* m_list;
    ZRK_ToolButton* m_main;
    QHBoxLayout* m_buttons;
    int m_besideMain = 0;
};
