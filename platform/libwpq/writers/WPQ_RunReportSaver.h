#pragma once
// Saves the report of a finished run as its command asks ("save the report
// after every run": ZRK_ClsCommand::GetSaveReport, GetSaveReportFormat,
// GetSaveReportFile), for every program that runs commands (the server's
// task manager, vandra -execute). The engine calls it through its report
// saver (ZRK_ClsManager::SetReportSaver) on the run's own thread.
//
// Format 4 stores the report in the SQL report database, reached through the
// program's connector (which database a program uses is its own choice); a
// report stored already counts as saved. Every other format of
// the report writers writes a file named by WPQ_ReportFileName: Build, or
// BuildConfined when a confining folder is set (the server writes with its
// own rights, so its command's file must lie in its reports folder).
// Hierarchy levels and files per class are the command's export settings,
// else those of the command line's saves (3 levels and 20 files; the whole
// report for the native file).
//
// Save blocks until the report is written. Not thread-safe: one per save.
#include <cstdint>
#include <functional>
#include <string>

class WPQ_Config;
class WPQ_ConfigUser;
class ZRK_ClsCommand;
class ZRK_ClsReport;
class ZRK_ConfigObj;
class ZRK_SqlManager;

class WPQ_RunReportSaver
{
  public:
    // Connects the manager; 0 with the reason in why.
    using Connector = std::function<int(ZRK_SqlManager* manager, std::string* why)>;

    // The three pointers are borrowed for the saver's life; the user
    // configuration is read by this thread alone meanwhile.
    WPQ_RunReportSaver(WPQ_Config* config, WPQ_ConfigUser* userConfig, ZRK_ConfigObj* params);

    void SetConnector(Connector connector) { m_connector = std::move(connector); }
    void SetConfiningFolder(const char* folder) { m_confiningFolder = folder ? folder : ""; }

    // 1 when saved, where naming the file or the database report; 0 with the
    // reason in why.
    int Save(const ZRK_ClsCommand& command, ZRK_ClsReport* report, std::string* where, std::string* why);

  private:
    int SaveFile(const ZRK_ClsCommand& command, ZRK_ClsReport* report, std::string* where, std::string* why);
    int SaveDatabase(const ZRK_ClsCommand& command, ZRK_ClsReport* report, std::string* where, std::string* why);

    WPQ_Config* m_config;
    WPQ_ConfigUser* m_userConfig;
    ZRK_ConfigObj* m_params;
    Connector m_connector;
    std::string m_confiningFolder;
};
