#pragma once
// Base of the main windows of the GUI programs: a QMainWindow that is also a
// ZRK_Object. It holds what both programs share: the product configuration,
// the command-line options, the message log with its console, the window
// geometry, the Help menu, the menu-bar corner with the notification of a
// newer release, and the update check.
//
// Built with the user configuration of the derived window (a member the
// derived window constructs later: only its address is kept here, and it is
// read from SetupGeometry on).
//
// Messages: while the window exists it is the process's report sink (see
// WPQ_GuiReportSink): messages of every thread go into its message log and
// on to the console; each warning or error adds 1 to messageCount (an atomic
// the derived window's timer compares with shownMessageCount) and the news is
// handed over to the GUI thread by a queued call, which refreshes an open
// console and calls ErrorCallback for each new warning and error. The
// derived window's timer opens the console (ViewMessageConsole) while
// consoleHold is 0.
//
// Update check: DoCheckUpdates starts a WPQ_UpdateManager over the product
// configuration into updateInfo; the derived window's timer collects it
// (status not 11) and calls ShowUpdateNotification when a newer version
// was found. It only informs; see WPQ_UpdateManager.
//
// Actions (WPQ_MainWindowActions.cpp): the derived window hands its tables
// (WPQ_Action) over and the base builds from them the menus, the toolbar
// "ToolBar" with its three layouts (0: text under 32 px icons, each button at
// least its table's width; 1: text beside 16 px icons; 2: 16 px icons only)
// and the keyboard shortcuts: every key the window gets that is not taken
// elsewhere goes to ProcessShortcut, which runs the keys table's slot of the
// action the user's shortcut list binds the key to. A menu entry shows the
// key that runs its slot beside its text.
//
// GUI thread only, except messageCount and the report sink.
#include "ZRK_ConfigObj.h"
#include "ZRK_Object.h"
#include "config/WPQ_Config.h"
#include "jobs/ZRK_DebugLog.h"
#include "update/WPQ_Update.h"
#include "window/WPQ_Action.h"

#include <QMainWindow>
#include <QPointer>

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class QAction;
class QApplication;
class QKeyEvent;
class QMenu;
class QStackedWidget;
class QToolBar;
class QToolButton;
class WPQ_ConfigUser;
class WPQ_GuiReportSink;
class WPQ_MessageConsole;
class WPQ_UpdateManager;
class ZRK_KeyCommand;

class WPQ_MainWindow : public QMainWindow, public ZRK_Object
{
    Q_OBJECT

  public:
    explicit WPQ_MainWindow(WPQ_ConfigUser* userConfig);
    ~WPQ_MainWindow() override;
    WPQ_MainWindow(const WPQ_MainWindow&) = delete;
    WPQ_MainWindow& operator=(const WPQ_MainWindow&) = delete;

    // The least size of the main windows, in logical pixels: far below the
    // first sizes of the windows (vandrac 880 x 620, vandrag 860 x 620),
    // which are no least size here: a screen of 1366 x 768 at twice the
    // scale has 683 x 384 logical pixels, and a window that could not be
    // made smaller than 880 x 620 would hang over its edges, title bar and
    // buttons out of reach. At this size the views shrink and the tool bar
    // and menu bar fold what does not fit.
    static constexpr QSize kLeastSize{520, 300};

    // ---- shared state, used by the derived windows --------------------------
    WPQ_Config productConfig;
    // One text field per command-line option, named after it without the dash.
    ZRK_ConfigObj commandLine{"CommandLine"};
    // The running update check (owned; null when none) and its record.
    WPQ_UpdateManager* updateManager = nullptr;
    WPQ_Update updateInfo;
    // The menu-bar corner (InitNotificationStack, or the derived window's own)
    // and its update notification.
    QStackedWidget* cornerStack = nullptr;
    QToolButton* updateButton = nullptr;
    // Warnings and errors reported so far, from any thread.
    std::atomic<uint32_t> messageCount{0};
    // messageCount when the console was last opened by the timer.
    uint32_t shownMessageCount = 0;
    // 1 keeps the console from opening by itself (the user's choice).
    int consoleHold = 0;
    // 1 while the derived window's timer runs.
    int timerRunning = 0;
    // 1 once the program has started its main mode.
    int started = 0;
    // 1 while a run started from the command line goes on.
    int commandLineRun = 0;

