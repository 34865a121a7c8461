/*
 * Picks the crash log path from the environment in Init and signals the event only once the whole
 * path is stored.
 */
#include "config/ZRK_CrashLog.h"

#include <cstdlib>

ZRK_CrashLog::ZRK_CrashLog() : m_event(1, 0)
{
    if (!m_event.IsValidObject()) m_valid = 0;
}

int ZRK_CrashLog::Init(WPQ_Config*, WPQ_ConfigUser*)
{
    const char* home = getenv("VANDRA_HOME");
    const char* data = getenv("XDG_DATA_HOME");
    const char* user = getenv("HOME");
    int ok;
    // An empty variable counts as unset. With VANDRA_HOME=/srv/v the path becomes
    // /srv/v/crash.log.
    if (home && *home)
        ok = ZRK_Format(m_text, sizeof m_text, "%s/crash.log", home);
    else if (data && *data)
        ok = ZRK_Format(m_text, sizeof m_text, "%s/vandra/crash.log", data);
    else
        ok = ZRK_Format(m_text, sizeof m_text, "%s/.local/share/vandra/crash.log", user ? user : "");
    if (!ok) {
        m_text[0] = '\0'; // a cut path could name another file
        return 0;
    }
    m_event.Set();
    return 1;
}
