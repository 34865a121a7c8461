// The analysis dialogs' frame: construction, the data build, the slots of
// the selectors, buttons, filters and the hosts list. Painting is in
// ZRK_ClsAnalysisPaint.cpp.
#include "reports/ZRK_ClsAnalysisDlg.h"

#include "ZRK_FileSys.h"
#include "ZRK_Format.h"
#include "ZRK_Report.h"
#include "ZRK_String.h"
#include "ZRK_System.h"
#include "ZRK_Time.h"
#include "base/WPQ_DialogKit.h"
#include "base/WPQ_Prompter.h"
#include "base/WPQ_Style.h"
#include "config/WPQ_Config.h"
#include "dialogs/ZRK_ChartOptionsDlg.h"
#include "dialogs/ZRK_EntryDlg.h"
#include "engine/WPQ_Product.h"
#include "reports/ZRK_ClsInputsDlg.h"
#include "reports/ZRK_ClsLabelsDlg.h"
#include "reports/ZRK_ClsReportView.h"
#include "widgets/WPQ_ButtonRow.h"
#include "window/WPQ_MainWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace
{

// The chart type selector: a pie (0) or bars (1).
constexpr int kBarsChart = 1;
// The picture copied before any was painted, and the portrait share of a page.
constexpr int kClipboardWidth = 800;
constexpr int kClipboardHeight = 480;
// A portrait chart is this share of its width in height, so it does not stretch down the page.
constexpr double kPortraitRatio = 0.6;

ZRK_ToolButton* ColumnButton(QWidget* parent, const char* text, const char* icon)
{
    auto* button = new ZRK_ToolButton(parent, text, icon, 140);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The buttons of the column are as wide as the column.
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return button;
}

// The "..." button of a filter line.
ZRK_ToolButton* FilterButton(QWidget* parent, const char* tip)
{
    auto* button = new ZRK_ToolButton(parent, "...", nullptr, 60);
    button->setFixedSize(24, 24);
    button->setToolTip(tip);
    if (!ZRK_IsGuiThemed()) button->setStyleSheet(WPQ_Style::kPlainToolButton);
    return button;
}

// Read-only because the text is just a summary written by ShowFilterText; the filter itself is
// changed through the button beside it.
QLineEdit* FilterLine(QWidget* parent, const char* text)
{
    auto* line = new QLineEdit(text, parent);
    line->setFixedHeight(24);
    line->setReadOnly(true);
    return line;
}

} // namespace

