// The main-window base as the two programs use it: the command line, the
// geometry kept in the user configuration, the message console fed by every
// thread, the Help menu's slots, the informing update check with its corner
// notification, the menus, toolbar and keys made from a window's tables, and
// one running copy per user.
#include "GuiTestKit.h"
#include "ZRK_Field.h"
#include "ZRK_Format.h"
#include "ZRK_Report.h"
#include "ZrkTestHttpServer.h"
#include "base/WPQ_ProductVersion.h"
#include "base/WPQ_Prompter.h"
#include "base/WPQ_ScreenFit.h"
#include "config/ZRK_ClsConfigUser.h"
#include "config/ZRK_KeyCommand.h"
#include "engine/WPQ_Product.h"
#include "update/WPQ_UpdateManager.h"
#include "widgets/ZRK_ClientLogView.h"
#include "window/WPQ_MainWindow.h"
#include "window/WPQ_MessageConsole.h"
#include "window/WPQ_SingleInstance.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>
#include <QtTest/QTest>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <ostream>
#include <set>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace
{

using A = WPQ_Action;

std::string Field(ZRK_ConfigObj& options, const char* name)
{
    ZRK_Field* field = nullptr;
    if (!options.GetFieldByName(name, &field)) return "<missing>";
    return field->GetValue() ? field->GetValue() : "";
}

// A derived window as the programs make one: its own user configuration,
// whose address the base keeps.
class TestWindow : public WPQ_MainWindow
{
  public:
    TestWindow() : WPQ_MainWindow(&userConfig), userConfig(&productConfig, &commandLine) {}
    int ErrorCallback(uint32_t level, const char* text) override
    {
        std::lock_guard<std::mutex> guard(lock);
        callbacks.emplace_back(level, text);
        return 1;
    }
    ZRK_ClsConfigUser userConfig;
    std::mutex lock;
    std::vector<std::pair<uint32_t, std::string>> callbacks;
};

} // namespace

TEST(MainWindow, CommandLineOptionsAsTheProgramsReadThem)
{
    struct Case {
        std::vector<const char*> args;
        int result;
        std::vector<std::pair<const char*, const char*>> fields;
    } cases[] = {
        {{"vandrac"}, 1, {{"host", "<missing>"}}},
        {{"vandrac", "-host", "a", "b", "-port", "2000"}, 1, {{"host", "a b"}, {"port", "2000"}}},
        {{"vandrac", "-user"}, 1, {{"user", ""}}},
        {{"vandrac", "first", "-host", "x"}, 0, {{"host", "<missing>"}}},
        {{"vandrac", "-user", "x", "-user", "y"}, 1, {{"user", "x y"}}},
        {{"vandrag", "-shell", "/tmp/a b.qzc"}, 1, {{"shell", "/tmp/a b.qzc"}}},
    };
    for (const Case& c : cases) {
        TestWindow window;
        std::vector<char*> argv;
        for (const char* a : c.args)
            argv.push_back(const_cast<char*>(a));
        EXPECT_EQ(window.ParseCommandLine(int(argv.size()), argv.data()), c.result) << c.args.size();
        for (auto [name, value] : c.fields)
            EXPECT_EQ(Field(window.commandLine, name), value) << name;
    }
    TestWindow window;
    std::string longWord(1040, 'x');
    const char* argv[] = {"vandrac", "-password", "secret", longWord.c_str()};
    EXPECT_EQ(window.ParseCommandLine(4, const_cast<char**>(argv)), 0) << "a value over 1039 characters is refused";
    EXPECT_EQ(Field(window.commandLine, "password"), "secret");
    tagZRK_ERROR_DESCR message;
    for (uint32_t i = 0; window.GetMessageLog()->CopyMessageByPos(i, &message, nullptr); ++i)
        EXPECT_EQ(std::string(message.text).find("secret"), std::string::npos) << "a value is never reported";
    EXPECT_EQ(window.messageCount.load(), 1u) << "the refusal was reported";
}

