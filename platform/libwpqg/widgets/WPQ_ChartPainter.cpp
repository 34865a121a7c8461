/*
 * Draws a chart's title, footer, graph and legend into a rectangle. Paint draws the frame and
 * texts, has the chart build its display list for the number of legend rows that fit, and only
 * then draws the graph and the legend. The pie or the bars and the legend walk that same list from
 * its head, counting from 0, and ColorOf turns count and name into a colour, which ties a slice or
 * bar to its legend line.
 */
#include "widgets/WPQ_ChartPainter.h"

#include "ZRK_Format.h"
#include "analysis/ZRK_ChartData.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cstring>

namespace WPQ_ChartPainter
{

namespace
{

const int kTitleBand = 34;
const int kFooterBand = 24;
const int kRow = 20;
const int kMargin = 12;

QString ValueText(const ZRK_ChartData* chart, uint64_t value)
{
    char text[260];
    if (chart->GetChartMode() == ZRK_ChartData::kModeFiles)
        ZRK_FormatFileCount(value, text, sizeof text);
    else
        ZRK_FormatSize(value, text, sizeof text);
    return QString::fromUtf8(text);
}

QString PercentText(double percent)
{
    char text[64];
    ZRK_FormatPercent(percent, text, sizeof text);
    return QString::fromUtf8(text);
}

// Measures with the painter's current font, so the caller sets that first. For bars, rowHeight
// must be the row given to DrawBars, or names and bars drift apart.
void DrawLegend(QPainter* p, const QRect& area, ZRK_ChartData* chart, int rowHeight)
{
    QFontMetrics metrics(p->font());
    int y = area.top();
    int n = 0;
    for (auto* item = chart->GetDisplayList()->GetHead(); item; item = item->GetNext(), ++n) {
        const tagZRK_CHART_VALUE* v = item->GetValue();
        p->setPen(QColor("#505050"));
        p->setBrush(ColorOf(n, v->name));
        p->drawRect(area.left(), y + (rowHeight - 12) / 2, 12, 12);
        p->setPen(Qt::black);
        QString value = ValueText(chart, v->value) + "  " + PercentText(v->percent);
        int valueWidth = metrics.horizontalAdvance(value);
        // The value keeps its full width and the name gives way: in a legend 330 wide with a value
        // of 100, the name gets 330 - 24 - 100 - 8 = 198 pixels, and never less than 20.
        QString name = metrics.elidedText(QString::fromUtf8(v->name), Qt::ElideMiddle,
                                          std::max(20, area.width() - 24 - valueWidth - 8));
        p->drawText(QRect(area.left() + 20, y, area.width() - 20, rowHeight), Qt::AlignLeft | Qt::AlignVCenter, name);
        p->drawText(QRect(area.left(), y, area.width(), rowHeight), Qt::AlignRight | Qt::AlignVCenter, value);
        y += rowHeight;
    }
}

void DrawPie(QPainter* p, const QRect& area, ZRK_ChartData* chart)
{
    int side = std::min(area.width(), area.height());
    QRect circle(area.left() + (area.width() - side) / 2, area.top() + (area.height() - side) / 2, side, side);
    // Qt counts angles in sixteenths of a degree, counter-clockwise from three o'clock: this is
    // twelve o'clock, and the negative spans below run clockwise.
    int start = 90 * 16;
    int n = 0;
    p->setPen(QPen(Qt::white, 1));
    for (auto* item = chart->GetDisplayList()->GetHead(); item; item = item->GetNext(), ++n) {
        const tagZRK_CHART_VALUE* v = item->GetValue();
        // 25 percent gives -1440, a quarter turn. The correction goes into the angle only; the
        // legend prints the plain percent.
        int span = -int((v->percent + v->percentCorrection) * 360.0 * 16.0 / 100.0 + 0.5);
        // Too thin to draw, but n still advances, so later slices keep the colours of their legend
        // lines.
        if (span == 0) continue;
        p->setBrush(ColorOf(n, v->name));
        p->drawPie(circle, start, span);
        start += span;
    }
    p->setBrush(Qt::NoBrush);
    p->setPen(QColor("#808080"));
    p->drawEllipse(circle);
}

void DrawBars(QPainter* p, const QRect& area, ZRK_ChartData* chart, int row)
{
    uint64_t largest = 0;
    int count = 0;
    for (auto* item = chart->GetDisplayList()->GetHead(); item; item = item->GetNext(), ++count)
        largest = std::max(largest, item->GetValue()->value);
    if (!count) return;
    int y = area.top();
    int n = 0;
    p->setPen(QColor("#808080"));
    p->drawLine(area.left(), area.top(), area.left(), area.top() + row * count);
    for (auto* item = chart->GetDisplayList()->GetHead(); item; item = item->GetNext(), ++n) {
        const tagZRK_CHART_VALUE* v = item->GetValue();
        // Scaled to the largest value, which fills the width less 2 pixels; the test avoids
        // dividing by zero when every value is 0.
        int width = largest ? int(double(v->value) / double(largest) * (area.width() - 2)) : 0;
        p->setPen(ColorOf(n, v->name).darker(130));
        p->setBrush(ColorOf(n, v->name));
        // A sixth of the row stays free above and below: a row of 20 holds a bar 14 high, 3 down.
        // Tiny values still show as 1 pixel.
        p->drawRect(area.left() + 1, y + row / 6, std::max(width, 1), row - 2 * (row / 6));
        y += row;
    }
}

} // namespace

// n is the entry's position in the display list and must not be negative; from 20 on the colours
// repeat.
QColor ColorOf(int n, const char* name)
{
    // The rest is grey, so it never passes for one of the values.
    if (name && strcmp(name, ZRK_ChartData::kOthers) == 0) return QColor("#babdb6");
    static const char* const colors[] = {"#3465a4", "#f57900", "#73d216", "#cc0000", "#75507b", "#edd400", "#c17d11",
                                         "#06989a", "#ad7fa8", "#8ae234", "#fcaf3e", "#729fcf", "#ef2929", "#e9b96e",
                                         "#204a87", "#4e9a06", "#a40000", "#5c3566", "#ce5c00", "#8f5902"};
    return QColor(colors[n % 20]);
}

int Paint(QPainter* p, const QRect& area, ZRK_ChartData* chart, int bars)
{
    p->save();
    p->setRenderHint(QPainter::Antialiasing, true);
    p->fillRect(area, Qt::white);
    p->setPen(QColor("#a0a0a0"));
    p->setBrush(Qt::NoBrush);
    // A one-pixel outline reaches one pixel past the rectangle's width and height, hence the
    // smaller rectangle.
    p->drawRect(area.adjusted(0, 0, -1, -1));
    // Fonts in pixels: the chart keeps its proportions on a scaled printer page.
    QFont text = QApplication::font();
    text.setPixelSize(12);
    QFont title = text;
    title.setBold(true);
    title.setPixelSize(15);
    QFont footer = text;
    footer.setPixelSize(11);
    p->setFont(title);
    p->setPen(Qt::black);
    p->drawText(QRect(area.left(), area.top(), area.width(), kTitleBand), Qt::AlignCenter,
                QString::fromUtf8(chart->GetTitle()));
    p->setFont(footer);
    p->setPen(QColor("#606060"));
    p->drawText(QRect(area.left() + kMargin, area.bottom() - kFooterBand, area.width() - 2 * kMargin, kFooterBand),
                Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8(chart->GetFooter()));
    const QRect body(area.left() + kMargin, area.top() + kTitleBand, area.width() - 2 * kMargin,
                     area.height() - kTitleBand - kFooterBand - kMargin);
    // As many entries as the legend has rows for; the rest is "Others".
    const uint32_t rows = uint32_t(std::max(1, body.height() / kRow));
    // On failure the frame, title and footer are already painted; 0 tells the caller that the
    // graph is missing. An empty list counts as success.
    if (!chart->InitDisplayList(rows)) {
        p->restore();
        return 0;
    }
    p->setFont(text);
    if (chart->GetDisplayList()->Count() == 0) {
        p->setPen(QColor("#606060"));
        p->drawText(body, Qt::AlignCenter, "No data to display.");
        p->restore();
        return 1;
    }
    const int legendWidth = std::min(body.width() / 2, 330);
    const QRect graph(body.left(), body.top(), body.width() - legendWidth - kMargin, body.height());
    const QRect legend(body.right() - legendWidth, body.top(), legendWidth, body.height());
    // Bars are as high as the space allows, each beside its row of the legend.
    const int count = int(chart->GetDisplayList()->Count());
    // Ten bars in a body of 300 get rows of 30; five would get 60 and are held to 40. count is not
    // 0 here, as the empty list has returned above.
    const int row = bars ? std::clamp(body.height() / count, kRow, 40) : kRow;
    if (bars)
        DrawBars(p, graph, chart, row);
    else
        DrawPie(p, graph, chart);
    DrawLegend(p, legend, chart, row);
    p->restore();
    return 1;
}

} // namespace WPQ_ChartPainter
