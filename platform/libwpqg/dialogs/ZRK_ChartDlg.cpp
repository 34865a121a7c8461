/*
 * Collects chart values from reports and shows each chart in a tab of its own. Each AddChart
 * creates a chart with NewChart, sets its footer, adds named values and finishes with
 * CalcChartData; FillDialog then builds the views over the charts held in m_charts. The views work
 * on those same chart objects, so edited texts show after a repaint. Copy, save, print and options
 * act on the current tab, found through CurrentView. A derived class can set m_bars before charts
 * are added to get bars in scale order instead of slices.
 */
#include "dialogs/ZRK_ChartDlg.h"

#include "analysis/WPQ_CategoryNamer.h"
#include "analysis/WPQ_CategoryTable.h"
#include "analysis/ZRK_ChartData.h"
#include "analysis/ZRK_ClsClassifier.h"
#include "base/WPQ_DialogKit.h"
#include "base/WPQ_Prompter.h"
#include "base/WPQ_Style.h"
#include "dialogs/ZRK_ChartOptionsDlg.h"
#include "engine/ZRK_ClsEngineModes.h"
#include "report/ZRK_ClsReport.h"
#include "size/ZRK_SizeReport.h"
#include "widgets/WPQ_ChartPainter.h"
#include "widgets/WPQ_ChartView.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cstring>
#include <string>
#include <vector>

using namespace WPQ_DialogKit;

namespace
{

std::string FooterOf(ZRK_ClsReport* report)
{
    // An empty result tells AddChart that there is no run to name, so it adds no separator either.
    if (!report) return std::string();
    return std::string(report->GetHostName()) + "  " + report->GetDate() + " " + report->GetTime();
}

// The mode whose description a caller passed, for the order of a scale.
uint32_t ModeOf(const char* description)
{
    // Compares the text, not the pointer, with the descriptions of modes 0 to 23. A null or
    // reworded description gives 0xFFFFFFFF, so callers that want the order of a scale must pass
    // the exact description.
    for (uint32_t mode = 0; description && mode < 24; ++mode)
        if (strcmp(ZRK_GetClsModeDescription(mode), description) == 0) return mode;
    return 0xFFFFFFFF;
}

} // namespace

