#pragma once
// The share bars of the lists: a framed bar as wide as the share with the
// percentage written over it, on a picture of width x 14 logical pixels
// (sharp at the device pixel ratio of widget). GUI thread only.
#include <QPixmap>

class QWidget;

QPixmap WPQ_PercentBar(double percent, int width, const QWidget* widget);
