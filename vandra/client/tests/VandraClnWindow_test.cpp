// The main window without a server: its views and status before the first
// connection, the command status texts, the toolbar layouts with their
// screenshots, the keyboard shortcuts and the -update option.
#include "ClnTestKit.h"
#include "ZRK_ClsCmdView.h"
#include "ZRK_ClsMonitorsView.h"
#include "config/ZRK_KeyCommand.h"
#include "update/WPQ_UpdatePackage.h"
#include "widgets/ZRK_StatusList.h"

#include <QAction>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>
#include <QtTest/QTest>

#include <filesystem>
#include <fstream>

namespace
{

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
    auto window = clntest::StartWindow({"-host", "127.0.0.1", "-port", "1"});
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), "Vandra Client");
    EXPECT_EQ(window->minimumSize(), QSize(880, 620));
    for (int i = 0; i < window->statusTree->topLevelItemCount(); ++i)
        EXPECT_EQ(window->statusTree->topLevelItem(i)->text(2), "") << i;
    EXPECT_EQ(window->statusTree->topLevelItemCount(), 8);
    EXPECT_EQ(window->commandView->topLevelItemCount(), 0);
    EXPECT_EQ(clntest::StatusText(window.get()), "Press the 'Connect' button to connect to Vandra Server");
    // Not connected: the actions say so and do nothing.
    guitest::PromptRecorder prompts;
    window->AdvancedOptions();
    window->ClearServerDebugLog();
    EXPECT_EQ(window->lastDebugMessageId, 0xFFFFFFFFu);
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
    const Case cases[] = {
        {0, "Failed", "cls_errors_48px.png"},  {1, "Completed", "cls_ready_48px.png"},
        {10, "Idle", "cls_command_48px.png"},  {11, "Running", "cls_task_48px.png"},
        {12, "Paused", "cls_paused_48px.png"}, {14, "Pending", "cls_pending_48px.png"},
        {17, "Canceled", "cls_warning_48px.png"}, {22, "Completed With Errors", "cls_warning_48px.png"},
        {24, "Aborted", "cls_errors_48px.png"}, {13, "Invalid Command Status", "cls_command_48px.png"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(ZRK_VandraCln::GetCommandStatusText(c.code), c.text) << c.code;
        EXPECT_STREQ(ZRK_VandraCln::GetCommandStatusIcon(c.code), c.icon) << c.code;
    }
}
