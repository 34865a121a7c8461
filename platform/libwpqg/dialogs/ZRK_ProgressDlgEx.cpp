/*
 * Switches on the base dialog's percentage and elapsed time once it is built.
 */
#include "dialogs/ZRK_ProgressDlgEx.h"

ZRK_ProgressDlgEx::ZRK_ProgressDlgEx(QWidget* parent, ZRK_ProgressObj* object, int closeWhenDone, int cancelable)
    : ZRK_ProgressDlg(parent, object, closeWhenDone, cancelable)
{
    ShowPercent(true);
}
