#pragma once
// The server's report saver of its runs (ZRK_ClsManager::SetReportSaver): a
// command that saves its report after every run gets it saved on the run's
// thread by WPQ_RunReportSaver, with a copy of the user configuration taken
// under the controller's lock. Files go into the server's reports folder
// only (the server writes with its own rights; a command names a file, not a
// place); the SQL database is the one of the ODBC settings.
#include "engine/ZRK_ClsManager.h"

class ZRK_VandraCtrl;

class ZRK_ClsRunSaver
{
  public:
    // The saver for the runs of controller's task manager.
    static ZRK_ClsManager::ReportSaver For(ZRK_VandraCtrl* controller);

  private:
    static int Save(ZRK_VandraCtrl* controller, const ZRK_ClsCommand& command, ZRK_ClsReport* report,
                    std::string* where, std::string* why);
};
