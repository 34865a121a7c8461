#pragma once
// The classification results of one report, built once for both programs:
// the results tree (groups, classes and files of one level at a time), the
// categories pane (the level's files counted again by one of 18 "Categorize
// By" modes on the categories classifier's thread, followed by a 100 ms
// timer), category filters, exports (files in six formats, clipboard, SQL
// tables), charts, report information, the status line, the tool bar, and
// the file actions, search, top files and analysis on a selection.
// vandrac's results dialog (ZRK_ClsResultsDlg) holds one; vandrag's main
// window holds one in its central widget. What the programs do differently
// comes in a WPQ_ResultsProgram.
//
// Names. The members are those of the results dialog's design; where its
// two descriptions name one member apart, the other name is given in the
// member's comment ("also FillGroupView").
//
// Messages. The lines the pane logs go to the program's message console,
// which the user reads: they name what failed, never a class or a function
// of the code ("Cannot save database report", where the design writes
// "ZRK_ClsGui::DoExportDatabase: ..." or "ZRK_ClsResultsDlg::..."), and
// the source file of each line says where it came from.
//
// Deviations from the design, where it was unsafe or wrong:
// - The client's database save, like the desktop's, stores the levels and
//   the files per class set in the save dialog (the client's design sets
//   none, which here would store no file of any class).
// - The results tree is a tree view over WPQ_ClsLevelModel, not a tree
//   widget with an item per file (690 MB for a class of 500,000 files, and
//   more at each visit): ZRK_ClsViewLoader gives the model the class's
//   entries, and a file row holds its entry (tagWPQ_FILE_EX*) under role
//   32, not its list item; a selection of files takes the list items of the
//   class's list view, made for it. The double click comes as
//   ItemClicked(QModelIndex) and, as the design's slot, acts on the current
//   row.
// - A row is opened by its object, not by its name (OpenGroup, OpenClass,
//   ItemClicked): two rows of one name at one level open each its own.
//   OpenGroupByName and OpenClassByName stay for callers that have a name.
// - The view mode and the depth follow from the current group and class
//   (WPQ_ResultsLevel), so the design's "invalid view mode" cannot happen
//   and is not reported; a class not found changes nothing (the design
//   drops the current class, which would leave its files shown without it).
// - The analysis of selected groups or classes makes their files' paths on
//   the analysis' thread (an input source of ZRK_SizeManager), not before
//   the process dialog on the window's; while a filter is on it takes the
//   files that pass it (AddClassFilePaths), not every file.
//
// Ownership: the configurations, the options, the report and the custom
// rule set are borrowed and must outlive the pane; the custom rules are
// edited in place (ClsEditFilters), the report is changed only by file
// actions that moved or deleted files (RunFileProcess) and by filters (the
// filter marks of its entries). The pane owns its pixmap factory, filter
// rule list and classifier.
//
// One file per concern:
//   ZRK_ClsResultsPane.cpp            construction, layout, timer, status line
//   ZRK_ClsResultsPaneCategories.cpp  categories pane and its runs
//   ZRK_ClsResultsPaneFilters.cpp     category filters and the rule builders
//   ZRK_ClsResultsPaneTree.cpp        rows, navigation, the selection record
//   ZRK_ClsResultsPaneMenus.cpp       menus, charts, report information
//   ZRK_ClsResultsPaneExports.cpp     files, clipboard, SQL, report saving
//   ZRK_ClsResultsPaneActions.cpp     file actions, search, top files, analysis
//
// Threads: GUI thread only. The categories classifier, the filter engine,
// the file processor, the finder and the analysis run on their own threads;
// the pane reads their status on its timer or inside a modal progress
// dialog, and stops the classifier before it clears it, reads its table or
// changes the report.
#include "ZRK_ConfigObj.h"
#include "analysis/ZRK_ClsClassifier.h"
#include "commands/ZRK_ClsSelect.h"
#include "results/WPQ_ResultsLevel.h"
#include "results/WPQ_ResultsProgram.h"
#include "rules/ZRK_SearchRuleList.h"
#include "widgets/WPQ_RowKind.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class ZRK_ProgressObj;
class QBoxLayout;
class QComboBox;
class QContextMenuEvent;
class QFrame;
class QKeyEvent;
class QLabel;
class QModelIndex;
class QMenu;
class QProgressBar;
class QSplitter;
class QToolButton;
class QTreeWidgetItem;
class WPQ_Config;
class WPQ_ConfigUser;
class WPQ_SqlTableExport;
class ZRK_ClsCommand;
class ZRK_ClsReport;
class ZRK_ClsResultsClass;
class ZRK_ClsResultsGroup;
class ZRK_ClsResultsModule;
class ZRK_ClsView;
class ZRK_FilePoolEx;
class ZRK_FilterView;
class ZRK_PixmapFactory;
class ZRK_SearchRule;
class ZRK_SearchRuleFactory;
class ZRK_SearchRuleSet;
class ZRK_StatusLabel;

