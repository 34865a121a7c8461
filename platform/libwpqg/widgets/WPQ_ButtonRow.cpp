/*
 * Fills a horizontal layout nested in the dialog's own; addLayout makes the outer layout its
 * parent and owner, so m_row is usable only while that layout lives.
 */
#include "widgets/WPQ_ButtonRow.h"

#include <QHBoxLayout>

WPQ_ButtonRow::WPQ_ButtonRow(QWidget* dialog, QBoxLayout* layout) : m_dialog(dialog), m_row(new QHBoxLayout())
{
    layout->addLayout(m_row);
}

ZRK_ToolButton* WPQ_ButtonRow::Add(const QString& text, const char* icon, int width)
{
    auto* button = new ZRK_ToolButton(m_dialog, text, icon, width);
    m_row->addWidget(button);
    return button;
}

void WPQ_ButtonRow::AddStretch()
{
    m_row->addStretch(1);
}

void WPQ_ButtonRow::AddWidget(QWidget* widget, int stretch)
{
    m_row->addWidget(widget, stretch);
}
