#pragma once
// What the hosts and the users analysis dialogs share: the chart of disk
// space or file count per host (ZRK_ClsHostsDlg) or per user
// (ZRK_ClsUsersDlg) over a report view the caller downloaded, painted by
// the dialog itself as a pie or bars with a legend, on screen (a pixmap in
// the chart label), on the clipboard and on a printer; the checkable hosts
// list both have; the inputs and labels filters; chart options; the PDF
// report of the view.
//
// Every change of a check box, display name, filter or chart mode is
// written into the borrowed view at once and the chart rebuilt (RedrawChart
// with 1); a type change or a resize only repaints (RedrawChart with 0).
// Nothing goes back to the server.
//
// Painting (ZRK_ClsAnalysisPaint.cpp) works on any QPainter of W x H device
// pixels: a frame with a title band of 30 and a footer band of 20, the chart
// in the area (W - 350) x (H - 90) at (20, 50), the legend from W - 290. It
// never draws outside W x H: a target too small for a chart area, and a
// chart whose values are all 0, are painted as the empty chart (the frame
// with "NO DATA TO DISPLAY").
//
// Deviation from the design, where it was wrong: a pie slice whose span is
// not wider than its two gaps is not drawn. The design draws it with the
// span less the gaps, which is then negative or 0, and QPainter::drawPie
// turns a negative span round: the slice would be painted backwards, in its
// colour, over the slice before it. Such slices are left only where the
// widening of small slices could not make room for them (NormalizeValueList
// failed), and the legend still lists them.
//
// Use: construct on the caller's stack, FillDialog, exec, destroy; the view
// and the configurations are borrowed and must outlive the dialog. GUI
// thread only.
#include "analysis/ZRK_ChartData.h"
#include "reports/ZRK_ClsCheckRows.h"
#include "session/ZRK_ClsListView.h"

#include <QColor>
#include <QDialog>

#include <cstdint>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPainter;
class QPrinter;
class QToolButton;
class QVBoxLayout;
class WPQ_Config;
class ZRK_ClsConfigUser;
class ZRK_ClsReportView;
class ZRK_ToolButton;

class ZRK_ClsAnalysisDlg : public QDialog
{
    Q_OBJECT

  public:
    // What tells the two dialogs apart.
    struct Texts {
        const char* className;  // names the messages ("ZRK_ClsHostsDlg")
        const char* firstTitle; // the window's title until the first build
        const char* spaceTitle; // chart titles of the two modes
        const char* filesTitle;
        const char* reportName;      // the proposed PDF file: "Vandra Hosts Report"
        const char* reportSaved;     // told when the PDF was saved
        const char* hostNameRefusal; // an empty host display name
    };

    // The chart label's picture is painted only from this size on.
    static constexpr int kMinChartWidth = 500;
    static constexpr int kMinChartHeight = 300;

    ~ZRK_ClsAnalysisDlg() override;

    // The first draw: the lists and the chart data (and the picture when the
    // label is large enough already); the dialog counts as filled from now
    // on and the focus goes to Close. 1.
    int FillDialog();
    // Rebuilds the lists and the chart data first when rebuild is not 0, then
    // paints a new picture into the chart label. 1 when it painted; 0 when
    // the label is smaller than the minimum (it keeps its picture).
    int RedrawChart(int rebuild);
    // Paints the chart of the type selector on printer, W the page's width and
    // H its height in landscape, 0.6 W in portrait, on white; the document is
    // named after the chart. 1 when painted.
    int PrintChartOn(QPrinter* printer);

    // ---- painting (ZRK_ClsAnalysisPaint.cpp) -------------------------------
    // The whole chart of W x H on painter; 0 when the display list cannot be
    // built (nothing drawn).
    int DrawPieLayout(QPainter* painter, uint32_t w, uint32_t h, const QColor& background);
    int DrawBarsLayout(QPainter* painter, uint32_t w, uint32_t h, const QColor& background);
    int DrawChartFrame(ZRK_ChartData* chart, QPainter* painter, uint32_t w, uint32_t h, uint32_t top, uint32_t bottom,
                       const QColor& background);
    int DrawBarsChart(ZRK_ChartData* chart, QPainter* painter, uint32_t w, uint32_t h, uint32_t margin, uint32_t top,
                      uint32_t areaWidth, uint32_t areaHeight);
    int DrawPieChart(ZRK_ChartData* chart, QPainter* painter, uint32_t w, uint32_t h, uint32_t margin, uint32_t top,
                     uint32_t areaWidth, uint32_t areaHeight);
    int DrawChartLegend(ZRK_ChartData* chart, QPainter* painter, uint32_t w, uint32_t h, uint32_t margin, uint32_t top);
    // Raises every display entry below minimum percent to it, at the expense
    // of the (first) largest entry (the corrections of the pie). 0, logged,
    // when there is no largest entry or its correction would exceed its
    // share; the corrections then stay as computed.
    int NormalizeValueList(ZRK_ChartData* chart, double minimum);
    // 1 when the display list has nothing to chart: no entry, or every value 0.
    static int IsChartEmpty(ZRK_ChartData* chart);

