#pragma once
// The list of the top-files dialog: one row per file, several rows
// selectable; its context menu is the dialog's (FilesContextEvent).
// GUI thread only.
#include <QTreeWidget>

class ZRK_ClsFilesDlg;

class ZRK_ClsFilesView : public QTreeWidget
{
  public:
    ZRK_ClsFilesView(QWidget* parent, ZRK_ClsFilesDlg* dialog);
    ~ZRK_ClsFilesView() override;

  protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    ZRK_ClsFilesDlg* m_dialog;
};