// Builds the frame without a list or a chart. Lists are put in afterwards, as SetHostsView does,
// and FillDialog then loads and paints them.
ZRK_ClsAnalysisDlg::ZRK_ClsAnalysisDlg(QWidget* parent, WPQ_Config* config, ZRK_ClsConfigUser* userConfig,
                                       ZRK_ClsReportView* view, const Texts& texts)
    : QDialog(parent, Qt::WindowMaximizeButtonHint), m_config(config), m_userConfig(userConfig), m_view(view),
      m_texts(texts)
{
    setModal(true);
    setSizeGripEnabled(true);
    setWindowTitle(texts.firstTitle);
    m_mainLayout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    m_mainLayout->addLayout(top, 1);

    m_chartLabel = new QLabel(this);
    m_chartLabel->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    m_chartLabel->setAlignment(Qt::AlignCenter);
    m_chartLabel->setAutoFillBackground(true);
    QPalette palette = m_chartLabel->palette();
    // RedrawChart paints a picture 20 pixels smaller than the label each way, and the label
    // centres it, so about 10 pixels of this white remain around the chart.
    palette.setBrush(QPalette::All, QPalette::Window, QColor("#FFFFFF"));
    m_chartLabel->setPalette(palette);
    // The label shows the picture painted for its size; it never asks for
    // more room than it is given.
    m_chartLabel->setMinimumSize(1, 1);
    top->addWidget(m_chartLabel, 1);

    m_listColumn = new QVBoxLayout;
    top->addLayout(m_listColumn);
    m_typeBox = new QComboBox(this);
    // The position is the meaning: index 1 must stay the bars, as kBarsChart says.
    m_typeBox->addItems({"Show Pie Chart", "Show Bars Chart"});
    m_typeBox->setFixedHeight(24);
    m_modeBox = new QComboBox(this);
    // BuildChartData takes index 0 as disk space and any other as file count, so the order must
    // not change.
    m_modeBox->addItems({"Show Disk Space", "Show File Count"});
    m_modeBox->setFixedHeight(24);
    m_listColumn->addWidget(m_typeBox);
    m_listColumn->addWidget(m_modeBox);
    m_optionsButton = ColumnButton(this, "Edit Chart Options ...", "options_16px.png");
    m_copyButton = ColumnButton(this, "Copy To Clipboard ...", "image_16px.png");
    m_printButton = ColumnButton(this, "Print Chart Image ...", "print_16px.png");
    m_pdfButton = ColumnButton(this, "Save PDF Report ...", "file_pdf_16px.png");
    for (ZRK_ToolButton* button : {m_optionsButton, m_copyButton, m_printButton, m_pdfButton})
        m_listColumn->addWidget(button);
    connect(m_optionsButton, &QToolButton::clicked, this, &ZRK_ClsAnalysisDlg::ChartOptions);
    connect(m_copyButton, &QToolButton::clicked, this, &ZRK_ClsAnalysisDlg::CopyToClipboard);
    connect(m_printButton, &QToolButton::clicked, this, &ZRK_ClsAnalysisDlg::PrintChart);
    connect(m_pdfButton, &QToolButton::clicked, this, &ZRK_ClsAnalysisDlg::SaveReport);
    // Connected once filled with their items: building them redraws nothing.
    connect(m_typeBox, &QComboBox::currentIndexChanged, this, &ZRK_ClsAnalysisDlg::ChartTypeChanged);
    connect(m_modeBox, &QComboBox::currentIndexChanged, this, &ZRK_ClsAnalysisDlg::ChartModeChanged);

    WPQ_DialogKit::AddLine(this, m_mainLayout, 10);

    WPQ_ButtonRow bottom(this, m_mainLayout);
    // Both filter lines start with the same words SelectInputs and SelectLabels pass for "all
    // chosen", so an unfiltered line reads the same before and after its dialog was opened.
    m_inputsFilter = bottom.Add(FilterLine(this, "All Disks and Directories"), 1);
    m_inputsButton = bottom.Add(FilterButton(this, "Select Disks and Directories"), 0);
    m_labelsFilter = bottom.Add(FilterLine(this, "All Report Labels"), 1);
    m_labelsButton = bottom.Add(FilterButton(this, "Select Report Labels"), 0);
    m_closeButton = bottom.Add("Close", nullptr, 60, this, &QDialog::accept);
    connect(m_inputsButton, &QToolButton::clicked, this, &ZRK_ClsAnalysisDlg::SelectInputs);
    connect(m_labelsButton, &QToolButton::clicked, this, &ZRK_ClsAnalysisDlg::SelectLabels);

    resize(800, 453);
    setMinimumSize(800, 453);
}

ZRK_ClsAnalysisDlg::~ZRK_ClsAnalysisDlg()
{
    m_chartData.ClearAll();
}

// Returns the first tool button with exactly this text, or null. Both filter buttons are built
// with "...", so that text cannot tell them apart.
QToolButton* ZRK_ClsAnalysisDlg::GetButton(const QString& text) const
{
    for (QToolButton* button : findChildren<QToolButton*>())
        if (button->text() == text) return button;
    return nullptr;
}

// Measures the buttons, so it must be called after the constructor has made them. If the widest
// button asks for 165 pixels the list becomes 165 wide; if it asks for 120, the list stays at 140.
void ZRK_ClsAnalysisDlg::SetupList(ZRK_ClsListView* list, const char* header)
{
    // 140 wide, or as wide as the buttons below it need for their texts: a
    // fixed list narrower than they are would make the column cut them.
    int width = 140;
    for (ZRK_ToolButton* button : {m_optionsButton, m_copyButton, m_printButton, m_pdfButton})
        width = std::max(width, button->sizeHint().width());
    list->setFixedWidth(width);
    list->SetColumns({{"", 24}, {header, 80}});
}

