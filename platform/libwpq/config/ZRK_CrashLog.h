#pragma once
// The crash log settings of a program: the file a crash report goes to
// (text) and an event that the program signals once the log is ready. The
// event cannot be shared, so a crash log is never copied.
#include "ZRK_Event.h"
#include "ZRK_Object.h"
#include "ZRK_String.h"

class WPQ_Config;
class WPQ_ConfigUser;

class ZRK_CrashLog : public ZRK_Object
{
  public:
    ZRK_CrashLog();
    ZRK_CrashLog(const ZRK_CrashLog&) = delete;
    ZRK_CrashLog& operator=(const ZRK_CrashLog&) = delete;
    ~ZRK_CrashLog() override = default;

    // Names the crash log file "crash.log" in the program's data folder
    // ($VANDRA_HOME, else $XDG_DATA_HOME/vandra, else ~/.local/share/vandra)
    // and signals the event; 0 when the path does not fit.
    int Init(WPQ_Config* config, WPQ_ConfigUser* userConfig);
    const char* GetText() const { return m_text; }
    ZRK_Event* GetEvent() { return &m_event; }

  private:
    ZRK_Event m_event;
    char m_text[ZRK_PATH_SIZE] = {};
};