class ZRK_ClsResultsPane : public QWidget
{
    Q_OBJECT

  public:
    enum : uint32_t { kTimerMs = 100 };

    // mainWindow: the program's main window (the parent of the process,
    // search results and analysis dialogs; may be null). Message boxes and
    // the other dialogs take the pane's window. Builds the tool bar row, the
    // splitter with the results tree, the categories bar and the categories
    // tree, and the status bar; FillDialog shows the report.
    ZRK_ClsResultsPane(QWidget* parent, QWidget* mainWindow, WPQ_Config* config, WPQ_ConfigUser* userConfig,
                       ZRK_ConfigObj* options, ZRK_ClsReport* report, ZRK_SearchRuleSet* customRules,
                       const WPQ_ResultsProgram& program);
    // Stops the classifier first; destroys the classifier, the rule list
    // and the pixmap factory, never what was lent.
    ~ZRK_ClsResultsPane() override;
    ZRK_ClsResultsPane(const ZRK_ClsResultsPane&) = delete;
    ZRK_ClsResultsPane& operator=(const ZRK_ClsResultsPane&) = delete;

    // ---- construction and life (ZRK_ClsResultsPane.cpp) ------------------
    // Shows the report's first level (the only group opened at once), starts
    // the first categories run and the 100 ms timer. 1; 0 when the timer
    // cannot be started ("Cannot start update timer"; the pane still works).
    int FillDialog();
    // Column 1 of both trees nameWidth wide and the others as wide as the
    // program's widths, where the trees have the room (a vertical scroll
    // bar's width kept free); where they have not, column 1 and then the
    // figure columns, the last first, give up what they have beyond their
    // headers' texts. No column is ever narrower than its header's text
    // (the trees then scroll sideways). The pane calls it on each resize
    // with its window's width less 386; a program with a rule of its own
    // calls it after that (vandrag: the tree's width less 382).
    void FitColumns(int nameWidth);
    int CreateClsView();
    int CreateFilterView();
    // The client's tool bar row (Search, Analyze, Copy, Move, Delete, Up,
    // Save, Charts, Top Files, Info) and the status bar of icon, count and
    // path; built by the constructor when the program shows them.
    int CreateToolBar();
    int CreateStatusBar();
    // A tool bar button (text under a 32 px icon, auto-raise) appended to the
    // tool bar row; the caller connects it.
    QToolButton* AddToolButton(const char* text, const char* icon, int minimumWidth);
    int AddToolSeparator();
    // The two status bar labels for the level shown: the path and "%ld
    // File%s, %s"; unchanged for a report without files.
    int UpdateStatusLine();
    // One tick of the categories run (the pane's timer calls it; a program
    // that drives it from its own timer may too): progress while the
    // classifier runs, FinishCategories once it ended.
    void PollCategories();

    // ---- categories pane (ZRK_ClsResultsPaneCategories.cpp) --------------
    int CreateFilterPane();
    // Starts a run for the box's mode over the current level; 1 when the
    // classifier took it.
    int UpdateCategories();
    int UpdateProgress();
    // Stops and clears the run and the pane and drops the filter state.
    int ResetCategories();
    int FinishCategories();
    int RefillCategories();
    // Rows from the classifier's table, sorted by the report's sorting
    // mode; 0 when the sort array cannot be allocated.
    int FillCategories();
    int MarkSelectedCategories();
    int ClearCategoryMarks();
    int FilterViewContextMenu(QContextMenuEvent* event);
    // Escape removes the filter (or clears the selection, by the program);
    // every other key is consumed.
    int FilterViewKeyPress(QKeyEvent* event);

