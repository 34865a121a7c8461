#pragma once
// The console program: one start runs one command, chosen by the first
// option of a fixed table that is on the command line. Local classifications
// and file actions run on the tool's own classification manager; reports of
// a display-only run are saved in the formats the -save_ options ask for;
// the report and configuration commands work without a run.
//
// Every handler returns 1 on success and 0 on failure (exit code 1); it prints
// its own messages. Threads: the program's one thread; engines and reporters
// are polled.
#include "ZRK_CmdTool.h"
#include "ZRK_Version.h"
#include "config/WPQ_Config.h"
#include "config/ZRK_ClsConfigUser.h"
#include "engine/ZRK_ClsManager.h"

#include <memory>

class ZRK_Vandra;
class ZRK_ClsCommand;
class ZRK_ClsReport;
class ZRK_ClsReporter;
class ZRK_ClsResultsModule;
class ZRK_SqlManager;
class ZRK_VandraInterface;

struct tagZRK_TOOL_COMMAND {
    char name[264];
    int (ZRK_Vandra::*handler)();
};

class ZRK_Vandra : public ZRK_CmdTool
{
  public:
    ZRK_Vandra();
    ~ZRK_Vandra() override;
    ZRK_Vandra(const ZRK_Vandra&) = delete;
    ZRK_Vandra& operator=(const ZRK_Vandra&) = delete;

    // Banner, parse, configurations, then the handler of the first table
    // option present. 1 when that handler succeeded (and for help, -v and a
    // command line without a table option), 0 otherwise.
    int Run(int argc, char** argv) override;
    void Destroy() override { delete this; }

    static const char* GetVersion() { return ZRK_PRODUCT_VERSION; }

    // Handlers.
    int ShowHelp();
    int ShowVersion() { return 1; }
    int Classify();
    int Execute();
    int DeleteDatabaseReports();
    int ValidateReport();
    int ShowReport();
    int ShowCommands();
    int ShowPlugins();
    int ShowInputStats();
    int ClearInputStats();
    int Test();

    // Server administration: each handler opens its own connection.
    int ServerAbout();
    int ServerStatus();
    int ServerDebugLog();
    int ServerClearDebugLog();
    int ServerShowCommands();
    int ServerAddCommand();
    int ServerCommandStatus();
    int ServerCommandDebugStatus();
    int ServerStartCommand();
    int ServerPauseCommand();
    int ServerResumeCommand();
    int ServerStopCommand();
    int ServerExecuteCommand();
    int ServerDeleteCommand();
    int ServerExportReports();
    int ServerImportReports();
    int ServerAnalyzeHosts();
    int ServerAnalyzeUsers();
    int ServerMapNetworkShare();
    int ServerBatchClassify();
    int ServerBatchClassifyTest();
    int ServerExportConfig();
    int ServerImportConfig();
    int ServerShowUsers();
    int ServerAddUser();
    int ServerDeleteUser();
    int ServerDeleteAllUsers();
    int ServerShowInputStats();
    int ServerClearInputStats();
    int ServerTest();

    // Connects to the server of the options and logs in (ZRK_ServerLogin),
    // then asks its version. 1 with the connection (the caller's, deleted
    // when done); 0 after printing why not.
    int ConnectServer(ZRK_VandraInterface** connection);
    // A request the server did not grant: the handler's line (printf form)
    // on standard error, then why the server refused it when it said
    // ("Vandra Server: ..."). 0, for the handler to return.
    static int RequestFailed(ZRK_VandraInterface* connection, const char* format, ...)
        __attribute__((format(printf, 2, 3)));
    // One batch classification of the shares of -server hosts through the
    // server; esc is set when Esc ended the wait.
    int BatchClassify(ZRK_VandraInterface* connection, int* esc);

    // Local classification.
    int ApplyClsOptions(ZRK_ClsCommand* command);
    int ClassifyInputs(ZRK_ClsCommand* command);
    int ClassifyNetwork(ZRK_ClsCommand* command);
    int ExecuteProfile(ZRK_List<uint32_t>* inputs);
    int ExecuteProfileNetwork();
    int ProcessCommand(ZRK_ClsCommand* command);
    int WaitProcess();
    int ShowClsResults(ZRK_ClsReport* report);
    int ExportUnknownExtensions(ZRK_ClsResultsModule* module, const char* path);