    // Fills commandLine: "-name" begins an option (a repeated one continues
    // its value), the words after it form its value, joined by one blank (at
    // most 1039 characters). 1 when every argument was taken; 0 when a word
    // comes before any option (the rest is not read), a value grows too long
    // or an option cannot be added ("Internal error 1123." at level 5).
    int ParseCommandLine(int argc, char** argv);
    // Restores the geometry stored in the user configuration (the frame's
    // place, the contents' size), kept with its frame inside the screen's
    // available area, and reports whether the window was maximized
    // (*maximized, may be null); without a stored geometry the window is
    // centred at its first size (its own, wide enough for the whole tool
    // bar where the screen has room). A geometry stored at another scale
    // than the screen's now is never smaller than that first size and
    // fills the screen on each side it filled then
    // (WPQ_ScreenFit::RestoredSize). Also sizes the message log as the
    // user configuration says. 1 when a stored geometry was used, else 0.
    int SetupGeometry(QApplication* app, int* maximized);
    // Stores the geometry (normal position and size, maximized flag, the
    // screen's scale and the sides of its area the window fills) in the
    // user configuration (saved with it). 1, or 0 without a configuration.
    int SaveGeometry();
    // The product name as title (the vendor's name when one is set).
    int UpdateWindowTitle();
    // Appends the Help menu to the menu bar. 1.
    int AddHelpMenu();
    // Creates cornerStack with an empty page and updateButton (hidden, its
    // click shows the news) as the menu bar's top-right corner widget. 1.
    int InitNotificationStack();
    // Shows updateButton in cornerStack. 0 without them.
    int ShowUpdateNotification();
    // Starts the update check over productConfig into updateInfo (a check
    // still held is stopped first). 1 when it started.
    int DoCheckUpdates();
    // Starts the derived window's tick every ms milliseconds and sets
    // timerRunning: the timer's id, or -1 (after "Cannot start update
    // timer") when it cannot be started.
    int StartTickTimer(int ms);
    // The derived window's timer step for the console: opens it when
    // warnings or errors came since it last did, unless consoleHold. 1 when
    // it opened it.
    int OpenConsoleOnNewMessages();
    // The derived window's timer step for the update check: when a check has
    // ended, shows the update notification if it found a newer release than
    // this one and forgets the check. 1 when a check ended now (updateInfo
    // then holds what it read; an operation code in it asks the caller for
    // ZRK_UpdateCmdDlg), 0 while none runs or it still runs.
    int CollectUpdateCheck();
    // "-update PATH" of the GUI programs: removes the update package the
    // program itself downloaded (a plain file of its update folder,
    // WPQ_UpdatePackage) and says "Update Package Successfully Installed";
    // any other path stays where it is and the user is told why. 1 when
    // removed.
    int RemoveUpdatePackage(const char* path);

    ZRK_DebugLog* GetMessageLog() { return &m_messageLog; }
    WPQ_ConfigUser* GetUserConfig() const { return m_userConfig; }
    // The console, null until it was first opened.
    WPQ_MessageConsole* GetMessageConsole() const { return m_console; }

    // Where the programs' file choosers start: the user's documents folder,
    // else the system disk.
    static QString StartFolder();

    // Texts of the geometry as stored: "x y width height maximized scale
    // filled", the scale in percent (WPQ_ScreenFit::ScalePercent), filled
    // the sides of the screen's area the window fills
    // (WPQ_ScreenFit::FilledSides).
    static QString FormatGeometry(const QRect& normal, int maximized, int scale, int filled);
    // 0 for a text that is not seven numbers (or the five of a geometry
    // stored before the scale was: *scale and *filled are 0 then) with a
    // positive size. Each output may be null.
    static int ParseGeometry(const char* text, QRect* normal, int* maximized, int* scale = nullptr,
                             int* filled = nullptr);

    // A status sentence of the window (kind as ZRK_StatusLabel): the base
    // puts it into the message log (kind 5 as an error, 2, 6 and 7 as
    // warnings, others as information). 1.
    virtual int SetStatusString(uint32_t kind, const char* text);
    // Plays the sound of soundId (1 completed, 2 completed with errors, 3
    // failed) when the program has sounds; the base has none. 1.
    virtual int PlayNotificationSound(uint32_t soundId);
    // Called on the GUI thread for every new warning and error of the
    // message log, oldest first. The base only returns 1.
    virtual int ErrorCallback(uint32_t level, const char* text);

