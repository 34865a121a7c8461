// The reports dialog's frame: construction, the list and its filter, the
// refresh and the context menu of the list.
#include "reports/ZRK_ClsReportsDlg.h"

#include "ZRK_ConfigObj.h"
#include "ZRK_Format.h"
#include "ZRK_Report.h"
#include "base/WPQ_DialogKit.h"
#include "base/WPQ_Mnemonics.h"
#include "base/WPQ_Style.h"
#include "dialogs/ZRK_ListDlg.h"
#include "protocol/ZRK_VandraInterface.h"
#include "reports/ZRK_ClsReportsView.h"
#include "session/ZRK_ClnSession.h"
#include "widgets/WPQ_ButtonRow.h"
#include "widgets/ZRK_ToolButton.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QVBoxLayout>

#include <algorithm>

namespace
{

// The field combo in its display order (the date before the host); the
// codes are the index's filter fields.
struct FieldItem {
    const char* text;
    const char* icon;
    // Stored with the combo entry and read back by ReadFilter and SelectFilter, so the display
    // order can change without touching the filter logic.
    uint32_t code;
    const char* selectTitle; // of the value list
    const char* selectIcon;
};

const FieldItem kFields[] = {
    {"Command Name", "text_16px.png", ZRK_REPORT_FILTER_LABEL, "Select Command Name", "profile_16px.png"},
    {"Report Title", "attr_16px.png", ZRK_REPORT_FILTER_TITLE, "Select Report Title", "filter_16px.png"},
    {"Report Date", "date_16px.png", ZRK_REPORT_FILTER_DATE, "Select Report Date", "date_16px.png"},
    {"Host Name", "system_16px.png", ZRK_REPORT_FILTER_HOST, "Select Host Name", "system_16px.png"},
    {"Input Dirs", "folder_16px.png", ZRK_REPORT_FILTER_INPUT, "Select Input Dirs", "folder_16px.png"},
};

const struct {
    const char* text;
    uint32_t code;
} kOperators[] = {{"Contains", ZRK_REPORT_MATCH_CONTAINS},
                  {"Begins With", ZRK_REPORT_MATCH_BEGINS},
                  {"Ends With", ZRK_REPORT_MATCH_ENDS},
                  {"Equals", ZRK_REPORT_MATCH_EQUALS}};

// The longest filter text typed (characters).
constexpr int kFilterLength = 130;

// A button with an icon and no text, so the tip is its only description. The fixed size of 24 by
// 24 set below overrules the width of 60 given to the constructor.
ZRK_ToolButton* FilterButton(QWidget* parent, const char* icon, const char* tip)
{
    auto* button = new ZRK_ToolButton(parent, QString(), icon, 60);
    button->setFixedSize(24, 24);
    button->setToolTip(tip);
    button->setStyleSheet(WPQ_Style::kPlainToolButton);
    return button;
}

// One row of the list: the record's columns, its id under Qt::UserRole.
QTreeWidgetItem* NewRow(const ZRK_ClsReportInfo* info, const QIcon& icon)
{
    // Made without a parent, so that FillWith can hand all rows to the tree in one call; until
    // then the caller owns the row. It holds the report's id and copies of the texts but no
    // pointer to the record, and so stays valid when FetchIndex replaces the index.
    auto* row = new QTreeWidgetItem;
    row->setIcon(0, icon);
    row->setData(0, Qt::UserRole, info->GetReportId());
    row->setText(1, QString::fromUtf8(info->GetDate()));
    row->setText(2, QString::fromUtf8(info->GetTime()));
    row->setText(3, QString::fromUtf8(info->GetLabel()));
    row->setText(4, QString::fromUtf8(info->GetHostName()));
    row->setText(5, QString::fromUtf8(info->GetInputDescription()));
    char size[ZRK_NAME_SIZE];
    ZRK_FormatSize(info->GetTotalSpace(), size, sizeof size);
    // Counts as every report dialog writes them: "2,500,000 Files".
    char files[ZRK_NAME_SIZE];
    ZRK_FormatFileCount(info->GetTotalFiles(), files, sizeof files);
    // The two-argument arg() fills both places in one pass, so a percent sign inside the first
    // text could not be taken for a place marker.
    row->setText(6, QString("%1, %2").arg(QString::fromUtf8(files), QString::fromUtf8(size)));
    row->setText(7, QString::fromUtf8(info->GetReportTitle()));
    return row;
}

} // namespace

