// The desktop window's reports: a profile that asks for its report after
// every run ("save the report after every run") has it written when the run
// ends, as the server and the command-line tool do.
#include "ZRK_ClsGui.h"

#include "ZRK_ClsReportManager.h"
#include "writers/WPQ_RunReportSaver.h"

int ZRK_ClsGui::SaveRunReport(const ZRK_ClsCommand& command, ZRK_ClsReport* report, std::string* where,
                              std::string* why)
{
    // Runs on the run's thread. The settings it reads (reports folder,
    // report database) change only through the options and an import, and
    // both wait for the run to end first.
    WPQ_RunReportSaver saver(&productConfig, &userConfig, &commandLine);
    saver.SetConnector(ZRK_ClsReportManager::UserDatabaseConnector(&userConfig));
    return saver.Save(command, report, where, why);
}
