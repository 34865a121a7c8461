/*
 * Turns the shared entries dialog into the one for disks and directories by giving it the borrowed
 * input list and fixed texts.
 */
#include "reports/ZRK_ClsInputsDlg.h"

namespace
{

// Filled by position: all members are const char*, so a swapped pair would still compile.
const ZRK_ClsEntriesTexts kInputsTexts = {"Select Disks and Directories to Analyze",
                                          "Disks and Directories",
                                          "folder_16px.png",
                                          "Select Item",
                                          "Unselect Item",
                                          "Select All Items",
                                          "Unselect All Items",
                                          "At least one disk or directory should be selected."};

} // namespace

ZRK_ClsInputsDlg::ZRK_ClsInputsDlg(QWidget* parent, ZRK_List<tagZRK_CLS_INPUT_INFO*>* inputs)
    : ZRK_ClsEntriesDlg(parent, inputs, kInputsTexts)
{
}