// Builds the controls from top to bottom, since each Create call appends to m_mainLayout. m_index
// starts as an empty index, so the slots that use it never meet a null pointer. Nothing is fetched
// here: the list stays empty until FillDialog is called.
ZRK_ClsReportsDlg::ZRK_ClsReportsDlg(ZRK_ClnSession* session, WPQ_Config* config, ZRK_ClsConfigUser* userConfig,
                                     ZRK_ConfigObj* results)
    : QDialog(session->GetWindow(), Qt::WindowMaximizeButtonHint), m_session(session), m_config(config),
      m_userConfig(userConfig), m_results(results),
      m_index(std::make_unique<ZRK_ClsReportIndex>(config, userConfig, results))
{
    m_mainLayout = new QVBoxLayout(this);
    setModal(true);
    setSizeGripEnabled(true);
    setWindowTitle("File Classification Reports");
    CreateFilterBar();
    CreateReportsView();
    auto* line = new QFrame(this);
    line->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    line->setFixedHeight(10);
    m_mainLayout->addWidget(line, 1);
    CreateButtonBar();
    resize(840, 396);
    setMinimumSize(840, 396);
}

ZRK_ClsReportsDlg::~ZRK_ClsReportsDlg() = default;

void ZRK_ClsReportsDlg::CreateFilterBar()
{
    auto* bar = new QHBoxLayout;
    m_fieldBox = new QComboBox(this);
    m_fieldBox->setFixedSize(153, 24);
    for (const FieldItem& field : kFields)
        WPQ_DialogKit::AddCode(m_fieldBox, field.text, field.code, field.icon);
    m_operatorBox = new QComboBox(this);
    m_operatorBox->setFixedSize(134, 24);
    for (const auto& op : kOperators)
        WPQ_DialogKit::AddCode(m_operatorBox, op.text, op.code);
    m_filterEdit = new QLineEdit(this);
    m_filterEdit->setFixedHeight(24);
    // This limit counts UTF-16 units, not bytes: 130 of them can take up to 390 bytes in UTF-8,
    // which is why the byte limit below is needed as well.
    m_filterEdit->setMaxLength(kFilterLength);
    // Whole characters only, and never more than the filter's buffer holds.
    WPQ_DialogKit::LimitBytes(m_filterEdit, sizeof(Filter::text));
    m_selectFilterButton = FilterButton(this, "select_16px.png", "Select Report Filter");
    m_resetFilterButton = FilterButton(this, "clear_16px.png", "Reset Report Filter");
    bar->addWidget(m_fieldBox);
    bar->addWidget(m_operatorBox);
    bar->addWidget(m_filterEdit, 1);
    bar->addWidget(m_selectFilterButton);
    bar->addWidget(m_resetFilterButton);
    m_mainLayout->addLayout(bar);
    // Connected once filled: building the combos runs no slot.
    connect(m_fieldBox, &QComboBox::currentIndexChanged, this, &ZRK_ClsReportsDlg::FilterModeChanged);
    connect(m_operatorBox, &QComboBox::currentIndexChanged, this, &ZRK_ClsReportsDlg::FilterOperatorChanged);
    // Typing alone does not filter; the text takes effect on Enter, and until then the list keeps
    // showing the result of m_shown.
    connect(m_filterEdit, &QLineEdit::returnPressed, this, &ZRK_ClsReportsDlg::FilterReports);
    connect(m_selectFilterButton, &QToolButton::clicked, this, &ZRK_ClsReportsDlg::SelectFilter);
    connect(m_resetFilterButton, &QToolButton::clicked, this, &ZRK_ClsReportsDlg::ResetFilter);
}

