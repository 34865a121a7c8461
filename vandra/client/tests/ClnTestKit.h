#pragma once
// What the client's tests share: a scratch home for each test (its own
// VANDRA_HOME and private runtime folder, so that tests running at the same
// time share no configuration, pins or single-instance socket), real
// vandras servers, and the main window started as the program starts it.
#include "GuiTestKit.h"
#include "VandrasServer.h"
#include "VandrasTestKit.h"
#include "ZRK_VandraCln.h"

#include <QLabel>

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

// The command line of a TCP login to server as admin (the password comes
// from VANDRA_PASSWORD, set by the caller).
std::vector<std::string> TcpArgs(const vandratest::VandrasServer& server);

// A client of its own, logged in as admin over TCP.
std::unique_ptr<ZRK_VandraInterface> Admin(const vandratest::VandrasServer& server);

} // namespace clntest