    // ---- category filters (ZRK_ClsResultsPaneFilters.cpp) ----------------
    // Each adds to the filter rule list one rule per selected category of
    // the categories tree (and, with set, a rule list named after the
    // category to set); 1, or 0 at the first category that gives no rule.
    int ClsBuildFilterExt(ZRK_SearchRuleSet* set); // also ClsBuildFilterExtension
    int ClsBuildFilterSize(ZRK_SearchRuleSet* set);
    int ClsBuildFilterUser(ZRK_SearchRuleSet* set);
    int ClsBuildFilterTime(ZRK_SearchRuleSet* set);
    int ClsBuildFilterDate(ZRK_SearchRuleSet* set);
    int ClsBuildFilterYear(ZRK_SearchRuleSet* set);
    int ClsBuildFilterHour(ZRK_SearchRuleSet* set);
    int ClsBuildFilterCustom(ZRK_SearchRuleSet* set);
    int ClsBuildFilterAttr(ZRK_SearchRuleSet* set); // also ClsBuildFilterAttributes
    int ClsBuildFilterName(ZRK_SearchRuleSet* set); // also ClsBuildFilterDirectory
    // The builder of a categorize mode; 0 for a mode without one.
    int BuildFilterRules(uint32_t mode, ZRK_SearchRuleSet* set);

    // ---- rows and navigation (ZRK_ClsResultsPaneTree.cpp) ----------------
    // FillGroupList in view mode 0, FillFileList in view mode 1; then, with
    // startCategories and no filter, UpdateCategories.
    int UpdateItemList(int startCategories);
    int FillGroupList(); // also FillGroupView
    // The current class's files through a ZRK_ClsViewLoader on the pane's
    // pixmap factory; 0 without a current class (the tree is then empty).
    int FillFileList(); // also FillFileView
    // Down into group, a group of the level shown, or into cls, a class of
    // the current group: 1. 0 (and logged) for null.
    int EnterGroup(ZRK_ClsResultsGroup* group);
    int EnterClass(ZRK_ClsResultsClass* cls);
    // The same for the group or class of that name at the level shown.
    int OpenGroupByName(const char* name);
    int OpenClassByName(const char* name);
    int ShowFileProperties(const char* path);
    // The selected rows as a selection record (mode 1 files, 2 classes, 3
    // groups); 1 when it covers at least one file.
    int InitSelection(tagZRK_CLS_SELECT* select);
    int GetSearchSelection(ZRK_List<ZRK_ClsResultsGroup*>* groups, ZRK_List<ZRK_ClsResultsClass*>* classes);
    // Inputs of type 1 (single files) for the files of the classes (of the
    // groups, sub-groups first): every file, or while a filter is on the
    // files that pass it. (The design takes every file under a filter too;
    // here an analysis measures what the selection holds, as its file count
    // and bytes, the file actions and the top files do.)
    int AddClassFilePaths(ZRK_List<ZRK_ClsResultsClass*>* classes, ZRK_List<uint32_t>* inputs);
    int AddGroupFilePaths(ZRK_List<ZRK_ClsResultsGroup*>* groups, ZRK_List<uint32_t>* inputs);

    // ---- menus, charts, information (ZRK_ClsResultsPaneMenus.cpp) --------
    int ClsViewContextMenu(QContextMenuEvent* event);
    int BuildTopFilesMenu(QMenu* menu);
    int BuildChartsMenu(QMenu* menu);
    int AddMenuAction(QMenu* menu, const char* icon, const char* text, uint32_t data);
    int AddChartAction(QMenu* menu, const char* icon, const char* text, uint32_t data); // also AddChartMenuAction

    // ---- exports (ZRK_ClsResultsPaneExports.cpp) -------------------------
    // The categories to a file of report format 0, 1, 2, 5, 6 or 15; 1 when
    // it was written.
    int ExportCategories(uint32_t format);
    // Rows of the selected groups, classes or files of the results tree into
    // table (one transaction, values bound); 1 when every row went in.
    int ExportGroupsToDatabase(WPQ_SqlTableExport* sql);
    int ExportClassesToDatabase(WPQ_SqlTableExport* sql);
    int ExportFilesToDatabase(WPQ_SqlTableExport* sql);
    // The report into the report database with at most exportLevels levels
    // (0: all) and filesPerClass files of each class, as the save dialog
    // has them; 1 when it was stored. (Also DoExportDatabase.) A report the
    // database holds already (same moment to the 100 ns, host, label and
    // inputs, as the store's identity index) is refused with "This report is
    // already in the database."; the date, time and host alone would refuse
    // another run's report of the same second, which would then be lost.
    int DoSaveToDatabase(uint32_t exportLevels, uint32_t filesPerClass);
    int DoSaveReport(const char* path, uint32_t format, uint32_t exportLevels, uint32_t filesPerClass, int compress);

