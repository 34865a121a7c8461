#pragma once
// What the client's tests share: a scratch home for each test (its own
// VANDRA_HOME and private runtime folder, so that tests running at the same
// time share no configuration, pins or single-instance socket), real
// vandras servers, and the main window started as the program starts it.
#include "GuiTestKit.h"
#include "VandrasServer.h"
#include "VandrasTestKit.h"
#include "session/ZRK_ClnSession.h"
#include "window/ZRK_VandraCln.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>

#include <algorithm>

class QToolBar;
class ZRK_ClientLogView;
class ZRK_ClsCmdView;
class ZRK_ClsDlg;
class ZRK_ClsMonitorsView;
class ZRK_StatusLabel;
class ZRK_StatusList;

#include <memory>
#include <string>
#include <vector>

namespace clntest
{

// A scratch home for the test's lifetime: VANDRA_HOME and XDG_RUNTIME_DIR
// point into it, VANDRA_PASSWORD and VANDRA_SOCKET are unset; all restored
// and removed at the end.
class Scratch
{
  public:
    Scratch();
    ~Scratch();
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    const std::string& Path() const { return m_path; }

  private:
    std::string m_path;
    std::vector<std::pair<std::string, std::string>> m_saved;
};

// Sets an environment variable for the scope's lifetime.
class EnvScope
{
  public:
    EnvScope(const char* name, const std::string& value);
    ~EnvScope();
    EnvScope(const EnvScope&) = delete;
    EnvScope& operator=(const EnvScope&) = delete;

  private:
    std::string m_name, m_old;
    bool m_had;
};

// A started server: admin with kAdminPassword over TCP (signature mode), the
// local socket for the calling account. change may edit its configuration
// first.
std::unique_ptr<vandratest::VandrasServer>
StartServer(const std::function<void(WPQ_Config&, ZRK_ClsConfigUser&)>& change = {});

// How the tests start a server: its local socket in its own home, whatever
// VANDRA_SOCKET the test gives its client.
vandratest::VandrasLaunch Launch(const vandratest::VandrasServer& server);

// The window as vandrac makes it: the command line (words after the
// program's name), configuration, views, timer and the first connect. Null
// (with a test failure) when it does not start.
std::unique_ptr<ZRK_VandraCln> StartWindow(const std::vector<std::string>& args);

// Waits for the window to be connected, or not connected.
bool WaitConnected(ZRK_VandraCln* window, int ms = 10000);
bool WaitDisconnected(ZRK_VandraCln* window, int ms = 10000);
QString StatusText(ZRK_VandraCln* window);

// A window logged in over the local socket to a server of its own that
// holds one command, "Alpha" (/tmp), in a scratch home.
class ConnectedWindowTest : public ::testing::Test
{
  protected:
    void SetUp() override;

    Scratch m_scratch;
    std::unique_ptr<vandratest::VandrasServer> m_server;
    std::unique_ptr<EnvScope> m_socket;
    std::unique_ptr<ZRK_VandraCln> m_window;
};

// The window's views, found by their object names.
ZRK_ClsCmdView* CommandView(ZRK_VandraCln* window);
ZRK_ClsMonitorsView* MonitorsView(ZRK_VandraCln* window);
ZRK_ClientLogView* LogView(ZRK_VandraCln* window);
ZRK_StatusList* StatusTree(ZRK_VandraCln* window);
QToolBar* ToolBar(ZRK_VandraCln* window);
// The counter of the status tree's row label ("Commands", "Running" ...).
QString Counter(ZRK_VandraCln* window, const QString& label);

// The command line of a TCP login to server as admin (the password comes
// from VANDRA_PASSWORD, set by the caller).
std::vector<std::string> TcpArgs(const vandratest::VandrasServer& server);

// A client of its own, logged in as admin over TCP.
std::unique_ptr<ZRK_VandraInterface> Admin(const vandratest::VandrasServer& server);

// The server's command names in its order, asked anew through the protocol.
std::vector<std::string> ServerCommands(const vandratest::VandrasServer& server);
// The names of the window's command rows, in order.
std::vector<std::string> ShownCommands(ZRK_VandraCln* window);
// Selects the rows of names in the window's command list (the first one
// current); false when one is missing.
bool SelectCommands(ZRK_VandraCln* window, const std::vector<std::string>& names);
// The modal dialog that opens next, as T (a test failure and null when it
// is another window): for WhenOpened actions.
template <class T> T* As(QWidget* opened)
{
    T* dialog = qobject_cast<T*>(opened);
    EXPECT_TRUE(dialog) << "another window opened: " << opened->metaObject()->className();
    return dialog;
}
// Answers the next entry dialog with text (OK).
void AnswerEntry(const QString& text);
// Answers the next classification dialog: adds the inputs (kind, path),
// runs next with it (may be empty) and presses its main button.
void AnswerClassification(const std::vector<std::pair<uint32_t, QString>>& inputs,
                          const std::function<void(ZRK_ClsDlg*)>& next = {});

// The longest time the GUI thread's timer waited while the probe lived:
// what a user would feel as a frozen window.
class GuiProbe
{
  public:
    GuiProbe()
    {
        m_clock.start();
        QObject::connect(&m_timer, &QTimer::timeout, [this] { m_longest = std::max(m_longest, m_clock.restart()); });
        m_timer.start(20);
    }
    qint64 Longest() const { return m_longest; }

