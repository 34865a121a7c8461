/*
 * Builds a two-column list whose header carries a real button widget, held there by a layout set
 * on the header itself. All set-up happens in the constructor. After that the class adds one
 * behaviour: each key press goes to the panel before the tree sees it.
 */
#include "ZRK_PanelTree.h"

#include "ZRK_ClsControlPanel.h"
#include "base/WPQ_DialogKit.h"
#include "base/WPQ_Style.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QToolButton>

namespace
{

// A light face with a thin blue-grey border, no menu arrow.
const char* const kAddButtonStyle =
    "QToolButton { border: 1px solid #8fa8bc; border-radius: 2px;"
    " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #e4ecf4); }"
    "QToolButton:hover { background: #dae8f4; }"
    "QToolButton::menu-indicator { image: none; width: 0px; }";

} // namespace

ZRK_PanelTree::ZRK_PanelTree(ZRK_ClsControlPanel* panel, const char* title, const char* tip)
    : QTreeWidget(panel), m_panel(panel)
{
    WPQ_DialogKit::SetUpList(this, {"", QString::fromUtf8(title)}, false);
    setItemsExpandable(false);
    setColumnWidth(0, 22);
    setColumnWidth(1, 100);
    m_headerLayout = new QHBoxLayout(header());
    m_headerLayout->setContentsMargins(0, 0, 4, 1);
    // The stretch takes up the free width, so the button stays at the right end when the header is
    // resized.
    m_headerLayout->addStretch();
    m_addButton = new QToolButton(header());
    m_addButton->setStyleSheet(kAddButtonStyle);
    m_addButton->setAutoRaise(true);
    m_addButton->setFixedSize(22, 16);
    m_addButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_addButton->setIcon(WPQ_Style::Icon("plus_12px.png"));
    m_addButton->setIconSize(QSize(12, 12));
    m_addButton->setToolTip(QString::fromUtf8(tip));
    m_headerLayout->addWidget(m_addButton, 0, Qt::AlignVCenter);
}

void ZRK_PanelTree::keyPressEvent(QKeyEvent* event)
{
    // A press the panel takes ends here; the tree's own keys act on the rest, or on every press
    // when the panel is null.
    if (m_panel && m_panel->ProcessShortcut(event)) return;
    QTreeWidget::keyPressEvent(event);
}