    // ---- file actions (ZRK_ClsResultsPaneActions.cpp) --------------------
    // 1 when a file action may go on: at once for a report made here and now
    // or (the client) after Yes to All; else after the user's Yes to each
    // question the program asks (WPQ_ResultsProgram).
    int ConfirmForeignReport();
    // ConfirmForeignReport before a file, its folder or its properties is
    // opened; the desktop opens them without asking.
    int ConfirmOpenFile();
    // The selection a file action acts on, with ConfirmForeignReport before
    // or after the selection check as the program has it; 0 when the action
    // must not go on (refusal told when nothing is selected).
    int SelectionForAction(const char* refusal, tagZRK_CLS_SELECT* select);
    int CompressSelection(tagZRK_CLS_SELECT* select, uint32_t processMode);
    // Runs the command's file action on the selection under the process
    // dialog; takes the files it moved or deleted out of the results and
    // shows the level anew. 1 when it ran. (Also RunProcess.)
    int RunFileProcess(ZRK_ClsCommand* command, tagZRK_CLS_SELECT* select, const char* title);
    int ProcessFiles(const char* name, uint32_t processMode, int move, int compress);
    int ViewTopFiles(uint32_t count, ZRK_SearchRuleList* rules);

    // ---- state read by the programs and the tests -----------------------
    ZRK_ClsView* GetClsView() const { return m_clsView; }
    ZRK_FilterView* GetFilterView() const { return m_filterView; }
    QComboBox* GetModeBox() const { return m_modeBox; }
    ZRK_StatusLabel* GetCategoriesStatus() const { return m_categoriesStatus; }
    QProgressBar* GetProgressBar() const { return m_progressBar; }
    QToolButton* GetClearFilterButton() const { return m_clearFilterButton; }
    QLabel* GetCountLabel() const { return m_countLabel; }
    QLabel* GetPathLabel() const { return m_pathLabel; }
    QToolButton* GetToolButton(const char* text) const;
    // Null when the program's window has the bars (paneBars 0).
    QBoxLayout* GetToolBarLayout() const { return m_toolBarLayout; }
    QSplitter* GetSplitter() const { return m_splitter; }
    ZRK_ClsClassifier* GetClassifier() { return &m_classifier; }
    ZRK_SearchRuleList* GetFilterRules() { return &m_filterRules; }
    ZRK_ClsReport* GetReport() const { return m_report; }
    ZRK_SearchRuleSet* GetCustomRules() const { return m_customRules; }
    // The classification command that made the report (borrowed; null, the
    // default: none): the copy, move, link, compress and delete actions
    // then start from its settings, so that their dialogs open with its
    // copy and delete settings (the desktop's profile), not the defaults.
    void SetRunCommand(const ZRK_ClsCommand* command) { m_runCommand = command; }
    // Where the results tree stands (group, class, filter), and its parts.
    const WPQ_ResultsLevel& GetLevel() const { return m_level; }
    ZRK_ClsResultsGroup* GetCurrentGroup() const { return m_level.Group(); }
    ZRK_ClsResultsClass* GetCurrentClass() const { return m_level.Class(); }
    ZRK_ClsResultsModule* GetResultsModule() const { return m_resultsModule; }
    uint32_t GetViewMode() const { return m_level.ViewMode(); }
    uint32_t GetDepth() const { return m_level.Depth(); }
    uint32_t GetFilterDepth() const { return m_level.GetFilterDepth(); }
    int IsFilterActive() const { return m_level.IsFilterActive(); }
    int GetTimerId() const { return m_timerId; }
    const char* GetModuleName() const { return m_moduleName; }

  signals:
    // "Up" may be used (a group is open) or not.
    void UpAvailable(bool available);
    // The status line's texts changed (count, path).
    void StatusChanged(const QString& count, const QString& path);

