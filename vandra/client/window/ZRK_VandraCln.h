#pragma once
// The client's main window: the session with one server (ZRK_ClnSession:
// the connection, the copies of the server's configurations, what the login
// told, the status poll), the client's own user configuration, and the views
// of the server's state: the status tree of counters, the command list, the
// disk space monitors and the server's debug log, with the session's state
// in the status bar. The dialogs it opens are given the session, never the
// window; what they start in the window goes through ZRK_ClnActions.
//
// One file per concern:
//   ZRK_VandraCln.cpp         life: start-up, configuration, shut-down, small actions
//   ZRK_VandraClnViews.cpp    the views and the status bar
//   ZRK_VandraClnConnect.cpp  connecting and logging in, dropping the connection
//   ZRK_VandraClnStatus.cpp   the 500 ms tick, the status poll's results, the command rows
//   ZRK_VandraClnConfig.cpp   backup, restore and options of the server's configuration
//   ZRK_VandraClnMenus.cpp    the tables of menus, toolbar and keys, About, updates
//   ZRK_VandraClnCommands.cpp the commands: add, edit, copy, rename, move, export, import, delete
//   ZRK_VandraClnRuns.cpp     runs: classify, start, pause, stop, errors, progress, server browser
//   ZRK_VandraClnWizard.cpp   the classification wizard's presets
//   ZRK_VandraClnNetwork.cpp  the server's network drives and share list, network classification
//   ZRK_VandraClnJobs.cpp     the batch classification commands and periodic jobs dialogs
//   ZRK_VandraClnReports.cpp  the server's reports (ZRK_ClsReportsDlg)
//   ZRK_VandraClnResults.cpp  reports of the server and of the report database in the results dialog
// Each fills its entries of the menu, toolbar and key tables
// (ZRK_VandraClnMenus.cpp).
//
// Actions that change the server in several requests complete or leave the
// server as they found it, and tell which step failed and why
// (ZRK_ClnSteps). Every request goes through the session, whose header says
// what keeps the connection safe across the event loops of dialogs and
// waits: an action calls CheckConnected first and again after any of them.
#include "config/WPQ_Config.h"
#include "config/ZRK_ClsConfigUser.h"
#include "engine/WPQ_Product.h"
#include "session/ZRK_ClnActions.h"
#include "session/ZRK_ClnSession.h"
#include "window/WPQ_MainWindow.h"

#include "ZRK_List.h"

#include <QPoint>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class QAction;
class QApplication;
class QLabel;
class QMenu;
class QSplitter;
class QTreeWidgetItem;
class WPQ_SingleInstance;
class ZRK_ClientLogView;
class ZRK_ClnConnectJob;
class ZRK_ClnPollJob;
class ZRK_ClsCmdView;
class ZRK_ClsCommand;
class ZRK_ClsReport;
class ZRK_SearchRuleSet;
class ZRK_ClsMonitorsView;
class ZRK_NetShareInfo;
class ZRK_StatusList;
class ZRK_VandraInterface;
class ZRK_VandraLoginRoute;

class ZRK_VandraCln : public WPQ_MainWindow, public ZRK_ClnActions
{
    Q_OBJECT

  public:
    // The session's poll limits.
    static constexpr uint32_t kPollTimeoutMs = ZRK_ClnSession::kPollTimeoutMs;
    static constexpr int kSlowPollMs = ZRK_ClnSession::kSlowPollMs;
    // Connect limits (the transport's connect time-out in ms): the automatic
    // connect and the connect dialog.
    static constexpr uint32_t kAutoConnectLimit = 100;
    static constexpr uint32_t kDialogConnectLimit = 1000;

    // Opens at 880 x 620 (WPQ_MainWindow::SetupGeometry keeps it on the
    // screen), but may be made as small as WPQ_MainWindow::kLeastSize
    // (520 x 300), not only 880 x 620: a screen of 1366 x 768 at twice the
    // scale has 683 x 384 logical pixels, and a window that could not be
    // smaller than 880 x 620 would hang over its edges there.
    ZRK_VandraCln();
    ~ZRK_VandraCln() override;