    // ---- actions (WPQ_MainWindowActions.cpp) ---------------------------------
    // The keys table: what each key action runs. The table must outlive the
    // window (a static one).
    void SetKeyActions(std::span<const WPQ_Action> keys);
    // A menu of the menu bar titled title, with the entries of the table. 1.
    QMenu* AddMenu(const char* title, std::span<const WPQ_Action> entries);
    // Appends the entries of the table to menu (a menu of the window's or
    // one the caller runs). 1.
    int AddActions(QMenu* menu, std::span<const WPQ_Action> entries);
    // Makes the toolbar "ToolBar" (not floatable, not movable) with the
    // buttons of the table, which must outlive the window (a static one), in
    // layout 0. 1.
    int InitToolBar(std::span<const WPQ_Action> buttons);
    // Stores layout and gives the toolbar its style, icon size, icons and
    // widths. 1; for a layout other than 0, 1 and 2 0 after a log line, the
    // layout stored and the toolbar as it was (the next switch goes to 0).
    int InitLayout(uint32_t layout);
    // The icons and least widths of layout for the toolbar's buttons; 0 for
    // a layout other than 0, 1 and 2.
    int UpdateToolBarButtons(uint32_t layout);
    QToolBar* GetToolBar() const { return m_toolBar; }
    uint32_t GetLayout() const { return m_layoutId; }
    // The first menu entry or toolbar button made from an entry of that slot
    // (or popup number); null when there is none.
    QAction* MenuActionOf(WPQ_SlotPtr slot) const;
    QToolButton* ToolButtonOf(WPQ_SlotPtr slot) const;
    QToolButton* PopupButtonOf(int popup) const;
    // 1 when the key is one of the user's shortcuts: the first entry of the
    // user configuration's list with the key's text names the key action,
    // whose slot in the keys table has run (an action without one runs
    // nothing and still takes the key). 0 for any other key, also one
    // without a text of its own (a lone modifier), so that the widget that
    // has the focus handles it.
    int ProcessShortcut(QKeyEvent* event);
    // The portable text of a key event as the shortcut list stores it
    // (modifiers and key, the keypad modifier left out); empty for a key
    // that has none.
    static QString KeyText(const QKeyEvent* event);
    // The key actions the keys table runs something for, in its order: the
    // only ones the options dialog offers.
    std::vector<uint32_t> GetActingKeys() const;
    // The key of the user's shortcut list that runs slot ("" when none): the
    // key of the first entry of the keys table with that slot which has one.
    QString KeyOfSlot(WPQ_SlotPtr slot) const;
    // Fills the menu of a popup number of the window's tables; the base
    // fills none (0).
    virtual int FillPopupMenu(int popup, QMenu* menu);

  public slots:
    // Opens the message console (or brings it to the front) with every
    // message not shown yet.
    void ViewMessageConsole();
    // The configured online help address, else the installed help.
    void OnlineHelp();
    // The configured product web page (the vendor's when set).
    void ProductWebPage();
    // The configured release notes address, else the installed notes.
    void ReleaseNotes();
    // Tells about the newer release found by the update check.
    void ShowUpdateInfo();
    // The next toolbar layout: 0, 1, 2, 0 (an invalid one goes to 0).
    void SwitchLayout();

  protected:
    // Every key that reaches the window goes to ProcessShortcut and to
    // nothing else.
    void keyPressEvent(QKeyEvent* event) override;

  private:
    // Invoked by name from the reporting threads: Qt then builds the queued
    // call itself, rather than one built on a thread and read on the GUI
    // thread through Qt's queue, whose lock the thread checker cannot see.
    Q_INVOKABLE void DeliverMessages();
    // Opens a web address (http or https only) or an installed help file
    // through the desktop; tells the user when neither is there.
    void OpenHelp(const char* address, const char* installedFile, const char* missing);

    // Makes a menu entry, a sub-menu for a popup entry.
    QAction* AddAction(QMenu* menu, const WPQ_Action& entry);
    // The first entry of the user's shortcut list with that key text: the
    // one a key press of it runs; null when none.
    const ZRK_KeyCommand* ShortcutOfKey(const char* key) const;
    // Puts the key of each entry's slot beside its text, as the user's
    // shortcut list has it now (before the menu shows).
    void ShowKeys(QMenu* menu);

    WPQ_ConfigUser* m_userConfig;
    // The keys table, the toolbar's buttons, and the menu entries and toolbar
    // buttons made from the tables, with their entries.
    std::span<const WPQ_Action> m_keys;
    std::span<const WPQ_Action> m_buttons;
    struct Made {
        QPointer<QAction> action;
        const WPQ_Action* entry;
        bool tool;
    };
    std::vector<Made> m_made;
    QToolBar* m_toolBar = nullptr;
    uint32_t m_layoutId = 0;
    ZRK_DebugLog m_messageLog{1000};
    std::unique_ptr<WPQ_GuiReportSink> m_sink;
    std::atomic<bool> m_handOverPending{false};
    uint32_t m_deliveredId = 0xFFFFFFFF;
    WPQ_MessageConsole* m_console = nullptr;
};
