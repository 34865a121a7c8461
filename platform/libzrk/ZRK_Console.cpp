/*
 * Reads single keys from a terminal on standard input. Both key functions go through
 * PrepareTerminal, which tests and switches the terminal once and remembers the answer;
 * ZRK_RestoreConsole undoes the switch.
 */
#include "ZRK_Console.h"

#include "ZRK_StdMutex.h"

#include <cstdlib>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace
{

ZRK_StdMutex g_lock;
bool g_checked ZRK_GUARDED_BY(g_lock) = false;
bool g_terminal ZRK_GUARDED_BY(g_lock) = false;
bool g_changed ZRK_GUARDED_BY(g_lock) = false;
struct termios g_saved ZRK_GUARDED_BY(g_lock);

// Key by key without echo; the signal keys keep working.
bool PrepareTerminal()
{
    ZRK_StdLock guard(g_lock);
    if (g_checked) return g_terminal;
    g_checked = true;
    g_terminal = isatty(STDIN_FILENO) == 1;
    if (!g_terminal || tcgetattr(STDIN_FILENO, &g_saved) != 0) return g_terminal;
    struct termios raw = g_saved;
    raw.c_lflag &= ~tcflag_t(ICANON | ECHO);
    // One byte is enough for read to return, with no timeout, so ZRK_GetChar blocks until a key
    // comes.
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0) {
        g_changed = true;
        atexit(ZRK_RestoreConsole);
    }
    return g_terminal;
}

} // namespace

int ZRK_KbHit()
{
    if (!PrepareTerminal()) return 0;
    struct pollfd in = {STDIN_FILENO, POLLIN, 0};
    return poll(&in, 1, 0) == 1 && (in.revents & POLLIN) ? 1 : 0;
}

int ZRK_GetChar()
{
    if (!PrepareTerminal()) return -1;
    unsigned char key = 0;
    // The unsigned byte keeps key 0xFF at 255, distinct from -1.
    return read(STDIN_FILENO, &key, 1) == 1 ? key : -1;
}

void ZRK_RestoreConsole()
{
    ZRK_StdLock guard(g_lock);
    if (!g_changed) return;
    tcsetattr(STDIN_FILENO, TCSANOW, &g_saved);
    // Makes the atexit call do nothing after an explicit restore.
    g_changed = false;
}
