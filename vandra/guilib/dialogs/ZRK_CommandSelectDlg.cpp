/*
 * Lists a user configuration's commands as rows and hands back the one picked. Each row carries
 * its command's id in the user data of column 0 and its name in column 1. Choose copies both into
 * members and closes the dialog with accept; GetData reads those members and not the list. There
 * are no rows until UpdateDialog runs, so SelectCommand can find one only after it.
 */
#include "dialogs/ZRK_CommandSelectDlg.h"

#include "base/WPQ_DialogGeometry.h"
#include "base/WPQ_DialogKit.h"
#include "base/WPQ_Prompter.h"
#include "base/WPQ_Style.h"
#include "commands/ZRK_ClsCommand.h"
#include "config/ZRK_ClsConfigUser.h"
#include "options/ZRK_ClsPageKit.h"
#include "widgets/WPQ_ButtonRow.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTreeWidget>

ZRK_CommandSelectDlg::ZRK_CommandSelectDlg(QWidget* parent, ZRK_ClsConfigUser* user)
    : QDialog(parent), m_user(user), m_layout(new QBoxLayout(QBoxLayout::TopToBottom, this))
{
    setModal(true);
    setWindowTitle("File Classification Commands");
    CreateCommandList();
    WPQ_DialogKit::AddLine(this, m_layout, 10);
    WPQ_ButtonRow row(this, m_layout);
    row.AddStretch();
    m_select = row.Add("Select", nullptr, 60, this, &ZRK_CommandSelectDlg::Accept);
    // The button takes no keyboard focus, so it is reached by mouse or through keyPressEvent.
    // Focus starts on Cancel unless SelectCommand finds a row and moves it to the list.
    m_select->setFocusPolicy(Qt::NoFocus);
    m_cancel = row.Add("Cancel", nullptr, 60, this, &QDialog::reject);
    m_cancel->setFocus(Qt::OtherFocusReason);
    setFixedSize(360, 180);
    WPQ_DialogGeometry::Keep(this, "ZRK_CommandSelectDlg");
}

ZRK_CommandSelectDlg::~ZRK_CommandSelectDlg() = default;

int ZRK_CommandSelectDlg::CreateCommandList()
{
    m_list = ZRK_ClsPageKit::NewRows(this, {"", "Command Name"}, {22, 200});
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, &ZRK_CommandSelectDlg::ItemClicked);
    m_layout->addWidget(m_list, 0);
    return 1;
}

int ZRK_CommandSelectDlg::UpdateDialog()
{
    return UpdateCommandList();
}

int ZRK_CommandSelectDlg::UpdateCommandList()
{
    // Emptied first, so that a second call replaces the rows instead of doubling them.
    m_list->clear();
    for (auto* item = m_user->GetCommandList()->GetHead(); item; item = item->GetNext()) {
        ZRK_ClsCommand* command = item->GetValue();
        auto* row = new QTreeWidgetItem(m_list);
        row->setIcon(0, WPQ_Style::Icon("vandrag_16px.png"));
        row->setData(0, Qt::UserRole, QVariant(command->GetId()));
        row->setText(1, QString::fromUtf8(command->GetName()));
    }
    return 1;
}

int ZRK_CommandSelectDlg::SelectCommand(uint32_t id)
{
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = m_list->topLevelItem(i);
        QByteArray name = row->text(1).toUtf8();
        ZRK_ClsCommand* command = nullptr;
        if (!m_user->GetCommandList()->GetCommand(name.constData(), &command) || command->GetId() != id) continue;
        m_list->scrollToItem(row);
        // Choose wants a row that is both current and selected, so both are set here.
        m_list->setCurrentItem(row);
        row->setSelected(true);
        m_list->setFocus(Qt::OtherFocusReason);
        break;
    }
    return 1;
}

int ZRK_CommandSelectDlg::GetData(uint32_t* id, char* name, uint32_t size)
{
    if (!m_chosenName[0] || m_chosenId == 0xFFFFFFFF || !id) return 0;
    // The id is written last, so a name that does not fit leaves it untouched too.
    if (!ZRK_StrCpyWhole(name, m_chosenName, size)) return 0;
    *id = m_chosenId;
    return 1;
}

int ZRK_CommandSelectDlg::Choose()
{
    QTreeWidgetItem* row = m_list->currentItem();
    // An empty list has no current row; the 0 makes Accept ask for a selection while the dialog
    // stays open.
    if (!row || !row->isSelected()) return 0;
    WPQ_DialogKit::CopyWhole(row->text(1), m_chosenName, sizeof m_chosenName);
    m_chosenId = row->data(0, Qt::UserRole).toUInt();
    accept();
    return 1;
}

void ZRK_CommandSelectDlg::ItemClicked(QTreeWidgetItem*, int)
{
    Choose();
}

void ZRK_CommandSelectDlg::Accept()
{
    if (!Choose()) WPQ_Prompter::Information(this, "Select a command");
}

void ZRK_CommandSelectDlg::keyPressEvent(QKeyEvent* event)
{
    // Keys that HandleEnter does not take go on to QDialog, which closes on Escape.
    if (!WPQ_DialogKit::HandleEnter(event, m_select)) QDialog::keyPressEvent(event);
}