TEST(MainWindow, GeometryIsKeptAndStaysOnTheScreen)
{
    {
        TestWindow window;
        window.setMinimumSize(880, 620);
        window.setGeometry(100, 60, 900, 640);
        ASSERT_TRUE(window.SaveGeometry());
        EXPECT_EQ(std::string(window.userConfig.GetGuiGeometry()),
                  "100 60 900 640 0 " + std::to_string(WPQ_ScreenFit::ScalePercent(nullptr)) + " 0");
    }
    struct Case {
        const char* stored;
        int used, maximized;
        QRect expected;
    } cases[] = {
        {"100 60 900 640 0", 1, 0, QRect(100, 60, 900, 640)},
        {"100 60 900 640 1", 1, 1, QRect(100, 60, 900, 640)},
        // A screen that was larger (or another one, or of another scale)
        // before: kept on this one with room for the frame and title bar
        // (the stored place is the frame's).
        {"3000 2000 1000 700 0", 1, 0, QRect(350, 28, 1000, 700)},
        {"-50 -40 2000 1200 0", 1, 0, QRect(0, 0, 1350, 728)},
        // Nothing (or nonsense) stored: centred at the window's own size.
        {"", 0, 0, QRect(242, 57, 880, 620)},
        {"1 2 three 4 0", 0, 0, QRect(242, 57, 880, 620)},
        {"1 2 0 4 0", 0, 0, QRect(242, 57, 880, 620)},
    };
    for (const Case& c : cases) {
        TestWindow window;
        window.setMinimumSize(880, 620);
        window.userConfig.SetGuiGeometry(c.stored);
        int maximized = -1;
        EXPECT_EQ(window.SetupGeometry(qApp, &maximized), c.used) << c.stored;
        EXPECT_EQ(maximized, c.maximized) << c.stored;
        EXPECT_EQ(window.geometry(), c.expected) << c.stored;
    }
}

// Rectangles in the failures as the programs write them.
void PrintTo(const QRect& rect, std::ostream* out)
{
    *out << rect.x() << "," << rect.y() << " " << rect.width() << "x" << rect.height();
}

// A window stored at one scale and opened at another (QT_SCALE_FACTOR, a
// screen of another density): one that filled its screen fills it again,
// and none comes back smaller than its first size unless the user made it
// so at the scale it has now. The test's screen has 1366 x 768 logical
// pixels; the window's first size is 880 x 620, its least 520 x 300.
TEST(MainWindow, SizeAfterAChangeOfScale)
{
    const std::string now = std::to_string(WPQ_ScreenFit::ScalePercent(nullptr));
    const std::string other = now == "100" ? "200" : "100";
    struct Case {
        std::string stored;
        QRect expected;
    } cases[] = {
        // Filled a screen of 800 x 500 at twice the scale: fills this one.
        {"8 0 784 460 0 " + other + " 3", QRect(0, 0, 1350, 728)},
        {"8 0 784 300 0 " + other + " 1", QRect(0, 0, 1350, 620)},
        // Smaller than the first size at another scale: the first size.
        {"100 60 600 400 0 " + other + " 0", QRect(100, 60, 880, 620)},
        {"100 20 1000 700 0 " + other + " 0", QRect(100, 20, 1000, 700)},
        // At this scale (or stored before the scale was): as the user left it.
        {"8 0 784 460 0 " + now + " 3", QRect(8, 0, 784, 460)},
        {"100 60 600 400 0 " + now + " 0", QRect(100, 60, 600, 400)},
        {"100 60 600 400 0", QRect(100, 60, 600, 400)},
        // Nonsense: centred at the first size.
        {"100 60 600 400 0 -200 0", QRect(242, 57, 880, 620)},
        {"100 60 600 400 0 200", QRect(242, 57, 880, 620)},
    };
    for (const Case& c : cases) {
        TestWindow window;
        window.resize(880, 620);
        window.setMinimumSize(WPQ_MainWindow::kLeastSize);
        window.userConfig.SetGuiGeometry(c.stored.c_str());
        window.SetupGeometry(qApp, nullptr);
        EXPECT_EQ(window.geometry(), c.expected) << c.stored;
    }
    // What is stored says how the window lay on its screen.
    struct Saved {
        QRect geometry;
        const char* filled;
    } saved[] = {
        {QRect(0, 0, 1350, 728), "3"},
        {QRect(0, 0, 1340, 600), "1"},
        {QRect(100, 0, 900, 720), "2"},
        {QRect(100, 60, 880, 620), "0"},
    };
    for (const Saved& s : saved) {
        TestWindow window;
        window.setMinimumSize(WPQ_MainWindow::kLeastSize);
        window.setGeometry(s.geometry);
        ASSERT_TRUE(window.SaveGeometry());
        QRect normal;
        int scale = 0;
        ASSERT_TRUE(WPQ_MainWindow::ParseGeometry(window.userConfig.GetGuiGeometry(), &normal, nullptr, &scale));
        EXPECT_EQ(normal, s.geometry);
        EXPECT_EQ(std::to_string(scale), now);
        EXPECT_TRUE(QString(window.userConfig.GetGuiGeometry()).endsWith(QString(" ") + s.filled))
            << window.userConfig.GetGuiGeometry();
    }
}