void ZRK_ClsReportsDlg::CreateReportsView()
{
    m_list = new ZRK_ClsReportsView(this);
    // The order is tied to the column numbers in NewRow: 0 carries the icon and the id, 1 the
    // date, and so on up to 7 for the title. A column moved here must be moved there too.
    m_list->SetColumns({{"", 22},
                        {"Date", 72},
                        {"Time", 60},
                        {"Command", 140},
                        {"Host", 80},
                        {"Inputs", 80},
                        {"Results", 140},
                        {"Title", 80}});
    // A date is written whole ("2026/01/05"), whatever the font.
    const int dateWidth = m_list->fontMetrics().horizontalAdvance("0000/00/00") + 12;
    // Only ever widens the column: a date measuring 70 pixels needs 82 with the margin and
    // replaces the 72 set above, while one measuring 55 needs 67 and leaves it alone.
    if (m_list->columnWidth(1) < dateWidth) m_list->setColumnWidth(1, dateWidth);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, &ZRK_ClsReportsDlg::ItemClicked);
    m_mainLayout->addWidget(m_list, 0);
}

// Shared by the Analyze button's menu and the list's context menu, so an entry added here appears
// in both.
void ZRK_ClsReportsDlg::AddChartEntries(QMenu* menu)
{
    // Takes the slot as a member function pointer, so each entry is a single line and a misspelt
    // slot fails to compile.
    auto add = [&](const char* icon, const char* text, void (ZRK_ClsReportsDlg::*slot)()) {
        menu->addAction(WPQ_Style::Icon(icon), text, this, slot);
    };
    add("filter_all_16px.png", "File Extension ...", &ZRK_ClsReportsDlg::ViewChartExtensions);
    add("file_attr_16px.png", "File Attributes ...", &ZRK_ClsReportsDlg::ViewChartAttributes);
    menu->addSeparator();
    add("year_16px.png", "Creation Year ...", &ZRK_ClsReportsDlg::ViewChartCreationYear);
    add("year_16px.png", "Modification Year ...", &ZRK_ClsReportsDlg::ViewChartModificationYear);
    add("year_16px.png", "Last Access Year ...", &ZRK_ClsReportsDlg::ViewChartLastAccessYear);
    menu->addSeparator();
    add("time_16px.png", "Creation Hour ...", &ZRK_ClsReportsDlg::ViewChartCreationHour);
    add("time_16px.png", "Modification Hour ...", &ZRK_ClsReportsDlg::ViewChartModificationHour);
    add("time_16px.png", "Last Access Hour ...", &ZRK_ClsReportsDlg::ViewChartLastAccessHour);
    menu->addSeparator();
    add("plugin_16px.png", "File Category ...", &ZRK_ClsReportsDlg::ViewChartFileTypes);
}

