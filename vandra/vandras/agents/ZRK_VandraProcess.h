#pragma once
// The outer shell of vandras: the program entry, the console mode and the
// service mode, both around one server controller (ZRK_VandraCtrl).
//
//   vandras -console [options]  runs in a terminal: every message on standard
//                               output; Esc, Ctrl-C or SIGTERM ends it; exit
//                               code 0, 104 for a malformed command line, or
//                               1 when the start or the services failed.
//   vandras [options]           runs as a service in the foreground, the way
//                               systemd runs a Type=notify unit (or any
//                               supervisor runs a daemon): READY once every
//                               service has started, STOPPING on SIGTERM or
//                               SIGINT (or a client's StopServer), messages to
//                               the journal (or standard error). Exit codes:
//                               0 after a stop, or the start-up error code
//                               101 to 108 (ZRK_VandraCtrl.h).
//   vandras -setup [options]    writes the configuration and exits
//                               (ZRK_VandraSetup).
//   vandras -help               the usage text (ZRK_VandrasOptions), exit 0.
// Options: ZRK_VandrasOptions. The whole command line is checked first, in
// every mode: a malformed one (an unknown option, a bad value, a word that
// belongs to no option) ends the program with 104 before the configuration
// folder is touched and before the lock says that another server runs.
//
// Signals SIGTERM, SIGINT and SIGHUP are blocked in every thread and taken by
// the main thread (or, in console mode, a thread of their own), so they only
// ever ask the controller to stop: the services stop in order and the user
// configuration is saved.
#include "ZRK_Fd.h"

#include <cstdint>

class ZRK_VandraCtrl;
class ZRK_VandraSink;

class ZRK_VandraProcess
{
  public:
    // The program's exit code.
    static int Main(int argc, char** argv);
    // The exit code of console mode: 0 when the server started and ended
    // normally, 104 for a malformed command line, else 1.
    static int RunConsole(int argc, char** argv);
    // The exit code of service mode.
    static int RunService(int argc, char** argv);
    // Creates, initialises and starts the controller of service mode. 1 on
    // success, else 0 with the start-up code (101 to 105, 107, 108).
    static int StartController(int argc, char** argv, uint32_t* code);
    // Stops and deletes that controller (the service's stop). 1.
    static int StopController();

    // One server per configuration folder: an exclusive lock on the folder
    // itself, held until ReleaseInstance. 0 (reported) with the start-up
    // code: 101 when another server holds it, 107 when the folder may be
    // changed by others than its owner (ZRK_CheckOwnFolder); a folder that
    // cannot be named or opened is left to the configuration's own start-up
    // error.
    static int LockInstance(uint32_t* code);
    static void ReleaseInstance();

  private:
    // 1 when ZRK_VandrasOptions accepts the command line; else 0 after the
    // reason and the usage on standard error.
    static int CheckCommandLine(int argc, char** argv);

    static ZRK_VandraCtrl* s_controller;
    static ZRK_VandraSink* s_sink;
    static ZRK_Fd s_lockFd;
};
