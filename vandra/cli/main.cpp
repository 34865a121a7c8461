// Entry of the console program: platform start-up, one command, exit code.
#include "ZRK_ShownReportSink.h"
#include "ZRK_System.h"
#include "ZRK_Vandra.h"

#include <cstdio>

int main(int argc, char** argv)
{
    // A closed pipe (vandra | head) must end writes with an error, not kill a
    // run that is moving files: the platform start-up sees to it.
    if (!ZRK_InitSystem(0xFFFFFFFF)) {
        printf("Unable to initialize ZRK platform library.\n");
        return 1;
    }
    static ZRK_ShownReportSink sink;
    ZRK_SetReportSink(&sink);
    // The tool is never destroyed: at this point it may hold the report of
    // millions of files, and freeing that piece by piece takes longer than
    // the process's exit, which hands all its memory back at once. Its runs
    // are over by now (threads joined, files written and renamed). A static
    // pointer keeps it reachable, so leak checkers do not count it.
    static ZRK_Vandra* tool = new ZRK_Vandra();
    int ok = tool->Run(argc, argv);
    ZRK_SetReportSink(nullptr);
    fflush(stdout);
    return ok ? 0 : 1;
}
