#pragma once
// The list of the disk-space analysis results dialog: the entries of the
// shown level, one row each (icon, name, files, size, share bar), several
// rows selectable. Its context menu is the dialog's (ContextMenuEvent).
//
// The design's view is a tree widget with an item per row; this one is a
// tree view over WPQ_SizeLevelModel, so that a level of any width costs a
// pointer per entry (the rows' kinds, 1000 folder and 1001 file, and their
// names come from the model). GUI thread only.
#include "widgets/WPQ_RowKind.h"

#include <QByteArray>
#include <QTreeView>

#include <vector>

class WPQ_SizeLevelModel;
class ZRK_PixmapFactory;
class ZRK_SizeResultsDlg;

class ZRK_SizeView : public QTreeView
{
  public:
    // The view owns its model; dialog (the owner) gets the context menus.
    ZRK_SizeView(QWidget* parent, ZRK_SizeResultsDlg* dialog, ZRK_PixmapFactory* pixmaps);
    ~ZRK_SizeView() override;

    WPQ_SizeLevelModel* GetModel() const { return m_model; }
    // The current row when it is also selected, else -1.
    int CurrentRow() const;
    // The selected rows, in view order.
    std::vector<int> SelectedRows() const;
    // The kind (1000, 1001; 0 for no row) and the name bytes of a row.
    WPQ_SizeRowKind RowKind(int row) const;
    QByteArray RowName(int row) const;
    // Makes row current and selected alone (what a click does).
    void SelectRow(int row);

  protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    ZRK_SizeResultsDlg* m_dialog;
    WPQ_SizeLevelModel* m_model;
};
