#pragma once
// Windows that fit the screen they show on: a dialog larger than the
// screen's free area (a high-density screen of few logical pixels, a small
// laptop) becomes a page that scrolls inside a window that fits, its row of
// buttons kept below the page, always in sight; every window's frame, title
// bar included, is kept on the area; and a main window's size comes back
// whole across a change of scale. GUI thread only.
#include <QRect>

class QDialog;
class QLayoutItem;
class QScreen;
class QWidget;

namespace WPQ_ScreenFit
{

// What a window frame may add around its contents, at most: the title bar
// above and the borders (before the window is shown the frame is not known).
constexpr int kFrameTop = 32;
constexpr int kFrameSide = 8;

// The free area of the screen window is on (or would be on), in logical
// pixels; the primary screen's when it has none.
QRect AvailableArea(const QWidget* window);
// The place of a window of size (its contents) whose frame starts at
// topLeft, moved and cut so that the whole frame lies in area: the rectangle
// of the frame's top left corner and the contents' size.
QRect KeepInside(const QRect& wanted, const QRect& area);
// Fits dialog to its screen as it shows: when even its least size does not
// fit the free area, its contents go into a scrolling page, all but its
// row of buttons (ButtonRow), which stays below the page; a dialog smaller
// than its contents need grows to them; then its size is cut to the area
// and its frame moved into it. 1 when it had to scroll.
int FitDialog(QDialog* dialog);
// The same on a free area given (the screen's, for FitDialog).
int FitDialog(QDialog* dialog, const QRect& area);
// The row of buttons along the bottom of dialog's layout: the last item of
// it (spacers aside) when that is a button box or a row of buttons (push or
// tool buttons, with labels, boxes and fields beside them, but no list,
// text, group or page). Null when the layout ends otherwise. The item stays
// the layout's.
QLayoutItem* ButtonRow(QDialog* dialog);

// A main window's size across a change of scale (QT_SCALE_FACTOR, a
// screen of another density). Sizes are in logical pixels, which shrink on
// the screen as the scale grows: a window that filled a screen at twice the
// scale covers a quarter of it at the normal one.
//
// The scale of screen (or of the primary screen) in percent: 100 at one
// device pixel per logical pixel.
int ScalePercent(const QScreen* screen);
// The sides of area that a window of size (its contents) fills: as wide
// (kFillsWidth) or as high (kFillsHeight) as KeepInside lets a window on
// area be, give or take a frame's width.
enum : int { kFillsWidth = 1, kFillsHeight = 2 };
int FilledSides(const QSize& size, const QRect& area);
// The size a window stored at size (filling the sides filled of the area
// it was on) gets back. At the scale it was stored at: that size, as the
// user made it. At another scale: never smaller than defaultSize (the
// window's first size), and filling area on each side it filled then.
// KeepInside cuts the result to the area.
QSize RestoredSize(const QSize& stored, int filled, bool sameScale, const QSize& defaultSize, const QRect& area);

} // namespace WPQ_ScreenFit
