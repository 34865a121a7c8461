#pragma once
// Which report labels of a report view count in an analysis: their check
// boxes are the Selected flags of the view's label entries
// (ZRK_ClsEntriesDlg says how the dialog behaves).
#include "reports/ZRK_ClsEntriesDlg.h"
#include "reports/ZRK_ClsLabelsView.h"

class ZRK_ClsLabelsDlg : public ZRK_ClsEntriesDlg<tagZRK_CLS_LABEL_INFO, ZRK_ClsLabelsView>
{
    Q_OBJECT

  public:
    ZRK_ClsLabelsDlg(QWidget* parent, ZRK_List<tagZRK_CLS_LABEL_INFO*>* labels);
};
