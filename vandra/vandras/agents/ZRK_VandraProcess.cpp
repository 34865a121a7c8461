#include "agents/ZRK_VandraProcess.h"

#include "ZRK_Console.h"
#include "ZRK_Error.h"
#include "ZRK_Fd.h"
#include "ZRK_FileSys.h"
#include "ZRK_Home.h"
#include "ZRK_Report.h"
#include "ZRK_String.h"
#include "ZRK_System.h"
#include "agents/ZRK_ServiceNotify.h"
#include "agents/ZRK_VandraAccount.h"
#include "agents/ZRK_VandraCtrl.h"
#include "agents/ZRK_VandraSetup.h"
#include "agents/ZRK_VandraSink.h"
#include "agents/ZRK_VandrasOptions.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <new>
#include <string>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

ZRK_VandraCtrl* ZRK_VandraProcess::s_controller = nullptr;
ZRK_VandraSink* ZRK_VandraProcess::s_sink = nullptr;
ZRK_Fd ZRK_VandraProcess::s_lockFd;

namespace
{

sigset_t StopSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGHUP);
    return set;
}

// The next stop signal within ms; 0 when none came.
int WaitStopSignal(uint32_t ms)
{
    sigset_t set = StopSignals();
    struct timespec wait = {time_t(ms / 1000), long(ms % 1000) * 1000000L};
    return sigtimedwait(&set, nullptr, &wait) > 0 ? 1 : 0;
}

} // namespace

int ZRK_VandraProcess::Main(int argc, char** argv)
{
    // Asking for help starts nothing and writes nothing.
    if (ZRK_VandrasOptions::IsHelp(argc, argv)) {
        ZRK_VandrasOptions::PrintUsage(stdout);
        return 0;
    }
    // The whole line first: a typo is told as such, before the folder is
    // read and before another server on it is found.
    if (!CheckCommandLine(argc, argv)) return int(ZRK_START_BAD_COMMAND_LINE);
    // root on the folder of the server's account works as that account,
    // before anything is made there; no program started later inherits a
    // capability.
    const bool console = argc >= 2 && strcmp(argv[1], "-console") == 0;
    uint32_t code = 0;
    if (!ZRK_VandraAccount::Prepare(argc, argv, &code))
        return console && code != ZRK_START_BAD_COMMAND_LINE ? 1 : int(code);
    if (!ZRK_InitSystem(0xFFFFFFFF)) {
        printf("Unable to initialize ZRK platform library.\n");
        return 1;
    }
    // Before any thread exists, so that every thread inherits the mask.
    sigset_t set = StopSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    if (ZRK_VandrasOptions::IsSetup(argc, argv)) return ZRK_VandraSetup::Run(argc, argv);
    if (console) return RunConsole(argc, argv);
    return RunService(argc, argv);
}

int ZRK_VandraProcess::CheckCommandLine(int argc, char** argv)
{
    std::string why;
    if (ZRK_VandrasOptions::CheckCommandLine(argc, argv, &why)) return 1;
    ZRK_VandraSink sink(nullptr, ZRK_VandraSink::kDaemon);
    ZRK_ReportSink* previous = ZRK_SetReportSink(&sink);
    ZRK_GetReportFunction("ZRK_VandraProcess", __LINE__)(ZRK_LEVEL_ERROR, "Invalid command line: %s", why.c_str());
    ZRK_SetReportSink(previous);
    ZRK_VandrasOptions::PrintUsage(stderr);
    return 0;
}

int ZRK_VandraProcess::RunConsole(int argc, char** argv)
{
    ZRK_VandraCtrl* controller = new (std::nothrow) ZRK_VandraCtrl;
    if (!controller) {
        printf("Cannot create Vandra server\n");
        return 1;
    }
    ZRK_VandraSink sink(controller->GetDebugLog(), ZRK_VandraSink::kConsole);
    ZRK_ReportSink* previous = ZRK_SetReportSink(&sink);
    // Ctrl-C and SIGTERM set the controller's stop event; Run sees it within 100 ms.
    std::atomic<bool> done{false};
    std::thread signals([&] {
        while (!done.load())
            if (WaitStopSignal(100)) controller->GetStopEvent()->Set();
    });
    uint32_t code = 0;
    int ok =
        controller->IsValidObject() && LockInstance(&code) && controller->Init(argc, argv, &code) && controller->Run();
    done.store(true);
    signals.join();
    ZRK_RestoreConsole();
    ZRK_SetReportSink(previous);
    delete controller;
    ReleaseInstance();
    // A malformed command line has its own code in both modes (scripts tell
    // a typo from a server that could not start).
    if (!ok && code == ZRK_START_BAD_COMMAND_LINE) return int(code);
    return ok ? 0 : 1;
}