// Keeps the pointer for later refills. A dialog that never calls this simply has no hosts list,
// which FillHostsView accepts.
void ZRK_ClsAnalysisDlg::SetHostsView(ZRK_ClsListView* hosts)
{
    m_hostsView = hosts;
    SetupList(hosts, "Hosts");
    connect(hosts, &QTreeWidget::itemDoubleClicked, this, &ZRK_ClsAnalysisDlg::HostClicked);
    connect(hosts, &QTreeWidget::itemClicked, this, &ZRK_ClsAnalysisDlg::HostSelected);
    // Below the lists already there (the users dialog's users), above the selectors.
    m_listColumn->insertWidget(m_listColumn->indexOf(m_typeBox), hosts);
}

// The lists have to be in place before this call, because the full redraw fills them.
int ZRK_ClsAnalysisDlg::FillDialog()
{
    RedrawChart(1);
    // From here on the selectors redraw; the guard in ChartModeChanged and ChartTypeChanged keeps
    // them quiet before the first fill.
    m_filled = 1;
    m_closeButton->setFocus(Qt::OtherFocusReason);
    return 1;
}

void ZRK_ClsAnalysisDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // A new size changes the picture but not the values, so the data is not rebuilt while the user
    // drags the border.
    RedrawChart(0);
}

// ---- the chart data -------------------------------------------------------------

int ZRK_ClsAnalysisDlg::BuildChartData()
{
    // The values are added anew on each rebuild, so the old ones have to go first.
    m_chartData.ClearAll();
    const uint32_t mode = m_modeBox->currentIndex() == 0 ? ZRK_ChartData::kModeBytes : ZRK_ChartData::kModeFiles;
    const char* title = mode == ZRK_ChartData::kModeBytes ? m_texts.spaceTitle : m_texts.filesTitle;
    setWindowTitle(title);
    m_chartData.SetTitle(title);
    // The name is not just a label: PrintChartOn uses it as the document name of the print job.
    m_chartData.SetName(title);
    char date[ZRK_NAME_SIZE] = "", time[ZRK_NAME_SIZE] = "", footer[ZRK_PATH_SIZE];
    ZRK_GetDateString(date, sizeof date);
    ZRK_GetTimeString(time, sizeof time);
    // Date and time are those of the last rebuild. A repaint after a resize or a change of chart
    // type keeps them, so they tell how old the values are.
    ZRK_Format(footer, sizeof footer, "Date: %s | Time: %s | %s", date, time, title);
    m_chartData.SetFooter(footer);
    m_chartData.SetChartMode(mode);
    // A value that cannot be added ends the values there; the shares are
    // worked out over what was added.
    AddChartValues(mode);
    m_chartData.CalcChartData(0xFFFFFFFF, 1);
    return 1;
}

int ZRK_ClsAnalysisDlg::FillHostsView()
{
    // A dialog without a hosts list counts as filled, so callers need no special case.
    if (!m_hostsView) return 1;
    // The rows must come from the same list the click and rename slots use, because a row is
    // turned back into a record of that list.
    ZRK_ClsCheckRows::FillRows(m_hostsView, m_view->GetHosts(), [](QTreeWidgetItem* row, ZRK_ClsReportHost* host) {
        row->setText(1, QString::fromUtf8(host->GetDisplayName()));
    });
    return 1;
}

// ---- the hosts list ---------------------------------------------------------------

void ZRK_ClsAnalysisDlg::HostClicked(QTreeWidgetItem*, int)
{
    ToggleAndRedraw(m_view->GetHosts(), ZRK_ClsCheckRows::CurrentRow(m_hostsView));
}

void ZRK_ClsAnalysisDlg::HostSelected(QTreeWidgetItem* item, int column)
{
    // Passes the clicked item and column on, whereas HostClicked takes the current row whatever
    // column was hit.
    ToggleAndRedraw(m_view->GetHosts(), ZRK_ClsCheckRows::ClickedRow(item, column));
}

