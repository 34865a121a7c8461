#pragma once
// The share bars of the lists: a framed bar as wide as the share with the
// percentage written over it, on a picture of width x 14 logical pixels
// (sharp at the device pixel ratio of widget). GUI thread only.
#include <QPixmap>

#include <cstdint>

class QWidget;

QPixmap WPQ_PercentBar(double percent, int width, const QWidget* widget);

// The share of part in whole in per cent, as every bar draws it and every
// export of the rows writes it; 0 when either is 0. Any thread.
double WPQ_Share(uint64_t part, uint64_t whole);
