#pragma once
// The main window of vandrag, the desktop program: it keeps classification
// profiles in the user configuration and classifies files on this machine,
// without a server, while the categories of the running report grow in its
// two trees.
//
// The window owns everything of the program: the user configuration, the
// profiles and inputs panel (ZRK_ClsControlPanel), the classification
// manager that runs a profile on its own threads, the live category
// classifier, the two live displays and the queue that carries the scan
// tasks' news from the engine threads. main owns the QApplication and the
// window for the whole process.
//
// The class is written in files by concern: ZRK_ClsGui.cpp (construction,
// shut-down and sizes), ZRK_ClsGuiInit.cpp (command line, the
// configurations, the three start modes), ZRK_ClsGuiViews.cpp (menus,
// toolbar, status bar, trees), ZRK_ClsGuiProc.cpp (local runs and the engine
// callbacks), ZRK_ClsGuiUpdate.cpp (the 100 ms timer and the status line).
//
// Threads: everything runs on the GUI thread except the two engine
// callbacks (OnFileTask, OnScanTaskEvent), which run on the manager's
// threads and reach the window only through the live categories (their
// per-thread slots, ZRK_LiveCategories) and the scan-task queue. The window
// never waits for the engine: what is busy is drawn at the next tick.
//
// The results views of a finished run (browsing groups and classes, the
// files, the categories of a level, file filters), reports, charts and file
// actions are libvdrg's results pane, which the window holds; its menus
// (ZRK_ClsGuiViews.cpp) and shortcuts call into it.
//
// Deviation from the design: the run-state label of the status bar ("Idle",
// "Running ...", "Completed With Errors") is as wide as its longest text in
// the label's own font, with the errors button beside it, not a fixed 208
// pixels: at the window's first width of 860 the message beside it then
// shows whole, and at a larger font or scale the label's own texts are not
// cut.
#include "ZRK_DataQueue.h"
#include "analysis/ZRK_ClsClassifier.h"
#include "config/ZRK_ClsConfigUser.h"
#include "config/ZRK_CrashLog.h"
#include "engine/WPQ_LastReports.h"
#include "engine/ZRK_ClsManager.h"
#include "results/WPQ_ResultsLevel.h"
#include "rules/ZRK_SearchRuleList.h"
#include "widgets/ZRK_PixmapFactory.h"
#include "window/WPQ_MainWindow.h"

#include "ZRK_ClsDisplay.h"
#include "ZRK_FilterDisplay.h"
#include "ZRK_LiveCategories.h"
#include "ZRK_ScanTaskEvent.h"

#include <cstdint>
#include <memory>
#include <string>
#include <thread>

class QAction;
class QApplication;
class QComboBox;
class QLabel;
class QMenu;
class QProgressBar;
class QSplitter;
class QToolBar;
class QToolButton;
class QTreeWidget;
class ZRK_ClsControlPanel;
class ZRK_ClsResultsPane;
class ZRK_ClsView;
class ZRK_FileScanTask;
class ZRK_FileTask;
class ZRK_FilterView;
class ZRK_StatusIcon;
class ZRK_SqlManager;
class ZRK_StatusLabel;

class ZRK_ClsGui : public WPQ_MainWindow
{
    Q_OBJECT

  public:
    // The advanced options of the desktop window with their defaults (the
    // user configuration's program options).
    static const tagWPQ_ADVANCED_OPTION kGuiOptions[];
    static const uint32_t kGuiOptionCount;

    // Opens at 860 x 620 (WPQ_MainWindow::SetupGeometry keeps it on the
    // screen), but may be made as small as WPQ_MainWindow::kLeastSize
    // (520 x 300), not only 860 x 620: a screen of 1366 x 768 at twice the
    // scale has 683 x 384 logical pixels, and a window that could not be
    // smaller than 860 x 620 would hang over its edges there.
    ZRK_ClsGui();
    ~ZRK_ClsGui() override;

    // ---- start-up and shut-down (ZRK_ClsGuiInit.cpp) ------------------------
    // Parses the command line, loads the configurations and runs one start
    // mode ("-execute", else "-shell", else the default); 1 when the mode ran
    // its event loop. On 0 nothing is saved at shut-down.
    int Run(QApplication* app, int argc, char** argv);
    // Product and user configuration; a user configuration that cannot be
    // read or holds no profile is reset to the defaults after a warning. 0
    // (after its box) when neither works.
    int LoadConfiguration();
    // The message-log capacity, the toolbar's visibility and the close
    // confirmation from the user configuration. 1.
    int ApplyGuiOptions();
    int StartDefault(QApplication* app);
    // path: a "ShellCommand" file (vandra-classify); its inputs replace
    // those of "Default Profile" and the classification dialog opens.
    int StartShell(QApplication* app, const char* path);
    // Runs the profile that text names: a text of digits only is a profile
    // id, and when no profile has that id, a name; any other text is a
    // profile name, compared exactly. "Invalid Command Line" when none.
    int StartExecute(QApplication* app, const char* text);
    // Builds and shows the window and starts its timer.
    int StartGui(QApplication* app);
    // The toolbar layout and the geometry into the user configuration. 1.
    int SaveWindowState();
    // The profile text names as StartExecute chooses it; null when none.
    ZRK_ClsCommand* FindProfileOfOption(const char* text);