void ZRK_ClsReportsDlg::CreateButtonBar()
{
    WPQ_ButtonRow bar(this, m_mainLayout);
    m_searchButton = bar.Add("Search", "search_16px.png", 68, this, &ZRK_ClsReportsDlg::SearchFiles);
    // No slot is given for this button or the next: a click on them just opens the menu attached
    // further down.
    m_analyzeButton = bar.Add("Analyze", "chart_16px.png", 74);
    m_summaryButton = bar.Add("Save Summary", "reports_16px.png", 106);
    m_importButton = bar.Add("Import", "add_blue_16px.png", 68, this, &ZRK_ClsReportsDlg::ImportReports);
    m_exportButton = bar.Add("Export", "save_16px.png", 68, this, &ZRK_ClsReportsDlg::ExportReports);
    m_deleteButton = bar.Add("Delete", "close_16px.png", 68, this, &ZRK_ClsReportsDlg::DeleteReports);
    m_reportsLabel = bar.Add(WPQ_DialogKit::NewCountLabel(this, "Reports:"), 1);
    m_displayedLabel = bar.Add(WPQ_DialogKit::NewCountLabel(this, "Displayed:"), 1);
    m_refreshButton = bar.Add("Refresh", nullptr, 60, this, &ZRK_ClsReportsDlg::RefreshView);
    // Goes straight to reject, so exec returns 0 after Close, as it does after Escape.
    m_closeButton = bar.Add("Close", nullptr, 60, this, &QDialog::reject);
    WPQ_DialogKit::SetDefaultButton(this, m_closeButton);

    auto* analyze = new QMenu(m_analyzeButton);
    analyze->addAction(WPQ_Style::Icon("system_16px.png"), "View Disk Space Usage Per Host ...", this,
                       &ZRK_ClsReportsDlg::AnalyzeHosts);
    analyze->addAction(WPQ_Style::Icon("user_16px.png"), "View Disk Space Usage Per User ...", this,
                       &ZRK_ClsReportsDlg::AnalyzeUsers);
    analyze->addSeparator();
    AddChartEntries(analyze->addMenu(WPQ_Style::Icon("disk_space_16px.png"), "View Disk Space Usage By"));
    analyze->addSeparator();
    analyze->addAction(WPQ_Style::Icon("top_files_16px.png"), "View Top Files ...", this,
                       &ZRK_ClsReportsDlg::ViewTopFiles);
    m_analyzeButton->setMenu(analyze);
    // With InstantPopup a click anywhere on the button opens the menu at once, and the button
    // triggers no action of its own.
    m_analyzeButton->setPopupMode(QToolButton::InstantPopup);

    auto* summary = new QMenu(m_summaryButton);
    summary->addAction(WPQ_Style::Icon("file_html_16px.png"), "To HTML Format ...", this,
                       &ZRK_ClsReportsDlg::SaveSummaryReportHtml);
    summary->addAction(WPQ_Style::Icon("file_excel_16px.png"), "To Excel Format ...", this,
                       &ZRK_ClsReportsDlg::SaveSummaryReportExcel);
    summary->addAction(WPQ_Style::Icon("file_pdf_16px.png"), "To PDF Format ...", this,
                       &ZRK_ClsReportsDlg::SaveSummaryReportPdf);
    m_summaryButton->setMenu(summary);
    m_summaryButton->setPopupMode(QToolButton::InstantPopup);
    // Their widths, or what keeps their text clear of the menu's arrow.
    for (QToolButton* button : {m_analyzeButton, m_summaryButton})
        button->setMinimumWidth(std::max(button->minimumWidth(), WPQ_Style::PopupButtonWidth(button)));

    m_closeButton->setFocus(Qt::OtherFocusReason);
}

// Finds a button by its visible text, searching all tool buttons below the dialog. Mnemonic marks
// are removed from the button's text but not from the argument, so callers pass the plain text,
// such as "Refresh". Gives null when nothing matches, and the first match when several do.
QToolButton* ZRK_ClsReportsDlg::GetButton(const QString& text) const
{
    for (QToolButton* button : findChildren<QToolButton*>())
        if (WPQ_Mnemonics::Plain(button->text()) == text) return button;
    return nullptr;
}

// ---- the index and the list ----------------------------------------------------------

int ZRK_ClsReportsDlg::FetchIndex()
{
    // The server's answer goes into a fresh index that replaces m_index only after the request
    // succeeded. Filling m_index directly could leave a half-read index behind the rows on screen.
    auto index = std::make_unique<ZRK_ClsReportIndex>(m_config, m_userConfig, m_results);
    if (!m_session->ServerRequest([&](ZRK_VandraInterface* server) { return server->GetReportIndex(0, index.get()); }))
        return 0;
    // Frees the previous index, so pointers into it must not be kept across a fetch.
    m_index = std::move(index);
    return 1;
}

