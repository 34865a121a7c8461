#pragma once
// The server's report store in the client, modal, titled "File
// Classification Reports": a copy of the store's index listed one row per
// report (date, time, command, host, inputs, results, title; newest last, as
// the server lists them), narrowed by a filter of one field, and every
// report operation of the client: open a report in the results dialog,
// summaries (HTML, PDF, XLSX), search, top files, export, import, delete,
// the disk-usage charts and the hosts and users analyses.
//
// One class in several files:
//   ZRK_ClsReportsDlg.cpp        construction, the list and its filter, refresh, context menu
//   ZRK_ClsReportsDlgOpen.cpp    opening a report; the loader run every transfer goes through
//   ZRK_ClsReportsDlgOps.cpp     summary, search, top files, export, import, delete, analyses
//   ZRK_ClsReportsDlgCharts.cpp  the disk-usage charts
//
// What the operations act on:
// - Rows carry their report id (Qt::UserRole of column 0); an operation
//   looks each record up in the dialog's index. The operations on selected
//   reports act on the selected rows in list order, and only when the
//   current row is selected; the summary takes every listed row otherwise.
// - The filter of the list is the one of its last fill (Enter, a value
//   picked, a reset, a field or operator change), not a text typed since: a
//   refresh keeps it, and the hosts and users analyses cover exactly the
//   reports the list shows (when the server's store changed meanwhile the
//   list is refreshed to the reports they covered).
// - A deletion deletes exactly the reports of the rows that were selected
//   when it asked, whatever the filter text says by then.
//
// The connection. The dialog keeps no connection of its own: each request
// goes through the session (ZRK_ClnSession::ServerRequest, on the
// connection's thread), so a connection dropped and made again while the
// dialog is open is simply the one used next. A transfer runs on a
// ZRK_ClsReportLoader thread over the session's connection, lent to it (a
// Loan: no status poll meanwhile), and a progress dialog follows it; its
// Cancel stops the loader between reports, and a loader that does not stop
// within a moment (a server that stopped answering) has its connection
// dropped (the session shuts its transport down at once and deletes it when
// the loan ends), which the window then makes again.
//
// Use: construct on the caller's stack with configurations that stay as
// they are while it lives (ViewReports gives copies of the server's), call
// FillDialog, exec only when it returned 1, destroy. GUI thread only.
#include "ZRK_List.h"
#include "reports/ZRK_ClsReportIndex.h"

#include "dialogs/WPQ_ProgressRun.h"

#include <QDialog>

#include <cstdint>
#include <functional>
#include <memory>

class QComboBox;
class QContextMenuEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;
class QTreeWidgetItem;
class QVBoxLayout;
class WPQ_Config;
class ZRK_ClsConfigUser;
class ZRK_ClsReport;
class ZRK_ClsReportLoader;
class ZRK_ClsReportsView;
class ZRK_ConfigObj;
class ZRK_SearchRuleSet;
class ZRK_ClnSession;

class ZRK_ClsReportsDlg : public QDialog
{
    Q_OBJECT

  public:
    // Reports of fewer files are downloaded at once on the connection's
    // thread; from this count on by the loader under a progress dialog.
    static constexpr uint32_t kLoaderFiles = 100000;
    // How long a cancelled loader may take to stop before its connection is
    // shut down.
    static constexpr uint32_t kCancelGraceMs = 1500;

    // The list's filter: whether it is on, the field, the operator, the text.
    struct Filter {
        int active = 0;
        uint32_t field = ZRK_REPORT_FILTER_LABEL;
        uint32_t op = ZRK_REPORT_MATCH_CONTAINS;
        char text[ZRK_NAME_SIZE] = "";
    };

    // How a loader run ended.
    using RunEnd = WPQ_ProgressRun::End;

    // The session is the way to the server; its window is the parent of the
    // dialog and of the search results dialog. config, userConfig and
    // results are borrowed.
    ZRK_ClsReportsDlg(ZRK_ClnSession* session, WPQ_Config* config, ZRK_ClsConfigUser* userConfig,
                      ZRK_ConfigObj* results);
    ~ZRK_ClsReportsDlg() override;

    // The server's index, then the list. 1; 0 (logged) when the index could
    // not be had: the dialog is then not to be run.
    int FillDialog();
    // The list anew from the index with the filter of the field, operator
    // and text boxes, which becomes the list's filter. 1; 0 when the index
    // refuses the filter (the list stays empty).
    int FillReportsView();
    void ReportsViewContextMenu(QContextMenuEvent* event);

    // ---- opening (ZRK_ClsReportsDlgOpen.cpp) -------------------------------
    // Fills report with the server's report reportId of files files (the
    // count chooses the way). 1 on success; 0 after logging, or after
    // "Operation Canceled".
    int LoadReport(uint32_t reportId, uint32_t files, ZRK_ClsReport* report);
    // A loader run: status text, the start (which stores its arguments and
    // starts the loader, 1 when started), the texts logged when the start
    // or the run fails (the latter with the loader's error code: its last
    // "%lu"). A cancel shows "Operation Canceled". The loader's connection
    // is the window's at the start; the window does not poll meanwhile.
    RunEnd RunLoader(const char* statusText, const std::function<int(ZRK_ClsReportLoader*)>& start,
                     const char* startFailure, const std::function<void(uint32_t err)>& runFailure);

