/*
 * Gives GUI tests a private environment, a real server and a real client window, and reads or
 * drives what they show. A test makes a Scratch, starts a server, puts its local socket in
 * VANDRA_SOCKET, then calls StartWindow and WaitConnected. ServerCommands, StateOf and InputsOf
 * ask the server over a login of their own, while ShownCommands, Counter and StatusText read the
 * window's widgets, so a test can compare the two sides. The environment belongs to the whole
 * process, so overlapping scopes have to end in the reverse order of their making.
 */
#include "ClnTestKit.h"

#include "dialogs/ZRK_ClsDlg.h"
#include "dialogs/ZRK_EntryDlg.h"
#include "report/ZRK_ClsReport.h"
#include "reports/ZRK_ClsResultsDlg.h"
#include "results/ZRK_ClsResultsPane.h"
#include "widgets/ZRK_ClientLogView.h"
#include "widgets/ZRK_InputsWidget.h"
#include "widgets/ZRK_StatusLabel.h"
#include "widgets/ZRK_StatusList.h"
#include "window/ZRK_ClsCmdView.h"
#include "window/ZRK_ClsMonitorsView.h"

#include <QToolBar>

#include <QLineEdit>
#include <QToolButton>

#include <QSocketNotifier>
#include <QStatusBar>
#include <QtTest/QTest>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

