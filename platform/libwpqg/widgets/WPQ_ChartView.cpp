/*
 * Both ways out, the paint event and the picture, go through the same painter call, and without a
 * chart the picture stays white.
 */
#include "widgets/WPQ_ChartView.h"

#include "widgets/WPQ_ChartPainter.h"

#include <QPainter>
#include <QPixmap>

WPQ_ChartView::WPQ_ChartView(QWidget* parent, ZRK_ChartData* chart, int bars)
    : QWidget(parent), m_chart(chart), m_bars(bars)
{
    setMinimumSize(520, 340);
}

void WPQ_ChartView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_chart) WPQ_ChartPainter::Paint(&painter, rect(), m_chart, m_bars);
}

QPixmap WPQ_ChartView::Picture(const QSize& size, qreal ratio) const
{
    // At ratio 2, a size of 300 x 200 allocates 600 x 400 pixels, yet the painter's area stays 300
    // x 200.
    QPixmap picture(size * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    if (m_chart) WPQ_ChartPainter::Paint(&painter, QRect(QPoint(0, 0), size), m_chart, m_bars);
    return picture;
}