    // ---- frame (ZRK_ClsGuiViews.cpp) ----------------------------------------
    int InitViews();
    // The menus, the toolbar and the keys from the window's tables (the
    // layouts and the keys are WPQ_MainWindow's).
    int InitMenus();
    int InitToolBar();
    int FillPopupMenu(int popup, QMenu* menu) override;
    // The status bar: state icon and text, the "Space:" and "Files:"
    // figures and the message. The figures are 140 pixels wide where the
    // bar has room, not at least 140: on a narrow window (1366 x 768 at
    // twice the scale) they shrink to their texts, so that the message
    // keeps its whole sentence.
    int InitStatusBar();
    // Column 1 of both trees takes what the other columns leave, never less
    // than its header's text (ZRK_ClsResultsPane::FitColumns). 1.
    int AdjustColumns();
    int BuildChartsMenu(QMenu* menu);
    int BuildTopFilesMenu(QMenu* menu);
    int BuildWizardMenu(QMenu* menu);

    // ---- local runs (ZRK_ClsGuiProc.cpp) ------------------------------------
    // 1 when the run started.
    int StartClassification(ZRK_ClsCommand* profile);
    // reason 0 collects a run the manager ended, 1 cancels it; ask asks the
    // user first. 1 when the run was finished; 0 when none was active, a
    // finish was under way or the user kept the run.
    int FinishClassification(int reason, int ask);
    // The control panel's "run": the profile of that id runs next. 1.
    int StartCommand(uint32_t id);
    // The id of the profile the manager holds (the running one during a run).
    uint32_t GetActiveCommandId();
    // Drops the results of the last run (before a configuration import). 1.
    int ClearResults();
    // 1 when no run is active; else asks whether to stop it (Yes stops it
    // and gives 1, No lets it go on and gives 0).
    int ConfirmStopClassification();
    // 1 when no run is active; else says that one is and gives 0.
    int CheckClassificationIdle();
    // The categories pane at rest: status, progress, no filter. 1.
    int ResetCategories();

    // ---- options and configuration files (ZRK_ClsGuiConf.cpp) ---------------
    // Puts the file managers' "Classify Files ..." entry into the state the
    // advanced option "Enable Windows Shell Extension" asks for: 1 when it
    // is, 0 (after a warning or a log line) when it could not follow.
    int ApplyShellExtension();
    // The user's sound of soundId when it is enabled and its file exists;
    // 0xFFFFFFFF plays nothing. 1 when nothing was to be played.
    int PlayNotificationSound(uint32_t soundId) override;

    // ---- reports (ZRK_ClsGuiReports.cpp) ------------------------------------
    // The report saver of the window's runs (on the run's thread): the
    // report goes where the profile's save settings say, a file or the
    // report database (the user's data source, else the embedded one).
    int SaveRunReport(const ZRK_ClsCommand& command, ZRK_ClsReport* report, std::string* where, std::string* why);
    // The report database (the user's data source, else the embedded one);
    // 0 after telling the user why it cannot be reached.
    int ConnectReportDatabase(ZRK_SqlManager* manager);
    // 1 when loading may replace the results: none, saved or loaded ones,
    // or the user accepts their loss.
    int ConfirmResultsLoss();
    // The window without results before a load (also after a failed one)
    // or a run. 1.
    int ClearForLoad();
    // Shows the report the manager now holds as the window's results. 1.
    int TakeOverReport();
    // What a run's progress is measured against (on the run's thread): the
    // last report of the same inputs that the window made or loaded, else
    // the newest one of the report database. 1 with its figures.
    int FindLastReport(const WPQ_ReportHeader& run, WPQ_ReportTotals* last);
    // Keeps the figures of the report the manager holds (of a run that
    // completed, or loaded) for the next run of the same inputs.
    void RememberReport();

