#pragma once
// The header fields of a report (its results object: totals, times,
// rates), each under a readable label and with sizes and durations as
// texts. mode 1 adds "Copy", which puts the rows on the clipboard as
// tab-separated lines. GUI thread only.
#include "dialogs/ZRK_InfoDlg.h"

class ZRK_ReportInfoDlg : public ZRK_InfoDlg
{
    Q_OBJECT

  public:
    ZRK_ReportInfoDlg(QWidget* parent, const char* title, int mode);

    // Shows the fields of results; 0 without an object.
    int FillDialog(ZRK_ConfigObj* results);
    // The rows as "label\tvalue\n" lines.
    QString GetText() const;

  protected:
    QString LabelOf(const char* name) const override;
    QString ValueOf(const char* name, const char* value) const override;
};