    // ---- operations (ZRK_ClsReportsDlgOps.cpp) -----------------------------
    // format: 0 HTML, 6 PDF, 15 XLSX. 1 when the summary was written.
    int SaveSummaryReport(uint32_t format);
    // ---- charts (ZRK_ClsReportsDlgCharts.cpp) ------------------------------
    // 1 when the run completed (charts or "No data to display." shown).
    int ViewDiskUsageChart(uint32_t mode);

    ZRK_ClsReportIndex* GetIndex() const { return m_index.get(); }
    ZRK_ClsReportsView* GetList() const { return m_list; }
    QComboBox* GetFieldBox() const { return m_fieldBox; }
    QComboBox* GetOperatorBox() const { return m_operatorBox; }
    QLineEdit* GetFilterEdit() const { return m_filterEdit; }
    QLabel* GetReportsLabel() const { return m_reportsLabel; }
    QLabel* GetDisplayedLabel() const { return m_displayedLabel; }
    const Filter& GetShownFilter() const { return m_shown; }
    QToolButton* GetButton(const QString& text) const;

  public slots:
    void FilterModeChanged(int index);
    void FilterOperatorChanged(int index);
    void FilterReports();
    void SelectFilter();
    void ResetFilter();
    void ItemClicked(QTreeWidgetItem* item, int column);
    void OpenReport();
    void SaveSummaryReportPdf();
    void SaveSummaryReportHtml();
    void SaveSummaryReportExcel();
    void ViewChartExtensions();
    void ViewChartAttributes();
    void ViewChartFileTypes();
    void ViewChartCreationYear();
    void ViewChartModificationYear();
    void ViewChartLastAccessYear();
    void ViewChartCreationHour();
    void ViewChartModificationHour();
    void ViewChartLastAccessHour();
    void AnalyzeHosts();
    void AnalyzeUsers();
    void SearchFiles();
    void ViewTopFiles();
    void ExportReports();
    void ImportReports();
    void DeleteReports();
    void RefreshView();

  private:
    void CreateFilterBar();
    void CreateReportsView();
    void CreateButtonBar();
    // The nine chart entries of the "View Disk Space Usage By" menus.
    void AddChartEntries(QMenu* menu);
    // Empties the filter text, then refills the list.
    void ClearFilterAndFill();
    // The filter of the boxes as they stand.
    Filter ReadFilter() const;
    // The list anew from the index with filter, which becomes the list's.
    int FillWith(const Filter& filter);
    // The server's index into a new index; 1 when it came whole (the
    // dialog's index is replaced only then).
    int FetchIndex();

    // The records of the selected rows in list order (every row when
    // allWhenNone and the current row is not selected). 1 with at least one
    // record; 0 when nothing is chosen (empty is shown, when given); -1 when
    // a row's record is missing (logged as "<op>: cannot access report info").
    int GatherReports(ZRK_List<ZRK_ClsReportInfo*>* list, const char* op, const char* empty, int allWhenNone);
    // The hosts (0) or users (1) analysis of the reports the list shows.
    void Analyze(uint32_t mode);
    // Refreshes the list when the reports of an analysis are not those listed.
    void FollowAnalysedReports(ZRK_List<ZRK_ClsReportInfo*>* analysed);
    // Shows a loaded report with the server's custom rules in the window's
    // results dialog and sends the rules back. 1 when shown.
    int ShowResults(ZRK_ClsReport* report, ZRK_SearchRuleSet* rules);

    ZRK_ClnSession* m_session;
    WPQ_Config* m_config;
    ZRK_ClsConfigUser* m_userConfig;
    ZRK_ConfigObj* m_results;
    std::unique_ptr<ZRK_ClsReportIndex> m_index;
    Filter m_shown;
    QComboBox* m_fieldBox = nullptr;
    QComboBox* m_operatorBox = nullptr;
    QLineEdit* m_filterEdit = nullptr;
    QToolButton* m_selectFilterButton = nullptr;
    QToolButton* m_resetFilterButton = nullptr;
    ZRK_ClsReportsView* m_list = nullptr;
    QToolButton* m_searchButton = nullptr;
    QToolButton* m_summaryButton = nullptr;
    QToolButton* m_analyzeButton = nullptr;
    QToolButton* m_importButton = nullptr;
    QToolButton* m_exportButton = nullptr;
    QToolButton* m_deleteButton = nullptr;
    QLabel* m_reportsLabel = nullptr;
    QLabel* m_displayedLabel = nullptr;
    QToolButton* m_refreshButton = nullptr;
    QToolButton* m_closeButton = nullptr;
    QVBoxLayout* m_mainLayout = nullptr;
};
