/*
 * Settles how the program logs in to a server and where its password comes from. Prepare reads the
 * options and lets m_route choose the way; a password option ends the search, a local route needs
 * none, and otherwise GetPasswordFromUser tries the environment and then the terminal. With no
 * password to be had, it probes the server only to explain the failure. Both m_route and
 * m_password are filled by Prepare, so the getters mean something only after it returned 1.
 */
#include "ZRK_ServerLogin.h"

#include "ZRK_CmdTool.h"
#include "ZRK_Error.h"
#include "ZRK_NetLink.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <termios.h>
#include <unistd.h>

namespace
{

enum : uint32_t { kProbeMs = 3000 };

} // namespace

ZRK_ServerLogin::~ZRK_ServerLogin()
{
    // A plain memset of a dying object may be dropped by the optimizer; explicit_bzero may not.
    explicit_bzero(m_password, sizeof m_password);
}

int ZRK_ServerLogin::Prepare(const ZRK_CmdTool* tool, uint16_t defaultPort)
{
    char host[260] = "", user[260] = "", text[260];
    uint16_t port = defaultPort;
    int passwordGiven = tool->IsOption("password");
    // An absent, empty, zero or non-numeric value keeps defaultPort: atoi("abc") is 0.
    if (tool->GetOption("port", text, sizeof text) && *text && atoi(text) > 0) port = uint16_t(atoi(text));
    // GetOption returns 0 both for an absent option and for one that does not fit, so IsOption
    // tells the two apart.
    if ((tool->IsOption("host") && !tool->GetOption("host", host, sizeof host)) ||
        (tool->IsOption("user") && !tool->GetOption("user", user, sizeof user)) ||
        !m_route.Choose(host, port, user, passwordGiven)) {
        ZRK_CmdTool::Error("The host or user name is too long.\n");
        return 0;
    }
    if (passwordGiven) {
        if (!tool->GetOption("password", m_password, sizeof m_password)) {
            ZRK_CmdTool::Error("The password is too long.\n");
            return 0;
        }
        // The warning does not stop the login: the password is already in m_password.
        ZRK_CmdTool::Error("Warning: a password given with -password can be read by other users of this machine; "
                           "set %s or type it when asked instead.\n",
                           ZRK_VandraLoginRoute::kPasswordVariable);
        return 1;
    }
    // m_password stays empty on a local route.
    if (m_route.IsLocal()) return 1;
    return GetPasswordFromUser();
}

int ZRK_ServerLogin::GetPasswordFromUser()
{
    // Tells a variable that is too long, which is an error, from one that is not set, which moves
    // on to the terminal.
    int tooLong = 0;
    if (ZRK_VandraLoginRoute::GetEnvironmentPassword(m_password, sizeof m_password, &tooLong)) return 1;
    if (tooLong) {
        ZRK_CmdTool::Error("The password of %s is too long.\n", ZRK_VandraLoginRoute::kPasswordVariable);
        return 0;
    }
    char prompt[600];
    snprintf(prompt, sizeof prompt, "Password of %s@%s: ", ZRK_CmdTool::Shown(GetUser()).c_str(),
             ZRK_CmdTool::Shown(GetHost()).c_str());
    if (isatty(STDIN_FILENO)) {
        if (ReadHiddenLine(prompt, m_password, sizeof m_password)) return 1;
        ZRK_CmdTool::Error("No password was read.\n");
        return 0;
    }
    // Without a password nothing more is tried; say first whether a server
    // answers there at all, since no password would help otherwise.
    char where[600];
    // Brackets keep the colons of an IPv6 address apart from the port: "::1" and 80 give
    // "[::1]:80".
    snprintf(where, sizeof where, strchr(GetHost(), ':') ? "[%s]:%u" : "%s:%u", GetHost(), unsigned(GetPort()));
    uint32_t err = 0;
    if (!ZRK_NetLink::Connect(GetHost(), GetPort(), kProbeMs, kProbeMs, &err)) {
        ZRK_CmdTool::Error("\nCannot connect to Vandra Server @ %s\nReason: %s.\n", ZRK_CmdTool::Shown(where).c_str(),
                           DescribeFailure(where, err).c_str());
    } else {
        ZRK_CmdTool::Error(
            "No password to log in to Vandra Server as %s at %s: set %s, or run on a terminal to type it.\n",
            ZRK_CmdTool::Shown(GetUser()).c_str(), ZRK_CmdTool::Shown(where).c_str(),
            ZRK_VandraLoginRoute::kPasswordVariable);
    }
    // Reached whether or not the probe connected; the result is 0 in both cases.
    PrintTried();
    return 0;
}

std::string ZRK_ServerLogin::DescribeFailure(const char* where, uint32_t err)
{
    const std::string shown = ZRK_CmdTool::Shown(where);
    if (err == ECONNREFUSED || err == ENOENT) return "no server is listening at " + shown;
    if (err == EACCES || err == EPERM) return "permission denied on " + shown;
    if (err == ZRK_ERR_NOT_REGULAR) return shown + " is no socket";
    return shown + ": " + ZRK_GetErrorDescr(err);
}

void ZRK_ServerLogin::PrintTried() const
{
    for (const ZRK_VandraLoginRoute::TriedSocket& tried : m_route.GetTriedSockets())
        ZRK_CmdTool::Error("The local socket (a login without a password): %s.\n",
                           DescribeFailure(tried.path.c_str(), tried.err).c_str());
}

int ZRK_ServerLogin::ReadHiddenLine(const char* prompt, char* buffer, size_t size)
{
    if (!buffer || size == 0 || !isatty(STDIN_FILENO)) return 0;
    buffer[0] = 0;
    termios saved;
    if (tcgetattr(STDIN_FILENO, &saved) != 0) return 0;
    termios quiet = saved;
    // Only echo is turned off; ICANON keeps the terminal's own line editing, so backspace works
    // while typing.
    quiet.c_lflag &= ~tcflag_t(ECHO);
    quiet.c_lflag |= ICANON;
    // Echo goes off before the prompt shows: nothing typed after it is echoed.
    if (tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) != 0) return 0;
    fprintf(stderr, "%s", prompt);
    fflush(stderr);
    size_t length = 0;
    int fits = 1;
    for (;;) {
        char c = 0;
        ssize_t n = read(STDIN_FILENO, &c, 1);
        if (n != 1 || c == '\n' || c == '\r') break;
        // One byte is kept for the end zero: a size of 260 takes 259 characters. Further bytes are
        // still read up to the line's end, but dropped.
        if (length + 1 < size)
            buffer[length++] = c;
        else
            fits = 0;
    }
    buffer[length] = 0;
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    // The user's Enter was not echoed, so the cursor is still on the prompt's line.
    fprintf(stderr, "\n");
    if (!fits) explicit_bzero(buffer, size);
    return fits;
}
