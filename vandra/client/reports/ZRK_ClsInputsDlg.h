#pragma once
// Which disks and directories (inputs) of a report view count in an
// analysis: their check boxes are the Selected flags of the view's input
// entries (ZRK_ClsEntriesDlg says how the dialog behaves).
#include "reports/ZRK_ClsEntriesDlg.h"
#include "reports/ZRK_ClsInputsView.h"

class ZRK_ClsInputsDlg : public ZRK_ClsEntriesDlg<tagZRK_CLS_INPUT_INFO, ZRK_ClsInputsView>
{
    Q_OBJECT

  public:
    ZRK_ClsInputsDlg(QWidget* parent, ZRK_List<tagZRK_CLS_INPUT_INFO*>* inputs);
};