int ZRK_VandraProcess::LockInstance(uint32_t* code)
{
    char dir[ZRK_PATH_SIZE] = "";
    uint32_t err = 0;
    if (!ZRK_GetConfigDir(dir, sizeof dir, &err)) return 1; // the configuration's own start-up error follows
    // Whoever else may write here could plant or remove the server's files
    // (its lock, configuration, keys) under it.
    if (!ZRK_CheckOwnFolder(dir, &err)) {
        const std::string why = ZRK_VandraAccount::DescribeRefusal(dir);
        ZRK_GetReportFunction("ZRK_VandraProcess", __LINE__)(ZRK_LEVEL_ERROR,
                                                             "The configuration folder %s is refused: %s", dir,
                                                             why.empty() ? ZRK_GetErrorDescr(err) : why.c_str());
        *code = ZRK_START_USER_CONFIG;
        return 0;
    }
    // The lock is held on the folder itself: nobody can remove it under a
    // running server, as one could a lock file (and then start a second
    // server on the same store).
    ZRK_Fd fd(open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.IsOpen()) return 1;
    if (flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) {
        ZRK_GetReportFunction("ZRK_VandraProcess", __LINE__)(
            ZRK_LEVEL_ERROR, "Another Vandra server is running with the configuration folder %s", dir);
        *code = ZRK_START_CONTROLLER_EXISTS;
        return 0;
    }
    s_lockFd = std::move(fd);
    return 1;
}

void ZRK_VandraProcess::ReleaseInstance()
{
    s_lockFd.Reset();
}

int ZRK_VandraProcess::StartController(int argc, char** argv, uint32_t* code)
{
    if (s_controller) {
        *code = ZRK_START_CONTROLLER_EXISTS;
        return 0;
    }
    s_controller = new (std::nothrow) ZRK_VandraCtrl;
    if (!ZRK_IsCreated(s_controller)) {
        delete s_controller;
        s_controller = nullptr;
        *code = ZRK_START_CONTROLLER_INVALID;
        return 0;
    }
    // From here every message also goes into the controller's debug log.
    s_sink = new (std::nothrow) ZRK_VandraSink(s_controller->GetDebugLog(), ZRK_VandraSink::kDaemon);
    ZRK_ReportSink* previous = s_sink ? ZRK_SetReportSink(s_sink) : nullptr;
    int ok = s_sink ? 1 : 0;
    if (ok && !LockInstance(code)) ok = 0;
    ok = ok && s_controller->Init(argc, argv, code);
    if (ok && !s_controller->StartProcess()) {
        *code = ZRK_START_THREAD_FAILED;
        ok = 0;
    }
    if (ok) return 1;
    if (s_sink) ZRK_SetReportSink(previous);
    delete s_sink;
    s_sink = nullptr;
    delete s_controller;
    s_controller = nullptr;
    ReleaseInstance();
    if (!*code) *code = ZRK_START_CONTROLLER_INVALID;
    return 0;
}

int ZRK_VandraProcess::StopController()
{
    if (!s_controller) return 1;
    s_controller->StopProcess();
    ZRK_SetReportSink(nullptr);
    delete s_controller;
    s_controller = nullptr;
    delete s_sink;
    s_sink = nullptr;
    ReleaseInstance();
    return 1;
}

int ZRK_VandraProcess::RunService(int argc, char** argv)
{
    // Messages of the start-up (and after the controller is gone) go to the
    // journal or standard error.
    ZRK_VandraSink early(nullptr, ZRK_VandraSink::kDaemon);
    ZRK_SetReportSink(&early);
    uint32_t code = 0;
    if (!StartController(argc, argv, &code)) {
        ZRK_SetReportSink(nullptr);
        return int(code);
    }
    // The controller thread starts the services and says READY; this thread
    // waits for a stop signal or for the run to end by itself.
    int exitCode = 0;
    for (;;) {
        if (WaitStopSignal(100)) {
            ZRK_ServiceNotify::Stopping();
            s_controller->StopProcess();
            // The run's own result: services that never started are a failure.
            exitCode = s_controller->GetExitCode() == 1 ? 0 : int(ZRK_START_SERVICES_FAILED);
            break;
        }
        uint32_t state = s_controller->GetProcessState();
        if (state != ZRK_THREAD_RUNNING) {
            // 1: a client's StopServer ended the run; 0: the services did not
            // start (or could not start again after a restart).
            exitCode = state == 1 ? 0 : int(ZRK_START_SERVICES_FAILED);
            break;
        }
    }
    ZRK_SetReportSink(&early);
    delete s_controller;
    s_controller = nullptr;
    delete s_sink;
    s_sink = nullptr;
    ReleaseInstance();
    ZRK_SetReportSink(nullptr);
    return exitCode;
}
