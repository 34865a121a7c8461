// The analysis chart painted with QPainter: the frame with its title and
// footer bands, the bars, the pie (with slices below a minimum share widened
// so that they stay visible) and the legend. Positions are device pixels of
// the target (a pixmap or a printer page); nothing is drawn outside it.
#include "reports/ZRK_ClsAnalysisDlg.h"

#include "ZRK_Format.h"
#include "ZRK_Report.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

// The frame draws its title band with this height, while kTop feeds the chart and legend, which
// start 2 * kMargin below it, at 20 + 30 = 50. The two are separate constants, so a taller band
// needs both changed.
constexpr uint32_t kTopBand = 30;
constexpr uint32_t kBottomBand = 20;
constexpr uint32_t kMargin = 10;
constexpr uint32_t kTop = 30;
// What the chart leaves to the legend and the bands: the chart area is
// (W - kLegendRoom) x (H - kBandsRoom).
constexpr uint32_t kLegendRoom = 350;
// 50 above the chart area (kTop and two margins) and 40 beneath it, of which the footer band takes
// 20.
constexpr uint32_t kBandsRoom = 90;
constexpr uint32_t kLegendRow = 25;
// The legend's left edge is W - 10 - 280 = W - 290. The chart area starts at 20 and is W - 350
// wide, so it ends at W - 330 and the dividing line at W - 310 lies midway between them.
constexpr uint32_t kLegendWidth = 280;
constexpr uint32_t kBarGap = 8;
// How many entries a height (rows of 26) and a bars width (16 each) hold.
constexpr uint32_t kEntryHeight = 26;
// Room reckoned per bar with its gap, used for counting entries; the drawn width is worked out in
// DrawBarsChart.
constexpr uint32_t kBarWidth = 16;
// Angles of QPainter::drawPie are in sixteenths of a degree.
constexpr double kFullCircle = 5760.0;

// The three tables are read with the same index i % 8, so their order must stay in step. The ninth
// entry takes the colours of the first.
const char* const kDeep[8] = {"#206000", "#203060", "#D81010", "#2080D0", "#D08020", "#119189", "#D020D0", "#9B340C"};
const char* const kMain[8] = {"#40B020", "#6070C0", "#F84830", "#20A0F0", "#F0A020", "#18B7AE", "#F060F0", "#E27950"};
const char* const kPale[8] = {"#D0F0B0", "#D0E0F8", "#F8D0C0", "#B8F8F8", "#F8F8B8", "#AAFFFA", "#F8D0F8", "#FEE4D9"};

// The rest of the values ("Others") and any name holding the word are grey.
bool IsOther(const tagZRK_CHART_VALUE* v)
{
    // The match is case-sensitive and finds the word anywhere: "Others" turns grey, "others" does
    // not.
    return strstr(v->name, "Other") != nullptr;
}

// The lightness of the middle of a bar's gradient by position (not reduced).
int LightFactor(uint32_t i)
{
    // A percentage for QColor::lighter, 120 being 1.2 times as bright. Position 8 has the base
    // colour of position 0 but gets 130 instead of 120, which sets the two slightly apart.
    if (i == 0 || i == 5) return 120;
    if (i == 2) return 124;
    return 130;
}

