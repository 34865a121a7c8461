#pragma once
// Pie charts of a level of classification results, of a category table, or
// of a directory of a disk-space analysis, by disk space (value kind 0) or
// file count (1): one tab per chart, each with its legend; the chart shown
// can be copied to the clipboard as a picture, saved as a PNG file, printed
// and its texts edited (ZRK_ChartOptionsDlg).
//
// Built as (parent, configuration); AddChart for each chart, then
// FillDialog and exec. The reports are read by AddChart only; the dialog
// keeps its own chart values. GUI thread only.
#include "ZRK_NameHashTable.h"

#include <QDialog>

#include <cstdint>
#include <memory>
#include <vector>

class QPrinter;
class QTabWidget;
class WPQ_ChartView;
class WPQ_Config;
class ZRK_ChartData;
class ZRK_ClsReport;
class ZRK_ClsResultsGroup;
class ZRK_SizeReport;
class ZRK_SizeTree;
struct tagZRK_CLS_CATEGORY;

class ZRK_ChartDlg : public QDialog
{
    Q_OBJECT

  public:
    ZRK_ChartDlg(QWidget* parent, WPQ_Config* config);
    ~ZRK_ChartDlg() override;

    // The groups and classes below group (the top level when null), the
    // filtered figures when filterActive. 0 without a report.
    int AddChart(const char* title, ZRK_ClsReport* report, ZRK_ClsResultsGroup* group, int filterActive,
                 uint32_t valueKind);
    // The categories of a table; modeDescription says what they sort by.
    int AddChart(const char* title, ZRK_ClsReport* report, ZRK_ClsResultsGroup* group,
                 ZRK_NameHashTable<tagZRK_CLS_CATEGORY*>* categories, const char* modeDescription, uint32_t valueKind);
    // The entries (files and folders) of a directory of an analysis (the
    // analysed folders when node is null).
    int AddChart(const char* title, ZRK_SizeReport* report, ZRK_SizeTree* node, int reserved, uint32_t valueKind);

    // Builds a tab per chart added; 0 when none was.
    int FillDialog();
    // The chart shown, or null.
    ZRK_ChartData* GetCurrentChart() const;
    uint32_t GetChartCount() const { return uint32_t(m_charts.size()); }
    ZRK_ChartData* GetChart(uint32_t index) const;
    QTabWidget* GetTabs() const { return m_tabs; }

    // The actions of the buttons (Print asks for the printer first).
    void CopyChart();
    int SaveChart(const QString& path);
    int PrintChart(QPrinter* printer);
    void EditOptions();

  protected:
    // The chart of a category table, in the order the chart shows it.
    ZRK_ChartData* NewChart(const char* title, uint32_t valueKind);
    int AddCategories(ZRK_ChartData* chart, ZRK_NameHashTable<tagZRK_CLS_CATEGORY*>* categories, uint32_t valueKind,
                      const char* modeDescription);
    int m_bars = 0;

  private:
    WPQ_ChartView* CurrentView() const;

    std::vector<std::unique_ptr<ZRK_ChartData>> m_charts;
    QTabWidget* m_tabs;
};
