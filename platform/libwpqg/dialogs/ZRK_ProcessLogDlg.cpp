/*
 * Lists the failed operations of a run in a four-column tree under a status line. The constructor
 * builds the widgets and leaves the tree empty; UpdateLogView fills it and can be called again to
 * refresh it. Each call serializes the log into a local configuration object, turns the nested
 * objects into rows through TextOf, and then words the status line from the row count and the
 * dropped count.
 */
#include "dialogs/ZRK_ProcessLogDlg.h"

#include "ZRK_ConfigObj.h"
#include "ZRK_Field.h"
#include "ZRK_FieldList.h"
#include "ZRK_String.h"
#include "base/WPQ_DialogKit.h"
#include "base/WPQ_Style.h"
#include "run/ZRK_ProcessLog.h"
#include "widgets/ZRK_StatusLabel.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace
{

// A missing field or one without a value gives an empty string, so an incomplete entry still gets
// its row, with a blank cell.
QString TextOf(ZRK_ConfigObj* operation, const char* name)
{
    ZRK_Field* field = nullptr;
    if (!operation->GetFieldByName(name, &field) || !field->GetValue()) return QString();
    return QString::fromUtf8(field->GetValue());
}

} // namespace

ZRK_ProcessLogDlg::ZRK_ProcessLogDlg(QWidget* parent, ZRK_ProcessLog* log) : QDialog(parent), m_log(log)
{
    QVBoxLayout* layout = WPQ_DialogKit::NewFrame(this, "Process Errors", "error_log_16px.png");
    m_status = new ZRK_StatusLabel(this);
    layout->addWidget(m_status);
    m_list = new QTreeWidget(this);
    m_list->setColumnCount(4);
    m_list->setHeaderLabels({"Date", "Time", "File", "Error"});
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setAllColumnsShowFocus(true);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setIconSize(QSize(16, 16));
    m_list->setColumnWidth(0, 118);
    m_list->setColumnWidth(1, 76);
    m_list->setColumnWidth(2, 300);
    m_list->header()->setStretchLastSection(true);
    m_list->setStyleSheet(WPQ_Style::kTreeWidgetSelection);
    layout->addWidget(m_list, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(760, 420);
}

int ZRK_ProcessLogDlg::UpdateLogView()
{
    // Cleared before the snapshot is tried, so that a failed read leaves no rows of an earlier
    // call beside the error text.
    m_list->clear();
    ZRK_ConfigObj snapshot("ProcessLog");
    if (!m_log || !m_log->Serialize(&snapshot)) {
        m_status->SetStatusString(ZRK_StatusLabel::kFailed, "The error log cannot be read.", 0);
        return 0;
    }
    uint32_t dropped = 0;
    snapshot.GetField("Dropped", &dropped);
    QIcon icon = WPQ_Style::Icon("error_16px.png");
    QList<QTreeWidgetItem*> rows;
    for (ZRK_Field* field = snapshot.GetFieldList()->GetHead(); field; field = field->GetNext()) {
        ZRK_ConfigObj* operation = field->AsConfigObj();
        // The list can also hold plain fields; just the nested objects are operations.
        if (!operation) continue;
        auto* item = new QTreeWidgetItem();
        item->setIcon(0, icon);
        item->setText(0, TextOf(operation, "Date"));
        item->setText(1, TextOf(operation, "Time"));
        item->setText(2, TextOf(operation, "Name"));
        item->setText(3, TextOf(operation, "Description"));
        item->setToolTip(2, item->text(2));
        rows.append(item);
    }
    // The items were made without a parent; the tree takes ownership of them here.
    m_list->addTopLevelItems(rows);
    QString text;
    if (rows.isEmpty())
        text = "No operation failed.";
    else
        text = QString("%1 operation%2 failed.").arg(rows.size()).arg(rows.size() == 1 ? "" : "s");
    // With 3 rows and 2 dropped the line reads "3 operations failed. 2 more failed after the log
    // was full."
    if (dropped) text += QString(" %1 more failed after the log was full.").arg(dropped);
    m_status->SetStatusString(rows.isEmpty() ? 1 : 5, text.toUtf8().constData(), 0);
    return 1;
}
