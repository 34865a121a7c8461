#pragma once
// The network shares a server connects (its share list): one row each with
// the share, the drive name it gets, whether it is connected when the
// server starts, the account it uses and what the last connect did. Shares
// are added, edited and deleted here; Connect and Disconnect act on the
// selected share at once through the caller's control function (which
// says 1 on success), whether or not the dialog is accepted afterwards.
//
// The edits work on a copy: the caller's list takes them when the dialog is
// accepted. A share's password is never shown back: it stays unless a new
// one is typed or it is forgotten. The free drive names come from a list
// ("Folder", "Letter" fields) that stays the caller's. GUI thread only.
#include "volumes/ZRK_NetShareList.h"

#include <QDialog>

#include <cstdint>

class QPushButton;
class QTreeWidget;
class WPQ_Config;
class WPQ_ConfigUser;
class ZRK_ConfigObj;

// code 0 connects the share now, 1 disconnects it; 1 on success.
using ZRK_NetShareCtrlProc = int (*)(ZRK_NetShareInfo* share, unsigned long code, void* control);

class ZRK_NetShareListDlg : public QDialog
{
    Q_OBJECT

  public:
    ZRK_NetShareListDlg(QWidget* parent, WPQ_Config* config, WPQ_ConfigUser* userConfig, ZRK_NetShareList* shares,
                        ZRK_ConfigObj* letters, ZRK_NetShareCtrlProc control, void* controlArgument);

    int FillDialog();
    QTreeWidget* GetList() const { return m_list; }
    ZRK_NetShareList* GetWorkList() { return &m_work; }

    // What the buttons do; 1 when something changed or was done.
    int AddShare();
    int EditShare();
    int DeleteShare();
    int ConnectShare(unsigned long code);

    void accept() override;

  private:
    ZRK_NetShareInfo* Current() const;
    void FillList();
    void SelectionChanged();

    ZRK_NetShareList* m_shares;
    ZRK_NetShareList m_work;
    ZRK_ConfigObj* m_letters;
    ZRK_NetShareCtrlProc m_control;
    void* m_controlArgument;
    QTreeWidget* m_list;
    QPushButton* m_edit;
    QPushButton* m_delete;
    QPushButton* m_connect;
    QPushButton* m_disconnect;
};
