/*
 * Shows commands as rows that keep their id in kIdRole, and hands the chosen ones back as pairs of
 * id and name. m_multi decides throughout whether the check boxes or the row selection count as
 * the choice. OK and a double click in single mode both end in accept, which asks
 * GetSelectedCommands whether anything is chosen. The caller fills optionBox, then calls
 * FillDialog, runs the dialog and reads the choice.
 */
#include "dialogs/ZRK_SelectCommandDlg.h"

#include "base/WPQ_DialogKit.h"
#include "base/WPQ_Prompter.h"
#include "base/WPQ_Style.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cstring>

using namespace WPQ_DialogKit;

namespace
{

const int kIdRole = Qt::UserRole;

} // namespace

ZRK_SelectCommandDlg::ZRK_SelectCommandDlg(QWidget* parent, const char* title, const char* icon, const char* buttonText,
                                           int multi)
    : QDialog(parent), m_multi(multi)
{
    QVBoxLayout* layout = NewFrame(this, title && *title ? title : "Select Commands", WPQ_Style::BareName(icon));
    m_text = new QLabel(this);
    m_text->setWordWrap(true);
    m_text->hide();
    layout->addWidget(m_text);
    m_list = NewList(this, {"Command Name"}, false);
    m_list->setRootIsDecorated(false);
    m_list->header()->setStretchLastSection(true);
    layout->addWidget(m_list, 1);
    optionBox = new QComboBox(this);
    optionBox->hide();
    layout->addWidget(optionBox);
    AddLine(this, layout);
    QDialogButtonBox* buttons = AddOkCancel(this, layout, buttonText && *buttonText ? buttonText : nullptr);
    const char* name = WPQ_Style::BareName(icon);
    if (name && *name) buttons->button(QDialogButtonBox::Ok)->setIcon(WPQ_Style::Icon(name));
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* row) {
        if (!m_multi)
            accept();
        else
            row->setCheckState(0, row->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    });
    resize(480, 340);
}

int ZRK_SelectCommandDlg::FillDialog(ZRK_List<uint32_t>* commands, const char* icon, const char* text)
{
    m_list->clear();
    m_text->setText(Text(text));
    m_text->setVisible(text && *text);
    // Visibility is settled here only, so entries added to the option box after this call don't
    // make it appear.
    optionBox->setVisible(optionBox->count() > 0);
    const char* name = WPQ_Style::BareName(icon);
    // A null list leaves no rows, and accept then refuses OK.
    for (auto* item = commands ? commands->GetHead() : nullptr; item; item = item->GetNext()) {
        auto* row = new QTreeWidgetItem(m_list);
        row->setText(0, Text(item->GetName()));
        row->setData(0, kIdRole, item->GetValue());
        if (name && *name) row->setIcon(0, WPQ_Style::Icon(name));
        if (m_multi) row->setCheckState(0, Qt::Unchecked);
    }
    // Preselecting the first row lets OK work at once in single mode.
    if (!m_multi && m_list->topLevelItemCount()) m_list->setCurrentItem(m_list->topLevelItem(0));
    return 1;
}

// Appends without clearing: a list that holds two items and receives three chosen commands ends
// with five. If an item can't be added the result is 0, but the items added before it remain.
int ZRK_SelectCommandDlg::GetSelectedCommands(ZRK_List<uint32_t>* list) const
{
    if (!list) return 0;
    int added = 0;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = m_list->topLevelItem(i);
        const bool chosen = m_multi ? row->checkState(0) == Qt::Checked : row->isSelected();
        if (!chosen) continue;
        QByteArray name = row->text(0).toUtf8();
        if (!list->AddItemToTail(row->data(0, kIdRole).toUInt(), name.constData())) return 0;
        ++added;
    }
    return added ? 1 : 0;
}

void ZRK_SelectCommandDlg::accept()
{
    // A scratch list serves only to test the choice; the caller collects the commands itself
    // afterwards.
    ZRK_List<uint32_t> chosen;
    if (!GetSelectedCommands(&chosen)) {
        WPQ_Prompter::Information(this, m_multi ? "Select one or more commands." : "Select a command.");
        return;
    }
    QDialog::accept();
}
