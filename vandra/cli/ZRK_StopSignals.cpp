#include "ZRK_StopSignals.h"

#include <cstring>

namespace
{

volatile sig_atomic_t g_received = 0;

void OnSignal(int signal)
{
    g_received = signal;
}

} // namespace

ZRK_StopSignals::ZRK_StopSignals()
{
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    // The first signal stops the operation; the handler then gives way to
    // the usual effect, so a second one ends the program.
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    sigaction(SIGINT, &action, &m_savedInt);
    sigaction(SIGTERM, &action, &m_savedTerm);
}

ZRK_StopSignals::~ZRK_StopSignals()
{
    sigaction(SIGINT, &m_savedInt, nullptr);
    sigaction(SIGTERM, &m_savedTerm, nullptr);
}

int ZRK_StopSignals::Received()
{
    return g_received;
}

const char* ZRK_StopSignals::Name(int signal)
{
    return signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : "signal";
}