    // ---- life (ZRK_VandraCln.cpp) ---------------------------------------------
    // The program's run: command line, product configuration, the running
    // copy check, user configuration, GUI, event loop. 1 after the loop ended,
    // 0 when the program ends before it (configuration, GUI) or another copy
    // was asked to show itself (ActivateRunningInstance).
    int Run(QApplication* app, int argc, char** argv);
    // 1 when the program may go on; 0 after telling why, and also when
    // another client runs (it was asked to show itself).
    int LoadConfiguration();
    // 1 when another client of this user runs and was asked to show its
    // window; otherwise this copy now answers later starts (RestoreWindow).
    int ActivateRunningInstance();
    // Views, stored layout, window shown, timer started, first connect
    // asked for. 0 when the timer cannot be started.
    int StartGui(QApplication* app);
    // Shows the window again as it was before it was minimized, in front. 1.
    int RestoreWindow();
    // Stores the toolbar layout and the geometry in the user configuration. 1.
    int SaveGeometry();
    // A one-line entry: 1 when accepted with a non-empty text (in out).
    static int ShowEntryDialog(QWidget* parent, const char* title, const char* label, const char* defaultText,
                               char* out, uint32_t size);
    // The session with the server (owned by the window).
    ZRK_ClnSession* GetSession() const { return m_session; }
    // The client's own user configuration.
    ZRK_ClsConfigUser* GetClientConfig() { return &userConfig; }
    // 1 while the tick connects again by itself.
    int GetAutoReconnect() const { return autoReconnect; }
    // The id of the newest server message the log view shows.
    uint32_t GetLastDebugMessageId() const { return lastDebugMessageId; }

    // ---- views (ZRK_VandraClnViews.cpp) ---------------------------------------
    int InitViews();
    int InitCommandView();
    int InitStatusTree();
    int InitStatusBar();
    int AddStatusItem(const char* icon, const char* label, QTreeWidgetItem** out);
    // The session's state: icon (a resource name) and text, which the
    // status bar and the polling dialogs show.
    void ShowConnectionState(const char* icon, const QString& text);

    // ---- connection (ZRK_VandraClnConnect.cpp) --------------------------------
    // Connects and logs in, waiting for it (the window stays painted; a
    // Cancel button comes after a moment). 1 when connected. A failure is
    // told: always in the status bar, and in a message box when showFailure
    // is not 0 (the connect dialog), else in the message log once per
    // reason.
    int DoConnect(const char* host, uint16_t port, const char* user, const char* password, int showFailure,
                  uint32_t connectLimit);
    // Drops the connection (ZRK_ClnSession::Drop): the views are emptied
    // and the status bar shows state (the invitation to connect when null). 1.
    int DropConnection(const QString& state = QString());
    // The session's (ZRK_ClnSession).
    int CheckConnected(int showMessage);
    int LoadServerConfig();
    int ServerRequest(const std::function<int(ZRK_VandraInterface*)>& request);
    // 1 while connected over the server's local socket as this account.
    int IsLocalLogin() const;
    // 1 while a connect attempt is in hand.
    int IsConnecting() const { return m_connectRunning; }

    // ---- status (ZRK_VandraClnStatus.cpp) -------------------------------------
    // One status poll, waited for. 1 after a poll; 0 when not connected or
    // when it failed (the connection is then dropped).
    int PollServerStatus();
    // The rows become the list's, in its order; a row whose command (by id)
    // is still there stays with its selection, so that a refresh never takes
    // the row a click is on. 1.
    int FillCommandList(ZRK_ConfigObj* list);
    int UpdateCommandItems(ZRK_ConfigObj* list);
    int UpdateCommandItem(QTreeWidgetItem* row, ZRK_ConfigObj* entry, int force);
    int RefreshCommandList();
    int UpdateCommandList();
    int ClearCommandSelection();
    // The status text and the 48 px icon of a command status code.
    static const char* GetCommandStatusText(uint32_t status);
    static const char* GetCommandStatusIcon(uint32_t status);

    // ---- results (ZRK_VandraClnResults.cpp) -----------------------------------
    // Reports of fewer files are fetched directly; from this many on the
    // report loader downloads them under a progress dialog.
    static constexpr uint32_t kDirectLoadFiles = 100000;
    // Database reports of more files load under a progress dialog.
    static constexpr uint32_t kDatabaseWaitFiles = 50000;
    // Downloads a report of the server's store into report; 1 on success.
    // A report that is not complete or holds no files says so.
    int LoadReport(uint32_t reportId, ZRK_ClsReport* report);
    // Shows a report of the store in the results dialog with the server's
    // custom rules and sends the rules back; 1 when they went back.
    int ViewResults(uint32_t reportId);
    // Runs the results dialog over report and rules while the server's
    // configurations are lent to it; 1 when it ran and the connection it
    // began with is still the one in hand.
    int ShowResults(ZRK_ClsReport* report, ZRK_SearchRuleSet* rules) override;

    // ---- menus (ZRK_VandraClnMenus.cpp) ---------------------------------------
    // The menus, the toolbar and the keys from the window's tables (the
    // layouts and the keys are WPQ_MainWindow's).
    int InitMenus();
    int InitToolBar();
    int ShowCommandMenu(QPoint globalPos);
    int FillPopupMenu(int popup, QMenu* menu) override;

