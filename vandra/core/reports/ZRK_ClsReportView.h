#pragma once
// A report view: a working copy of chosen report index records and what an
// analysis derives from them: the hosts the reports come from with their
// inputs (scanned sources), the reports and owner lists of each input, the
// owners over all reports, the distinct inputs and labels, and the history
// charts.
//
// Life: the report store makes a view over clones of the records that pass a
// filter and numbers it; AnalyzeReports builds hosts (type 0), hosts and
// users (1) or history charts and hosts (2); Serialize writes the payload of
// GetReportViewObj, which a client reads with Deserialize into a view of its
// own (no store). Callers switch the Selected flags of hosts, users, input
// and label entries directly; the totals and chart selection follow them.
//
// Selection rule: an input of a selected host counts unless its input entry
// exists and is unselected; a report counts only when its label entry exists
// and is selected.
//
// Ownership: the view owns its records, hosts, users, entries and charts.
// Ids: every list numbers its entries from 0 and keeps counting across
// analyses (a second analysis numbers after the first).
//
// Not copyable (the lists would be freed twice). No lock: one thread at a
// time; on the server the report store serialises the use of its views.
#include "ZRK_List.h"
#include "ZRK_Object.h"
#include "ZRK_String.h"
#include "reports/ZRK_ClsHistoryChart.h"
#include "reports/ZRK_ClsReportHost.h"
#include "reports/ZRK_ClsReportInfo.h"
#include "reports/ZRK_ClsReportUser.h"

#include <cstdint>
#include <functional>
#include <string>

class WPQ_Config;
class ZRK_CatList;
class ZRK_ClsReportManager;
class ZRK_ConfigObj;
class ZRK_PdfDocument;
class ZRK_SqlManager;

// One distinct input signature over all hosts of a view.
struct tagZRK_CLS_INPUT_INFO {
    uint32_t Id;
    uint32_t Reports; // reports with this signature
    int Selected;
    char Signature[ZRK_NAME_SIZE];
    char Description[ZRK_NAME_SIZE]; // of the first such report
};

// One distinct report label of a view.
struct tagZRK_CLS_LABEL_INFO {
    uint32_t Id;
    uint32_t Reports; // reports with this label
    int Selected;
    char Value[ZRK_NAME_SIZE];
};

enum : uint32_t {
    ZRK_ANALYSIS_HOSTS = 0,
    ZRK_ANALYSIS_USERS = 1,
    ZRK_ANALYSIS_HISTORY = 2,
};

// What a host or user series and its slice labels carry (the type argument).
enum : uint32_t {
    ZRK_CHART_SPACE = 0,         // bytes; label "<size> - <name>"
    ZRK_CHART_SPACE_PERCENT = 1, // bytes; label "<percent> of Disk Space - <name>"
    ZRK_CHART_FILES = 2,         // file counts; label "<count> File(s) - <name>"
    ZRK_CHART_FILES_PERCENT = 3, // file counts; label "<percent> of Files - <name>"
};

// The chart id that asks for the first selected history chart.
constexpr uint32_t ZRK_FIRST_SELECTED_CHART = 0xFFFFFFFF;

class ZRK_ClsReportView : public ZRK_Object
{
  public:
    // manager: the store that keeps the view (not owned; null on clients),
    // needed by the users analysis of reports mode 0.
    ZRK_ClsReportView(ZRK_ClsReportManager* manager = nullptr, uint32_t reportsMode = 0);
    ~ZRK_ClsReportView() override;
    ZRK_ClsReportView(const ZRK_ClsReportView&) = delete;
    ZRK_ClsReportView& operator=(const ZRK_ClsReportView&) = delete;

    uint32_t GetViewId() const { return m_viewId; }
    void SetViewId(uint32_t id) { m_viewId = id; }
    uint32_t GetReportsMode() const { return m_reportsMode; }
    void SetReportsMode(uint32_t mode) { m_reportsMode = mode; }
    ZRK_ClsReportManager* GetManager() const { return m_manager; }
    ZRK_List<ZRK_ClsReportInfo*>* GetReports() { return &m_reports; }
    ZRK_List<ZRK_ClsReportHost*>* GetHosts() { return &m_hosts; }
    ZRK_List<ZRK_ClsReportUser*>* GetUsers() { return &m_users; }
    ZRK_List<tagZRK_CLS_INPUT_INFO*>* GetInputs() { return &m_inputs; }
    ZRK_List<tagZRK_CLS_LABEL_INFO*>* GetLabels() { return &m_labels; }
    ZRK_List<ZRK_ClsHistoryChart*>* GetHistoryCharts() { return &m_charts; }

