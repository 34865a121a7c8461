#pragma once
// The results tree of a results pane: the rows of one level (groups and
// classes, or one class's files) from its WPQ_ClsLevelModel, several
// selectable; its context menu goes to the pane
// (ZRK_ClsResultsPane::ClsViewContextMenu), and Enter opens the current row
// as a double click does (ItemClicked). A program that handles keys of
// its own first (the desktop's shortcuts) sets keyFilter: a key it takes
// (returns 1) goes no further.
//
// The design's tree is a tree widget with an item per row; this one is a
// tree view over a model, so that a class of any size costs a pointer per
// file (the rows' kinds, objects and names come from the model; a class's
// files are given to it by ZRK_ClsViewLoader). GUI thread only.
#include "widgets/WPQ_RowKind.h"

#include <QTreeView>

#include <functional>
#include <string>
#include <vector>

class WPQ_ClsLevelModel;
class ZRK_ClsResultsPane;

class ZRK_ClsView : public QTreeView
{
    Q_OBJECT

  public:
    // The view owns its model; owner (may be null) gets the context menus.
    ZRK_ClsView(QWidget* parent, ZRK_ClsResultsPane* owner);
    ~ZRK_ClsView() override;

    WPQ_ClsLevelModel* GetModel() const { return m_model; }
    int RowCount() const;
    // The current row when it is also selected, else -1.
    int CurrentRow() const;
    // The selected rows, in the view's order.
    std::vector<int> SelectedRows() const;
    // The kind and column 1's text of a row.
    WPQ_ClsRowKind RowKind(int row) const;
    std::string RowName(int row) const;
    // Makes row current and selected alone (what a click does); with add,
    // selects it beside the others (what a Ctrl+click does).
    void SelectRow(int row, bool add = false);

    std::function<int(QKeyEvent*)> keyFilter;

  protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    ZRK_ClsResultsPane* m_owner;
    WPQ_ClsLevelModel* m_model;
};