  public slots:
    void ClsModeChanged(int index);
    void ClsClearFilters();
    void ClsSetFilters();
    void ClsEditFilters();
    void ClsItemClicked(QTreeWidgetItem* item, int column);
    void ClsExportCategoriesPdf();
    void ClsExportCategoriesCsv();
    void ClsExportCategoriesText();
    void ClsExportCategoriesHtml();
    void ClsExportCategoriesXml();
    void ClsExportCategoriesExcel();
    void ClsCopyToClipboard();
    void ClsExportToDatabase();
    void TopFilesMenuTriggered(QAction* action);
    void ChartsMenuTriggered(QAction* action);
    // The results tree's double click (also ItemClicked(QTreeWidgetItem*,
    // int)): acts on the current row, as the other slots do.
    void ItemClicked(const QModelIndex& index);
    void GoUp();
    void OpenGroup();
    void OpenClass();
    void OpenFile();
    void OpenFileWith();
    void OpenFileLocation();
    void FileProperties();
    void CopyFileNamesToClipboard();
    void CopyDetailsToClipboard();
    // The desktop's copy of the selected rows of the current row's kind:
    // name, files, bytes and share as tab-separated lines.
    void CopyToClipboard();
    void ExportToDatabase();
    void SearchFiles();
    void AnalyzeFiles();
    void LinkFiles();
    // Moves the selected files and leaves a link at each old place (the
    // desktop's "Move and Link To ...").
    void MoveAndLinkFiles();
    void CopyFiles();
    void MoveFiles();
    void CompressFiles();
    void CopyFilesGZip();
    void MoveFilesGZip();
    void DeleteFiles();
    void BatchExportReports();
    void SaveReport();
    void ViewReportInfo();

