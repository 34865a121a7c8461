#pragma once
// The list of the server file-system browser: the server's disks, or the
// folders and files of one of its directories (ZRK_ClsServerDlg fills it).
// Its context menu is the browser's. GUI thread only.
#include <QTreeWidget>

class ZRK_ClsServerDlg;

class ZRK_ClsServerDirView : public QTreeWidget
{
    Q_OBJECT

  public:
    ZRK_ClsServerDirView(QWidget* parent, ZRK_ClsServerDlg* dialog);

  protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    ZRK_ClsServerDlg* m_dialog;
};
