// Entry of the console program: platform start-up, one command, exit code.
#include "ZRK_ShownReportSink.h"
#include "ZRK_Vandra.h"

#include <clocale>
#include <csignal>
#include <cstdio>
#include <memory>

namespace
{

// The platform start-up of a console program: a closed pipe (vandra | head)
// must end writes with an error, not kill a run that is moving files.
int InitSystem()
{
    if (signal(SIGPIPE, SIG_IGN) == SIG_ERR) return 0;
    setlocale(LC_CTYPE, "");
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (!InitSystem()) {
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
