#pragma once
// Ctrl-C (SIGINT) and SIGTERM while the program waits for a run or a save:
// while an object of this class lives, either signal only asks the operation
// to stop, so that it ends the way a stop ends (copies and archives in
// progress and report files not yet complete are removed, a database save
// rolls back) and the program exits with a failure. A second signal ends the
// program at once, as usual. Outside these waits the signals keep their
// usual effect: nothing is in progress that a stop would clean up.
//
// Threads: one object at a time, on the program's thread; Received may be
// read from any thread.
#include <csignal>

class ZRK_StopSignals
{
  public:
    ZRK_StopSignals();
    ~ZRK_StopSignals();
    ZRK_StopSignals(const ZRK_StopSignals&) = delete;
    ZRK_StopSignals& operator=(const ZRK_StopSignals&) = delete;

    // The signal that asked to stop (SIGINT or SIGTERM), 0 when none has; it
    // stays set for the rest of the program, so that nothing starts after it.
    static int Received();
    // "SIGINT" or "SIGTERM".
    static const char* Name(int signal);

  private:
    struct sigaction m_savedInt;
    struct sigaction m_savedTerm;
};