namespace
{

// A window with tables of its own: each slot counts its runs.
class ActionWindow : public TestWindow
{
  public:
    void Start() { ++starts; }
    void Stop() { ++stops; }
    int FillPopupMenu(int popup, QMenu* menu) override
    {
        menu->addAction(QString("Popup %1").arg(popup));
        return 1;
    }
    int starts = 0;
    int stops = 0;
};

const WPQ_Action kMenu[] = {
    A::Entry("Start", "play_16px.png", WPQ_Slot(&ActionWindow::Start)),
    A::Separator(),
    A::Entry("Stop", nullptr, WPQ_Slot(&ActionWindow::Stop)),
    A::Entry("Not Built", nullptr, nullptr),
    A::Popup("More", nullptr, 7),
};
const WPQ_Action kButtons[] = {
    A::Button("Start", nullptr, WPQ_Slot(&ActionWindow::Start), "vandrag_32px.png", "play_16px.png", 58),
    A::Separator(),
    A::PopupButton("More", nullptr, 7, "chart_32px.png", "chart_16px.png", 56),
};
const WPQ_Action kKeys[] = {
    A::Key(ZRK_KEY_START, WPQ_Slot(&ActionWindow::Start)),
    A::Key(ZRK_KEY_STOP, WPQ_Slot(&ActionWindow::Stop)),
    A::Key(ZRK_KEY_SAVE, nullptr),
};

void Bind(ActionWindow* window, const std::vector<std::pair<const char*, uint32_t>>& bindings)
{
    ZRK_List<ZRK_KeyCommand*>* list = window->userConfig.GetKeyboardShortcuts();
    for (auto* item = list->GetHead(); item; item = item->GetNext())
        delete item->GetValue();
    list->Clear();
    for (const auto& [key, action] : bindings)
        list->AddItemToTail(new ZRK_KeyCommand(action, key), key);
}

int Press(ActionWindow* window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    return window->ProcessShortcut(&event);
}

} // namespace

