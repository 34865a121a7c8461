/*
 * Drives the real window inside the test's process: it saves a configuration, starts the window,
 * edits a profile, triggers the Classify action and polls the window until the run changes state.
 * The helpers meet in the VANDRA_HOME folder, where Home saves the configuration, MakeTree puts
 * its files and SavedConfig reads the result back. The dialog's handler has to be armed before the
 * action that opens the dialog.
 */
#include "DskTestKit.h"

#include "ZRK_ClsControlPanel.h"
#include "ZRK_ProcessStatus.h"
#include "commands/ZRK_ClsCommand.h"
#include "dialogs/ZRK_ClsDlg.h"
#include "results/ZRK_ClsResultsPane.h"
#include "widgets/ZRK_StatusIcon.h"

#include <QAction>
#include <QApplication>
#include <QToolButton>
#include <QTreeWidget>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

namespace dsktest
{

Home::Home(bool firstStart)
{
    if (firstStart) return;
    WPQ_Config config;
    ZRK_ConfigObj options("CommandLine");
    ZRK_ClsConfigUser user(&config, &options);
    user.SetProgramOptions(ZRK_ClsGui::kGuiOptions, ZRK_ClsGui::kGuiOptionCount);
    EXPECT_TRUE(config.Init("vandrag") && config.LoadConfig() && user.Init(&config, nullptr) &&
                user.LoadConfig(&config));
    // Changing the flag in memory is not enough: the window started later loads its own copy, so
    // it must be saved.
    user.SetFirstStart(0);
    EXPECT_TRUE(user.SaveConfig());
}

std::unique_ptr<Window> Start(std::initializer_list<const char*> words, int* result)
{
    std::vector<std::string> args{"vandrag"};
    for (const char* word : words)
        args.emplace_back(word);
    // These pointers lead into the strings of args, so args must be complete first; a later growth
    // of the vector could move the strings and leave the pointers dangling.
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    auto window = std::make_unique<Window>();
    int ran = window->Run(qApp, int(args.size()), argv.data());
    if (result) *result = ran;
    return window;
}

std::string MakeTree(const std::string& name, uint32_t files, uint32_t dirs)
{
    static const char* const kExtensions[] = {"txt", "jpg", "pdf", "mp3", "cpp", "zip", "doc", "png", "log", ""};
    const std::string root = std::string(getenv("VANDRA_HOME")) + "/" + name;
    std::filesystem::remove_all(root);
    for (uint32_t d = 0; d < dirs; ++d)
        std::filesystem::create_directories(root + "/d" + std::to_string(d % 8) + "/s" + std::to_string(d));
    // All names and sizes follow from i, so equal arguments give equal trees. With 10 folders,
    // file 13 becomes d3/s3/f13.mp3 with 100 + 102947 % 50000 = 3047 bytes. Each tenth file has
    // neither extension nor dot.
    for (uint32_t i = 0; i < files; ++i) {
        const uint32_t d = i % (dirs ? dirs : 1);
        const char* ext = kExtensions[i % (sizeof kExtensions / sizeof kExtensions[0])];
        std::string path = dirs ? root + "/d" + std::to_string(d % 8) + "/s" + std::to_string(d) : root;
        path += "/f" + std::to_string(i) + (*ext ? std::string(".") + ext : std::string());
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        EXPECT_GE(fd, 0) << path;
        if (fd < 0) continue;
        EXPECT_EQ(ftruncate(fd, off_t(100 + (i * 7919) % 50000)), 0);
        close(fd);
    }
    return root;
}

void SetInputs(ZRK_ClsGui* window, const char* profile, std::initializer_list<std::string> folders)
{
    ZRK_ClsCommand* command = nullptr;
    // A failed ASSERT leaves only this helper, not the test that called it, so the test runs on
    // with the old inputs.
    ASSERT_TRUE(window->GetClsUserConfig()->GetCommand(profile, &command) && command) << profile;
    command->GetInputs()->Clear();
    for (const std::string& folder : folders)
        command->GetInputs()->AddItemToTail(0, folder.c_str());
}

void MakeSlow(ZRK_ClsGui* window, const char* profile)
{
    ZRK_ClsCommand* command = nullptr;
    ASSERT_TRUE(window->GetClsUserConfig()->GetCommand(profile, &command) && command) << profile;
    command->SetPerfMode(2);
    command->SetDirScanThreads(1);
}

void AcceptClassifyDialog(std::shared_ptr<bool> accepted)
{
    guitest::WhenOpened([accepted](QWidget* top) {
        auto* dialog = qobject_cast<ZRK_ClsDlg*>(top);
        ASSERT_NE(dialog, nullptr) << "the classification dialog opened";
        dialog->GetMainButton()->click();
        // Set after click() returns, so a waiter that sees true knows the click was delivered. If
        // another window opened, the ASSERT above leaves the flag false and the waiter times out.
        if (accepted) *accepted = true;
    });
}

// Both waits get the full timeoutMs, so a call that fails may take up to twice as long.
bool ClassifyToEnd(ZRK_ClsGui* window, int timeoutMs)
{
    // Shared ownership keeps the flag alive for the handler even if this function has already
    // given up and returned.
    auto accepted = std::make_shared<bool>(false);
    AcceptClassifyDialog(accepted);
    window->GetClassifyAction()->trigger();
    // Once accepted, the run is on before the event loop comes back here:
    // what ends it then is this run's end.
    return guitest::WaitFor([&] { return *accepted && !window->IsRunActive(); }, timeoutMs) &&
           WaitForRunDone(window, timeoutMs);
}

bool StartSlowRun(ZRK_ClsGui* window, const std::string& tree)
{
    // Inputs and slow mode are set before the trigger so that the run starts with them. A quick
    // run could end between two looks and the wait below would miss it.
    SetInputs(window, ZRK_DEFAULT_PROFILE, {tree});
    MakeSlow(window, ZRK_DEFAULT_PROFILE);
    AcceptClassifyDialog();
    window->GetClassifyAction()->trigger();
    return guitest::WaitFor([window] { return window->IsRunActive() != 0; });
}

// Returns true at once when no run has started yet; WaitForRunDone tells that case apart.
bool WaitForRunEnd(ZRK_ClsGui* window, int timeoutMs)
{
    return guitest::WaitFor([window] { return !window->IsRunActive(); }, timeoutMs);
}

bool WaitForRunDone(ZRK_ClsGui* window, int timeoutMs)
{
    return guitest::WaitFor(
        [window] {
            // An idle status means no run has happened yet, so an inactive window alone does not
            // count as done.
            const uint32_t status = window->GetManager()->GetProcessStatus();
            return status != ZRK_STATUS_IDLE && status != ZRK_STATUS_RUNNING && !window->IsRunActive();
        },
        timeoutMs);
}

std::vector<std::pair<std::string, uint64_t>> Rows(QTreeView* tree)
{
    std::vector<std::pair<std::string, uint64_t>> rows;
    const QAbstractItemModel* model = tree->model();
    // Only top-level rows are read, and column 2 text that is not a plain number comes out as 0.
    for (int i = 0; i < model->rowCount(); ++i)
        rows.emplace_back(model->index(i, 1).data().toString().toStdString(), model->index(i, 2).data().toULongLong());
    return rows;
}

int RunProgram(const std::vector<std::string>& argv, std::string* output)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return -1;
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    // fork and exec rather than QProcess, whose child starts threads that
    // ThreadSanitizer refuses.
    pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFds[1], 1);
        close(pipeFds[0]);
        close(pipeFds[1]);
        execv(args[0], args.data());
        // _exit skips the exit handlers and buffered output copied from the test process. A
        // program that execv cannot start is therefore reported as exit code 127, while -1 stands
        // for a failed pipe or fork, or a death by signal.
        _exit(127);
    }
    // While this process holds a write end open, read never reports the end of the output and the
    // loop below would hang.
    close(pipeFds[1]);
    if (pid < 0) {
        close(pipeFds[0]);
        return -1;
    }
    std::string text;
    char buffer[4096];
    ssize_t n;
    // The pipe is drained before waitpid, since a child blocked on a full pipe would never exit.
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0) text.append(buffer, size_t(n));
    close(pipeFds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (output) *output = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

SavedConfig::SavedConfig()
{
    // The steps run in this order and stop at the first failure, so loaded is 1 only when all four
    // succeeded.
    loaded = config.Init("vandrag") && config.LoadConfig() && user.Init(&config, nullptr) && user.LoadConfig(&config);
}

std::string SavedConfig::Profiles()
{
    return ProfilesOf(&user);
}

std::string LiveProfiles(ZRK_ClsGui* window)
{
    return ProfilesOf(window->GetClsUserConfig());
}

std::string ProfilesOf(ZRK_ClsConfigUser* userConfig)
{
    std::string text;
    // Profile A with inputs /x and /y, then B with none, gives "A:/x;/y|B:"; the colon stays even
    // without inputs.
    for (auto* item = userConfig->GetCommandList()->GetHead(); item; item = item->GetNext()) {
        if (!text.empty()) text += "|";
        text += std::string(item->GetValue()->GetName()) + ":";
        for (auto* input = item->GetValue()->GetInputs()->GetHead(); input; input = input->GetNext())
            text += std::string(input->GetName()) + (input->GetNext() ? ";" : "");
    }
    return text;
}

ZRK_ClsControlPanel* ControlPanel(ZRK_ClsGui* window)
{
    return window->findChild<ZRK_ClsControlPanel*>("controlPanel");
}

ZRK_ClsResultsPane* ResultsPane(ZRK_ClsGui* window)
{
    return window->findChild<ZRK_ClsResultsPane*>("resultsPane");
}

QLabel* StatusBarLabel(ZRK_ClsGui* window, const char* name)
{
    auto* label = window->findChild<QLabel*>(name);
    // A wrong name is recorded as a failure here, but null is still returned to the caller.
    EXPECT_TRUE(label) << name;
    return label;
}

ZRK_StatusIcon* StatusIcon(ZRK_ClsGui* window)
{
    return window->findChild<ZRK_StatusIcon*>("statusIcon");
}

QToolButton* ProcessErrorsButton(ZRK_ClsGui* window)
{
    return window->findChild<QToolButton*>("processErrorsButton");
}

} // namespace dsktest
