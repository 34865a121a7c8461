/*
 * Shows one server's facts and its shares, and carries the user's checks back on request.
 * FillDialog reads the server and ties each row to its share by a stored pointer; UpdateServer
 * follows these pointers to write the checks back. Nothing here calls UpdateServer, so the caller
 * must do so after exec, while the server and its shares still exist.
 */
#include "dialogs/ZRK_NetworkServerDlg.h"

#include "ZRK_Format.h"
#include "base/WPQ_DialogKit.h"
#include "base/WPQ_Style.h"
#include "dialogs/WPQ_NetRows.h"
#include "net/ZRK_NetEnumServer.h"
#include "widgets/WPQ_PercentDelegate.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace WPQ_DialogKit;

namespace
{

QString Size(uint64_t bytes)
{
    char text[64];
    ZRK_FormatSize(bytes, text, sizeof text);
    return Text(text);
}

// Item data role under which column 0 keeps the address of the row's share.
const int kShareRole = Qt::UserRole + 3;

} // namespace

ZRK_NetworkServerDlg::ZRK_NetworkServerDlg(QWidget* parent, WPQ_Config*, WPQ_ConfigUser*, ZRK_NetEnumServer* server)
    : QDialog(parent), m_server(server)
{
    QVBoxLayout* layout = NewFrame(this, "Network Server", "network_drive_16px.png");
    setSizeGripEnabled(true);
    m_facts = new QLabel(this);
    m_facts->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_facts);
    m_list = NewList(this, {"Share", "Comment", "Total", "Free", "Free (%)", "State"}, false);
    m_list->setRootIsDecorated(false);
    m_list->setColumnWidth(0, 220);
    m_list->setColumnWidth(1, 150);
    m_list->setColumnWidth(2, 80);
    m_list->setColumnWidth(3, 80);
    m_list->setColumnWidth(4, 96);
    m_list->setItemDelegateForColumn(4, new WPQ_PercentDelegate(m_list, 80));
    layout->addWidget(m_list, 1);
    AddCheckAllRow(this, layout, m_list);
    AddLine(this, layout);
    AddOkCancel(this, layout);
    resize(760, 400);
}

int ZRK_NetworkServerDlg::FillDialog()
{
    if (!m_server) return 0;
    setWindowTitle(Text(m_server->GetHostName()) + " - Network Server");
    const uint64_t total = m_server->GetTotalDiskSpace(1), free = m_server->GetFreeDiskSpace(1);
    // The label shows rich text, so names are escaped to keep characters such as < from being read
    // as markup. Both go in through one arg call, so a "%2" inside the host name is not taken for
    // a placeholder.
    QString facts =
        QString("<b>%1</b> &nbsp; found through %2")
            .arg(Text(m_server->GetHostName()).toHtmlEscaped(), Text(m_server->GetProvider()).toHtmlEscaped());
    if (m_server->GetComment()[0]) facts += "<br>" + Text(m_server->GetComment()).toHtmlEscaped();
    facts += QString("<br>%1 share%2").arg(m_server->GetShareCount()).arg(m_server->GetShareCount() == 1 ? "" : "s");
    // A total of 0 means there is no size to show, so the line ends after the share count.
    if (total)
        facts += QString(", %1 of %2 free (%3 %)")
                     .arg(Size(free), Size(total))
                     .arg(m_server->GetFreeSpacePercent(), 0, 'f', 0);
    m_facts->setText(facts);
    // Lets the dialog be filled again without doubled rows; checks not yet written back are lost,
    // as the boxes are set anew from the shares' flags.
    m_list->clear();
    for (auto* item = m_server->GetShareList()->GetHead(); item; item = item->GetNext()) {
        const ZRK_NetEnumShare* s = item->GetValue();
        auto* row = new QTreeWidgetItem(m_list);
        row->setText(0, Text(s->GetShareName()[0] ? s->GetShareName() : s->GetNetworkPath()));
        row->setToolTip(0, Text(s->GetNetworkPath()));
        row->setIcon(0, WPQ_Style::Icon(s->IsAccessible() ? "share_16px.png" : "folder_canceled_16px.png"));
        row->setText(1, Text(s->GetComment()));
        // Without a known size the three columns stay empty rather than showing zeros.
        if (s->GetTotalDiskSpace()) {
            row->setText(2, Size(s->GetTotalDiskSpace()));
            row->setText(3, Size(s->GetFreeDiskSpace()));
            row->setData(4, WPQ_PercentDelegate::kPercentRole, s->GetFreeSpacePercent());
        }
        row->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        row->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
        // The failed state is tested first, so a share that failed and is not accessible reads
        // "Cannot be opened".
        row->setText(5, s->GetStatus() == ZRK_NetEnumShare::kStatusFailed ? "Cannot be opened"
                        : !s->IsAccessible()                              ? "Not a disk share"
                                                                          : "Ready");
        row->setData(0, kShareRole, quintptr(s));
        if (s->IsAccessible())
            row->setCheckState(0, s->IsSelected() ? Qt::Checked : Qt::Unchecked);
        else {
            // No check state is set here, so the row gets no box, and UpdateServer skips it by the
            // same IsAccessible test.
            row->setFlags(row->flags() & ~Qt::ItemIsUserCheckable);
            row->setForeground(0, QBrush(Qt::gray));
        }
    }
    return 1;
}

// Goes by the pointer in each row, not by its position, so the order of the rows does not matter.
// Shares that are not accessible keep the flag they had.
int ZRK_NetworkServerDlg::UpdateServer()
{
    if (!m_server) return 0;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = m_list->topLevelItem(i);
        auto* share = reinterpret_cast<ZRK_NetEnumShare*>(row->data(0, kShareRole).value<quintptr>());
        if (share && share->IsAccessible()) share->SetSelected(row->checkState(0) == Qt::Checked);
    }
    // Has to follow the loop, which sets the flags behind this count. One checked share out of
    // three selects the server; a count of 0 clears it.
    m_server->SetSelected(m_server->GetSelectedShareCount() > 0);
    return 1;
}