namespace clntest
{

namespace
{

const char* const kScratchVariables[] = {"VANDRA_HOME", "XDG_RUNTIME_DIR", "VANDRA_PASSWORD", "VANDRA_SOCKET"};

} // namespace

Scratch::Scratch()
{
    // The certificate every test server presents is made once, beside the
    // program's own home, before the test's scratch home takes its place.
    static const bool certificate = [] {
        vandratest::VandrasServer warm;
        return true;
    }();
    (void)certificate;
    // Read before the loop below unsets it. A Scratch made inside another one therefore gets its
    // folder below the outer one's home.
    const char* base = getenv("VANDRA_HOME");
    std::string templ = std::string(base ? base : "/tmp") + "/cln-XXXXXX";
    std::vector<char> buffer(templ.begin(), templ.end());
    // mkdtemp replaces the X characters in place, so it needs a writable buffer that ends in a
    // null byte.
    buffer.push_back(0);
    if (mkdtemp(buffer.data())) m_path = buffer.data();
    EXPECT_FALSE(m_path.empty());
    for (const char* name : kScratchVariables) {
        const char* value = getenv(name);
        // The "=" in front tells a variable that was set but empty ("=") from one that was not set
        // (""); a value abc is kept as "=abc".
        m_saved.emplace_back(name, value ? std::string("=") + value : std::string());
        unsetenv(name);
    }
    setenv("VANDRA_HOME", m_path.c_str(), 1);
    std::string runtime = m_path + "/runtime";
    mkdir(runtime.c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
}

Scratch::~Scratch()
{
    for (const auto& [name, value] : m_saved) {
        // An empty entry means the variable did not exist before; otherwise the + 1 below skips
        // the "=" marker.
        if (value.empty())
            unsetenv(name.c_str());
        else
            setenv(name.c_str(), value.c_str() + 1, 1);
    }
    // The overload with an error code does not throw on a file system error, which matters in a
    // destructor.
    std::error_code ignored;
    if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
}

EnvScope::EnvScope(const char* name, const std::string& value) : m_name(name)
{
    const char* old = getenv(name);
    m_had = old != nullptr;
    m_old = old ? old : "";
    setenv(name, value.c_str(), 1);
}

EnvScope::~EnvScope()
{
    if (m_had)
        setenv(m_name.c_str(), m_old.c_str(), 1);
    else
        unsetenv(m_name.c_str());
}

std::unique_ptr<vandratest::VandrasServer>
StartServer(const std::function<void(WPQ_Config&, ZRK_ClsConfigUser&)>& change)
{
    auto server = std::make_unique<vandratest::VandrasServer>();
    // The configuration has to be in the server's home before the start. The checks here record a
    // failure without stopping, so the caller gets a server object even when the start failed.
    EXPECT_TRUE(vandratest::WriteServerConfig(server->Home(), change));
    EXPECT_TRUE(server->StartReady(Launch(*server))) << server->Output();
    return server;
}

vandratest::VandrasLaunch Launch(const vandratest::VandrasServer& server)
{
    vandratest::VandrasLaunch launch;
    // Names the same socket path that tests later give the window, so that both sides meet there.
    launch.env.push_back("VANDRA_SOCKET=" + server.LocalSocket());
    return launch;
}

std::unique_ptr<ZRK_VandraCln> StartWindow(const std::vector<std::string>& args)
{
    auto window = std::make_unique<ZRK_VandraCln>();
    std::vector<std::string> words = {"vandrac"};
    words.insert(words.end(), args.begin(), args.end());
    // The pointers lead into the strings of words, so they are taken after the last insertion,
    // which could move the strings, and words has to live through the parsing.
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    window->ParseCommandLine(int(argv.size()), argv.data());
    if (!window->LoadConfiguration() || !window->StartGui(qApp)) {
        ADD_FAILURE() << "the window did not start";
        return nullptr;
    }
    return window;
}

void ConnectedWindowTest::SetUp()
{
    // The server comes first because its socket path is needed for the variable, and the variable
    // is set before the window that connects through it starts.
    m_server =
        StartServer([](WPQ_Config&, ZRK_ClsConfigUser& user) { vandratest::AddCommand(&user, "Alpha", "/tmp"); });
    m_socket = std::make_unique<EnvScope>("VANDRA_SOCKET", m_server->LocalSocket());
    m_window = StartWindow({});
    ASSERT_TRUE(m_window);
    ASSERT_TRUE(WaitConnected(m_window.get()));
}

bool WaitConnected(ZRK_VandraCln* window, int ms)
{
    return guitest::WaitFor([window] { return window->GetSession()->IsConnected() != 0; }, ms);
}

bool WaitDisconnected(ZRK_VandraCln* window, int ms)
{
    return guitest::WaitFor([window] { return window->GetSession()->IsConnected() == 0; }, ms);
}

QString StatusText(ZRK_VandraCln* window)
{
    auto* label = window->findChild<QLabel*>("statusTextLabel");
    // A missing label reads as empty text, so code that waits for a certain text can just look
    // again.
    return label ? label->text() : QString();
}

ZRK_ClsCmdView* CommandView(ZRK_VandraCln* window)
{
    return window->findChild<ZRK_ClsCmdView*>("commandView");
}

ZRK_ClsMonitorsView* MonitorsView(ZRK_VandraCln* window)
{
    return window->findChild<ZRK_ClsMonitorsView*>("monitorsView");
}

ZRK_ClientLogView* LogView(ZRK_VandraCln* window)
{
    return window->findChild<ZRK_ClientLogView*>("logView");
}

ZRK_StatusList* StatusTree(ZRK_VandraCln* window)
{
    return window->findChild<ZRK_StatusList*>("statusTree");
}

QToolBar* ToolBar(ZRK_VandraCln* window)
{
    return window->findChild<QToolBar*>();
}

// SIGSTOP halts the server process but leaves its sockets open, so the client meets silence and
// not a closed connection. A wait that runs out skips its block, and those fields of the result
// keep their initial values.
FrozenRead FreezeWhileOpen(pid_t server, ZRK_VandraCln* window, QWidget* dialog, ZRK_StatusLabel* line,
                           const std::function<void(const char*)>& shoot, int frozenMs)
{
    FrozenRead read;
    GuiProbe probe;
    QElapsedTimer clock;
    // Runs from just before the stop, so frozenMs is the whole frozen time: with 10000, and the
    // text seen at 3000, the later wait takes the remaining 7000. If the time is already used up,
    // that wait is 0.
    clock.start();
    EXPECT_EQ(kill(server, SIGSTOP), 0);
    const auto saysWait = [line] { return line->GetText().contains("is not responding"); };
    if (guitest::WaitFor(saysWait, ZRK_ClnSession::kSlowPollMs + 4000)) {
        read.frozenShownMs = clock.elapsed();
        read.dialogFrozen = line->GetText();
        read.barFrozen = StatusText(window);
        if (shoot) shoot("frozen");
    }
    // Past the poll's time-out the window has dropped the connection and
    // tries again; the dialog keeps waiting.
    QTest::qWait(int(std::max<qint64>(0, frozenMs - clock.elapsed())));
    read.openWhenThawed = dialog->isVisible();
    read.barWhenThawed = StatusText(window);
    // Nothing returns between the stop and this line, so the server goes on even when the waiting
    // text never appeared.
    EXPECT_EQ(kill(server, SIGCONT), 0);
    // Started anew so that resumedMs counts from the moment the server runs again.
    clock.restart();
    // The dialog's line and the session are two separate signs of recovery, and both have to hold.
    if (guitest::WaitFor([&] { return !saysWait() && window->GetSession()->IsResponding(); }, 15000)) {
        read.resumedMs = clock.elapsed();
        read.dialogAfter = line->GetText();
        // The window's next poll shows it connected (at most a second on).
        guitest::WaitFor([&] { return StatusText(window).startsWith("Connected To: "); }, 3000);
        read.barAfter = StatusText(window);
        if (shoot) shoot("resumed");
    }
    read.longestGuiWait = probe.Longest();
    return read;
}

QString Counter(ZRK_VandraCln* window, const QString& label)
{
    ZRK_StatusList* tree = StatusTree(window);
    // Column 1 holds the label and column 2 the value. A missing tree skips the loop and ends in
    // the same failure as a missing row.
    for (int i = 0; tree && i < tree->topLevelItemCount(); ++i)
        if (tree->topLevelItem(i)->text(1) == label) return tree->topLevelItem(i)->text(2);
    ADD_FAILURE() << "no status row " << label.toStdString();
    return QString();
}

std::vector<std::string> TcpArgs(const vandratest::VandrasServer& server)
{
    // No password is passed here; a window that needs one can get it through VANDRA_PASSWORD, as
    // WindowTest::OpenWindow does.
    return {"-host", "127.0.0.1", "-port", std::to_string(server.Port()), "-user", vandratest::kAdmin};
}

std::unique_ptr<ZRK_VandraInterface> Admin(const vandratest::VandrasServer& server)
{
    auto client = vandratest::LoginClient(server.Port());
    // Records the failure together with the server's output and still returns null, so callers
    // test the pointer before using it.
    EXPECT_TRUE(client != nullptr) << server.Output();
    return client;
}

std::vector<std::string> ServerCommands(const vandratest::VandrasServer& server)
{
    std::vector<std::string> names;
    auto admin = Admin(server);
    ZRK_List<uint32_t> list;
    // An empty result can mean no commands or a failed request; a failed login has already been
    // recorded by Admin.
    if (admin && admin->GetCommandInfoList(&list))
        for (auto* item = list.GetHead(); item; item = item->GetNext())
            names.push_back(item->GetName());
    return names;
}

std::vector<std::string> ShownCommands(ZRK_VandraCln* window)
{
    std::vector<std::string> names;
    for (int i = 0; i < clntest::CommandView(&*window)->topLevelItemCount(); ++i)
        names.push_back(clntest::CommandView(&*window)->topLevelItem(i)->text(1).toStdString());
    return names;
}

bool SelectCommands(ZRK_VandraCln* window, const std::vector<std::string>& names)
{
    QTreeWidget* list = clntest::CommandView(&*window);
    list->clearSelection();
    bool first = true;
    for (const std::string& name : names) {
        QTreeWidgetItem* row = nullptr;
        for (int i = 0; i < list->topLevelItemCount() && !row; ++i)
            if (list->topLevelItem(i)->text(1).toStdString() == name) row = list->topLevelItem(i);
        // Stops at the first name without a row, leaving the rows found before it selected.
        if (!row) return false;
        // Only the first row is made current: in an extended selection, making a row current also
        // selects it alone and would drop the rows chosen before.
        if (first) list->setCurrentItem(row);
        row->setSelected(true);
        first = false;
    }
    return true;
}

void AnswerEntry(const QString& text)
{
    // The text is captured by value because the callback can run after this function has returned.
    guitest::WhenOpened([text](QWidget* w) {
        auto* entry = As<ZRK_EntryDlg>(w);
        if (!entry) return;
        entry->GetEntry(0)->setText(text);
        entry->accept();
    });
}

void AnswerClassification(const std::vector<std::pair<uint32_t, QString>>& inputs,
                          const std::function<void(ZRK_ClsDlg*)>& next)
{
    // The inputs go in first, so next sees them and can still change the dialog before the main
    // button is clicked.
    guitest::WhenOpened([inputs, next](QWidget* w) {
        auto* dialog = As<ZRK_ClsDlg>(w);
        if (!dialog) return;
        for (const auto& [kind, path] : inputs)
            dialog->GetInputsWidget()->AddInput(kind, path);
        if (next) next(dialog);
        dialog->GetMainButton()->click();
    });
}

CommandState StateOf(const vandratest::VandrasServer& server, const char* name)
{
    CommandState state;
    auto admin = Admin(server);
    ZRK_ConfigObj* rows = nullptr;
    state.known = admin && admin->GetCommandStatusFull(name, &state.status, &state.lastTaskId, &state.lastReportId,
                                                       &state.totalFiles, &state.errorCount, &state.perfMode, &rows);
    // The rows are not needed here. After a failed login the pointer is still null, and deleting
    // null does nothing.
    delete rows;
    return state;
}

std::vector<std::string> InputsOf(const vandratest::VandrasServer& server, const char* name)
{
    std::vector<std::string> inputs;
    ZRK_ClsCommand command;
    auto admin = Admin(server);
    if (admin && admin->GetCommand(name, &command))
        for (auto* item = command.GetInputs()->GetHead(); item; item = item->GetNext())
            inputs.push_back(std::to_string(item->GetValue()) + ":" + item->GetName());
    return inputs;
}

PollsHeld::PollsHeld(ZRK_VandraCln* window) : m_window(window)
{
    // A filter on the application sees events before their receivers do, so the window's polls can
    // be held without changing the window. The window has to outlive this object, which keeps a
    // plain pointer to it.
    QApplication::instance()->installEventFilter(this);
}

PollsHeld::~PollsHeld()
{
    QApplication::instance()->removeEventFilter(this);
}

bool PollsHeld::eventFilter(QObject* watched, QEvent* event)
{
    // Only timers of the window object itself are swallowed; those of dialogs and other objects go
    // on.
    if (event->type() == QEvent::Timer && watched == m_window) return true;
    // Swallowing the event leaves the socket's data unread, so an enabled notifier would fire
    // again at once and keep the event loop busy.
    if (event->type() == QEvent::SockAct && watched->parent() == m_window->GetSession()) {
        // Off until the session turns it on again after its next request.
        if (auto* watch = qobject_cast<QSocketNotifier*>(watched)) watch->setEnabled(false);
        return true;
    }
    return false;
}

ResultsCloser::ResultsCloser()
{
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
        // A modal dialog runs its own event loop, in which this timer still fires, so the dialog
        // can be closed while the code that opened it is blocked.
        auto* dialog = qobject_cast<ZRK_ClsResultsDlg*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        // The file count is taken before reject, while the dialog and its report are still there.
        reportFiles.push_back(dialog->GetPane()->GetReport()->GetTotalFiles());
        dialog->reject();
    });
    m_timer.start(50);
}

} // namespace clntest