    ZRK_ChartData* GetChartData() { return &m_chartData; }
    ZRK_ClsReportView* GetView() const { return m_view; }
    QLabel* GetChartLabel() const { return m_chartLabel; }
    QComboBox* GetModeBox() const { return m_modeBox; }
    QComboBox* GetTypeBox() const { return m_typeBox; }
    QLineEdit* GetInputsFilter() const { return m_inputsFilter; }
    QLineEdit* GetLabelsFilter() const { return m_labelsFilter; }
    ZRK_ClsListView* GetHostsView() const { return m_hostsView; }
    QToolButton* GetButton(const QString& text) const;

  public slots:
    // The hosts list (both dialogs have one).
    void HostClicked(QTreeWidgetItem* item, int column);
    void HostSelected(QTreeWidgetItem* item, int column);
    void SelectHosts();
    void UnselectHosts();
    void SelectAllHosts();
    void UnselectAllHosts();
    void SetHostDisplayName();
    // The buttons and selectors.
    void ChartOptions();
    void CopyToClipboard();
    void PrintChart();
    void SaveReport();
    void ChartModeChanged(int index);
    void ChartTypeChanged(int index);
    void SelectInputs();
    void SelectLabels();

  protected:
    ZRK_ClsAnalysisDlg(QWidget* parent, WPQ_Config* config, ZRK_ClsConfigUser* userConfig, ZRK_ClsReportView* view,
                       const Texts& texts);

    // The derived dialog's lists from the view (the hosts list included). 1.
    virtual int FillLists() = 0;
    // The values of the chart in mode (0 disk space, 1 files), added to the
    // chart data. 0 when one cannot be added (the rest is left out).
    virtual int AddChartValues(uint32_t mode) = 0;
    // The PDF report of the view. 1 when saved.
    virtual int SaveViewReport(const char* path) = 0;

    // The chart data anew: title, footer, mode, the values, their shares.
    int BuildChartData();
    // The hosts list from the view's hosts.
    int FillHostsView();
    // The column the lists go into, above the selectors and buttons.
    QVBoxLayout* GetListColumn() const { return m_listColumn; }
    // Makes hosts the dialog's hosts list (connected to the host slots and
    // the hosts menu) and puts it into the list column.
    void SetHostsView(ZRK_ClsListView* hosts);
    // The two columns of a hosts or users list (the check box and header)
    // and its width.
    void SetupList(ZRK_ClsListView* list, const char* header);
    // The menu of a hosts or users list at the event's place: "Select <what>",
    // "Unselect <what>", "Select All <what>", "Unselect All <what>" and
    // "Edit Display Name ...", each running its action.
    struct ListActions {
        std::function<void()> select, unselect, selectAll, unselectAll, rename;
    };
    void ShowListMenu(QContextMenuEvent* event, const char* what, const ListActions& actions);

    // One record's check box flipped from a click (Toggle), several set
    // (SetSelection: 0 when a row had no record, then nothing is redrawn),
    // a display name edited (the entry dialog over the current row; refusal
    // told for an empty name); each rebuilds the chart when it changed.
    template <class T> void ToggleAndRedraw(ZRK_List<T*>* list, QTreeWidgetItem* row);
    template <class T> int SetSelection(QTreeWidget* tree, ZRK_List<T*>* list, int select, int all);
    template <class T>
    void EditDisplayName(QTreeWidget* tree, ZRK_List<T*>* list, const char* title, const char* label,
                         const char* refusal);

    void resizeEvent(QResizeEvent* event) override;

    int m_filled = 0;
    ZRK_ChartData m_chartData;
    WPQ_Config* m_config;
    ZRK_ClsConfigUser* m_userConfig;
    ZRK_ClsReportView* m_view;

  private:
    // The layout of the type selector on painter (W x H, background).
    int DrawLayout(QPainter* painter, uint32_t w, uint32_t h, const QColor& background);
    // The pie and bars layouts: n entries at most, then the chart painter.
    int DrawLayoutOf(QPainter* painter, uint32_t w, uint32_t h, const QColor& background, uint32_t entries, bool bars);
    // The filter line of the inputs or labels after their dialog.
    void ShowFilterText(QLineEdit* line, uint32_t selected, uint32_t count, const char* all, const char* one,
                        const char* many);

    Texts m_texts;
    QVBoxLayout* m_mainLayout;
    QVBoxLayout* m_listColumn;
    QLabel* m_chartLabel;
    ZRK_ClsListView* m_hostsView = nullptr;
    ZRK_ToolButton* m_optionsButton;
    ZRK_ToolButton* m_printButton;
    ZRK_ToolButton* m_copyButton;
    ZRK_ToolButton* m_pdfButton;
    ZRK_ToolButton* m_closeButton;
    QLineEdit* m_inputsFilter;
    ZRK_ToolButton* m_inputsButton;
    QLineEdit* m_labelsFilter;
    ZRK_ToolButton* m_labelsButton;
    QComboBox* m_modeBox;
    QComboBox* m_typeBox;
};

// ---- the list helpers (templates) ---------------------------------------------

template <class T> void ZRK_ClsAnalysisDlg::ToggleAndRedraw(ZRK_List<T*>* list, QTreeWidgetItem* row)
{
    if (ZRK_ClsCheckRows::Toggle(list, row)) RedrawChart(1);
}

template <class T> int ZRK_ClsAnalysisDlg::SetSelection(QTreeWidget* tree, ZRK_List<T*>* list, int select, int all)
{
    if (!ZRK_ClsCheckRows::SetRows(tree, list, select, all)) return 0;
    tree->clearSelection();
    RedrawChart(1);
    return 1;
}
