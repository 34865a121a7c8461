#pragma once
// What the tests of vandrag share: the real window in the test's process
// (its event loop is the test's own), a scratch home for each test, trees of
// files made on disk, and the drivers of the dialogs a run opens.
#include "GuiTestKit.h"
#include "ZrkTestSupport.h"

#include "ZRK_ClsGui.h"
#include "results/ZRK_ClsResultsPane.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

class QLabel;
class QToolButton;
class QTreeView;
class QTreeWidget;
class ZRK_ClsControlPanel;
class ZRK_StatusIcon;

namespace dsktest
{

// The desktop window whose start modes return at once instead of running
// Qt's event loop: the test drives it with guitest::WaitFor and friends.
class Window : public ZRK_ClsGui
{
  public:
    using ZRK_ClsGui::ProcessShortcut;
    using ZRK_ClsGui::timerEvent;

  protected:
    int RunEventLoop(QApplication*) override { return 1; }
};

// The window's parts, found by their object names.
ZRK_ClsControlPanel* ControlPanel(ZRK_ClsGui* window);
// The results pane of the report shown.
ZRK_ClsResultsPane* ResultsPane(ZRK_ClsGui* window);
// A label of the status bar: "statusText", "spaceLabel", "filesLabel" or
// "messageLabel".
QLabel* StatusBarLabel(ZRK_ClsGui* window, const char* name);
ZRK_StatusIcon* StatusIcon(ZRK_ClsGui* window);
QToolButton* ProcessErrorsButton(ZRK_ClsGui* window);

// A scratch VANDRA_HOME for the test's lifetime. Unless firstStart, it
// holds the desktop's default configuration as a user has it after the
// first start (so no welcome dialog opens).
struct Home {
    explicit Home(bool firstStart = false);
    zrktest::ScratchDir dir;
    zrktest::HomeScope scope{dir.Path()};
    std::string Path() const { return dir.Path(); }
    // The user configuration file of the desktop program.
    std::string UserConfigFile() const { return dir.Path() + "/vandrag_user.qzc"; }
};

// Runs the window as main does with the words after the program name;
// *result gets what Run returned.
std::unique_ptr<Window> Start(std::initializer_list<const char*> words, int* result = nullptr);

// files files in dirs folders under <home>/name, with a few extensions and
// sizes (sparse); returns the folder.
std::string MakeTree(const std::string& name, uint32_t files, uint32_t dirs);

// Sets the inputs of the profile of that name to the given folders.
void SetInputs(ZRK_ClsGui* window, const char* profile, std::initializer_list<std::string> folders);
// Makes the profile of that name walk slowly (the low performance mode), so
// that a test sees the run while it goes.
void MakeSlow(ZRK_ClsGui* window, const char* profile);

// Clicks "Classify" of the classification dialog that the next action opens
// (and sets *accepted then, when given).
void AcceptClassifyDialog(std::shared_ptr<bool> accepted = nullptr);
// Runs the selected profile through the Classify action and its dialog and
// waits for the end of that run: the window still shows the end of an
// earlier run until the action's start, which comes from the event loop, so
// the wait begins once the dialog was accepted. true when the run ended.
bool ClassifyToEnd(ZRK_ClsGui* window, int timeoutMs = guitest::kPatienceMs);
// Runs the default profile over tree slowly (MakeSlow) through the Classify
// action and its dialog; 1 once the run is on.
bool StartSlowRun(ZRK_ClsGui* window, const std::string& tree);
// Waits until the window's run has ended (at most timeoutMs).
bool WaitForRunEnd(ZRK_ClsGui* window, int timeoutMs = 60000);
// Waits until a run the window started by itself has come to its end (a
// short run may start and end between two looks).
bool WaitForRunDone(ZRK_ClsGui* window, int timeoutMs = 60000);

// The rows of a tree (a tree widget, or the results tree over its model):
// column 1 text -> column 2 number.
std::vector<std::pair<std::string, uint64_t>> Rows(QTreeView* tree);

// Runs a program with those arguments (no shell) in the test's
// environment and waits for it; its exit code (-1 when it could not run or
// died of a signal) and what it wrote to standard output.
int RunProgram(const std::vector<std::string>& argv, std::string* output);

// The profiles of a user configuration with their inputs, "name:input;input|
// name:..." in list order.
std::string ProfilesOf(ZRK_ClsConfigUser* userConfig);
// The same of the window's live configuration.
std::string LiveProfiles(ZRK_ClsGui* window);

// The saved user configuration of the home, read afresh.
struct SavedConfig {
    SavedConfig();
    WPQ_Config config;
    ZRK_ConfigObj options{"CommandLine"};
    ZRK_ClsConfigUser user{&config, &options};
    int loaded = 0;
    // "name:input;input|name:..." in list order.
    std::string Profiles();
};

} // namespace dsktest