// The outline pen of bars and legend boxes.
QPen OutlinePen(const QColor& color)
{
    return QPen(QBrush(color), 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

// Outline and gradient stops of a bar or legend box at position i.
void SetBarColors(QPainter* p, QLinearGradient* gradient, const tagZRK_CHART_VALUE* v, uint32_t i)
{
    // The caller sets the gradient's line, across a bar or down a legend box, and this adds the
    // stops. Bars and legend must pass the same i for the same entry, or their colours no longer
    // match.
    if (IsOther(v)) {
        p->setPen(OutlinePen(QColor("#808080")));
        gradient->setColorAt(0.0, QColor("#E8E8E8"));
        gradient->setColorAt(0.5, QColor("#909090").lighter(LightFactor(i)));
        gradient->setColorAt(1.0, QColor("#E8E8E8"));
    } else {
        p->setPen(OutlinePen(QColor(kMain[i % 8])));
        gradient->setColorAt(0.0, QColor(kPale[i % 8]));
        gradient->setColorAt(0.5, QColor(kMain[i % 8]).lighter(LightFactor(i)));
        gradient->setColorAt(1.0, QColor(kPale[i % 8]));
    }
    // The brush takes a copy of the gradient, so this has to follow the stops; the caller's
    // gradient may then go out of scope.
    p->setBrush(*gradient);
}

void SetFont(QPainter* p, int weight, int pointSize)
{
    QFont font = p->font();
    font.setWeight(QFont::Weight(weight == 75 ? QFont::Bold : QFont::Normal));
    font.setPointSize(pointSize);
    p->setFont(font);
}

QString Text(const char* text)
{
    return QString::fromUtf8(text);
}

// The largest share of the display entries (0 when none).
double LargestPercent(ZRK_ChartData* chart)
{
    // Stays 0 when all shares are 0 too, which DrawBarsChart tests before it divides by the
    // result.
    double largest = 0.0;
    for (auto* item = chart->GetDisplayList()->GetHead(); item; item = item->GetNext())
        largest = std::max(largest, item->GetValue()->percent);
    return largest;
}

} // namespace

int ZRK_ClsAnalysisDlg::IsChartEmpty(ZRK_ChartData* chart)
{
    // Looks at the raw value and not at the share, so an entry with a tiny percentage still counts
    // as data.
    for (auto* item = chart->GetDisplayList()->GetHead(); item; item = item->GetNext())
        if (item->GetValue()->value) return 0;
    return 1;
}

// ---- layouts -------------------------------------------------------------------------

int ZRK_ClsAnalysisDlg::DrawPieLayout(QPainter* painter, uint32_t w, uint32_t h, const QColor& background)
{
    // The test keeps the unsigned subtraction from wrapping to a huge count. A height of 600 gives
    // 510 / 26 = 19 rows.
    const uint32_t rows = h > kBandsRoom ? (h - kBandsRoom) / kEntryHeight : 0;
    return DrawLayoutOf(painter, w, h, background, rows, false);
}

int ZRK_ClsAnalysisDlg::DrawBarsLayout(QPainter* painter, uint32_t w, uint32_t h, const QColor& background)
{
    const uint32_t rows = h > kBandsRoom ? (h - kBandsRoom) / kEntryHeight : 0;
    // A width of 800 gives 450 / 16 = 28 bars. The smaller of the two counts holds, because each
    // bar also needs its legend row: with 19 rows, 19 entries.
    const uint32_t bars = w > kLegendRoom ? (w - kLegendRoom) / kBarWidth : 0;
    return DrawLayoutOf(painter, w, h, background, std::min(rows, bars), true);
}

int ZRK_ClsAnalysisDlg::DrawLayoutOf(QPainter* painter, uint32_t w, uint32_t h, const QColor& background,
                                     uint32_t entries, bool bars)
{
    // A target without room for the chart area holds no entry (the frame
    // alone); without room for an entry it holds the empty chart.
    if (w <= kLegendRoom || h <= kBandsRoom) entries = 0;
    // The list depends on the target's size and is built anew for each painting. It must come
    // before the frame, which asks whether the chart is empty, and before save(), so that this
    // return leaves the painter's state balanced.
    if (!m_chartData.InitDisplayList(entries)) return 0;
    painter->save();
    painter->setClipRect(QRect(0, 0, int(w), int(h)));
    // The frame fills the whole target with the background, so it has to be painted before the
    // chart and the legend.
    DrawChartFrame(&m_chartData, painter, w, h, kTopBand, kBottomBand, background);
    int drawn = 1;
    if (!IsChartEmpty(&m_chartData)) {
        // These subtractions would wrap on a target too small for the area. That case is kept out
        // by the 0 entries asked for above, which make the chart count as empty.
        const uint32_t areaWidth = w - kLegendRoom, areaHeight = h - kBandsRoom;
        drawn = (bars ? DrawBarsChart(&m_chartData, painter, w, h, kMargin, kTop, areaWidth, areaHeight)
                      : DrawPieChart(&m_chartData, painter, w, h, kMargin, kTop, areaWidth, areaHeight)) &&
                DrawChartLegend(&m_chartData, painter, w, h, kMargin, kTop);
    }
    painter->restore();
    return drawn;
}

// ---- the frame ------------------------------------------------------------------------

int ZRK_ClsAnalysisDlg::DrawChartFrame(ZRK_ChartData* chart, QPainter* p, uint32_t w, uint32_t h, uint32_t top,
                                       uint32_t bottom, const QColor& background)
{
    // Signed copies, so that positions such as H - F - 1 go negative on a tiny target instead of
    // wrapping.
    const int W = int(w), H = int(h), T = int(top), F = int(bottom);
    const bool empty = IsChartEmpty(chart);
    p->setRenderHint(QPainter::Antialiasing, false);
    p->fillRect(QRect(0, 0, W, H), QBrush(background));
    p->setBrush(Qt::NoBrush);
    p->setPen(QColor("#A0A0A0"));
    // A one pixel outline reaches one pixel past the rectangle's width and height, hence W - 1 and
    // H - 1 to keep it inside the target.
    p->drawRect(QRect(0, 0, W - 1, H - 1));
    p->drawLine(0, T, W - 1, T);
    if (!empty) p->drawLine(W - 310, T, W - 310, H - 1);

    QLinearGradient band(0, 0, W - 2, 0);
    band.setColorAt(0.0, QColor("#D4E8F8"));
    band.setColorAt(0.4, QColor("#CBE0F0"));
    band.setColorAt(0.6, QColor("#CBE0F0"));
    band.setColorAt(1.0, QColor("#D4E8F8"));
    // Covers rows 1 to T - 1, sparing the border at 0 and the line at T, which are already drawn.
    p->fillRect(QRect(1, 1, W - 2, T - 1), QBrush(band));

    SetFont(p, 75, 10);
    const QString title = Text(chart->GetTitle());
    // Measured for the painter's own device, since a point size takes more pixels on a printer
    // than on a screen, and after SetFont, as the width depends on the font. With W 800 and a
    // title 120 wide the text starts at 400 - 60 = 340.
    int tw = QFontMetrics(p->font(), p->device()).horizontalAdvance(title);
    p->setPen(QColor("#203060"));
    p->drawText((W >> 1) - (tw >> 1), T - 10, title);

    p->setPen(QColor("#A0A0A0"));
    p->drawLine(0, H - F - 1, W - 1, H - F - 1);
    // For H 600 and F 20 the line is at 579, the fill covers 580 to 598 and the border stays
    // visible at 599.
    p->fillRect(QRect(1, H - F, W - 2, F - 1), QColor("#E4E4E4"));
    SetFont(p, 50, 8);
    p->setPen(QColor("#505050"));
    p->drawText(6, H - 7, Text(chart->GetFooter()));

    if (empty) {
        SetFont(p, 75, 8);
        const QString none = "NO DATA TO DISPLAY";
        tw = QFontMetrics(p->font(), p->device()).horizontalAdvance(none);
        p->setPen(QColor("#606060"));
        p->drawText((W >> 1) - (tw >> 1), H >> 1, none);
    }
    return 1;
}

// ---- bars --------------------------------------------------------------------------------

int ZRK_ClsAnalysisDlg::DrawBarsChart(ZRK_ChartData* chart, QPainter* p, uint32_t, uint32_t, uint32_t margin,
                                      uint32_t top, uint32_t areaWidth, uint32_t areaHeight)
{
    p->setRenderHint(QPainter::Antialiasing, false);
    const uint32_t n = chart->GetDisplayList()->Count();
    // Guards the division by n and the 3 pixel minimum height. Drawing nothing counts as success,
    // so the legend still follows.
    if (n == 0 || areaHeight < 3) return 1;
    // n bars share the area less n - 1 gaps, with 4 pixels of slack. For 5 bars in 450: (454 - 32)
    // / 5 = 84, and 5 * 84 + 32 = 452 pixels are used.
    const int barWidth = std::max(1, int(std::trunc((double(areaWidth) + 4.0 - double(n - 1) * kBarGap) / n)));
    const double largest = LargestPercent(chart);
    const int ah = int(areaHeight);
    int x = int(2 * margin);
    const int y0 = int(2 * margin + top);
    uint32_t i = 0;
    for (auto* item = chart->GetDisplayList()->GetHead(); item; item = item->GetNext(), ++i) {
        const tagZRK_CHART_VALUE* v = item->GetValue();
        // Gradient points are painter coordinates, not relative to the shape, so each bar needs
        // its own.
        QLinearGradient gradient(x, y0, x + barWidth, y0);
        SetBarColors(p, &gradient, v, i);
        // Every bar is at least 3 pixels high; the largest share fills the
        // area. Without any share (all 0) every bar keeps its 3 pixels.
        int offset = ah - 3;
        // The offset is the empty space above the bar. With ah 510, a share of 10 against a
        // largest of 40 gives 510 - 127.5, cut to 382, so the bar is 128 high; the largest gets
        // offset 0.
        if (largest > 0.0) offset = std::min(int(std::trunc(ah - v->percent / largest * ah)), ah - 3);
        offset = std::max(offset, 0);
        p->drawRect(QRect(x, y0 + offset, barWidth, ah - offset));
        x += barWidth + int(kBarGap);
    }
    return 1;
}

// ---- pie -----------------------------------------------------------------------------------

int ZRK_ClsAnalysisDlg::DrawPieChart(ZRK_ChartData* chart, QPainter* p, uint32_t, uint32_t, uint32_t margin,
                                     uint32_t top, uint32_t areaWidth, uint32_t areaHeight)
{
    const uint32_t n = chart->GetDisplayList()->Count();
    const uint32_t d = std::min(areaWidth, areaHeight);
    if (n == 0 || d < 8) return 1;
    const uint32_t r = d >> 1;
    // The pie is a circle as wide as the shorter side, centred along the longer one. An area of
    // 450 x 510 gives d 450, left 20 and topEdge 20 + 30 + 30 = 80.
    const double left = double(2 * margin + ((areaWidth - d) >> 1));
    const double topEdge = double(2 * margin + ((areaHeight - d) >> 1) + top);
    const QPointF centre(left + r, topEdge + r);
    // Gaps are in sixteenths of a degree and taken off both ends of a slice: 8 is half a degree.
    int outerGap = 8, innerGap = 16;
    double minimum = 1.0;
    // An angle covers fewer pixels on a smaller pie, so the gaps grow, and the minimum share must
    // grow with them to stay wider than two inner gaps. 1 percent is a span of 57 against 32, 1.5
    // percent 86 against 52, 2 percent 115 against 72.
    if (d < 300) {
        outerGap = 12;
        innerGap = 36;
        minimum = 2.0;
    } else if (d < 500) {
        outerGap = 10;
        innerGap = 26;
        minimum = 1.5;
    }
    p->setRenderHint(QPainter::Antialiasing, true);
    p->setPen(Qt::NoPen);
    // A lone slice has no neighbour to be parted from; gaps would cut a wedge out of the full
    // circle. With several slices the result of NormalizeValueList is ignored, and the pie is
    // drawn with whatever corrections it left.
    if (n == 1)
        outerGap = innerGap = 0;
    else
        NormalizeValueList(chart, minimum);
    // The first pass paints the darker slices at full size, the second lighter ones 3 pixels
    // further in with wider gaps, so the first remain visible as a rim. Swapping the passes would
    // hide the inner slices.
    for (int pass = 0; pass < 2; ++pass) {
        const bool outer = pass == 0;
        const int gap = outer ? outerGap : innerGap;
        const QRectF rect = outer ? QRectF(left, topEdge, d, d) : QRectF(left + 3, topEdge + 3, d - 6.0, d - 6.0);
        int start = 0;
        uint32_t i = 0;
        for (auto* item = chart->GetDisplayList()->GetHead(); item; item = item->GetNext(), ++i) {
            const tagZRK_CHART_VALUE* v = item->GetValue();
            // The corrected share sets the angle: 12.5 percent is 720, or 45 degrees. Cutting to
            // whole units may leave a sliver open at the end of the circle.
            const int span = int(std::trunc((v->percent + v->percentCorrection) / 100.0 * kFullCircle));
            QRadialGradient gradient(centre, r, centre);
            if (IsOther(v)) {
                gradient.setColorAt(0.0, QColor(outer ? "#404040" : "#909090"));
                gradient.setColorAt(1.0, QColor(outer ? "#808080" : "#E8E8E8"));
            } else {
                gradient.setColorAt(0.0, QColor(outer ? kDeep[i % 8] : kMain[i % 8]));
                gradient.setColorAt(1.0, QColor(outer ? kMain[i % 8] : kPale[i % 8]));
            }
            p->setBrush(gradient);
            if (span - 2 * gap > 0) p->drawPie(rect, start + gap, span - 2 * gap);
            // Advances by the full span even when the slice was not drawn, so the slices after it
            // keep their place.
            start += span;
        }
    }
    return 1;
}

// Works on percentCorrection alone and leaves percent as it is, for the legend to print. What
// small entries gain the largest loses, so the corrections add up to 0 and the circle stays
// closed: shares of 97.5, 2 and 0.5 with a minimum of 1 are drawn as 97, 2 and 1.
int ZRK_ClsAnalysisDlg::NormalizeValueList(ZRK_ChartData* chart, double minimum)
{
    tagZRK_CHART_VALUE* largest = nullptr;
    uint32_t below = 0;
    for (auto* item = chart->GetDisplayList()->GetHead(); item; item = item->GetNext()) {
        tagZRK_CHART_VALUE* v = item->GetValue();
        // Corrections of an earlier call are cleared first; they would otherwise add up.
        v->percentCorrection = 0.0;
        if (!largest || v->value > largest->value) largest = v;
        if (v->percent < minimum) ++below;
    }
    if (chart->GetDisplayList()->Count() == 0 || below == 0) return 1;
    auto report = ZRK_GetReportFunction(__FILE__, __LINE__);
    if (!largest) {
        report(ZRK_LEVEL_ERROR, "%s::NormalizeValueList: max value is not set", m_texts.className);
        return 0;
    }
    for (auto* item = chart->GetDisplayList()->GetHead(); item; item = item->GetNext()) {
        tagZRK_CHART_VALUE* v = item->GetValue();
        if (v->percent >= minimum) continue;
        const double raise = minimum - v->percent;
        // Added and not assigned, because the largest entry can itself be below the minimum, with
        // many equal entries for instance, and may already carry deductions.
        v->percentCorrection += raise;
        largest->percentCorrection -= raise;
    }
    // A largest share of 30 cannot pay for 20 entries raised by 1.6 each, 32 in all: its span
    // would turn negative. The minimum is part of the limit because a largest entry below it may
    // have been raised itself.
    if (std::fabs(largest->percentCorrection) > std::max(largest->percent, minimum)) {
        report(ZRK_LEVEL_ERROR, "%s::NormalizeValueList: invalid max value delta", m_texts.className);
        return 0;
    }
    return 1;
}

// ---- legend ---------------------------------------------------------------------------------

int ZRK_ClsAnalysisDlg::DrawChartLegend(ZRK_ChartData* chart, QPainter* p, uint32_t w, uint32_t, uint32_t margin,
                                        uint32_t top)
{
    SetFont(p, 50, 8);
    p->setRenderHint(QPainter::Antialiasing, false);
    const int x0 = int(w) - int(margin) - int(kLegendWidth);
    // The first box starts at 52, 2 pixels below the top of the chart area. Rows advance by 25
    // while the layouts count 26 for each, so the last one stays clear of the footer.
    int y = int(top + 2 * margin + 2);
    int baseline = y + 12;
    uint32_t i = 0;
    for (auto* item = chart->GetDisplayList()->GetHead(); item; item = item->GetNext(), ++i) {
        const tagZRK_CHART_VALUE* v = item->GetValue();
        QLinearGradient gradient(x0, y, x0, y + 14);
        SetBarColors(p, &gradient, v, i);
        p->drawRect(QRect(x0, y, 14, 14));
        // One buffer serves all three columns, so each text must be drawn before the next is
        // formatted.
        char text[ZRK_NAME_SIZE];
        if (chart->GetChartMode() == ZRK_ChartData::kModeBytes)
            ZRK_FormatSize(v->value, text, sizeof text);
        else
            ZRK_FormatFileCount(v->value, text, sizeof text);
        // SetBarColors left the outline colour in the pen, which would otherwise colour the text.
        p->setPen(Qt::black);
        p->drawText(x0 + 24, baseline, Text(text));
        // Prints the true share without percentCorrection, so a slice widened from 0.5 to 1
        // percent is still listed with 0.5.
        ZRK_FormatPercent(v->percent, text, sizeof text);
        p->drawText(x0 + 84, baseline, "-  " + Text(text));
        ZRK_BuildShortName(v->name, 24, text, sizeof text);
        p->drawText(x0 + 146, baseline, "-  " + Text(text));
        y += int(kLegendRow);
        baseline += int(kLegendRow);
    }
    return 1;
}
