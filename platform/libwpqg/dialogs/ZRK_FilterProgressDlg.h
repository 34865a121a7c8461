#pragma once
// Modal progress of a category filter or chart classifier whose thread the
// caller has just started, over its ZRK_ViewClassifier interface (status and
// progress). Same polling and end rule as ZRK_ProgressDlg: exec returns only
// once the status has left 11 and, for a classifier that is a ZRK_ThreadObj,
// its ThreadFunc has returned.
//
// exec returns Accepted when the run completed (status 1 or 22): the filter
// was applied. Cancel (also Escape and the window's close button) returns
// Rejected with the status still 11, and the caller stops the classifier; a
// run that failed also returns Rejected. The classifier is borrowed and must
// outlive the dialog. GUI thread only.
#include "dialogs/ZRK_ProgressDlg.h"

class ZRK_ViewClassifier;

class ZRK_FilterProgressDlg : public ZRK_ProgressDlg
{
    Q_OBJECT

  public:
    ZRK_FilterProgressDlg(QWidget* parent, ZRK_ViewClassifier* classifier);

  protected:
    bool AcceptsEnd(uint32_t status) const override;
};
