#pragma once
// Windows that fit the screen they show on: a dialog larger than the
// screen's free area (a high-density screen of few logical pixels, a small
// laptop) becomes a page that scrolls inside a window that fits, and every
// window's frame, title bar included, is kept on the area. GUI thread only.
#include <QRect>

class QDialog;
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
// fit the free area, its contents go into a scrolling page; a dialog
// smaller than its contents need grows to them; then its size is cut to
// the area and its frame moved into it. 1 when it had to scroll.
int FitDialog(QDialog* dialog);

} // namespace WPQ_ScreenFit
