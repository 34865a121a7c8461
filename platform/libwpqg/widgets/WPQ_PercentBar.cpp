/*
 * Turns a part and a whole into a percentage and draws a percentage as a small framed bar. The two
 * functions share no state, and the drawing clamps what it is given to 0 to 100, text included.
 */
#include "widgets/WPQ_PercentBar.h"

#include "ZRK_Format.h"

#include <QLinearGradient>
#include <QPainter>
#include <QWidget>

double WPQ_Share(uint64_t part, uint64_t whole)
{
    // The product is formed in double, so a large part cannot overflow the multiplication, and a
    // zero whole is never divided by.
    return part && whole ? double(part) * 100.0 / double(whole) : 0.0;
}

QPixmap WPQ_PercentBar(double percent, int width, const QWidget* widget)
{
    const qreal ratio = widget ? widget->devicePixelRatioF() : 1.0;
    QPixmap picture(QSize(width, 14) * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    QLinearGradient background(0, 0, 0, 12);
    background.setColorAt(0, QColor("#E8F0F8"));
    background.setColorAt(0.2, QColor("#fdfeff"));
    background.setColorAt(0.9, QColor("#fdfeff"));
    background.setColorAt(1, QColor("#E8F0F8"));
    QLinearGradient bar(0, 0, 0, 12);
    bar.setColorAt(0, QColor("#E8F0F8"));
    bar.setColorAt(0.6, QColor("#B4D4E4"));
    bar.setColorAt(1, QColor("#E8F0F8"));
    const int inner = width - 2;
    painter.setPen(QColor("#4080A0"));
    painter.setBrush(background);
    painter.drawRect(0, 0, inner, 12);
    double share = percent < 0 ? 0 : (percent > 100 ? 100 : percent);
    // With width 102, inner is 100, so 50 per cent fills 49 pixels from x = 1, inside the frame's
    // left edge.
    int filled = int(share / 100.0 * inner);
    if (filled > 1) painter.fillRect(1, 1, filled - 1, 11, bar);
    char text[64];
    ZRK_FormatPercent(share, text, sizeof text);
    QFont font = painter.font();
    font.setPixelSize(10);
    painter.setFont(font);
    painter.setPen(QColor("#204060"));
    painter.drawText(QRect(0, 0, inner, 12), Qt::AlignCenter, QString::fromUtf8(text));
    return picture;
}
