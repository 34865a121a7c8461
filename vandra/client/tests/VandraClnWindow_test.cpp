// The main window without a server: its views and status before the first
// connection, the command status texts, the toolbar layouts with their
// screenshots, the keyboard shortcuts and the -update option.
#include "ClnTestKit.h"
#include "config/ZRK_KeyCommand.h"
#include "update/WPQ_UpdatePackage.h"
#include "widgets/ZRK_StatusList.h"
#include "window/ZRK_ClsCmdView.h"
#include "window/ZRK_ClsMonitorsView.h"

#include <QAction>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>
#include <QtTest/QTest>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

// A new fixture is built for each test, but two windows started within one test share the same
// user configuration; the layout test relies on that.
class ClnWindowTest : public ::testing::Test
{
  protected:
    clntest::Scratch m_scratch;
    // Nothing listens here: the window stays disconnected.
    clntest::EnvScope m_socket{"VANDRA_SOCKET", "/nonexistent/vandras.sock"};
};

} // namespace

TEST_F(ClnWindowTest, BeforeTheFirstConnectionEverythingIsEmpty)
{
    // Host and port are passed as options, yet the status text checked below still asks the user
    // to press Connect.
    auto window = clntest::StartWindow({"-host", "127.0.0.1", "-port", "1"});
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), "Vandra Client");
    EXPECT_EQ(window->minimumSize(), QSize(880, 620));
    for (int i = 0; i < clntest::StatusTree(&*window)->topLevelItemCount(); ++i)
        EXPECT_EQ(clntest::StatusTree(&*window)->topLevelItem(i)->text(2), "") << i;
    // The loop above would pass on a tree with no rows, so the number of rows is checked too.
    EXPECT_EQ(clntest::StatusTree(&*window)->topLevelItemCount(), 8);
    EXPECT_EQ(clntest::CommandView(&*window)->topLevelItemCount(), 0);
    EXPECT_EQ(clntest::StatusText(window.get()), "Press the 'Connect' button to connect to Vandra Server");
    // Not connected: the actions say so and do nothing.
    guitest::PromptRecorder prompts;
    window->AdvancedOptions();
    window->ClearServerDebugLog();
    EXPECT_EQ(window->GetLastDebugMessageId(), 0xFFFFFFFFu);
    // Three calls, one prompt: only one of them speaks and the others return silently. The
    // assertion also guards the index on the next line.
    ASSERT_EQ(prompts.Texts().size(), 1u);
    EXPECT_EQ(prompts.Texts()[0], "The Vandra Client GUI application is not connected.\nPress the 'Connect' button "
                                  "to connect to a server.");
}

