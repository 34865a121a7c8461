// The main window as a user sees it, connected to a server with a command
// that ran, a monitor and its messages: in the three toolbar layouts, with
// its menus, the command list's context menu and the waiting window of a
// slow request; at 1x, and at 2x in GuiScreenshots2x.vandrac.
#include "ClnTestKit.h"
#include "session/ZRK_ClnServerThread.h"
#include "widgets/ZRK_ClientLogView.h"
#include "window/ZRK_ClsCmdView.h"
#include "window/ZRK_ClsMonitorsView.h"

#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QtTest/QTest>

#include <chrono>
#include <thread>

namespace
{

class ClnScreensTest : public ::testing::Test
{
  protected:
    clntest::Scratch m_scratch;
};

} // namespace

TEST_F(ClnScreensTest, MainWindowInItsLayoutsAndMenus)
{
    std::string tree;
    auto server = clntest::StartServer([&](WPQ_Config&, ZRK_ClsConfigUser& user) {
        vandratest::AddCommand(&user, "Project Files", "/tmp");
        vandratest::AddCommand(&user, "Shared Documents", "/srv/share");
        ZRK_SpaceMon monitor;
        monitor.SetPath("/tmp");
        monitor.SetFrequency(1);
        ZRK_ConfigObj settings("SpaceMon");
        monitor.Serialize(&settings, 0);
        user.GetSpaceMonitors()->AddMonitorA(&settings);
    });
    tree = server->Base() + "/tree";
    vandratest::MakeTree(tree, 40);
    {
        // One command runs to its end before the window starts.
        auto admin = clntest::Admin(*server);
        ZRK_ClsCommand command;
        ASSERT_TRUE(admin->GetCommand("Project Files", &command));
        command.GetInputs()->Clear();
        command.AddInputDir(tree.c_str());
        ASSERT_TRUE(admin->SetCommand("Project Files", &command));
        uint32_t task = 0, status = 0;
        ASSERT_TRUE(admin->StartCommand("Project Files", 1, 0, &task));
        ASSERT_TRUE(vandratest::WaitFor(
            [&] { return admin->GetCommandStatus("Project Files", &status, &task) && status == 1; }, 20000));
    }
    clntest::EnvScope socket("VANDRA_SOCKET", server->LocalSocket());
    auto window = clntest::StartWindow({});
    ASSERT_TRUE(window);
    ASSERT_TRUE(clntest::WaitConnected(window.get()));
    ASSERT_TRUE(guitest::WaitFor([&] {
        return clntest::CommandView(&*window)->topLevelItemCount() == 3 &&
               clntest::MonitorsView(&*window)->topLevelItemCount() == 1 &&
               clntest::LogView(&*window)->topLevelItemCount() > 3 &&
               clntest::MonitorsView(&*window)->topLevelItem(0)->text(2) != "--";
    }));
    QTreeWidgetItem* ran = clntest::CommandView(&*window)->topLevelItem(1);
    EXPECT_EQ(ran->text(4), "Completed");
    EXPECT_TRUE(ran->text(3).startsWith("40 Files\n")) << ran->text(3).toStdString();
    EXPECT_NE(ran->text(2), "NA");

    for (uint32_t layout : {0u, 1u, 2u}) {
        window->InitLayout(layout);
        guitest::Shoot(window.get(), QString("vandrac_main_layout%1").arg(layout));
    }
    window->InitLayout(0);
    // The menus, one after the other.
    for (QAction* menu : window->menuBar()->actions()) {
        guitest::WhenOpened([menu](QWidget* popup) {
            guitest::Shoot(popup, "vandrac_menu_" + menu->text().toLower());
            popup->close();
        });
        menu->menu()->exec(window->mapToGlobal(QPoint(0, 0)));
    }
    guitest::WhenOpened([](QWidget* popup) {
        guitest::Shoot(popup, "vandrac_menu_command_list");
        popup->close();
    });
    window->ShowCommandMenu(clntest::CommandView(&*window)->mapToGlobal(QPoint(100, 60)));

    // About the server.
    guitest::WhenOpened([](QWidget* about) {
        guitest::Shoot(about, "vandrac_about_server");
        static_cast<QDialog*>(about)->accept();
    });
    window->AboutServer();

    // A request that takes a while: the window waits with its small window.
    bool shown = false;
    guitest::WhenOpened([&](QWidget* wait) {
        shown = true;
        guitest::Shoot(wait, "vandrac_please_wait");
    });
    EXPECT_EQ(window->ServerRequest([](ZRK_VandraInterface* server) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ZRK_ClnServerThread::kWaitShowMs + 800));
        return server->ResetTasksStatistics();
    }),
              1);
    EXPECT_TRUE(shown);

    // Disconnected: the status bar says why.
    ASSERT_EQ(server->Stop(), 0);
    ASSERT_TRUE(clntest::WaitDisconnected(window.get(), 5000));
    guitest::Shoot(window.get(), "vandrac_main_disconnected");
}
