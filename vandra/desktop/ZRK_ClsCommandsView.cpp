/*
 * Connects the profile tree to its panel: the header's button starts adding a profile, and a
 * context menu request opens the panel's menu.
 */
#include "ZRK_ClsCommandsView.h"

#include "ZRK_ClsControlPanel.h"

#include <QToolButton>

ZRK_ClsCommandsView::ZRK_ClsCommandsView(ZRK_ClsControlPanel* panel)
    : ZRK_PanelTree(panel, "Profiles", "Add File Classification Profile")
{
    connect(m_addButton, &QToolButton::clicked, panel, &ZRK_ClsControlPanel::AddCommand);
}

void ZRK_ClsCommandsView::contextMenuEvent(QContextMenuEvent* event)
{
    m_panel->ShowCommandsMenu(event);
}