  private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
};

// What the user reads while the server is frozen (SIGSTOP) with a dialog
// that polls open, and after the server goes on (SIGCONT).
struct FrozenRead {
    QString dialogFrozen;        // the dialog's status line once it says the wait
    QString barFrozen;           // the window's status bar at the same moment
    bool openWhenThawed = false; // the dialog still open when the server goes on
    QString barWhenThawed;       // the status bar then
    QString dialogAfter;         // the dialog's line once it shows the server again
    QString barAfter;            // the status bar once the window polls again
    qint64 frozenShownMs = -1;   // from SIGSTOP to the wait said in the dialog
    qint64 resumedMs = -1;       // from SIGCONT to the server's state in the dialog
    qint64 longestGuiWait = 0;   // the longest wait of the GUI thread meanwhile
};
// Freezes the server while dialog is open (line: its status line): waits
// until line says "is not responding", keeps the server frozen for frozenMs
// in all (by default past the poll's time-out, when the window drops the
// connection), lets it go on and waits until line no longer says it and the
// window is connected again. shoot(name) is called at the frozen moment
// and once resumed (screenshots); it may be empty. Call it while the
// dialog's exec runs (from guitest::WhenOpened).
FrozenRead FreezeWhileOpen(pid_t server, ZRK_VandraCln* window, QWidget* dialog, ZRK_StatusLabel* line,
                           const std::function<void(const char*)>& shoot = {},
                           int frozenMs = int(ZRK_ClnSession::kPollTimeoutMs) + 1500);

// A command's state as the server tells it (GetCommandStatusFull).
struct CommandState {
    bool known = false;
    uint32_t status = 0, lastTaskId = 0, lastReportId = 0, totalFiles = 0, errorCount = 0, perfMode = 0;
};
CommandState StateOf(const vandratest::VandrasServer& server, const char* name);
// The inputs of a server command as "kind:path" texts.
std::vector<std::string> InputsOf(const vandratest::VandrasServer& server, const char* name);

// Holds the window's own polls while it lives, for a test whose requests
// must follow each other without a poll between them: the window's tick
// (which polls and connects) gets no timer events, and the session's watch
// of the connection (which polls when the server sends unasked) is turned
// off whenever it fires. The session's rules are untouched.
class PollsHeld : public QObject
{
  public:
    explicit PollsHeld(ZRK_VandraCln* window);
    ~PollsHeld() override;
    PollsHeld(const PollsHeld&) = delete;
    PollsHeld& operator=(const PollsHeld&) = delete;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    ZRK_VandraCln* m_window;
};

// Closes every results dialog that opens while it lives (a run that ends
// with a report opens one) and keeps the file count of each one's report.
class ResultsCloser
{
  public:
    ResultsCloser();
    ResultsCloser(const ResultsCloser&) = delete;
    ResultsCloser& operator=(const ResultsCloser&) = delete;
    std::vector<uint32_t> reportFiles;

  private:
    QTimer m_timer;
};

} // namespace clntest
