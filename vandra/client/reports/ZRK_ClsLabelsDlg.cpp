/*
 * Turns the shared entries dialog into the one for report labels; the template does the work on
 * the borrowed list.
 */
#include "reports/ZRK_ClsLabelsDlg.h"

namespace
{

// The order must follow ZRK_ClsEntriesTexts; the compiler cannot notice two exchanged strings.
const ZRK_ClsEntriesTexts kLabelsTexts = {"Select Report Labels to Analyze",
                                          "Report Labels",
                                          "profiles_16px.png",
                                          "Select Label",
                                          "Unselect Label",
                                          "Select All Labels",
                                          "Unselect All Labels",
                                          "At least one report label should be selected."};

} // namespace

ZRK_ClsLabelsDlg::ZRK_ClsLabelsDlg(QWidget* parent, ZRK_List<tagZRK_CLS_LABEL_INFO*>* labels)
    : ZRK_ClsEntriesDlg(parent, labels, kLabelsTexts)
{
}