// The tables of a window make its menus, toolbar and keys: an entry without
// a slot shows disabled, a popup's menu is the window's, a menu entry shows
// the key that runs its slot, and a key runs the slot of the action the
// first entry of that key in the user's list names.
TEST(MainWindow, ActionTablesMakeMenusToolbarAndKeys)
{
    ActionWindow window;
    window.SetKeyActions(kKeys);
    // F5 is taken by Start first: the second binding of F5 runs nothing and
    // is shown nowhere.
    Bind(&window, {{"F5", ZRK_KEY_START}, {"F5", ZRK_KEY_STOP}, {"Ctrl+S", ZRK_KEY_SAVE}, {"Ctrl+J", 7}});
    QMenu* menu = window.AddMenu("Run", kMenu);
    ASSERT_EQ(menu->actions().size(), 5);
    EXPECT_EQ(menu->actions()[0]->text(), "Start\tF5");
    EXPECT_TRUE(menu->actions()[1]->isSeparator());
    EXPECT_EQ(menu->actions()[2]->text(), "Stop");
    EXPECT_FALSE(menu->actions()[3]->isEnabled());
    ASSERT_NE(menu->actions()[4]->menu(), nullptr);
    EXPECT_EQ(menu->actions()[4]->menu()->actions()[0]->text(), "Popup 7");
    menu->actions()[2]->trigger();
    EXPECT_EQ(window.stops, 1);
    // The menu takes the keys as they are when it opens.
    Bind(&window, {{"F8", ZRK_KEY_STOP}});
    emit menu->aboutToShow();
    EXPECT_EQ(menu->actions()[0]->text(), "Start");
    EXPECT_EQ(menu->actions()[2]->text(), "Stop\tF8");
    EXPECT_EQ(window.MenuActionOf(WPQ_Slot(&ActionWindow::Stop)), menu->actions()[2]);

    Bind(&window, {{"F5", ZRK_KEY_START}, {"F5", ZRK_KEY_STOP}, {"Ctrl+S", ZRK_KEY_SAVE}, {"Ctrl+J", 7}});
    EXPECT_EQ(Press(&window, Qt::Key_F5), 1);
    EXPECT_EQ(Press(&window, Qt::Key_F5, Qt::KeypadModifier), 1);
    EXPECT_EQ(window.starts, 2);
    EXPECT_EQ(window.stops, 1);
    // Bound to an action without a slot, or to none of the table: taken,
    // nothing runs.
    EXPECT_EQ(Press(&window, Qt::Key_S, Qt::ControlModifier), 1);
    EXPECT_EQ(Press(&window, Qt::Key_J, Qt::ControlModifier), 1);
    // Not bound, or no key of its own: the focused widget's.
    EXPECT_EQ(Press(&window, Qt::Key_F6), 0);
    EXPECT_EQ(Press(&window, Qt::Key_unknown), 0);
    EXPECT_EQ(window.starts + window.stops, 3);
    EXPECT_EQ(window.GetActingKeys(), (std::vector<uint32_t>{ZRK_KEY_START, ZRK_KEY_STOP}));

    // The toolbar in its three layouts.
    ASSERT_EQ(window.InitToolBar(kButtons), 1);
    QToolButton* start = window.ToolButtonOf(WPQ_Slot(&ActionWindow::Start));
    QToolButton* more = window.PopupButtonOf(7);
    ASSERT_TRUE(start && more);
    EXPECT_EQ(more->popupMode(), QToolButton::InstantPopup);
    struct Layout {
        Qt::ToolButtonStyle style;
        int icon, startWidth;
    } layouts[] = {
        {Qt::ToolButtonTextBesideIcon, 16, 0}, {Qt::ToolButtonIconOnly, 16, 0}, {Qt::ToolButtonTextUnderIcon, 32, 58}};
    for (const Layout& l : layouts) {
        window.SwitchLayout();
        EXPECT_EQ(window.GetToolBar()->toolButtonStyle(), l.style);
        EXPECT_EQ(window.GetToolBar()->iconSize(), QSize(l.icon, l.icon));
        EXPECT_EQ(start->minimumWidth(), l.startWidth);
    }
    start->defaultAction()->trigger();
    EXPECT_EQ(window.starts, 3);
    // A layout that does not exist is said and leaves the toolbar; the next
    // switch goes to the first.
    const uint32_t before = window.messageCount.load();
    EXPECT_EQ(window.InitLayout(5), 0);
    EXPECT_GT(window.messageCount.load(), before);
    EXPECT_EQ(window.GetToolBar()->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    window.SwitchLayout();
    EXPECT_EQ(window.GetLayout(), 0u);
}

TEST(MainWindowConcurrency, TheConsoleGetsEveryMessageOfEveryThread)
{
    TestWindow window;
    window.userConfig.SetMaxLogMessage(5000);
    window.SetupGeometry(qApp, nullptr);
    window.ViewMessageConsole();
    const int threads = 4, each = 250;
    std::atomic<int> running{threads};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([t, &running] {
            for (int i = 0; i < each; ++i)
                ZRK_GetReportFunction(__FILE__, __LINE__)(i % 5 == 0 ? ZRK_LEVEL_ERROR : ZRK_LEVEL_WARNING,
                                                          "thread %d message %d", t, i);
            ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_INFO, "thread %d done", t);
            --running;
        });
    // The GUI thread keeps serving its events while the threads report.
    ASSERT_TRUE(guitest::WaitFor([&] { return running == 0; }, 20000));
    for (auto& worker : workers)
        worker.join();
    ZRK_ClientLogView* view = window.GetMessageConsole()->GetView();
    auto callbackCount = [&] {
        std::lock_guard<std::mutex> guard(window.lock);
        return window.callbacks.size();
    };
    // The console may show a message a moment before the window's callback
    // had it: the hand-over that brings it is then still queued.
    ASSERT_TRUE(guitest::WaitFor(
        [&] { return view->topLevelItemCount() == threads * each + threads && callbackCount() == threads * each; },
        5000))
        << view->topLevelItemCount() << " rows, " << callbackCount() << " callbacks";
    EXPECT_EQ(window.messageCount.load(), uint32_t(threads * each)) << "warnings and errors are counted";
    std::set<QString> texts;
    for (int i = 0; i < view->topLevelItemCount(); ++i)
        texts.insert(view->topLevelItem(i)->text(2));
    EXPECT_EQ(texts.size(), size_t(threads * each + threads)) << "every message once";
    EXPECT_TRUE(texts.count("thread 3 message 249"));
    {
        std::lock_guard<std::mutex> guard(window.lock);
        EXPECT_EQ(window.callbacks.size(), size_t(threads * each)) << "each warning and error reaches the window";
        EXPECT_EQ(window.callbacks.front().first, uint32_t(ZRK_LEVEL_ERROR));
    }
    window.GetMessageConsole()->findChild<QCheckBox*>()->setChecked(true);
    EXPECT_EQ(window.consoleHold, 1) << "the console's choice is the window's hold flag";
    window.GetMessageConsole()->resize(720, 260);
    guitest::Shoot(window.GetMessageConsole(), "message_console");
}