// The first fill, to be called after construction. The fetch has to come first because the fill
// filters whatever m_index holds; if it fails, the list is not touched. The result tells of the
// fetch alone.
int ZRK_ClsReportsDlg::FillDialog()
{
    if (!FetchIndex()) {
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR,
                                                  "ZRK_ClsReportsDlg::FillDialog: cannot get report index");
        return 0;
    }
    FillReportsView();
    return 1;
}

void ZRK_ClsReportsDlg::RefreshView()
{
    // A failed fetch keeps the index and the rows as they were.
    if (!FetchIndex()) {
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR,
                                                  "ZRK_ClsReportsDlg::RefreshView: cannot get report index");
        return;
    }
    // The list's own filter: a text typed since without Enter is not applied
    // by a refresh either.
    FillWith(m_shown);
}

// Takes a snapshot of the filter controls. With "Host Name", "Contains" and the text "srv" it
// gives ZRK_REPORT_FILTER_HOST, ZRK_REPORT_MATCH_CONTAINS, "srv" and an active filter; with an
// empty text the field and operator are still read, but the filter is inactive.
ZRK_ClsReportsDlg::Filter ZRK_ClsReportsDlg::ReadFilter() const
{
    Filter filter;
    filter.field = WPQ_DialogKit::CurrentCode(m_fieldBox);
    filter.op = WPQ_DialogKit::CurrentCode(m_operatorBox);
    WPQ_DialogKit::CopyCut(m_filterEdit->text(), filter.text, sizeof filter.text);
    // Judged by the copied text, so this has to follow the copy.
    filter.active = filter.text[0] != 0;
    return filter;
}

// Applies what the controls show now, whereas RefreshView repeats the filter last applied.
int ZRK_ClsReportsDlg::FillReportsView()
{
    return FillWith(ReadFilter());
}

// The one place where rows are made; first fill, refresh and filter changes all end here. The list
// is emptied first, so when filtering fails it stays empty, 0 is returned and m_shown keeps the
// last filter that worked.
int ZRK_ClsReportsDlg::FillWith(const Filter& filter)
{
    m_list->clear();
    ZRK_List<ZRK_ClsReportInfo*> records;
    if (!m_index->FilterReports(0, filter.active, filter.field, filter.op, filter.text, &records)) return 0;
    // RefreshView passes m_shown itself as filter, so m_shown must not be changed before
    // FilterReports has read it.
    m_shown = filter;
    QList<QTreeWidgetItem*> rows;
    rows.reserve(int(records.Count()));
    // Loaded once and shared by all rows instead of being looked up for each record.
    const QIcon icon = WPQ_Style::Icon("vandrag_16px.png");
    for (auto* item = records.GetHead(); item; item = item->GetNext())
        rows.append(NewRow(item->GetValue(), icon));
    // The tree owns the rows from here on. The local list still holds their pointers, but it is
    // used only for its size below.
    m_list->addTopLevelItems(rows);
    // The whole index is counted here and the rows that passed the filter below: with 12 reports
    // of which 3 match, the labels show 12 and 3.
    m_reportsLabel->setText(QString("Reports: %1").arg(m_index->Count()));
    // The count's text is spelt as it always was ("Dispalyed"), the label as
    // built "Displayed:".
    m_displayedLabel->setText(QString("Dispalyed: %1").arg(rows.size()));
    return 1;
}

// ---- the filter -------------------------------------------------------------------------

void ZRK_ClsReportsDlg::ClearFilterAndFill()
{
    // Emptying the text triggers nothing by itself: the list fills once.
    m_filterEdit->setText(QString());
    FillReportsView();
}

// A new field drops the text typed for the old one, so the list is filled with an inactive filter
// rather than with the old text applied to another column.
void ZRK_ClsReportsDlg::FilterModeChanged(int)
{
    ClearFilterAndFill();
}

// As with the field, changing the operator clears the text; to use the new operator the text has
// to be entered again.
void ZRK_ClsReportsDlg::FilterOperatorChanged(int)
{
    ClearFilterAndFill();
}