    // ---- the results pane (ZRK_ClsGuiResults.cpp) ---------------------------
    // Replaces the results pane by a new one over the manager's report (the
    // categorize mode chosen stays); fill shows the report in it at once.
    int CreateResultsPane(int fill);
    // The pane's level and filter into the window's state and status bar.
    void SyncFromResultsPane();
    // 1 when a results action may go on: no run, or the user stops it. (The
    // pane's action then says what it lacks when no results are shown: "No
    // data to search.", "Select one or more ...".)
    int ConfirmResults();
    // "Go Up" of the menu and of the tool bar, both: enabled while the
    // results level shown has one above it.
    void ShowUpAvailable(bool available);

    // ---- the wizard (ZRK_ClsGuiWizard.cpp) ----------------------------------
    // Gives profile the preset's report title and rules (its rule list is
    // emptied first); preset 15 asks for the owner's name. 1 when ready.
    int WizardSetupCommand(uint32_t preset, ZRK_ClsCommand* profile);

    // ---- network runs (ZRK_ClsGuiNetwork.cpp) -------------------------------
    // The command a network classification runs: a copy of the target
    // profile with the chosen shares as its inputs (null when none was
    // made). The user's profiles are never changed by it.
    ZRK_ClsCommand* GetNetworkCommand() const { return m_networkCommand.get(); }

    // ---- timer and status line (ZRK_ClsGuiUpdate.cpp) -----------------------
    int ShowResultsStatus();
    int UpdateStatusLine();
    int ProcessScanTaskEvents();

    // Engine callbacks, registered by the constructor with the window as
    // context; each forwards to the window.
    static int OnFileTask(ZRK_FileTask* task, void* context);
    static int OnScanTaskEvent(ZRK_FileScanTask* task, uint32_t kind, void* context);

    // ---- state the panel and the tests read ---------------------------------
    // (The tests find the window's parts by their object names: the
    // "controlPanel", the "resultsPane" of the report shown (made anew for
    // every report), and in the status bar "statusIcon", "statusText",
    // "processErrorsButton", "spaceLabel", "filesLabel", "messageLabel".)
    int IsRunActive() const { return m_runActive; }
    int IsPaused() const { return m_paused; }
    ZRK_ClsConfigUser* GetClsUserConfig() { return &userConfig; }
    ZRK_ClsManager* GetManager() { return &m_manager; }
    ZRK_ClsClassifier* GetLiveClassifier() { return &m_classifier; }
    QAction* GetClassifyAction() const { return m_classifyAction; }
    QAction* GetPauseAction() const { return m_pauseAction; }
    QAction* GetStopAction() const { return m_stopAction; }
    QToolButton* GetClassifyButton() const { return m_classifyButton; }
    QToolButton* GetPauseButton() const { return m_pauseButton; }
    QToolButton* GetStopButton() const { return m_stopButton; }
    QToolButton* GetUpButton() const { return m_upButton; }
    QAction* GetUpAction() const { return m_upAction; }
    uint32_t GetSelectedProfileId() const { return m_selectedCommandId; }
    const char* GetSelectedProfileName() const { return m_selectedCommandName; }
    int IsConfigurationLoaded() const { return m_configLoaded; }
    ZRK_ClsResultsGroup* GetCurrentGroup() const { return m_level.Group(); }

  public slots:
    void Exit();
    void ShowFirstStartDialog();
    void OpenFileNavigator();
    void ClassifyFiles();
    void DoProcess();
    void ContinueProcess();
    // Holds the run and refreshes the status line at once (the figures of
    // the moment, under the question that paused it, if any).
    void PauseProcess();
    void StopProcess();
    void ViewProcessErrors();
    void NotificationSounds();
    void ManagePlugins();
    void AdvancedOptions();
    void ExportConfiguration();
    void ImportConfiguration();
    void ClassifyNetwork();
    void ConnectNetworkDrive();
    // Runs the network command made by ClassifyNetwork.
    void DoNetworkProcess();
    void WizardActionTriggered(QAction* action);
    // The results pane's actions on the results shown, after the run check.
    void SaveReport();
    void SearchFiles();
    void AnalyzeFiles();
    void GoUp();
    void LinkFiles();
    void MoveAndLinkFiles();
    void CopyFiles();
    void MoveFiles();
    void CompressFiles();
    void CopyFilesGZip();
    void MoveFilesGZip();
    void DeleteFiles();
    // A native report file (".qzr") into the window's report.
    void LoadResults();
    // A report of the report database into the window's report.
    void OpenReportDatabase();