    // Report saving.
    int SaveReports();
    int SaveReport(uint32_t format, const char* value);
    int SaveReportFile(uint32_t format, const char* value);
    int SaveReportDatabase();
    // Waits for an export to end; 0 when Ctrl-C or SIGTERM stopped it.
    int WaitReporter(ZRK_ClsReporter* reporter);
    // The failure of an export: status, reason and the file (null: none).
    void PrintFailure(ZRK_ClsReporter* reporter, const char* file);
    // The report saver of the runs (a command that saves its report after
    // every run): on the run's thread, into the database of the tool's
    // saves; the outcome is kept for PrintCommandSave.
    int SaveCommandReport(const ZRK_ClsCommand& command, ZRK_ClsReport* report, std::string* where, std::string* why);
    // Prints where the command's own save went; 0 when it failed.
    int PrintCommandSave();

  private:
    // The command name of a server command option (260 bytes); 0 after
    // "Command name is missing." when it is absent or empty.
    int GetCommandName(const char* option, char* name);
    // Prints the errors the log of the command's last run kept (nothing
    // when it kept none or cannot be read).
    void ShowRunErrors(ZRK_VandraInterface* connection, const char* name);
    // GetCommandStatus; 0 after "Cannot get command status." when it fails.
    int ReadCommandStatus(ZRK_VandraInterface* connection, const char* name, uint32_t* status, uint32_t* taskId);
    // What every option on one server command begins with: the command's
    // name (260 bytes), a connection and the command's status and task.
    // 0 after the message of the step that failed.
    int OpenServerCommand(const char* option, char* name, std::unique_ptr<ZRK_VandraInterface>* connection,
                          uint32_t* status, uint32_t* taskId);
    // Starts the command unless a run of it is under way (startMode 1: the
    // active mode); 0 after the message.
    int StartServerCommand(ZRK_VandraInterface* connection, const char* name, uint32_t status, uint32_t startMode,
                           uint32_t* taskId);
    // Pause, resume and stop: the task of a command whose status is one of
    // the two given is sent the request.
    int ControlTask(const char* option, uint32_t status1, uint32_t status2,
                    int (ZRK_VandraInterface::*request)(uint32_t), const char* done, const char* failed);
    int ShowServerStatus(int width);
    int AnalyzeServerReports(uint32_t mode);
    // The reports mode of -mode: 1 for "SQL", else 0.
    uint32_t GetReportsMode();
    // -reports_dir, which must name an existing folder; 0 after a message.
    int GetReportsDir(char* dir, uint32_t size, const char* missing);
    int ReportBatchTask(ZRK_VandraInterface* connection, uint32_t taskId, uint32_t reportId, int format,
                        const char* dir, const char* extension);
    int LoadConfigurations();
    // The reason a configuration could not be loaded: the file and the
    // system's reason; for the folder's first file (firstFile 1) that this
    // account cannot make or read, also how to choose another folder
    // (VANDRA_HOME). file "" when no folder could be named.
    void ReportConfigFailure(const char* what, const char* file, uint32_t err, int firstFile);
    int ConnectDatabase(ZRK_SqlManager* manager, const char* operation);
    int ReportAction();
    int RunOneInputEach(ZRK_ClsCommand* command, ZRK_List<uint32_t>* inputs, const char* label);
    void ApplyReportFields(ZRK_ClsReport* report);
    uint32_t GetOptionNumber(const char* name, uint32_t defaultValue);

    WPQ_Config m_config;
    ZRK_ClsConfigUser m_userConfig;
    ZRK_ClsManager m_manager;
    ZRK_List<uint32_t> m_inputs{1};
    uint32_t m_debugLevel = 0;
    // The last run's own save (written by the run's thread, read after it).
    enum { kNoCommandSave, kCommandSaved, kCommandSaveFailed } m_commandSave = kNoCommandSave;
    std::string m_commandSaveText;
};