// Clears only the text; the field and operator combos keep their choice.
void ZRK_ClsReportsDlg::ResetFilter()
{
    ClearFilterAndFill();
}

void ZRK_ClsReportsDlg::FilterReports()
{
    FillReportsView();
}

// Lets the user pick one of the values the index offers for the current field instead of typing
// it. If the values cannot be collected, the dialog is cancelled or nothing can be read from it,
// the filter and the list stay as they are.
void ZRK_ClsReportsDlg::SelectFilter()
{
    const uint32_t field = WPQ_DialogKit::CurrentCode(m_fieldBox);
    // These two remain in use only if the combo's code is not found in kFields.
    const char* title = "Select Filter Value";
    const char* icon = "profile_16px.png";
    for (const FieldItem& item : kFields)
        if (item.code == field) {
            title = item.selectTitle;
            icon = item.selectIcon;
        }
    ZRK_ConfigObj values("FilterValues");
    if (!m_index->FillFilterValues(0, field, &values, 0)) return;
    ZRK_ListDlg list(this, title, icon);
    list.UpdateDialog(&values);
    char value[ZRK_NAME_SIZE] = "";
    // 1 is QDialog::Accepted. The exec test comes first, so GetData is asked only after the user
    // has confirmed a choice.
    if (list.exec() != 1 || !list.GetData(value, sizeof value)) return;
    // Setting the text does not emit returnPressed, so the list must be filled explicitly. The
    // operator is left alone: with "Contains" chosen, the picked value also matches longer texts
    // that include it.
    m_filterEdit->setText(QString::fromUtf8(value));
    FillReportsView();
}

// The double-clicked item is not passed on, as OpenReport takes no argument.
void ZRK_ClsReportsDlg::ItemClicked(QTreeWidgetItem*, int)
{
    OpenReport();
}

void ZRK_ClsReportsDlg::ReportsViewContextMenu(QContextMenuEvent* event)
{
    // The menu can live on the stack because exec returns only once it is closed, and a chosen
    // entry's slot runs before that. The submenus belong to it and go with it.
    QMenu menu(this);
    menu.addAction(WPQ_Style::Icon("options_16px.png"), "Open Report ...", this, &ZRK_ClsReportsDlg::OpenReport);
    menu.addAction(WPQ_Style::Icon("search_16px.png"), "Search Files In Reports ...", this,
                   &ZRK_ClsReportsDlg::SearchFiles);
    menu.addSeparator();
    // From here on the entries use the same slots as the button bar, so a change to one of those
    // slots affects both ways in.
    AddChartEntries(menu.addMenu(WPQ_Style::Icon("disk_space_16px.png"), "View Disk Space Usage By"));
    QMenu* summary = menu.addMenu(WPQ_Style::Icon("reports_16px.png"), "Save Summary Report To");
    summary->addAction(WPQ_Style::Icon("file_html_16px.png"), "HTML Format ...", this,
                       &ZRK_ClsReportsDlg::SaveSummaryReportHtml);
    summary->addAction(WPQ_Style::Icon("file_excel_16px.png"), "Excel Format ...", this,
                       &ZRK_ClsReportsDlg::SaveSummaryReportExcel);
    summary->addAction(WPQ_Style::Icon("file_pdf_16px.png"), "PDF Format ...", this,
                       &ZRK_ClsReportsDlg::SaveSummaryReportPdf);
    menu.addSeparator();
    menu.addAction(WPQ_Style::Icon("add_blue_16px.png"), "Import Reports ...", this, &ZRK_ClsReportsDlg::ImportReports);
    menu.addAction(WPQ_Style::Icon("save_16px.png"), "Export Reports ...", this, &ZRK_ClsReportsDlg::ExportReports);
    menu.addSeparator();
    menu.addAction(WPQ_Style::Icon("close_16px.png"), "Delete Reports", this, &ZRK_ClsReportsDlg::DeleteReports);
    // A popup is placed in screen coordinates, hence the event's global position.
    menu.exec(event->globalPos());
}