TEST_F(ClnWindowTest, CommandStatusTextsAndIcons)
{
    struct Case {
        uint32_t code;
        const char* text;
        const char* icon;
    };
    // Code 13 lies between the known 12 and 14 and stands for the unknown ones: it gets a text of
    // its own but shares the icon of Idle. Codes 17 and 22 share the warning icon, 0 and 24 the
    // error icon.
    const Case cases[] = {
        {0, "Failed", "cls_errors_48px.png"},     {1, "Completed", "cls_ready_48px.png"},
        {10, "Idle", "cls_command_48px.png"},     {11, "Running", "cls_task_48px.png"},
        {12, "Paused", "cls_paused_48px.png"},    {14, "Pending", "cls_pending_48px.png"},
        {17, "Canceled", "cls_warning_48px.png"}, {22, "Completed With Errors", "cls_warning_48px.png"},
        {24, "Aborted", "cls_errors_48px.png"},   {13, "Invalid Command Status", "cls_command_48px.png"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(ZRK_VandraCln::GetCommandStatusText(c.code), c.text) << c.code;
        EXPECT_STREQ(ZRK_VandraCln::GetCommandStatusIcon(c.code), c.icon) << c.code;
    }
}

namespace
{

// The user's shortcut list replaced by bindings (key text, action).
void BindKeys(ZRK_VandraCln* window, const std::vector<std::pair<const char*, uint32_t>>& bindings)
{
    ZRK_List<ZRK_KeyCommand*>* list = window->GetClientConfig()->GetKeyboardShortcuts();
    // The list holds pointers, so the objects are deleted while the items leading to them can
    // still be walked, and only then is the list cleared.
    for (auto* item = list->GetHead(); item; item = item->GetNext())
        delete item->GetValue();
    list->Clear();
    // Bindings are added at the tail to keep the order given, which matters when one key occurs
    // twice. The new objects stay in the window's list; a later call of BindKeys deletes them.
    for (const auto& [key, action] : bindings) {
        auto* shortcut = new ZRK_KeyCommand(action, key);
        uint32_t id = 0;
        list->AddItemToTail(shortcut, shortcut->GetName(), &id);
    }
}

// Finds a button by its action's text. An unknown text records a failure and gives null; callers
// use the result unchecked, so the text must be one on the tool bar.
QToolButton* ToolButton(ZRK_VandraCln* window, const QString& text)
{
    for (QAction* action : clntest::ToolBar(&*window)->actions())
        if (action->text() == text)
            return qobject_cast<QToolButton*>(clntest::ToolBar(&*window)->widgetForAction(action));
    ADD_FAILURE() << "no tool button " << text.toStdString();
    return nullptr;
}

} // namespace

TEST_F(ClnWindowTest, LayoutsCycleAndSetTheButtons)
{
    auto window = clntest::StartWindow({});
    ASSERT_TRUE(window);
    EXPECT_EQ(window->GetLayoutId(), 0u);
    EXPECT_EQ(clntest::ToolBar(&*window)->iconSize(), QSize(32, 32));
    EXPECT_EQ(clntest::ToolBar(&*window)->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    for (const char* text :
         {"Classify", "Server", "Network", "Wizard", "Add", "Reports", "Jobs", "Options", "Layouts", "Help"})
        EXPECT_EQ(ToolButton(window.get(), text)->minimumWidth(), 56) << text;
    EXPECT_EQ(ToolButton(window.get(), "Delete")->minimumWidth(), 58);
    EXPECT_EQ(ToolButton(window.get(), "Connect")->minimumWidth(), 58);
    // The switches go 0, 1, 2 and back to 0.
    window->SwitchLayout();
    EXPECT_EQ(window->GetLayoutId(), 1u);
    EXPECT_EQ(clntest::ToolBar(&*window)->iconSize(), QSize(16, 16));
    EXPECT_EQ(clntest::ToolBar(&*window)->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    // Layout 1 must take back the minimum widths layout 0 set: Connect goes from 58 to 0.
    EXPECT_EQ(ToolButton(window.get(), "Connect")->minimumWidth(), 0);
    window->SwitchLayout();
    EXPECT_EQ(clntest::ToolBar(&*window)->toolButtonStyle(), Qt::ToolButtonIconOnly);
    window->SwitchLayout();
    EXPECT_EQ(window->GetLayoutId(), 0u);
    // A stored layout that does not exist: said, and the next switch gives 0.
    const uint32_t before = window->messageCount.load();
    // The call returns 0 and logs a message, but the id stays 7 until the next switch, which gives
    // 0 and not 8.
    EXPECT_EQ(window->InitLayout(7), 0);
    EXPECT_EQ(window->GetLayoutId(), 7u);
    EXPECT_GT(window->messageCount.load(), before);
    window->SwitchLayout();
    EXPECT_EQ(window->GetLayoutId(), 0u);
    // The layout is the user configuration's at exit.
    window->SwitchLayout();
    // The first window must be gone before the second starts, since it stores its layout, now 1,
    // as it ends. Assigning the new window directly would start it while the old one still lived.
    window.reset();
    window = clntest::StartWindow({});
    ASSERT_TRUE(window);
    EXPECT_EQ(window->GetLayoutId(), 1u);
}

TEST_F(ClnWindowTest, KeyboardShortcutsOfTheUserConfiguration)
{
    auto window = clntest::StartWindow({});
    ASSERT_TRUE(window);
    ZRK_ClsCmdView* list = clntest::CommandView(&*window);
    // Without a server nothing fills the list, so the test adds a row itself; the tree owns it.
    auto* row = new QTreeWidgetItem(list);
    row->setText(1, "Alpha");
    auto selectRow = [&] {
        list->setCurrentItem(row);
        row->setSelected(true);
    };
    // Ctrl+L switches the layout, also from the keypad; the first of two
    // entries of one key wins; a bound action that does nothing still
    // takes the key (the list never sees Escape then).
    BindKeys(
        window.get(),
        {{"Ctrl+L", ZRK_KEY_LAYOUT}, {"Ctrl+L", ZRK_KEY_OPTIONS}, {"Esc", ZRK_KEY_SAVE}, {"Ctrl+Q", ZRK_KEY_EXIT}});
    guitest::PromptRecorder prompts;
    // The key goes to the list, not the window, so this also covers the way from the list to the
    // window's shortcuts.
    QTest::keyClick(list, Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(window->GetLayoutId(), 1u);
    // The layout must move from 1 to 2, so the keypad modifier has to be ignored when keys are
    // compared.
    QTest::keyClick(list, Qt::Key_L, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_EQ(window->GetLayoutId(), 2u);
    EXPECT_TRUE(prompts.Texts().isEmpty()) << "the options were not opened";
    selectRow();
    QTest::keyClick(list, Qt::Key_Escape);
    EXPECT_TRUE(row->isSelected());
    // Unbound, Escape clears the list's selection.
    BindKeys(window.get(), {{"Ctrl+Q", ZRK_KEY_EXIT}});
    // The row is still selected from the step before, because the bound Escape never reached the
    // list.
    QTest::keyClick(list, Qt::Key_Escape);
    EXPECT_FALSE(row->isSelected());
    // Ctrl+Q closes the window.
    EXPECT_TRUE(window->isVisible());
    QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(ClnWindowTest, UpdateRemovesOnlyThePackageTheClientDownloaded)
{
    char folder[4096] = "";
    // The folder is asked of the package class itself, so the test puts its file where the client
    // looks for downloads.
    ASSERT_TRUE(WPQ_UpdatePackage::GetFolder(folder, sizeof folder));
    std::filesystem::create_directories(folder);
    const std::string package = std::string(folder) + "/vandra-11.9.17.deb";
    const std::string elsewhere = m_scratch.Path() + "/precious.txt";
    // Each temporary stream is closed at the end of its statement, so both files are complete
    // before a window starts.
    std::ofstream(package) << "package";
    std::ofstream(elsewhere) << "keep me";
    {
        // The recorder has to exist before the window, because the prompt comes while the window
        // starts.
        guitest::PromptRecorder prompts;
        auto window = clntest::StartWindow({"-update", package});
        ASSERT_TRUE(window);
        EXPECT_EQ(prompts.Texts(), QStringList({"Update Package Successfully Installed"}));
        EXPECT_FALSE(std::filesystem::exists(package));
    }
    // Two refusals with the same message: the first path exists but lies outside the download
    // folder, the second lies inside it but was removed by the run above.
    for (const std::string& path : {elsewhere, package}) {
        guitest::PromptRecorder prompts;
        auto window = clntest::StartWindow({"-update", path});
        ASSERT_TRUE(window);
        ASSERT_EQ(prompts.prompts.size(), 1u) << path;
        EXPECT_EQ(prompts.prompts[0].title, "Error") << path;
        EXPECT_TRUE(
            prompts.Texts()[0].startsWith("The update package " + QString::fromStdString(path) + " was not removed"))
            << prompts.Texts()[0].toStdString();
    }
    EXPECT_TRUE(std::filesystem::exists(elsewhere));
}

TEST_F(ClnWindowTest, ASecondClientRaisesTheFirstAndEnds)
{
    auto window = clntest::StartWindow({});
    ASSERT_TRUE(window);
    // Minimized first, so that being raised by the second client can be seen.
    window->showMinimized();
    ASSERT_TRUE(guitest::WaitFor([&] { return window->isMinimized(); }));
    const std::string file = window->GetClientConfig()->GetConfigFileName();
    const auto saved = std::filesystem::last_write_time(file);

    // Started as vandrac is (fork and exec, as the server kit starts vandras).
    pid_t second = fork();
    // The child only sets up its environment and output, then becomes the client. It must not
    // return into the test, or two processes would go on running it.
    if (second == 0) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        // The copies made by dup2 do not inherit the close-on-exec flag: outputs 1 and 2 stay open
        // in the client while the extra descriptor is closed.
        int null = open("/dev/null", O_RDWR | O_CLOEXEC);
        dup2(null, 1);
        dup2(null, 2);
        execl(VANDRAC_PROGRAM, VANDRAC_PROGRAM, static_cast<char*>(nullptr));
        // Reached only if exec failed. It ends without the test program's exit handlers, and 127
        // cannot be mistaken for the 1 expected below.
        _exit(127);
    }
    ASSERT_GT(second, 0);
    // The first answers from its own event loop.
    int status = 0;
    bool ended = false;
    // A blocking waitpid would stop the event loop the first client answers from, so the child is
    // polled. Once it has been reaped, another waitpid would fail; the flag therefore keeps the
    // result if the condition is evaluated again.
    ASSERT_TRUE(guitest::WaitFor([&] { return ended = ended || waitpid(second, &status, WNOHANG) == second; }, 20000));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_TRUE(guitest::WaitFor([&] { return !window->isMinimized(); }));
    EXPECT_TRUE(window->isVisible());
    // The second saved nothing.
    EXPECT_EQ(std::filesystem::last_write_time(file), saved);
}
