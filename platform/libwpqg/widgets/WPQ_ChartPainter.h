#pragma once
// Paints one chart of a ZRK_ChartData into a rectangle: a frame with the
// title above and the footer below, a pie or horizontal bars, and the
// legend (colour, name, value as bytes or files, share). The display list is
// built here for as many entries as the height leaves room for, the rest
// summed into "Others". The same painting serves the screen, the clipboard
// picture and the printer. GUI thread only.
#include <QColor>
#include <QRect>

class QPainter;
class ZRK_ChartData;

namespace WPQ_ChartPainter
{
// 0 when the display list cannot be built (nothing but the frame is drawn).
int Paint(QPainter* painter, const QRect& area, ZRK_ChartData* chart, int bars);
// The colour of the n-th entry (grey for the "Others" rest).
QColor ColorOf(int n, const char* name = nullptr);
} // namespace WPQ_ChartPainter