    // Drops the results of any earlier analysis and runs the analysis of the
    // type; sql serves the users analysis of reports mode 1 (null otherwise).
    // 0 with a level 5 message when a step fails (what it built stays) or the
    // type is unknown.
    int AnalyzeReports(ZRK_SqlManager* sql, uint32_t type);
    // Deletes the records, then ClearState; 1.
    int ClearAll();
    // Deletes hosts, users, input and label entries and charts (the id
    // counters keep counting); 1.
    int ClearState();

    // Charts of two or more reports of one host, input and label; 1, or 0
    // when a chart cannot be made.
    int BuildHistoryCharts(ZRK_SqlManager* sql);
    int ClearHistoryCharts();
    // Selects the charts whose host, label and input entries all exist and are
    // selected; the number selected.
    uint32_t SelectHistoryCharts();
    uint32_t GetSelectedInputCount() const;
    uint32_t GetSelectedLabelCount() const;
    // 1 when the selected totals make at least two categories.
    int IsHostsReportValid();
    int IsUsersReportValid();

    // Selected totals per host (the last counting report of each counting
    // input) and per user (the last user list of each counting input whose
    // report counts), each non-zero one as a category named by its display
    // name. 0 when a category cannot be added.
    int BuildHostList(ZRK_CatList* list);
    int BuildUserList(ZRK_CatList* list);

    // ---- chart series (ZRK_ClsReportViewCharts.cpp) ----------------------
    // One value per selected host, named by its display name, also when 0:
    // the sum over its counting inputs of the last report's bytes (types 0
    // and 1) or files (other types) when that report counts. total gets the
    // sum of the series. 1.
    int BuildChartDataHosts(uint32_t type, ZRK_List<uint64_t>* values, uint64_t* total);
    // One value per selected user (the selected totals, recomputed): bytes
    // for types 0 and 1, else files. 1.
    int BuildChartDataUsers(uint32_t type, ZRK_List<uint64_t>* values, uint64_t* total);
    // The slices of a pie: each host (analysisType 0) or user (1) as its
    // percent of the series total (0 when either is 0), named by its label.
    // 0 with a level 5 message for another analysis type.
    int BuildChartData(uint32_t analysisType, uint32_t type, ZRK_List<double>* values);
    // The label of one slice (the name shortened to 42 characters) into buf;
    // 1 when it fit.
    int BuildChartLabel(const char* name, uint32_t type, uint64_t value, double percent, char* buf, uint32_t size);
    // The one form of a slice label by the type: "<size> - <name>",
    // "<percent> of Disk Space - <name>", "<count> File(s) - <name>",
    // "<percent> of Files - <name>", the name alone for another type; the
    // name shortened to maxNameLength characters (0: whole).
    static std::string FormatChartLabel(const char* name, uint32_t type, uint64_t value, double percent,
                                        uint32_t maxNameLength);
    // The series of one selected history chart: the chart of that id when it
    // is selected, else the first selected chart. Each point is a report's
    // files (files not 0) or megabytes (0), named "<date> <time>"; min, max
    // and avg of the points; title "Disk Space Usage History - HOST - label"
    // or "Number of Files History - HOST - label" shortened to 80. 0 (with
    // min, max, avg 0 and an empty title) when no chart is selected.
    int BuildChartDataHistory(uint32_t chartId, uint32_t files, ZRK_List<double>* values, double* min, double* max,
                              double* avg, char* title, uint32_t titleSize);