TEST(MainWindow, HelpOpensTheInstalledDocsOrTheConfiguredAddresses)
{
    guitest::OpenerRecorder opener(guitest::ScratchFolder("help"));
    std::vector<WPQ_Prompt> asked;
    auto answerer = WPQ_Prompter::SetAnswerer([&](const WPQ_Prompt& p) {
        asked.push_back(p);
        return QMessageBox::Ok;
    });
    TestWindow window;
    window.OnlineHelp();
    std::string opened = opener.Next();
    EXPECT_NE(opened.find("/share/vandra/help/index.html\n"), std::string::npos) << opened;
    window.ReleaseNotes();
    EXPECT_NE(opener.Next().find("/share/vandra/help/release-notes.html\n"), std::string::npos);
    window.productConfig.SetOnlineHelpUrl("https://help.vandra.example/");
    window.OnlineHelp();
    EXPECT_EQ(opener.Next(), "https://help.vandra.example/\n");
    window.ProductWebPage();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, "No product web page is configured.");
    // Only web addresses are opened as such; anything else is not handed on.
    window.productConfig.SetProductPageUrl("file:///etc/shadow");
    window.ProductWebPage();
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_TRUE(opener.Nothing());

    window.AddHelpMenu();
    QMenu* help = window.menuBar()->findChildren<QMenu*>().value(0);
    ASSERT_NE(help, nullptr);
    QStringList entries;
    for (QAction* action : help->actions())
        if (!action->isSeparator()) entries << action->text();
    EXPECT_EQ(entries, (QStringList{"View Online Help ...", "View Release Notes ...", "View Product Web Page ...",
                                    "View Message Console ..."}));
    WPQ_Prompter::SetAnswerer(answerer);
}

