/*
 * The icon name decides between text beside an icon and text alone, and the plain style sheet is
 * set only where ZRK_IsGuiThemed returns 0.
 */
#include "widgets/ZRK_ToolButton.h"

#include "ZRK_System.h"
#include "base/WPQ_Style.h"

ZRK_ToolButton::ZRK_ToolButton(QWidget* parent, const QString& text, const char* icon, int minimumWidth)
    : QToolButton(parent)
{
    setText(text);
    setFixedHeight(24);
    setMinimumWidth(minimumWidth);
    setIconSize(QSize(16, 16));
    setToolButtonStyle(icon ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonTextOnly);
    if (icon) setIcon(WPQ_Style::Icon(icon));
    if (!ZRK_IsGuiThemed()) setStyleSheet(WPQ_Style::kPlainToolButton);
}
