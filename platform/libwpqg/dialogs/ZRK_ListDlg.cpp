/*
 * Lets the user pick one value from rows of value and count. UpdateDialog stores each value twice,
 * as display text and as raw bytes in the row's UserRole data; GetData returns the bytes of the
 * selected row. OK and a double click both end in accept, so the caller fills the list, runs the
 * dialog and calls GetData while the dialog still exists.
 */
#include "dialogs/ZRK_ListDlg.h"

#include "ZRK_ConfigObj.h"
#include "ZRK_Field.h"
#include "ZRK_FieldList.h"
#include "ZRK_String.h"
#include "base/WPQ_DialogKit.h"
#include "base/WPQ_Style.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

ZRK_ListDlg::ZRK_ListDlg(QWidget* parent, const char* title, const char* icon) : QDialog(parent)
{
    QVBoxLayout* layout = WPQ_DialogKit::NewFrame(this, title, icon);
    m_list = new QTreeWidget(this);
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({"Value", "Count"});
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setAllColumnsShowFocus(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setIconSize(QSize(16, 16));
    m_list->header()->setStretchLastSection(false);
    m_list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_list->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_list->setStyleSheet(WPQ_Style::kTreeWidgetSelection);
    layout->addWidget(m_list, 1);
    m_ok = WPQ_DialogKit::AddOkCancel(this, layout)->button(QDialogButtonBox::Ok);
    m_ok->setEnabled(false);
    connect(m_list, &QTreeWidget::itemSelectionChanged, this,
            [this] { m_ok->setEnabled(!m_list->selectedItems().isEmpty()); });
    // The row is made current, and with that selected, before accept, because GetData looks at the
    // selection.
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        m_list->setCurrentItem(item);
        accept();
    });
    resize(420, 360);
}

int ZRK_ListDlg::UpdateDialog(ZRK_ConfigObj* values)
{
    m_list->clear();
    if (!values) return 0;
    QIcon icon = windowIcon();
    for (ZRK_Field* field = values->GetFieldList()->GetHead(); field; field = field->GetNext()) {
        // A field without a name has no value to offer, so it gets no row.
        if (!field->GetName()) continue;
        auto* item = new QTreeWidgetItem(m_list);
        item->setText(0, QString::fromUtf8(field->GetName()));
        // The value's own bytes: a name that is not valid UTF-8 comes back as it was.
        item->setData(0, Qt::UserRole, QByteArray(field->GetName()));
        item->setText(1, QString::fromUtf8(field->GetValue() ? field->GetValue() : ""));
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        if (!icon.isNull()) item->setIcon(0, icon);
    }
    return 1;
}

int ZRK_ListDlg::GetData(char* buffer, uint32_t size) const
{
    if (!buffer || size == 0) return 0;
    buffer[0] = '\0';
    QList<QTreeWidgetItem*> chosen = m_list->selectedItems();
    if (chosen.isEmpty()) return 0;
    // Column 0's text would not do here: decoding turns a byte such as 0xFF, which is not valid
    // UTF-8, into a replacement character, and the result would no longer match the field's value.
    QByteArray value = chosen.first()->data(0, Qt::UserRole).toByteArray();
    return ZRK_StrCpyWhole(buffer, value.constData(), size);
}
