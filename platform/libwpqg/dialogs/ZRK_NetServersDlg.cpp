/*
 * Lists the servers held by a search manager with a check box each. The boxes write straight into
 * the servers' selected flags, so a later step can read the choice from the servers and GetData
 * has only the mode to return. Rows carry borrowed server pointers, which makes them usable only
 * as long as those servers exist.
 */
#include "dialogs/ZRK_NetServersDlg.h"

#include "base/WPQ_DialogKit.h"
#include "base/WPQ_Prompter.h"
#include "base/WPQ_Style.h"
#include "net/ZRK_NetEnumManager.h"
#include "widgets/ZRK_StatusLabel.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace WPQ_DialogKit;

namespace
{

// Undoes the quintptr(server) stored by FillDialog; a row that has no pointer yet yields null.
ZRK_NetEnumServer* ServerOf(QTreeWidgetItem* row)
{
    return reinterpret_cast<ZRK_NetEnumServer*>(row->data(0, Qt::UserRole).value<quintptr>());
}

} // namespace

ZRK_NetServersDlg::ZRK_NetServersDlg(QWidget* parent, ZRK_NetEnumManager* manager) : QDialog(parent), m_manager(manager)
{
    QVBoxLayout* layout = NewFrame(this, "Servers and NAS Storage Devices", "network_drive_16px.png");
    setSizeGripEnabled(true);
    m_status = new ZRK_StatusLabel(this);
    layout->addWidget(m_status);
    m_list = NewList(this, {"Server", "Comment", "Found Through"}, false);
    m_list->setRootIsDecorated(false);
    m_list->setColumnWidth(0, 220);
    m_list->setColumnWidth(1, 220);
    layout->addWidget(m_list, 1);
    AddCheckAllRow(this, layout, m_list);
    auto* form = new QFormLayout();
    m_mode = new QComboBox(this);
    AddCode(m_mode, "List the shares with the disk space of each", 0);
    AddCode(m_mode, "List the shares only (faster)", 1);
    form->addRow("Shares:", m_mode);
    layout->addLayout(form);
    AddLine(this, layout);
    AddOkCancel(this, layout, "List Shares");
    // The flag changes with the click, not with OK, so cancelling the dialog does not bring the
    // earlier selection back.
    connect(m_list, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) {
        ServerOf(item)->SetSelected(item->checkState(0) == Qt::Checked);
        UpdateStatusLine();
    });
    resize(640, 400);
}

int ZRK_NetServersDlg::FillDialog()
{
    // itemChanged must stay silent while rows are built. setIcon would fire it before the row
    // holds its server pointer, and setting the pointer would fire it with the box still
    // unchecked, clearing the selected flag before it is read below.
    QSignalBlocker hold(m_list);
    m_list->clear();
    for (auto* item = m_manager ? m_manager->GetServerList()->GetHead() : nullptr; item; item = item->GetNext()) {
        ZRK_NetEnumServer* server = item->GetValue();
        auto* row = new QTreeWidgetItem(
            m_list, {Text(server->GetHostName()), Text(server->GetComment()), Text(server->GetProvider())});
        row->setIcon(0, WPQ_Style::Icon("network_drive_16px.png"));
        row->setData(0, Qt::UserRole, quintptr(server));
        row->setCheckState(0, server->IsSelected() ? Qt::Checked : Qt::Unchecked);
    }
    hold.unblock();
    UpdateStatusLine();
    return 1;
}

void ZRK_NetServersDlg::UpdateStatusLine()
{
    uint32_t selected = 0;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        selected += m_list->topLevelItem(i)->checkState(0) == Qt::Checked ? 1 : 0;
    const int n = m_list->topLevelItemCount();
    // Three servers with none checked read "3 Servers or NAS Storage Devices Found, None
    // Selected"; the status kind also tells an empty selection from a filled one.
    m_status->SetStatusString(selected ? ZRK_StatusLabel::kFilter : ZRK_StatusLabel::kAction,
                              QString("%1 Server%2 or NAS Storage Device%2 Found, %3 Selected")
                                  .arg(n)
                                  .arg(n == 1 ? "" : "s")
                                  .arg(selected ? QString::number(selected) : QString("None"))
                                  .toUtf8()
                                  .constData(),
                              0);
}

int ZRK_NetServersDlg::GetData(uint32_t* mode) const
{
    if (mode) *mode = CurrentCode(m_mode);
    return 1;
}

void ZRK_NetServersDlg::accept()
{
    // One checked row is enough, and the base accept is reached only through it; otherwise the
    // dialog stays open after the message.
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        if (m_list->topLevelItem(i)->checkState(0) == Qt::Checked) return QDialog::accept();
    WPQ_Prompter::Information(this, "Select at least one server or NAS storage device.");
}
