#pragma once
// ZRK_ProgressDlg for objects that report their progress: the bar shows the
// percentage and a line the elapsed time. Same contract as ZRK_ProgressDlg.
#include "dialogs/ZRK_ProgressDlg.h"

class ZRK_ProgressDlgEx : public ZRK_ProgressDlg
{
    Q_OBJECT

  public:
    ZRK_ProgressDlgEx(QWidget* parent, ZRK_ProgressObj* object, int closeWhenDone = 1, int cancelable = 1);
};
