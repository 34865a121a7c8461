// Entry of the console program: platform start-up, one command, exit code.
#include "ZRK_ShownReportSink.h"
#include "ZRK_System.h"
#include "ZRK_Vandra.h"

#include <cstdio>
#include <memory>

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
    auto tool = std::make_unique<ZRK_Vandra>();
    int ok = tool->Run(argc, argv);
    tool.reset();
    ZRK_SetReportSink(nullptr);
    fflush(stdout);
    return ok ? 0 : 1;
}
