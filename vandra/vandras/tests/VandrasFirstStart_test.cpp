// What a new administrator meets before and at the first start of the real
// program: the help, a wrong option, the first configuration written by
// "-setup" (the web interface switched on), and a web port given while the
// web interface is off.
#include "VandrasTestKit.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <iterator>

using namespace vandratest;

namespace
{

bool Exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

size_t Count(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// Runs the program to its end (no READY expected); its exit code.
int RunToEnd(VandrasServer& server, const std::vector<std::string>& args)
{
    VandrasServer::Launch launch;
    launch.args = args;
    launch.autoPort = false;
    if (!server.Start(launch)) return -1;
    return server.WaitExit(30000);
}

} // namespace

// The help starts nothing and writes nothing; an unknown option, or an
// option of -setup without it, is a malformed command line with the usage.
TEST(VandrasFirstStart, HelpAndUnknownOptionsStartNothing)
{
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string text;
    };
    const std::vector<Case> cases = {
        {{"-help"}, 0, "Usage: vandras [-console]"},
        {{"--help"}, 0, "Usage: vandras [-console]"},
        {{"-h"}, 0, "  -setup               write the configuration"},
        {{"-console", "-help"}, 0, "Exit codes: 0 after a stop"},
        {{"-bogus"}, 104, "Invalid command line: unknown option -bogus"},
        {{"-console", "-verbose", "-control_port", "0"}, 104, "unknown option -verbose"},
        {{"-web", "on"}, 104, "-web is an option of -setup"},
        {{"-setup", "-web", "maybe"}, 104, "-web takes on or off"},
        // A word that belongs to no option is named, whichever option it follows.
        {{"-console", "foo"}, 104, "the word \"foo\" belongs to no option (-console takes no value)"},
        {{"-setup", "foo"}, 104, "the word \"foo\" belongs to no option (-setup takes no value)"},
        {{"-control_port", "28085", "foo"},
         104,
         "the word \"foo\" belongs to no option (-control_port takes one number)"},
        {{"-setup", "-web", "on", "foo"}, 104, "the word \"foo\" belongs to no option (-web takes on or off)"},
        {{"-setup", "-control_port", "1", "-control_port", "2"}, 104, "the word \"2\" belongs to no option"},
        {{"-setup", "-login_timeout", "0"}, 104, "-login_timeout needs seconds (1 to 3600) - 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args.back());
        VandrasServer server;
        EXPECT_EQ(RunToEnd(server, c.args), c.code) << server.Output();
        EXPECT_TRUE(server.OutputHas(c.text)) << server.Output();
        if (c.code) {
            EXPECT_TRUE(server.OutputHas("Usage: vandras")) << server.Output();
        }
        EXPECT_FALSE(server.WaitNotice("READY=1", 0));
        for (const char* file : {"vandrag_user.qzc", "admin_password", "vandras.sock"})
            EXPECT_FALSE(Exists(server.Home() + "/" + file)) << file;
    }
}

// The whole command line is checked before the configuration folder and
// before the lock: a malformed line is 104 and names what is wrong, also
// while another server runs on the folder (101 only for a good line), and
// on a folder the server would refuse (107 only for a good line).
TEST(VandrasFirstStart, TheCommandLineIsCheckedBeforeTheFolderAndTheLock)
{
    VandrasServer running;
    ASSERT_TRUE(WriteServerConfig(running.Home()));
    ASSERT_TRUE(running.StartReady()) << running.Output();
    VandrasServer open;
    ASSERT_TRUE(WriteServerConfig(open.Home()));
    ASSERT_EQ(chmod(open.Home().c_str(), 0777), 0);
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string text;
    };
    const std::vector<Case> cases = {
        {{"-bogus"}, 104, "unknown option -bogus"},
        {{"-control_port", "99999"}, 104, "-control_port needs a port number (0 to 65535) - 99999"},
        {{"-web_access_port", "abc"}, 104, "-web_access_port needs a port number (0 to 65535) - abc"},
        {{"-setup", "foo"}, 104, "the word \"foo\" belongs to no option"},
        {{"-control_port", "0"}, 0, ""},
    };
    for (const Case& c : cases) {
        for (VandrasServer* on : {&running, &open}) {
            SCOPED_TRACE(c.args[0] + (on == &running ? " (a server runs)" : " (a folder others may write)"));
            VandrasServer second(on->Home());
            const int code = c.code ? c.code : on == &running ? 101 : 107;
            const std::string text = c.code           ? c.text
                                     : on == &running ? "Another Vandra server is running"
                                                      : "The configuration folder " + on->Home() + " is refused";
            EXPECT_EQ(RunToEnd(second, c.args), code) << second.Output();
            EXPECT_TRUE(second.OutputHas(text)) << second.Output();
            if (c.code) {
                EXPECT_FALSE(second.OutputHas("Another Vandra server")) << second.Output();
                EXPECT_FALSE(second.OutputHas("The configuration folder")) << second.Output();
            }
        }
    }
    EXPECT_EQ(running.Stop(), 0) << running.Output();
}

// -setup writes the first configuration before the first start: the web
// interface on with HTTPS on its port, the control port, the administrative
// password; the start then serves the web login page over HTTPS.
TEST(VandrasFirstStart, SetupSwitchesTheWebInterfaceOnBeforeTheFirstStart)
{
    VandrasServer server;
    const uint16_t control = VandrasServer::FreePort(), web = VandrasServer::FreePort();
    ASSERT_EQ(RunToEnd(server, {"-setup", "-web", "on", "-web_access_port", std::to_string(web), "-control_port",
                                std::to_string(control)}),
              0)
        << server.Output();
    EXPECT_TRUE(server.OutputHas("  web interface:      on, HTTPS, port " + std::to_string(web))) << server.Output();
    EXPECT_TRUE(server.OutputHas("  control port:       " + std::to_string(control))) << server.Output();
    EXPECT_TRUE(Exists(server.Home() + "/admin_password"));
    EXPECT_FALSE(Exists(server.Home() + "/vandras.sock"));

    VandrasServer::Launch launch;
    launch.autoPort = false;
    ASSERT_TRUE(server.StartReady(launch)) << server.Output();
    EXPECT_EQ(server.Port(), control);
    EXPECT_TRUE(server.OutputHas("Web server started on port - " + std::to_string(web) + " (HTTPS)"))
        << server.Output();
    const std::string page = server.Base() + "/login.html";
    EXPECT_EQ(VandrasServer::Shell("curl -sk -o '" + page + "' https://127.0.0.1:" + std::to_string(web) + "/login"),
              0);
    std::ifstream in(page);
    std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(body.find("name='password'"), std::string::npos) << body;

    // A second -setup while the server runs would be overwritten at its stop:
    // refused.
    VandrasServer second(server.Home());
    EXPECT_EQ(RunToEnd(second, {"-setup", "-web", "off"}), 101) << second.Output();
    EXPECT_TRUE(second.OutputHas("Stop that server first")) << second.Output();
    EXPECT_EQ(server.Stop(), 0);

    // Switched off again while stopped: the start serves no web interface and
    // says that the port given goes unused.
    ASSERT_EQ(RunToEnd(server, {"-setup", "-web", "off"}), 0) << server.Output();
    launch.args = {"-web_access_port", std::to_string(web)};
    ASSERT_TRUE(server.StartReady(launch)) << server.Output();
    EXPECT_TRUE(server.OutputHas("The web interface is switched off: -web_access_port is not used")) << server.Output();
    EXPECT_EQ(Count(server.Output(), "Web server started on port"), 1u) << server.Output();
    EXPECT_EQ(server.Stop(), 0);
}