void ZRK_ClsAnalysisDlg::SelectHosts()
{
    // The last two numbers are the new state and the reach: 1, 0 selects the highlighted hosts, 0,
    // 0 unselects them, and a final 1 covers all hosts.
    SetSelection(m_hostsView, m_view->GetHosts(), 1, 0);
}

void ZRK_ClsAnalysisDlg::UnselectHosts()
{
    SetSelection(m_hostsView, m_view->GetHosts(), 0, 0);
}

void ZRK_ClsAnalysisDlg::SelectAllHosts()
{
    SetSelection(m_hostsView, m_view->GetHosts(), 1, 1);
}

void ZRK_ClsAnalysisDlg::UnselectAllHosts()
{
    SetSelection(m_hostsView, m_view->GetHosts(), 0, 1);
}

void ZRK_ClsAnalysisDlg::SetHostDisplayName()
{
    EditDisplayName(m_hostsView, m_view->GetHosts(), "Enter Host Display Name", "Host Display Name",
                    m_texts.hostNameRefusal);
}

// Works for any record type with GetDisplayName and SetDisplayName. The record is found from the
// current row, the old name is offered for editing, and the new one is stored only after it has
// been accepted and found not empty.
template <class T>
void ZRK_ClsAnalysisDlg::EditDisplayName(QTreeWidget* tree, ZRK_List<T*>* list, const char* title, const char* label,
                                         const char* refusal)
{
    T* record = ZRK_ClsCheckRows::RecordOf(list, ZRK_ClsCheckRows::CurrentRow(tree));
    if (!record) return;
    ZRK_EntryDlg entry(this, title, 0);
    // Cancelling leaves the record and the chart as they are; 1 is the dialog's accepted result.
    if (!entry.AddEntry(label, record->GetDisplayName(), 130) || entry.exec() != 1) return;
    char name[ZRK_NAME_SIZE] = "";
    // An empty name is refused with the caller's message and the old name stays, since a host or
    // user would otherwise have no text in its row.
    if (!entry.GetData(0, name, sizeof name) || !name[0]) {
        WPQ_Prompter::Information(this, refusal);
        return;
    }
    record->SetDisplayName(name);
    // A full rebuild, because the rows take their text from the display name; a plain repaint
    // would leave the old name in the list.
    RedrawChart(1);
}

// The template's body is in this source file, so the types used elsewhere have to be instantiated
// here. A further record type needs its own line, or the program does not link.
template void ZRK_ClsAnalysisDlg::EditDisplayName<ZRK_ClsReportHost>(QTreeWidget*, ZRK_List<ZRK_ClsReportHost*>*,
                                                                     const char*, const char*, const char*);
template void ZRK_ClsAnalysisDlg::EditDisplayName<ZRK_ClsReportUser>(QTreeWidget*, ZRK_List<ZRK_ClsReportUser*>*,
                                                                     const char*, const char*, const char*);

// what is the plural put into the entries: "Hosts" gives "Select Hosts" and "Unselect All Hosts".
// The call returns after the menu has closed, so actions has to last just as long as the call.
void ZRK_ClsAnalysisDlg::ShowListMenu(QContextMenuEvent* event, const char* what, const ListActions& actions)
{
    QMenu menu(this);
    menu.addAction(WPQ_Style::Icon("select_16px.png"), QString("Select %1").arg(what), actions.select);
    menu.addAction(QString("Unselect %1").arg(what), actions.unselect);
    menu.addSeparator();
    menu.addAction(QString("Select All %1").arg(what), actions.selectAll);
    menu.addAction(QString("Unselect All %1").arg(what), actions.unselectAll);
    menu.addSeparator();
    menu.addAction(WPQ_Style::Icon("options_16px.png"), "Edit Display Name ...", actions.rename);
    menu.exec(event->globalPos());
}

// ---- selectors and filters -----------------------------------------------------------

void ZRK_ClsAnalysisDlg::ChartModeChanged(int)
{
    // The mode decides which values are added, so the data has to be rebuilt.
    if (m_filled) RedrawChart(1);
}

void ZRK_ClsAnalysisDlg::ChartTypeChanged(int)
{
    // Pie and bars draw the same data, so a repaint is enough.
    if (m_filled) RedrawChart(0);
}