    // ---- commands (ZRK_VandraClnCommands.cpp) ----------------------------------
    // The current row's command when the row is selected: 1 with its name
    // (a buffer of 260 bytes) and id.
    int GetCurrentCommand(char* name, uint32_t* id);
    // The commands of the selected rows in list order: names and ids.
    int GetSelectedCommands(ZRK_List<uint32_t>* commands);
    // The command an action works on: the current row's, when selected;
    // else 0 after the information box refusal (none when null).
    int ChooseCommand(const char* refusal, char* name, uint32_t* id);
    // The commands of an action on several: every selected row's, when the
    // current row is selected; else 0 after the box refusal.
    int ChooseCommands(const char* refusal, ZRK_List<uint32_t>* commands);
    // Selects the row of that command id, makes it current and visible and
    // gives the list the focus. 1 when found.
    int SelectCommandItem(int commandId);
    // Asks for a new command's name (initialised with oldName, which it must
    // differ from, when given) until the user gives one that is not missing,
    // not taken on the server and a valid name, each refusal told in a box.
    // 1 with the name (a buffer of 260 bytes); 0 when cancelled or the
    // server could not be asked (logged).
    int AskCommandName(const char* title, const char* label, const char* oldName, char* name);
    // Runs the classification dialog over command (saveMode 1: "Save", 0:
    // "Classify") with the window's server copies and writes the choices
    // into command. 1 when accepted while the connection stayed the same
    // (else told); the system-account warning follows for network inputs.
    int EditInDialog(ZRK_ClsCommand* command, int saveMode);

    // ---- runs (ZRK_VandraClnRuns.cpp) -----------------------------------------
    // A new run over inputs (names: paths, values: input kinds) that another
    // dialog chose: the classification dialog, a new command named after it,
    // its progress and results. 1 when it was started and its final status
    // was read. The list stays the caller's.
    int DoClassifyFiles(ZRK_List<uint32_t>* inputs) override;
    // The progress dialog of a command, with the status poll held. 1.
    int OpenProcessDlg(const char* name);
    // Starts the selected commands (start mode 0: when no task runs, else
    // pending; 1: at once). 1 when every one was started.
    int StartCommands(uint32_t startMode);

    // ---- wizard (ZRK_VandraClnWizard.cpp) -------------------------------------
    const char* GetWizardFilesDescription(uint32_t type);
    const char* GetWizardIconName(uint32_t type);
    // Adds the preset's entry ("Classify <description> ...") to menu. 1.
    int BuildWizardMenu(QMenu* menu, uint32_t type);
    // The wizard's menu in its order, connected to WizardActionTriggered. 1.
    int InitWizardMenu(QMenu* menu);
    // Gives command the preset's title and rules (preset 15 asks for the
    // owner's name). 1 when set up; 0 when a rule could not be added or no
    // name was given.
    int WizardSetupCommand(uint32_t type, ZRK_ClsCommand* command);

    // ---- network (ZRK_VandraClnNetwork.cpp) ------------------------------------
    // Connects one network drive on the server from the connect dialog. 1
    // only when the server reported it connected (each outcome told in a
    // box); 0 also when the dialog was cancelled.
    int DoConnectNetworkDrive() override;
    int CanConnectNetworkDrive() const override { return 1; }

  public slots:
    void ClearServerDebugLog();
    void DefaultConnect();
    void ConnectToServer();
    void Exit();
    void AdvancedOptions();
    void BackupConfiguration();
    // Reads a configuration export of the connected server's product, then
    // stops the server's tasks, sends it and restarts the server.
    // Deviations from the design, where it was unsafe or wrong:
    // - The file is read with the server's product configuration (the
    //   window's serverConfig), not the client's own: the user configuration
    //   read is the server's and keeps pointing at the configuration it is
    //   read with, whose product, folders and plug-ins are the server's.
    // - It is read whole into a copy before anything is sent, so a file that
    //   does not read changes nothing; a step the server refuses is said in
    //   a box (the design stops silently), with what it left changed.
    void RestoreConfiguration();
    void AboutServer();
    void CheckServerUpdates();
    // Reports (ZRK_VandraClnReports.cpp).
    void ViewReports();
    // Results (ZRK_VandraClnResults.cpp).
    void ViewCommandReport();
    void ViewDatabaseReports();
    const char* GetCommandStatusString(uint32_t status) { return GetCommandStatusText(status); }
    // Commands (ZRK_VandraClnCommands.cpp).
    void AddCommand();
    void CopyCommand();
    void RenameCommand();
    void EditCommand();
    void DeleteCommand();
    void ExportCommand();
    void ImportCommand();
    void MoveCommandUp();
    void MoveCommandDown();
    // Runs (ZRK_VandraClnRuns.cpp).
    void Classify();
    void StartCommand();
    void StartInParallel();
    void PauseCommand();
    void StopCommand();
    void ViewCommandErrors();
    void CommandClicked(QTreeWidgetItem* item, int column);
    void ViewServer();
    // Wizard (ZRK_VandraClnWizard.cpp).
    void WizardActionTriggered(QAction* action);
    // Network (ZRK_VandraClnNetwork.cpp).
    void ManageNetworkShares();
    void ConnectNetworkDrive();
    void ClassifyNetwork();
    // Batch commands and periodic jobs (ZRK_VandraClnJobs.cpp).
    void ManageBatchCommands();
    void SchedulePeriodicJobs();