    // ---- analysis reports and console tables (ZRK_ClsReportViewOutput.cpp)
    // PDF "Hosts Analysis Report": the table of the selected hosts' totals
    // (left out when there is none), then the disk space and file count pies.
    // 1 when the file was saved; 0 with a level 5 message otherwise.
    int SaveHostsReport(WPQ_Config* config, const char* file);
    // The same per selected user.
    int SaveUsersReport(WPQ_Config* config, const char* file);
    // PDF "History Analysis Report": the disk space and file count line
    // charts of one selected history chart (chartId as for
    // BuildChartDataHistory); a chart whose series cannot be built is left
    // out. 1 when the file was saved.
    int SaveHistoryReport(WPQ_Config* config, uint32_t chartId, const char* file);
    // One history line chart on doc: files 0 disk space in MB, else file
    // counts; suffix follows every value (" MB", " Files"). 1 also when the
    // series cannot be built (nothing drawn); 0 when drawing fails.
    int AddHistoryLineChart(uint32_t chartId, uint32_t files, const char* suffix, ZRK_PdfDocument* doc);
    // The two pies of the hosts (analysisType 0) or users (1) analysis on
    // doc: disk space and file counts per selected host or user, zero values
    // left out; source names the failure messages. 1 when both were drawn.
    int AddAnalysisPies(uint32_t analysisType, ZRK_PdfDocument* doc, const char* source);
    // The page texts of an analysis report: its name and today's date at the
    // top, the product and the vendor at the bottom.
    static void SetReportPageTexts(ZRK_PdfDocument* doc, WPQ_Config* config, const char* name);
    // Print the selected hosts' and users' totals to standard output; 1 when
    // the totals could be built.
    int ShowHosts();
    int ShowUsers();

    // The view payload: "ViewId", "ReportsMode" and the sections "Reports",
    // "Hosts", "Users", "Inputs", "Labels" (charts are not carried). 0 at the
    // first section that cannot be written.
    int Serialize(ZRK_ConfigObj* obj);
    // Replaces the view with a payload; a missing section is skipped. 0 at the
    // first section that cannot be read (what was read stays).
    int Deserialize(ZRK_ConfigObj* obj);

    // The selection rule.
    int IsInputCounted(const ZRK_ClsReportInput* input) const;
    int IsReportCounted(const ZRK_ClsReportInfo* info) const;

  protected:
    int BuildUniqueHostList();
    int BuildUniqueUserList(ZRK_SqlManager* sql);
    int AddInput(ZRK_ClsReportInfo* info);
    int AddLabel(ZRK_ClsReportInfo* info);

    int SerializeReports(ZRK_ConfigObj* obj);
    int SerializeHosts(ZRK_ConfigObj* obj);
    int SerializeUsers(ZRK_ConfigObj* obj);
    int SerializeInputs(ZRK_ConfigObj* obj);
    int SerializeLabels(ZRK_ConfigObj* obj);
    int DeserializeReports(ZRK_ConfigObj* obj);
    int DeserializeHosts(ZRK_ConfigObj* obj);
    int DeserializeUsers(ZRK_ConfigObj* obj);
    int DeserializeInputs(ZRK_ConfigObj* obj);
    int DeserializeLabels(ZRK_ConfigObj* obj);

  private:
    // Recomputes every user's selected totals (steps of BuildUserList).
    void ComputeSelectedUsers();
    // A host's selected totals: the last report of each counting input, when
    // that report counts.
    void SelectedHostTotals(ZRK_ClsReportHost* host, uint32_t* files, uint64_t* space);
    // Calls visit for each selected host with its selected totals, in the
    // hosts' order; 0 as soon as visit answers 0.
    int ForEachSelectedHost(const std::function<int(ZRK_ClsReportHost* host, uint32_t files, uint64_t space)>& visit);
    // The chart of that id when selected, else the first selected one; null
    // when none is selected.
    ZRK_ClsHistoryChart* FindSelectedChart(uint32_t chartId);
    // One analysis PDF (hosts or users): the table of the categories, then
    // the two pies of the series of analysisType; caller names the messages.
    int SaveCategoryReport(WPQ_Config* config, const char* file, uint32_t analysisType);

    ZRK_ClsReportManager* m_manager;
    uint32_t m_viewId = 0xFFFFFFFF;
    uint32_t m_reportsMode;
    ZRK_List<ZRK_ClsReportInfo*> m_reports;
    ZRK_List<ZRK_ClsReportHost*> m_hosts;
    ZRK_List<ZRK_ClsReportUser*> m_users;
    ZRK_List<tagZRK_CLS_INPUT_INFO*> m_inputs;
    ZRK_List<tagZRK_CLS_LABEL_INFO*> m_labels;
    ZRK_List<ZRK_ClsHistoryChart*> m_charts;
};