// one and many hold "%1" for the number. With 5 labels, 5 selected gives "All Report Labels", 1
// gives "1 Label Selected" and 0 gives "0 Labels Selected". An empty list, 0 of 0, also reads as
// all.
void ZRK_ClsAnalysisDlg::ShowFilterText(QLineEdit* line, uint32_t selected, uint32_t count, const char* all,
                                        const char* one, const char* many)
{
    if (selected == count)
        line->setText(all);
    else
        line->setText(QString(selected == 1 ? one : many).arg(selected));
}

void ZRK_ClsAnalysisDlg::SelectInputs()
{
    ZRK_ClsInputsDlg dialog(this, m_view->GetInputs());
    if (!dialog.FillDialog()) return;
    // The result is not tested: the line's text comes from the view's counts, read after the
    // dialog has closed, so it shows what the view really holds.
    dialog.exec();
    ShowFilterText(m_inputsFilter, m_view->GetSelectedInputCount(), m_view->GetInputs()->Count(),
                   "All Disks and Directories", "%1 Directory Selected", "%1 Directories Selected");
    // Which inputs are chosen affects the values, so a repaint alone would show the old chart.
    RedrawChart(1);
}

void ZRK_ClsAnalysisDlg::SelectLabels()
{
    ZRK_ClsLabelsDlg dialog(this, m_view->GetLabels());
    if (!dialog.FillDialog()) return;
    dialog.exec();
    ShowFilterText(m_labelsFilter, m_view->GetSelectedLabelCount(), m_view->GetLabels()->Count(), "All Report Labels",
                   "%1 Label Selected", "%1 Labels Selected");
    // Rebuilds for the same reason as SelectInputs: the chosen labels decide what is counted.
    RedrawChart(1);
}

void ZRK_ClsAnalysisDlg::ChartOptions()
{
    ZRK_ChartOptionsDlg dialog(this);
    dialog.FillDialog(&m_chartData);
    if (dialog.exec() != 1) return;
    dialog.UpdateChartData(&m_chartData);
    // The options were written into the existing chart data, so painting again shows them without
    // collecting the values anew.
    RedrawChart(0);
}

// ---- the picture: clipboard, printer, PDF -------------------------------------------------

void ZRK_ClsAnalysisDlg::CopyToClipboard()
{
    // Takes the picture as it was last painted, in the screen's pixels: a chart of 600 by 400 on a
    // screen of ratio 2 is copied as 1200 by 800.
    QPixmap picture = m_chartLabel->pixmap();
    if (picture.isNull()) {
        // No picture yet (the label was never large enough): the chart of a
        // usual size is copied instead.
        picture = QPixmap(kClipboardWidth, kClipboardHeight);
        // The painter ends with this block, before the picture goes to the clipboard; a pixmap
        // should not be handed on while it is still being painted.
        QPainter painter(&picture);
        DrawLayout(&painter, kClipboardWidth, kClipboardHeight, QColor("#f4f4f4"));
    }
    QApplication::clipboard()->setPixmap(picture, QClipboard::Clipboard);
    WPQ_Prompter::Information(this, "Chart image copied to the clipboard.");
}

void ZRK_ClsAnalysisDlg::PrintChart()
{
    QPrinter printer(QPrinter::ScreenResolution);
    // The dialog changes the printer it is given, so the choices made there are already in printer
    // when PrintChartOn runs. The printer is declared first and so outlives the dialog.
    QPrintDialog ask(&printer, this);
    ask.setWindowTitle("Print Chart");
    if (ask.exec() != QDialog::Accepted) return;
    // A printer that cannot be opened (gone, refused) is said, not passed over.
    if (!PrintChartOn(&printer)) WPQ_Prompter::Warning(this, "The chart could not be printed.");
}

