/*
 * Shows a configuration object's fields as name and value rows below a status line. UpdateInfo
 * rebuilds the list and asks the virtual LabelOf and ValueOf for the texts, so a derived dialog
 * can rename fields or reformat values without touching the walk. A field that holds another
 * object becomes a bold group row with that object's fields beneath it.
 */
#include "dialogs/ZRK_InfoDlg.h"

#include "ZRK_ConfigObj.h"
#include "ZRK_Field.h"
#include "ZRK_FieldList.h"
#include "base/WPQ_DialogKit.h"
#include "widgets/ZRK_StatusLabel.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace WPQ_DialogKit;

ZRK_InfoDlg::ZRK_InfoDlg(QWidget* parent, const char* title) : QDialog(parent)
{
    QVBoxLayout* layout = NewFrame(this, title && *title ? title : "Information", "info_16px.png");
    m_status = new ZRK_StatusLabel(this);
    m_status->setFixedHeight(48);
    layout->addWidget(m_status);
    m_list = NewList(this, {"Name", "Value"}, false);
    m_list->setRootIsDecorated(true);
    m_list->setColumnWidth(0, 200);
    m_list->header()->setStretchLastSection(true);
    layout->addWidget(m_list, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(560, 380);
}

int ZRK_InfoDlg::SetStatusString(uint32_t kind, const char* text)
{
    return m_status->SetStatusString(kind, text, 0);
}

QString ZRK_InfoDlg::LabelOf(const char* name) const
{
    return Text(name);
}

QString ZRK_InfoDlg::ValueOf(const char*, const char* value) const
{
    return Text(value);
}

int ZRK_InfoDlg::UpdateInfo(ZRK_ConfigObj* info)
{
    m_list->clear();
    if (!info) return 0;
    // Objects inside objects: walked with a stack of (object, parent row).
    std::vector<std::pair<ZRK_ConfigObj*, QTreeWidgetItem*>> pending{{info, nullptr}};
    while (!pending.empty()) {
        auto [object, parent] = pending.back();
        pending.pop_back();
        // Rows are appended under their own parent, so the order in which the stack yields the
        // objects does not show: with fields A, B (an object holding x) and C, the first pass adds
        // A, B and C, the next puts x under B.
        for (ZRK_Field* field = object->GetFieldList()->GetHead(); field; field = field->GetNext()) {
            // LabelOf and ValueOf get an empty string, not null, for a nameless field.
            const char* name = field->GetName() ? field->GetName() : "";
            auto* row = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_list);
            row->setText(0, LabelOf(name));
            if (ZRK_ConfigObj* child = field->AsConfigObj()) {
                QFont bold = row->font(0);
                bold.setBold(true);
                row->setFont(0, bold);
                row->setExpanded(true);
                pending.push_back({child, row});
                continue;
            }
            row->setText(1, ValueOf(name, field->GetValue()));
            row->setToolTip(1, row->text(1));
        }
    }
    m_list->expandAll();
    return 1;
}
