// The library's own dialogs behind the table that widgets ask
// (widgets/WPQ_WidgetDialogs.h), put in when libwpqg is loaded.
#include "dialogs/WPQ_ProgressRun.h"
#include "dialogs/ZRK_FileNavigatorDlg.h"
#include "dialogs/ZRK_InputDlg.h"
#include "widgets/WPQ_WidgetDialogs.h"

namespace
{

bool LibraryAskPath(QWidget* parent, const char* title, int directory, int local, char* path, uint32_t size)
{
    ZRK_InputDlg dialog(parent, title, directory, local);
    return dialog.exec() == QDialog::Accepted && dialog.GetInputValue(path, size, 1);
}

bool LibraryChooseInputs(QWidget* parent, WPQ_Config* config, WPQ_ConfigUser* userConfig, const char* title,
                         ZRK_List<uint32_t>* chosen)
{
    ZRK_FileNavigatorDlg dialog(parent, config, userConfig, title, "Select ", ":/images/select_16px.png");
    dialog.FillDialog();
    return dialog.exec() == QDialog::Accepted && dialog.GetSelectedInputs(chosen);
}

void LibraryFollowProgress(QWidget* parent, ZRK_ProgressObj* object)
{
    // The caller stops its object.
    WPQ_ProgressRun::Look look;
    look.tellCanceled = 0;
    look.stop = [] {};
    WPQ_ProgressRun::FollowProgress(parent, object, look);
}

// Runs when the library is loaded, before any widget can ask.
const bool g_installed = [] {
    WPQ_WidgetDialogs::Set({LibraryAskPath, LibraryChooseInputs, LibraryFollowProgress});
    return true;
}();

} // namespace
