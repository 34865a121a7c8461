#include "ZRK_ServerLogin.h"

#include "ZRK_CmdTool.h"
#include "ZRK_Error.h"
#include "ZRK_Home.h"
#include "ZRK_NetLink.h"
#include "ZRK_String.h"
#include "ZRK_VandraInterface.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace
{

enum : uint32_t { kProbeMs = 3000 };

// 1 when path is a socket; otherwise why not, in why.
int IsSocket(const char* path, std::string* why)
{
    struct stat st;
    if (!path || !*path) return 0;
    if (stat(path, &st) != 0) {
        *why = ZRK_ServerLogin::DescribeFailure(path, ZRK_ErrorFromErrno(errno));
        return 0;
    }
    if (S_ISSOCK(st.st_mode)) return 1;
    *why = std::string(ZRK_CmdTool::Shown(path)) + " is no socket";
    return 0;
}

} // namespace

ZRK_ServerLogin::~ZRK_ServerLogin()
{
    explicit_bzero(m_password, sizeof m_password);
}

int ZRK_ServerLogin::IsLocalHost(const char* host)
{
    if (!host || !*host) return 1;
    return strcasecmp(host, "localhost") == 0 || strcmp(host, "127.0.0.1") == 0 || strcmp(host, "::1") == 0 ? 1 : 0;
}

int ZRK_ServerLogin::Prepare(const ZRK_CmdTool* tool, uint16_t defaultPort)
{
    char text[260];
    if (!tool->GetOption("host", m_host, sizeof m_host) || !*m_host) ZRK_SetText(m_host, "localhost");
    m_port = defaultPort;
    if (tool->GetOption("port", text, sizeof text) && *text && atoi(text) > 0) m_port = uint16_t(atoi(text));
    int userGiven = tool->GetOption("user", m_user, sizeof m_user) && *m_user;
    if (!userGiven) ZRK_SetText(m_user, kDefaultUser);

    if (tool->IsOption("password")) {
        if (!tool->GetOption("password", m_password, sizeof m_password)) {
            printf("The password is too long.\n");
            return 0;
        }
        printf("Warning: a password given with -password can be read by other users of this machine; "
               "set %s or type it when asked instead.\n",
               kPasswordVariable);
        return 1;
    }
    // The calling account needs no password on this machine's socket; a
    // password in the environment asks for a login with it.
    const char* variable = getenv(kPasswordVariable);
    char account[260];
    if (!(variable && *variable) && IsLocalHost(m_host) &&
        ZRK_VandraInterface::GetProcessAccountName(account, sizeof account) &&
        (!userGiven || strcmp(m_user, account) == 0) && FindLocalSocket()) {
        ZRK_SetText(m_user, account);
        m_local = 1;
        return 1;
    }
    return GetPasswordFromUser();
}

std::string ZRK_ServerLogin::DescribeFailure(const char* where, uint32_t err)
{
    const std::string shown = ZRK_CmdTool::Shown(where);
    if (err == ECONNREFUSED || err == ENOENT) return "no server is listening at " + shown;
    if (err == EACCES || err == EPERM) return "permission denied on " + shown;
    return shown + ": " + ZRK_GetErrorDescr(err);
}

int ZRK_ServerLogin::FindLocalSocket()
{
    uint32_t err = 0;
    std::string why;
    // VANDRA_SOCKET, else the configuration folder's socket, else the
    // system service's.
    if (ZRK_GetLocalSocketFile(m_socket, sizeof m_socket, &err) && IsSocket(m_socket, &why)) return 1;
    if (!why.empty()) m_tried.push_back(why);
    why.clear();
    const char* chosen = getenv("VANDRA_SOCKET");
    if (!chosen || !*chosen) {
        if (IsSocket(kServiceSocket, &why)) return ZRK_StrCpyWhole(m_socket, kServiceSocket, sizeof m_socket);
        if (!why.empty()) m_tried.push_back(why);
    }
    m_socket[0] = 0;
    return 0;
}

void ZRK_ServerLogin::PrintTried() const
{
    for (const std::string& why : m_tried)
        printf("The local socket (a login without a password): %s.\n", why.c_str());
}

int ZRK_ServerLogin::GetPasswordFromUser()
{
    const char* variable = getenv(kPasswordVariable);
    if (variable && *variable) {
        if (ZRK_StrCpyWhole(m_password, variable, sizeof m_password)) return 1;
        printf("The password of %s is too long.\n", kPasswordVariable);
        return 0;
    }
    char prompt[600];
    snprintf(prompt, sizeof prompt, "Password of %s@%s: ", ZRK_CmdTool::Shown(m_user).c_str(),
             ZRK_CmdTool::Shown(m_host).c_str());
    if (isatty(STDIN_FILENO)) {
        if (ReadHiddenLine(prompt, m_password, sizeof m_password)) return 1;
        printf("No password was read.\n");
        return 0;
    }
    // Without a password nothing more is tried; say first whether a server
    // answers there at all, since no password would help otherwise.
    char where[600];
    snprintf(where, sizeof where, strchr(m_host, ':') ? "[%s]:%u" : "%s:%u", m_host, unsigned(m_port));
    uint32_t err = 0;
    if (!ZRK_NetLink::Connect(m_host, m_port, kProbeMs, kProbeMs, &err)) {
        printf("\nCannot connect to Vandra Server @ %s\nReason: %s.\n", ZRK_CmdTool::Shown(where).c_str(),
               DescribeFailure(where, err).c_str());
    } else {
        printf("No password to log in to Vandra Server as %s at %s: set %s, or run on a terminal to type it.\n",
               ZRK_CmdTool::Shown(m_user).c_str(), ZRK_CmdTool::Shown(where).c_str(), kPasswordVariable);
    }
    PrintTried();
    return 0;
}

int ZRK_ServerLogin::ReadHiddenLine(const char* prompt, char* buffer, size_t size)
{
    if (!buffer || size == 0 || !isatty(STDIN_FILENO)) return 0;
    buffer[0] = 0;
    termios saved;
    if (tcgetattr(STDIN_FILENO, &saved) != 0) return 0;
    termios quiet = saved;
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
        if (length + 1 < size)
            buffer[length++] = c;
        else
            fits = 0;
    }
    buffer[length] = 0;
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    fprintf(stderr, "\n");
    if (!fits) explicit_bzero(buffer, size);
    return fits;
}