TEST(MainWindowConcurrency, TheUpdateCheckOnlyInformsOfANewerRelease)
{
    zrktest::HttpServer server;
    server.Reply(200, "Version=11.9.17\nReleaseNotes=https://vandra.example/notes.html\n");
    guitest::OpenerRecorder opener(guitest::ScratchFolder("update"));
    TestWindow window;
    window.productConfig.SetUpdateServerName(server.Base().c_str());
    window.productConfig.SetUpdateResourceName("vandra/release.txt");
    window.InitNotificationStack();
    window.AddHelpMenu();
    window.resize(880, 200);
    window.show();
    ASSERT_EQ(window.DoCheckUpdates(), 1);
    // What the programs' timers do: wait until the check has left 11.
    ASSERT_TRUE(
        guitest::WaitFor([&] { return window.updateManager->GetProcessStatus() != ZRK_STATUS_RUNNING; }, 10000));
    ASSERT_EQ(window.updateManager->GetProcessStatus(), ZRK_STATUS_COMPLETED)
        << window.updateManager->GetStatusString();
    EXPECT_GT(window.updateInfo.GetAbsVersion(), ZRK_GetAbsVersion(WPQ_GetProductVersion()));
    EXPECT_EQ(window.updateInfo.GetOpCode(), 0u) << "no update command is ever carried";
    EXPECT_FALSE(window.updateButton->isVisible());
    ASSERT_TRUE(window.ShowUpdateNotification());
    EXPECT_TRUE(window.updateButton->isVisible());
    EXPECT_EQ(window.cornerStack->currentWidget(), window.updateButton);
    guitest::Shoot(&window, "main_window_update");
    window.updateManager->StopAll();
    delete window.updateManager;
    window.updateManager = nullptr;

    std::vector<WPQ_Prompt> asked;
    auto answerer = WPQ_Prompter::SetAnswerer([&](const WPQ_Prompt& p) {
        asked.push_back(p);
        return QMessageBox::Yes;
    });
    window.updateButton->click();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].text.indexOf("11.9.17 is available"), -1) << asked[0].text.toStdString();
    EXPECT_EQ(opener.Next(), "https://vandra.example/notes.html\n") << "only the release notes are opened";
    EXPECT_EQ(server.Paths(), std::vector<std::string>{"/vandra/release.txt"}) << "nothing else is fetched";
    WPQ_Prompter::SetAnswerer(answerer);

    TestWindow unconfigured;
    EXPECT_EQ(unconfigured.DoCheckUpdates(), 0);
    ASSERT_NE(unconfigured.updateManager, nullptr) << "the timer collects a check that did not start too";
    EXPECT_EQ(unconfigured.updateManager->GetProcessStatus(), ZRK_STATUS_FAILED);
}

TEST(MainWindowConcurrency, OneRunningCopyPerUserIsAskedToShowItself)
{
    std::string runtime = guitest::ScratchFolder("runtime");
    chmod(runtime.c_str(), 0700);
    std::string previous = getenv("XDG_RUNTIME_DIR");
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);

    WPQ_SingleInstance first("vandrac");
    QSignalSpy activated(&first, &WPQ_SingleInstance::Activated);
    EXPECT_EQ(first.GetSocketPath().toStdString(), runtime + "/vandrac.socket");
    ASSERT_EQ(first.Claim(), 0) << "the first copy runs";
    ASSERT_TRUE(first.IsServing());
    // The second copy is another process in real life: here another thread,
    // while this one serves the first copy's events.
    std::atomic<int> second{-1};
    std::thread starter([&] { second = WPQ_SingleInstance("vandrac").Claim(); });
    ASSERT_TRUE(guitest::WaitFor([&] { return second != -1; }, 10000));
    starter.join();
    EXPECT_EQ(second.load(), 1) << "the second copy learns that it should end";
    ASSERT_TRUE(guitest::WaitFor([&] { return activated.count() == 1; }));

    // Another program's name is its own.
    WPQ_SingleInstance other("vandrag");
    EXPECT_EQ(other.Claim(), 0);

    // A socket file left by a copy that crashed does not block the next one.
    std::string stale = runtime + "/vandras-gui.socket";
    std::ofstream(stale) << "left over";
    WPQ_SingleInstance next("vandras-gui");
    EXPECT_EQ(next.Claim(), 0);
    EXPECT_TRUE(next.IsServing());

    // A runtime folder others may enter is not used.
    chmod(runtime.c_str(), 0755);
    WPQ_SingleInstance careful("vandrac");
    EXPECT_EQ(careful.GetSocketPath().toStdString().rfind("/tmp/vandra-", 0), 0u)
        << careful.GetSocketPath().toStdString();
    chmod(runtime.c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", previous.c_str(), 1);
}
