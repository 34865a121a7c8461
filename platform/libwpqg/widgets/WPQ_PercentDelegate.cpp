/*
 * Reads the percentage from the cell and lays a freshly drawn bar over the row's normal
 * background; cells without a percentage go to the base class whole.
 */
#include "widgets/WPQ_PercentDelegate.h"

#include "widgets/WPQ_PercentBar.h"

#include <QAbstractItemView>
#include <QPainter>

WPQ_PercentDelegate::WPQ_PercentDelegate(QObject* parent, int barWidth) : QStyledItemDelegate(parent), m_width(barWidth)
{
}

void WPQ_PercentDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QVariant percent = index.data(kPercentRole);
    if (!percent.isValid()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyledItemDelegate::paint(painter, option, QModelIndex()); // the row's background and selection
    QPixmap bar = WPQ_PercentBar(percent.toDouble(), m_width, qobject_cast<const QWidget*>(option.widget));
    // Centres the bar's 14 pixels: in a row 20 high it starts 3 below the top.
    QPoint at(option.rect.left() + 2, option.rect.top() + (option.rect.height() - 14) / 2);
    painter->drawPixmap(at, bar);
}