  protected:
    void timerEvent(QTimerEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // The categories bar's resizes and layout requests (FitCategoriesBar).
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // The common frame of the builders: every selected category's text
    // through build, the set entries added.
    int BuildFilters(ZRK_SearchRuleSet* set,
                     const std::function<int(const char*, ZRK_SearchRuleFactory*, ZRK_SearchRule**)>& build);
    // The same frame over one family of WPQ_CategoryRules: a plain family
    // reads the text alone, a dated one with the mode that names its time
    // words.
    using PlainRule = int (*)(const char*, ZRK_SearchRuleList*, ZRK_SearchRuleFactory*, ZRK_SearchRule**);
    using DatedRule = int (*)(uint32_t, const char*, ZRK_SearchRuleList*, ZRK_SearchRuleFactory*, ZRK_SearchRule**);
    int BuildPlainFilters(ZRK_SearchRuleSet* set, PlainRule rule);
    int BuildDatedFilters(ZRK_SearchRuleSet* set, uint32_t mode, DatedRule rule);
    uint32_t ComboMode() const;
    // The categories bar in one row where the pane is wide enough for its
    // widgets' least widths, else in two: the box, and below it the state,
    // progress and clear-filter group. Decided anew as the pane's width or
    // a widget's least width (a longer state sentence) changes.
    void FitCategoriesBar();
    // The categories bar's state: kind 0 plain, 3 filter active, 4 busy.
    void SetCategoriesState(uint32_t kind, const char* text, int busy);
    // Columns 1 to 4 of a category row.
    void SetRowTexts(QTreeWidgetItem* row, const char* name, uint32_t files, uint64_t space, uint64_t base) const;
    void EnableUp(bool enable);
    // Whether "Up" may be used with group open (null: the top level), by the
    // program's rule.
    bool UpAvailableAt(const ZRK_ClsResultsGroup* group) const;
    // Files, bytes and path text of the level shown (filter counts while a
    // filter is on); its bytes are the 100 % of the rows' shares.
    uint32_t LevelFiles() const;
    uint64_t LevelSpace() const;
    std::string LevelPath() const;
    // The current row of the results tree when it is selected, else -1.
    int SelectedCurrent() const;
    // The selected rows of the results tree in the tree's order.
    std::vector<int> SelectedRows() const;
    // A row's kind (None for no row), its group, class or file entry (null
    // for a row of another kind).
    WPQ_ClsRowKind RowKind(int row) const;
    ZRK_ClsResultsGroup* GroupOf(int row) const;
    ZRK_ClsResultsClass* ClassOf(int row) const;
    const tagWPQ_FILE_EX* FileOf(int row) const;
    // A file row's full path (directory from the path table, normalised).
    std::string FilePathOf(int row) const;
    // The list items of the selected file rows (of the current class's list
    // view, which stays until the level changes) into the record, with
    // their bytes. 0 when the list view cannot be made.
    int AddSelectedFiles(const std::vector<int>& rows, tagZRK_CLS_SELECT* select);
    void ReleaseListedFiles();
    // 1 when the categories of a finished run are there to export.
    int CategoriesReady();
    struct SqlRow {
        std::string name;
        uint32_t files;
        uint64_t space;
        double percent;
    };
    std::vector<SqlRow> SelectedCategoryRows() const;
    // The selected rows of that kind as the tree shows them: a file row's
    // name is its full path (normalised); the share is the row's bar, of
    // the level's space in effect.
    std::vector<SqlRow> SelectedLevelRows(WPQ_ClsRowKind kind) const;
    // Puts rows on the clipboard as tab-separated lines and says done (text)
    // or that nothing was copied.
    void CopyRows(const std::vector<SqlRow>& rows, const char* done);
    // The desktop's context menu of the results tree: the entries of the
    // current row's kind first (none without a selected current row).
    void BuildDesktopMenu(QMenu* menu, WPQ_ClsRowKind kind);
    // The rows into the export's table (columns of a new table; insert the
    // statement of one row: table, name, files, bytes, share), in one
    // transaction.
    int WriteRows(WPQ_SqlTableExport* sql, const char* columns, const char* insert, const std::vector<SqlRow>& rows);
    int ExportLevelRows(WPQ_SqlTableExport* sql, WPQ_ClsRowKind kind);
    // Follows a started worker under a progress dialog: 1 completed; a
    // cancel stops it (stop) and says so; another end is logged as failure.
    int FollowReporter(ZRK_ProgressObj* worker, const std::function<int()>& stop, const char* failure);
    // The categories of the run stopped and cleared, before the report changes.
    void StopCategories();
    // A categories run in progress stopped before the tree's lists are
    // sorted (the run walks them); it has filled no rows yet, and the level
    // shown next starts its own.
    void HoldCategories();
    QWidget* Dialogs() const { return window(); }
    // The main window given, when it is one (the parent of the process,
    // search results and analysis dialogs).
    class WPQ_MainWindow* MainWindow() const;
    // The compress slots: selection, question, archive, run.
    void CompressAs(uint32_t processMode);
    // Gives the process's freed memory back to the system once the event
    // loop turns again (ZRK_ReleaseFreedMemory, on a helper thread), by when
    // what the caller is closing (results and their report) has gone.
    static void ReleaseMemoryLater();
    // A file action's command takes the run command's settings, when there
    // is one.
    void StartFileCommand(ZRK_ClsCommand* command) const;

    WPQ_Config* m_config;
    WPQ_ConfigUser* m_userConfig;
    ZRK_ConfigObj* m_options;
    ZRK_ClsReport* m_report;
    ZRK_SearchRuleSet* m_customRules;
    const ZRK_ClsCommand* m_runCommand = nullptr;
    QWidget* m_mainWindow;
    const WPQ_ResultsProgram& m_program;
    std::unique_ptr<ZRK_PixmapFactory> m_pixmapFactory;

    int m_timerId = -1;
    QBoxLayout* m_mainLayout = nullptr;
    QBoxLayout* m_toolBarLayout = nullptr;
    QSplitter* m_splitter = nullptr;
    ZRK_ClsView* m_clsView = nullptr;
    ZRK_FilterView* m_filterView = nullptr;
    QFrame* m_filterPane = nullptr;
    // The categories bar's layout and its two groups (the box; the state).
    QBoxLayout* m_filterBar = nullptr;
    QBoxLayout* m_modeGroup = nullptr;
    QBoxLayout* m_stateGroup = nullptr;
    QComboBox* m_modeBox = nullptr;
    ZRK_StatusLabel* m_categoriesStatus = nullptr;
    QProgressBar* m_progressBar = nullptr;
    QToolButton* m_clearFilterButton = nullptr;
    QLabel* m_statusIcon = nullptr;
    QLabel* m_countLabel = nullptr;
    QLabel* m_pathLabel = nullptr;
    std::vector<QToolButton*> m_toolButtons;

    WPQ_ResultsLevel m_level;
    ZRK_ClsResultsModule* m_resultsModule = nullptr;
    // The pool whose list view a file selection made (see AddSelectedFiles).
    ZRK_FilePoolEx* m_listedPool = nullptr;
    char m_moduleName[260] = "";
    int m_reportCurrentAndLocal = 0;
    int m_warnBeforeFileActions = 1;
    uint32_t m_sortingCode = 0;
    ZRK_SearchRuleList m_filterRules;
    ZRK_ClsClassifier m_classifier;
};
