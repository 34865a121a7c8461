/*
 * Sets up the input tree so that its add button opens, on a plain click, a menu the panel fills,
 * and passes context menu events to the panel.
 */
#include "ZRK_ClsInputsView.h"

#include "ZRK_ClsControlPanel.h"

#include <QMenu>
#include <QToolButton>

ZRK_ClsInputsView::ZRK_ClsInputsView(ZRK_ClsControlPanel* panel) : ZRK_PanelTree(panel, "Inputs", "Add Input")
{
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_addMenu = new QMenu(m_addButton);
    panel->AddInputEntries(m_addMenu, "dir_16px.png");
    m_addButton->setMenu(m_addMenu);
    m_addButton->setPopupMode(QToolButton::InstantPopup);
}

void ZRK_ClsInputsView::contextMenuEvent(QContextMenuEvent* event)
{
    m_panel->ShowInputsMenu(event);
}