ZRK_ChartDlg::ZRK_ChartDlg(QWidget* parent, WPQ_Config*) : QDialog(parent)
{
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    QVBoxLayout* layout = NewFrame(this, "Charts", "chart_16px.png");
    m_tabs = new QTabWidget(this);
    layout->addWidget(m_tabs, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    auto add = [&](const char* text, const char* icon) {
        QPushButton* b = buttons->addButton(text, QDialogButtonBox::ActionRole);
        if (icon) b->setIcon(WPQ_Style::Icon(icon));
        return b;
    };
    connect(add("Options ...", "options_16px.png"), &QPushButton::clicked, this, &ZRK_ChartDlg::EditOptions);
    connect(add("Copy", "copy_16px.png"), &QPushButton::clicked, this, &ZRK_ChartDlg::CopyChart);
    connect(add("Save ...", "save_16px.png"), &QPushButton::clicked, this, [this] {
        QString path =
            WPQ_Prompter::ChoosePath(this, WPQ_PathKind::SaveFile, "Save Chart", QString(), "PNG Pictures (*.png)");
        // An empty path means that the user cancelled, which is not reported as an error.
        if (!path.isEmpty() && !SaveChart(path)) WPQ_Prompter::Critical(this, "Cannot write the picture file.");
    });
    connect(add("Print ...", "print_16px.png"), &QPushButton::clicked, this, [this] {
        QPrinter printer(QPrinter::HighResolution);
        QPrintDialog ask(&printer, this);
        if (ask.exec() == QDialog::Accepted) PrintChart(&printer);
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(820, 560);
}

// Defaulted here and not in the header because destroying the unique_ptr elements needs the
// complete ZRK_ChartData, which the header only declares.
ZRK_ChartDlg::~ZRK_ChartDlg() = default;

ZRK_ChartData* ZRK_ChartDlg::NewChart(const char* title, uint32_t valueKind)
{
    try {
        // Charts are held by unique_ptr so that pointers handed out by NewChart and GetChart stay
        // valid when the vector grows. If memory runs out, the vector keeps its earlier charts and
        // the callers turn the null into 0.
        m_charts.push_back(std::make_unique<ZRK_ChartData>());
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    ZRK_ChartData* chart = m_charts.back().get();
    chart->SetTitle(title);
    // The title doubles as the name, which PrintChart uses for the print job, until a caller or
    // the options dialog sets another.
    chart->SetName(title);
    chart->SetChartMode(valueKind ? ZRK_ChartData::kModeFiles : ZRK_ChartData::kModeBytes);
    return chart;
}

ZRK_ChartData* ZRK_ChartDlg::GetChart(uint32_t index) const
{
    return index < m_charts.size() ? m_charts[index].get() : nullptr;
}

int ZRK_ChartDlg::AddChart(const char* title, ZRK_ClsReport* report, ZRK_ClsResultsGroup* group, int filterActive,
                           uint32_t valueKind)
{
    if (!report) return 0;
    ZRK_ChartData* chart = NewChart(title, valueKind);
    if (!chart) return 0;
    chart->SetFooter(FooterOf(report).c_str());
    // Without a group the top level of the results module is charted; with one, its direct
    // subgroups and classes.
    ZRK_List<ZRK_ClsResultsGroup*>* groups = group ? group->GetGroupList() : report->GetResultsModule()->GetGroupList();
    ZRK_List<ZRK_ClsResultsClass*>* classes =
        group ? group->GetClassList() : report->GetResultsModule()->GetClassList();
    // Picks the figure for the value kind and widens the file count, so both kinds reach AddValue
    // as 64-bit numbers.
    auto value = [&](uint32_t files, uint64_t space) { return valueKind ? uint64_t(files) : space; };
    for (auto* item = groups->GetHead(); item; item = item->GetNext()) {
        ZRK_ClsResultsGroup* g = item->GetValue();
        uint64_t v = filterActive ? value(g->GetFilterFiles(), g->GetFilterSpace())
                                  : value(g->GetFileCount(), g->GetTotalSize());
        // Groups and classes with a zero value get no entry. With the filter active this drops
        // those whose filtered figure is 0, even if their full figure is not.
        if (v && !chart->AddValue(g->GetGroupName(), v, 0.0)) return 0;
    }
    for (auto* item = classes->GetHead(); item; item = item->GetNext()) {
        ZRK_ClsResultsClass* c = item->GetValue();
        uint64_t v = filterActive ? value(c->GetFilterFiles(), c->GetFilterSpace())
                                  : value(c->GetFileCount(), c->GetTotalSize());
        if (v && !chart->AddValue(c->GetClassName() ? c->GetClassName() : "", v, 0.0)) return 0;
    }
    return chart->CalcChartData(0xFFFFFFFF, 1);
}

int ZRK_ChartDlg::AddCategories(ZRK_ChartData* chart, ZRK_NameHashTable<tagZRK_CLS_CATEGORY*>* categories,
                                uint32_t valueKind, const char* modeDescription)
{
    std::vector<tagZRK_CLS_CATEGORY*> all;
    // Walks the hash table bucket by bucket, indices 0 to 255. The order met this way follows the
    // hash and means nothing to a reader, so the values need ordering afterwards.
    for (uint32_t b = 0; b < 256; ++b)
        if (const ZRK_List<tagZRK_CLS_CATEGORY*>* bucket = categories->GetBucket(b))
            for (auto* item = bucket->GetHead(); item; item = item->GetNext())
                all.push_back(item->GetValue());
    // Bars follow the scale of their mode; slices go largest first.
    if (m_bars) WPQ_CategoryNamer::SortByScale(ModeOf(modeDescription), all.data(), uint32_t(all.size()));
    // Zero values are handed on here, unlike in the chart of groups and classes. A category
    // without a name is added with an empty one.
    for (const tagZRK_CLS_CATEGORY* c : all)
        if (!chart->AddValue(c->name ? c->name : "", valueKind ? uint64_t(c->files) : c->space, 0.0)) return 0;
    // The last argument is 0 for bars, whose order was set by the sort above, and 1 for slices, as
    // in the other AddChart methods.
    return chart->CalcChartData(0xFFFFFFFF, m_bars ? 0 : 1);
}

int ZRK_ChartDlg::AddChart(const char* title, ZRK_ClsReport* report, ZRK_ClsResultsGroup*,
                           ZRK_NameHashTable<tagZRK_CLS_CATEGORY*>* categories, const char* modeDescription,
                           uint32_t valueKind)
{
    if (!categories) return 0;
    ZRK_ChartData* chart = NewChart(title, valueKind);
    if (!chart) return 0;
    std::string footer = modeDescription ? modeDescription : "";
    // The report may be null here; the footer is then the mode description alone, without the " -
    // " separator.
    std::string run = FooterOf(report);
    if (!run.empty()) footer += (footer.empty() ? "" : "  -  ") + run;
    chart->SetFooter(footer.c_str());
    return AddCategories(chart, categories, valueKind, modeDescription);
}

int ZRK_ChartDlg::AddChart(const char* title, ZRK_SizeReport* report, ZRK_SizeTree* node, int, uint32_t valueKind)
{
    if (!report) return 0;
    // Null stands for the root of the analysis. If BuildFullName leaves the path empty, the footer
    // says "Analysed folders" in its place.
    if (!node) node = report->GetSizeTree();
    ZRK_ChartData* chart = NewChart(title, valueKind);
    if (!chart) return 0;
    char path[4096] = "";
    node->BuildFullName(path, sizeof path, nullptr);
    std::string footer =
        std::string(path[0] ? path : "Analysed folders") + "  -  " + report->GetDate() + " " + report->GetTime();
    chart->SetFooter(footer.c_str());
    for (tagZRK_SIZE_LIST_ITEM* e = node->GetItemList()->first; e; e = e->next) {
        uint64_t v = valueKind ? uint64_t(ZRK_SizeTree::GetEntryFiles(e)) : e->size;
        if (!chart->AddValue(e->name, v, 0.0)) return 0;
    }
    return chart->CalcChartData(0xFFFFFFFF, 1);
}

int ZRK_ChartDlg::FillDialog()
{
    m_tabs->clear();
    for (const auto& chart : m_charts)
        m_tabs->addTab(new WPQ_ChartView(m_tabs, chart.get(), m_bars),
                       WPQ_Style::Icon(m_bars ? "size_16px.png" : "chart_16px.png"), Text(chart->GetTitle()));
    // With several charts the window takes the title of the first one; the others are named by
    // their tabs.
    if (!m_charts.empty()) setWindowTitle(Text(m_charts.front()->GetTitle()));
    return m_charts.empty() ? 0 : 1;
}

WPQ_ChartView* ZRK_ChartDlg::CurrentView() const
{
    // Without tabs the current widget is null and the cast passes that on, so the actions below
    // test the view before they use it.
    return qobject_cast<WPQ_ChartView*>(m_tabs->currentWidget());
}

ZRK_ChartData* ZRK_ChartDlg::GetCurrentChart() const
{
    WPQ_ChartView* view = CurrentView();
    return view ? view->GetChart() : nullptr;
}

void ZRK_ChartDlg::CopyChart()
{
    if (WPQ_ChartView* view = CurrentView()) QApplication::clipboard()->setPixmap(view->Picture(QSize(800, 560), 1.0));
}

int ZRK_ChartDlg::SaveChart(const QString& path)
{
    WPQ_ChartView* view = CurrentView();
    // The format is given explicitly, so the file holds a PNG picture whatever extension the path
    // has.
    return view && view->Picture(QSize(1000, 700), 1.0).save(path, "PNG") ? 1 : 0;
}

int ZRK_ChartDlg::PrintChart(QPrinter* printer)
{
    WPQ_ChartView* view = CurrentView();
    if (!view || !printer) return 0;
    // Set before begin, which starts the print job.
    printer->setDocName(Text(view->GetChart()->GetName()));
    QPainter painter;
    if (!painter.begin(printer)) return 0;
    // The chart is laid out at screen size and scaled onto the page.
    const QRect page = painter.viewport();
    const QSize logical(1000, 700);
    // The smaller ratio keeps the whole chart on the page in its proportions. A page of 4000 by
    // 6000 dots gives ratios of 4 and about 8.6; with 4 the chart covers 4000 by 2800 dots from
    // the top left corner.
    const double scale = std::min(double(page.width()) / logical.width(), double(page.height()) / logical.height());
    painter.scale(scale, scale);
    int ok = WPQ_ChartPainter::Paint(&painter, QRect(QPoint(0, 0), logical), view->GetChart(), m_bars);
    painter.end();
    return ok;
}

void ZRK_ChartDlg::EditOptions()
{
    ZRK_ChartData* chart = GetCurrentChart();
    if (!chart) return;
    ZRK_ChartOptionsDlg options(this);
    options.FillDialog(chart);
    if (options.exec() != QDialog::Accepted) return;
    options.UpdateChartData(chart);
    m_tabs->setTabText(m_tabs->currentIndex(), Text(chart->GetTitle()));
    // The view isn't told that its chart has changed, so it has to be asked to repaint; the tab
    // text is a copy and is set separately.
    CurrentView()->update();
}