  protected:
    // The Qt event loop of a start mode, until the window closes; 1. Tests
    // drive the window from their own loop instead.
    virtual int RunEventLoop(QApplication* app);
    void timerEvent(QTimerEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Swallows double clicks and context menus in the results pane's trees
    // while they show a run, and sizes the trees' columns after the pane's
    // own resize (ZRK_ClsGuiResults.cpp).
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    int HandleFileTask(ZRK_FileTask* task);
    int HandleScanTaskEvent(ZRK_FileScanTask* task, uint32_t kind);
    // The profile a Classify or the file navigator runs: the panel's
    // selected one, else "Default Profile"; null when neither.
    ZRK_ClsCommand* GetProfileToRun();
    // The figures of the level shown (class, else group, else module):
    // live while a run goes on, else the results tree's own (filter totals
    // while a file filter is active). 0 while the run's results are busy
    // (the figures shown stay).
    int GetLevelFigures(uint32_t* files, uint64_t* space);
    // The running style of the categories status and progress (on) or the
    // idle one (off).
    void ShowCategoriesBusy(int busy);
    // Redraws both live displays from the run (or, after it, from the
    // finished report).
    void RedrawLiveDisplays();
    // Enables the Classify, Pause and Stop actions and buttons as a run in
    // that state wants them.
    void ShowRunControls(int running, int paused);
    void FreeQueuedEvents();
    // A thread that waits for the run to end and has the window finish it
    // at once, rather than at its next tick (which stays the fallback).
    void StartEndWatcher();
    void JoinEndWatcher();
    // The watcher's call on the GUI thread. Invoked by name: Qt makes the
    // queued call itself, so the watcher hands over no object of its own
    // (one built on its thread and read on this one through Qt's queue,
    // whose lock the thread checker cannot see).
    Q_INVOKABLE void RunThreadEnded();

    // ---- members, in the order of construction ------------------------------
    int m_runActive = 0;
    int m_paused = 0;
    int m_finishing = 0;
    int m_timerId = -1;
    uint32_t m_tickCount = 0;

  public:
    ZRK_ClsConfigUser userConfig;

  private:
    int m_configLoaded = 0;
    int m_startedFromCommandLine = 0;
    uint32_t m_selectedCommandId = 0xFFFFFFFF;
    char m_selectedCommandName[260] = "";

    // Widgets: children of the window, made by InitViews.
    ZRK_StatusIcon* m_statusIcon = nullptr;
    QLabel* m_statusText = nullptr;
    QLabel* m_spaceLabel = nullptr;
    QLabel* m_filesLabel = nullptr;
    QLabel* m_messageLabel = nullptr;
    QAction* m_classifyAction = nullptr;
    QAction* m_pauseAction = nullptr;
    QAction* m_stopAction = nullptr;
    QToolButton* m_classifyButton = nullptr;
    QToolButton* m_pauseButton = nullptr;
    QToolButton* m_stopButton = nullptr;
    QToolButton* m_wizardButton = nullptr;
    QToolButton* m_upButton = nullptr;
    QToolButton* m_errorsButton = nullptr;
    QSplitter* m_mainSplitter = nullptr;
    ZRK_ClsControlPanel* m_controlPanel = nullptr;
    ZRK_ClsResultsPane* m_resultsPane = nullptr;
    // 1 while the pane shows the report (after FillDialog), 0 while it is
    // empty or shows a run.
    int m_resultsShown = 0;
    QAction* m_upAction = nullptr;
    ZRK_ClsView* m_resultsView = nullptr;
    QComboBox* m_categorizeBy = nullptr;
    ZRK_StatusLabel* m_categoriesStatus = nullptr;
    QProgressBar* m_categoriesProgress = nullptr;
    QToolButton* m_clearFilterButton = nullptr;
    ZRK_FilterView* m_filterView = nullptr;

    ZRK_SearchRuleList m_fileFilter;
    uint32_t m_categoryMode = 0;
    ZRK_ClsClassifier m_classifier;
    // What the engine threads count for the live classifier, with the
    // category lock; a run does not start without that lock.
    ZRK_LiveCategories m_liveCategories{&m_classifier};
    ZRK_PixmapFactory m_pixmapFactory;
    ZRK_PixmapFactory m_pixmapFactory2;
    ZRK_ClsDisplay m_clsDisplay;
    ZRK_FilterDisplay m_filterDisplay;
    int m_confirmOnClose = 1;
    WPQ_LastReports m_lastReports;
    ZRK_ClsManager m_manager;
    ZRK_ClsResultsModule* m_currentModule = nullptr;
    // The level shown: the live display's during a run (the window opens the
    // one group of a run by extension or owner), the pane's after it.
    WPQ_ResultsLevel m_level;
    ZRK_DataQueue<tagZRK_SCAN_TASK_EVENT*> m_eventQueue{4096};
    ZRK_CrashLog m_crashLog;
    std::unique_ptr<ZRK_ClsCommand> m_networkCommand;
    std::thread m_endWatcher;
};
