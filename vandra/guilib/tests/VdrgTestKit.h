#pragma once
// What the tests of the dialog library share: the configurations of the
// desktop program in a scratch home of the test's own, the saved image of a
// command, and the drivers of the classification dialog and its options.
#include "GuiTestKit.h"
#include "ZRK_ConfigObj.h"
#include "ZrkTestSupport.h"
#include "commands/ZRK_ClsCommand.h"
#include "config/WPQ_Config.h"
#include "config/ZRK_ClsConfigUser.h"
#include "dialogs/ZRK_ClsDlg.h"
#include "options/ZRK_ClsCommandDlg.h"

#include <QStringList>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QIcon;
class QImage;
class ZRK_PixmapFactory;
class ZRK_ProcessDlg;

namespace vdrgtest
{

// The product and user configurations of the desktop program, read (made
// with their defaults on first use) from a scratch home that is VANDRA_HOME
// while they live, so that a test may save and read them again.
struct Configs {
    Configs();
    zrktest::ScratchDir dir;
    zrktest::HomeScope scope{dir.Path()};
    WPQ_Config config;
    ZRK_ConfigObj options;
    ZRK_ClsConfigUser user{&config, &options};
    // The user configuration's first command ("Default Profile").
    ZRK_ClsCommand* Command();
};

// The command as the configuration files and messages hold it: equal images
// are equal commands.
std::vector<uint8_t> Image(ZRK_ClsCommand& command);

// Clicks "Options" of dialog and runs action on the options dialog once it
// shows; returns when the options dialog closed.
void WithOptions(ZRK_ClsDlg* dialog, const std::function<void(ZRK_ClsCommandDlg*)>& action);
// The page of that name, as its class.
template <class Page> Page* PageOf(ZRK_ClsCommandDlg* dialog, const char* name)
{
    return static_cast<Page*>(dialog->GetTab(name));
}
// Shows the page of that name as a click on its row does.
void ShowPage(ZRK_ClsCommandDlg* dialog, const char* name);
// Replaces the text of a line edit (or of a spin box's entry) by typing.
void Retype(QWidget* field, const QString& text);
// The texts a real reader of format kind finds in a report file, one a line
// (tests/report_text.py: html, csv, txt, xlsx, pdf, zip).
std::vector<std::string> ReadReport(const std::string& file, const char* kind);
// Runs dialog (already filled) and action on it once it shows, then
// accepts it; a generous time-out for a loaded machine.
void Drive(QDialog* dialog, const std::function<void()>& action);
// The process dialog that the next action opens: waits until the run has
// ended and the dialog shows its outcome, hands it to check (may be null),
// then closes it.
void WhenProcessEnds(const std::function<void(ZRK_ProcessDlg*)>& check = nullptr);
// The failed operations a process dialog lists ("View Errors ..."): every
// column of every row.
QStringList ProcessErrors(ZRK_ProcessDlg* process);
// Types path into the folder entry that the next action opens and accepts it.
void AnswerFolderEntry(const QString& path);
// The 16 px picture of an icon, in one pixel format, for comparing.
QImage IconImage(const QIcon& icon);
// The picture of the type of the file at path as factory gives it (the
// generic file's when it has none): what a file row must show.
QImage TypeIcon(ZRK_PixmapFactory* factory, const std::string& path);

} // namespace vdrgtest