int ZRK_ClsAnalysisDlg::PrintChartOn(QPrinter* printer)
{
    // Name and creator are set before begin, which opens the print job.
    printer->setDocName(QString::fromUtf8(m_chartData.GetName()));
    printer->setCreator(QString::fromUtf8(WPQ_GetProductName(m_config ? m_config->GetProductType() : 0)));
    // The printable area inside the margins, in pixels at the printer's own resolution, so the
    // chart fits whatever paper was chosen.
    const QRect page = printer->pageLayout().paintRectPixels(printer->resolution());
    const int w = page.width();
    // A landscape page is filled. A portrait page 1000 pixels wide gets a chart 600 high, with the
    // rest of the page left blank.
    const int h =
        printer->pageLayout().orientation() == QPageLayout::Landscape ? page.height() : int(w * kPortraitRatio);
    QPainter painter;
    // An empty page is ruled out before begin, so no print job is opened for it.
    if (w <= 0 || h <= 0 || !painter.begin(printer)) return 0;
    DrawLayout(&painter, uint32_t(w), uint32_t(h), Qt::white);
    // Ending the painter closes the job. A failure at this point also returns 0, which PrintChart
    // turns into its warning.
    return painter.end() ? 1 : 0;
}

void ZRK_ClsAnalysisDlg::SaveReport()
{
    char when[ZRK_NAME_SIZE] = "";
    ZRK_GetDateTimeStringEx(when, sizeof when, "-", "");
    // Proposed without an extension; the suffix check below adds it to whatever name comes back.
    const QString proposed = WPQ_MainWindow::StartFolder() + "/" + m_texts.reportName + " " + QString::fromUtf8(when);
    QString chosen = WPQ_Prompter::ChoosePath(this, WPQ_PathKind::SaveFile, "Save PDF Report", proposed, "*.pdf");
    if (chosen.isEmpty()) return;
    // The desktop's chooser does not add the filter's extension to a bare name.
    if (QFileInfo(chosen).suffix().isEmpty()) chosen += ".pdf";
    char path[ZRK_PATH_SIZE] = "";
    // Done before anything is written, so a path that does not fit the buffer creates no file
    // under a shortened name.
    if (!ZRK_NormalizePath(chosen.toUtf8().constData(), path, sizeof path, 1)) {
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "%s::SaveReport: the path is too long - %s",
                                                  m_texts.className, chosen.toUtf8().constData());
        return;
    }
    if (SaveViewReport(path)) WPQ_Prompter::Information(this, m_texts.reportSaved);
}

// ---- the screen ------------------------------------------------------------------------------

int ZRK_ClsAnalysisDlg::RedrawChart(int rebuild)
{
    const QColor background("#f4f4f4");
    // Leaves a margin of 10 pixels on each side: a label of 620 by 420 gets a chart of 600 by 400.
    const int w = m_chartLabel->width() - 20;
    const int h = m_chartLabel->height() - 20;
    // The rebuild comes before the size test on purpose. With a label still too small nothing is
    // painted, but the lists and values are ready, and the next resize needs just a repaint.
    if (rebuild) {
        FillLists();
        BuildChartData();
    }
    // Too small for a readable chart: returns 0 and leaves any earlier picture in the label.
    if (w < kMinChartWidth || h < kMinChartHeight) return 0;
    // Painted at the screen's pixel density: crisp on a screen of ratio 2.
    const qreal ratio = m_chartLabel->devicePixelRatioF();
    QPixmap picture(int(w * ratio), int(h * ratio));
    // Set before the painter starts, so DrawLayout can work in the label's units. At ratio 1.5 a
    // chart of 600 by 400 fills 900 by 600 real pixels without the drawing code knowing.
    picture.setDevicePixelRatio(ratio);
    QPainter painter(&picture);
    DrawLayout(&painter, uint32_t(w), uint32_t(h), background);
    // Ended by hand because the label takes the picture while the painter is still in scope.
    painter.end();
    m_chartLabel->setPixmap(picture);
    return 1;
}

int ZRK_ClsAnalysisDlg::DrawLayout(QPainter* painter, uint32_t w, uint32_t h, const QColor& background)
{
    // The screen, the clipboard and the printer all draw through here, so they follow the same
    // selector. Any index other than the bars one, including -1 for no choice, draws the pie.
    return m_typeBox->currentIndex() == kBarsChart ? DrawBarsLayout(painter, w, h, background)
                                                   : DrawPieLayout(painter, w, h, background);
}
