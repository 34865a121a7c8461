/*
 * Lists the stored reports of a database and lets the user open one or delete several. FillDialog
 * loads m_reports through the manager and puts each record's id into its row; opening and deleting
 * start from that id, not from the row's position. Opening looks the record up in m_reports and
 * keeps a pointer to it in m_chosen, which GetData hands out. Deleting runs the worker once for
 * each id and then calls FillDialog again. The constructor leaves the list empty, so FillDialog
 * has to be called before the dialog is of use.
 */
#include "dialogs/ZRK_SqlReportsDlg.h"

#include "ZRK_Format.h"
#include "ZRK_Time.h"
#include "base/WPQ_DialogKit.h"
#include "base/WPQ_Prompter.h"
#include "base/WPQ_Style.h"
#include "dialogs/WPQ_ProgressRun.h"
#include "sql/ZRK_SqlManager.h"
#include "sql/ZRK_SqlReporter.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace WPQ_DialogKit;

namespace
{

enum { kDate, kHost, kTitle, kFiles, kSpace, kUser };
// Item data is kept per column: the id is written under kDate, so it must be read back from kDate
// too.
const int kReportIdRole = Qt::UserRole;

QString Size(uint64_t bytes)
{
    char text[64];
    ZRK_FormatSize(bytes, text, sizeof text);
    return Text(text);
}

} // namespace

ZRK_SqlReportsDlg::ZRK_SqlReportsDlg(QWidget* parent, WPQ_Config*, WPQ_ConfigUser*, ZRK_ConfigObj*,
                                     ZRK_SqlManager* manager, ZRK_SqlReporter* worker, uint32_t type)
    : QDialog(parent), m_manager(manager), m_worker(worker), m_type(type)
{
    QVBoxLayout* layout = NewFrame(this, "Reports Database", "database_16px.png");
    m_list = NewList(this, {"Date", "Host", "Report", "Files", "Disk Space", "User"}, true);
    m_list->setColumnWidth(kDate, 175);
    m_list->setColumnWidth(kHost, 130);
    m_list->setColumnWidth(kTitle, 260);
    m_list->setColumnWidth(kFiles, 90);
    m_list->setColumnWidth(kSpace, 100);
    m_list->headerItem()->setTextAlignment(kFiles, Qt::AlignRight | Qt::AlignVCenter);
    m_list->headerItem()->setTextAlignment(kSpace, Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(m_list, 1);
    AddLine(this, layout);
    // Delete stands apart from the buttons that end the dialog.
    auto* row = new QHBoxLayout();
    m_delete = new QPushButton(WPQ_Style::Icon("delete_16px.png"), "Delete ...", this);
    // Push buttons in a QDialog are auto-default, so without this Enter could press Delete.
    m_delete->setAutoDefault(false);
    row->addWidget(m_delete);
    row->addStretch(1);
    auto* buttons = new QDialogButtonBox(this);
    m_open = buttons->addButton("Open", QDialogButtonBox::AcceptRole);
    m_open->setIcon(WPQ_Style::Icon("folder_16px.png"));
    buttons->addButton(QDialogButtonBox::Close);
    connect(buttons, &QDialogButtonBox::accepted, this, &ZRK_SqlReportsDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_delete, &QPushButton::clicked, this, &ZRK_SqlReportsDlg::DeleteSelected);
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &ZRK_SqlReportsDlg::SelectionChanged);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { accept(); });
    row->addWidget(buttons);
    layout->addLayout(row);
    resize(900, 440);
}