  protected:
    void timerEvent(QTimerEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    // The run of a new command: the classification dialog over command
    // (inputs filled), then named, added, set, started and followed; log
    // texts begin with logPrefix. See DoClassifyFiles.
    int RunNewCommand(ZRK_ClsCommand* command, const char* logPrefix);
    // After a command's progress dialog: its final status, and its results
    // when the run ended with a report (of files, when needFiles is set).
    int FollowRun(const char* name, const char* logPrefix, int needFiles);
    // Renames or copies the current command under a new name.
    void CopyOrRename(int rename);
    void MoveCommand(int up);
    // Pauses or stops the selected commands.
    void PauseOrStop(int stop);

    // The values of a connect: options, else the last-used ones.
    struct ConnectValues;
    void GetConnectValues(ConnectValues* values);
    // Chooses the way of values and makes the job (null when the texts do
    // not fit); *needsPassword tells a TCP login without any password.
    std::unique_ptr<ZRK_ClnConnectJob> MakeConnectJob(const ConnectValues& values, uint32_t limit, int* needsPassword);
    // Starts an automatic connect on the connection's thread.
    void StartConnect();
    // Takes a finished connect attempt: 1 when connected.
    int FinishConnect(ZRK_ClnConnectJob* job, int showFailure);
    // Tells why an attempt failed (see DoConnect) and decides whether the
    // tick tries again.
    void TellConnectFailure(ZRK_ClnConnectJob* job, int showFailure);
    // Asks whether to trust a server's new certificate; 1 when its pin was
    // dropped and a connect may take the new one.
    int AskNewCertificate(const ZRK_VandraLoginRoute& route);
    void StartUpdateCheck();
    void StopUpdateCheck();
    // The session's state in the status bar.
    void ShowSessionState();
    // The views of the server emptied (the session dropped its connection).
    void ClearServerViews();

    // The tick's poll through the session, and its results in the views.
    void StartPoll();
    // GetCommandStatusList, then the rows rebuilt (rebuild 1) or updated.
    int ReadCommandList(int rebuild);
    void ShowPoll(ZRK_ClnPollJob* job);
    void ShowCounters(ZRK_ConfigObj* status);

    // ---- the window's state ----------------------------------------------------
    ZRK_ClsConfigUser userConfig;
    int configLoaded = 0;
    // The session; a child of the window, made in the constructor.
    ZRK_ClnSession* m_session = nullptr;
    int timerId = -1;
    uint32_t tickCount = 0;
    uint32_t commandsStatusId = 0xFFFFFFFF;
    uint32_t lastDebugMessageId = 0xFFFFFFFF;
    Qt::WindowStates oldWindowState;
    int connectDialogOpen = 0;
    int autoReconnect = 1;
    QLabel* statusIconLabel = nullptr;
    QLabel* statusTextLabel = nullptr;
    QSplitter* mainSplitter = nullptr;
    QSplitter* upperSplitter = nullptr;
    QSplitter* leftSplitter = nullptr;
    ZRK_StatusList* statusTree = nullptr;
    QTreeWidgetItem* commandsItem = nullptr;
    QTreeWidgetItem* reportsItem = nullptr;
    QTreeWidgetItem* jobsItem = nullptr;
    QTreeWidgetItem* tasksItem = nullptr;
    QTreeWidgetItem* runningItem = nullptr;
    QTreeWidgetItem* pendingItem = nullptr;
    QTreeWidgetItem* completedItem = nullptr;
    QTreeWidgetItem* failedItem = nullptr;
    ZRK_ClsMonitorsView* monitorsView = nullptr;
    ZRK_ClsCmdView* commandView = nullptr;
    ZRK_ClientLogView* logView = nullptr;
    WPQ_SingleInstance* m_instance = nullptr;
    // An automatic connect in hand.
    int m_connectRunning = 0;
    // The reason of the last failed automatic connect, told once.
    QString m_lastFailure;
    // Copies of the server's configurations for the update check's thread.
    std::unique_ptr<WPQ_Config> m_updateConfig;
    std::unique_ptr<ZRK_ClsConfigUser> m_updateUserConfig;
};

// The share-list dialog's control of one share of the server: code 0
// connects it on the server now, 1 disconnects it; control is the session
// (ZRK_ClnSession*) whose connection carries the request. 1 when the server
// reports success; failures are logged with the server's reason.
int VandraClnNetShareCtrl(ZRK_NetShareInfo* share, unsigned long code, void* control);