int ZRK_SqlReportsDlg::FillDialog()
{
    m_list->clear();
    // Dropped before loading, so that GetData cannot hand out a record of the earlier load.
    m_chosen = nullptr;
    // With no manager the test stops before Load, and the message goes out without an engine error
    // text.
    if (!m_manager || !m_reports.Load(m_manager, m_type, 0, 1)) {
        WPQ_Prompter::Critical(
            this, "Cannot read the reports of the database." +
                      (m_manager && m_manager->GetLastError()[0] ? "\n" + Text(m_manager->GetLastError()) : QString()));
        return 0;
    }
    for (auto* item = m_reports.GetHead(); item; item = item->GetNext()) {
        ZRK_SqlReportInfo* info = item->GetValue();
        auto* row = new QTreeWidgetItem(m_list);
        const tagZRK_DATE* d = info->GetDate();
        const tagZRK_TIME* t = info->GetTime();
        row->setText(kDate,
                     QString::asprintf("%04u-%02u-%02u %02u:%02u:%02u", unsigned(d->year), unsigned(d->month),
                                       unsigned(d->day), unsigned(t->hour), unsigned(t->minute), unsigned(t->second)));
        row->setIcon(kDate, WPQ_Style::Icon(info->GetReportType() == 202 ? "chart_16px.png" : "reports_16px.png"));
        row->setText(kHost, Text(info->GetHostName()));
        QString title = Text(info->GetReportTitle());
        // The dash appears only between two texts: title "Weekly" and label "srv1" give "Weekly -
        // srv1", while a label alone stands without it. With neither, the description of the
        // report type fills the cell.
        if (info->GetLabel()[0]) title += (title.isEmpty() ? "" : " - ") + Text(info->GetLabel());
        row->setText(kTitle, title.isEmpty() ? Text(info->GetTypeDescription()) : title);
        row->setToolTip(kTitle, Text(info->GetInputDescription()));
        char count[64];
        ZRK_FormatCount(info->GetTotalFiles(), count, sizeof count);
        row->setText(kFiles, Text(count));
        row->setText(kSpace, Size(info->GetTotalSpace()));
        row->setTextAlignment(kFiles, Qt::AlignRight | Qt::AlignVCenter);
        row->setTextAlignment(kSpace, Qt::AlignRight | Qt::AlignVCenter);
        row->setText(kUser, Text(info->GetUserName()));
        row->setData(kDate, kReportIdRole, info->GetReportId());
    }
    if (m_list->topLevelItemCount()) m_list->setCurrentItem(m_list->topLevelItem(0));
    // With no rows nothing becomes current and no selection signal need come, so the buttons are
    // set here directly.
    SelectionChanged();
    return 1;
}

// Open needs exactly one row because accept takes a single report; Delete takes one or more but
// also needs a worker.
void ZRK_SqlReportsDlg::SelectionChanged()
{
    const int n = m_list->selectedItems().size();
    m_open->setEnabled(n == 1);
    m_delete->setEnabled(n > 0 && m_worker);
}

// A double click comes here without passing the Open button, so the number of rows is tested
// again. Each early return leaves the dialog open.
void ZRK_SqlReportsDlg::accept()
{
    QList<QTreeWidgetItem*> rows = m_list->selectedItems();
    if (rows.size() != 1) {
        WPQ_Prompter::Information(this, "Select one report to open.");
        return;
    }
    ZRK_SqlReportInfo* info = nullptr;
    if (!m_reports.GetItem(rows.first()->data(kDate, kReportIdRole).toUInt(), &info) || !info) return;
    m_chosen = info;
    m_action = 0;
    QDialog::accept();
}

// On 0 both outputs stay as they were. A null action is allowed for callers that want only the
// report.
int ZRK_SqlReportsDlg::GetData(ZRK_SqlReportInfo** report, uint32_t* action)
{
    if (!m_chosen || !report) return 0;
    *report = m_chosen;
    if (action) *action = m_action;
    return 1;
}

// Stops at the first report that fails: with three selected and the second failing, the third is
// not tried and 1 is returned.
int ZRK_SqlReportsDlg::DeleteSelected()
{
    QList<QTreeWidgetItem*> rows = m_list->selectedItems();
    if (rows.isEmpty() || !m_worker) return 0;
    const QString what =
        rows.size() == 1 ? QString("The selected report") : QString("%1 selected reports").arg(rows.size());
    if (!WPQ_Prompter::Question(this, "Warning", what + " will be deleted from the database. Are you sure?")) return 0;
    // The ids are copied out so that the deletions do not depend on the row items, which
    // FillDialog destroys when it clears the list.
    std::vector<uint32_t> ids;
    for (QTreeWidgetItem* row : rows)
        ids.push_back(row->data(kDate, kReportIdRole).toUInt());
    int deleted = 0;
    for (uint32_t id : ids) {
        if (!m_worker->StartProcess(ZRK_SQL_OPERATION_DELETE, nullptr, id)) break;
        WPQ_ProgressRun::Look look;
        look.extended = 0;
        look.tellCanceled = 0;
        const WPQ_ProgressRun::End end = WPQ_ProgressRun::Follow(this, m_worker, look);
        // Comes before the result is judged, so the worker is stopped on every outcome, ahead of
        // the next StartProcess or the reload.
        m_worker->StopAll();
        if (end != WPQ_ProgressRun::End::Completed) {
            WPQ_Prompter::Warning(this, "Cannot delete the report." + (m_manager->GetLastError()[0]
                                                                           ? "\n" + Text(m_manager->GetLastError())
                                                                           : QString()));
            break;
        }
        ++deleted;
    }
    // Runs after a break as well, since earlier ids may already be gone from the database.
    FillDialog();
    return deleted;
}
