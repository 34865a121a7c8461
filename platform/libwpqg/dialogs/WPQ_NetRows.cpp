/*
 * Shows the servers and shares of a network search as tree rows and carries the user's ticks back
 * into their records. Fill and FillShares build the rows, each holding a plain pointer to its
 * record and a kind that tells servers from shares; ServerOf and ShareOf read these back. A tick
 * goes through the handler set in NewTree to the record, and Refresh then redraws the boxes from
 * the records, which hold the true selection. The rows own no record, so a tree must be cleared or
 * refilled before its records are deleted.
 */
#include "dialogs/WPQ_NetRows.h"

#include "ZRK_Format.h"
#include "base/WPQ_DialogKit.h"
#include "base/WPQ_Style.h"
#include "config/WPQ_ConfigUser.h"
#include "net/ZRK_NetEnumManager.h"
#include "widgets/WPQ_PercentDelegate.h"

#include <QHeaderView>
#include <QObject>
#include <QTreeWidget>

using namespace WPQ_DialogKit;

namespace WPQ_NetRows
{

namespace
{

// A size of 0 is shown as "-".
QString Size(uint64_t bytes)
{
    if (!bytes) return "-";
    char text[64];
    ZRK_FormatSize(bytes, text, sizeof text);
    return Text(text);
}

// The order decides: a failed share reads "Cannot be opened" even when it is also not accessible.
const char* ShareState(const ZRK_NetEnumShare* s)
{
    if (s->GetStatus() == ZRK_NetEnumShare::kStatusFailed) return "Cannot be opened";
    if (!s->IsAccessible()) return "Not a disk share";
    return s->GetStatus() == ZRK_NetEnumShare::kStatusReady ? "Ready" : "Found";
}

const char* ServerState(const ZRK_NetEnumServer* s)
{
    switch (s->GetStatus()) {
    case ZRK_NetEnumServer::kStatusReady: return "Ready";
    case ZRK_NetEnumServer::kStatusListing: return "Listing shares";
    case ZRK_NetEnumServer::kStatusPartial: return "Some shares cannot be opened";
    case ZRK_NetEnumServer::kStatusFailed: return "Cannot be reached";
    default: return "Found";
    }
}

void SetSpace(QTreeWidgetItem* row, uint64_t total, uint64_t free, double percent)
{
    row->setText(kTotal, Size(total));
    row->setText(kFree, total ? Size(free) : QString("-"));
    row->setTextAlignment(kTotal, Qt::AlignRight | Qt::AlignVCenter);
    row->setTextAlignment(kFree, Qt::AlignRight | Qt::AlignVCenter);
    // Without a total there is no meaningful percentage, so the role stays unset.
    if (total) row->setData(kPercent, WPQ_PercentDelegate::kPercentRole, percent);
}

// The row is built outside any tree, so setting its box here cannot set off the itemChanged
// handler. The caller must put it into a tree, which then owns it.
QTreeWidgetItem* ShareRow(const ZRK_NetEnumShare* s)
{
    auto* row = new QTreeWidgetItem();
    row->setText(kName, Text(s->GetNetworkPath()));
    row->setToolTip(kName, Text(s->GetNetworkPath()));
    row->setIcon(kName, WPQ_Style::Icon(s->IsAccessible() ? "share_16px.png" : "folder_canceled_16px.png"));
    row->setText(kComment, Text(s->GetComment()));
    SetSpace(row, s->GetTotalDiskSpace(), s->GetFreeDiskSpace(), s->GetFreeSpacePercent());
    row->setText(kState, ShareState(s));
    row->setData(kName, kRecordRole, quintptr(s));
    row->setData(kName, kKindRole, int(kShareRow));
    if (s->IsAccessible()) {
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        row->setCheckState(kName, s->IsSelected() ? Qt::Checked : Qt::Unchecked);
    } else {
        // Items are checkable by default; this one is not.
        row->setFlags(row->flags() & ~Qt::ItemIsUserCheckable);
        row->setForeground(kName, QBrush(Qt::gray));
        row->setForeground(kState, QBrush(Qt::gray));
    }
    return row;
}

} // namespace

// Failure outranks disk space, and the space check is skipped while no total is known. The share
// with the least free space decides for the whole server.
const char* ServerIcon(const ZRK_NetEnumServer* s, WPQ_ConfigUser* user, const char* readyIcon)
{
    if (s->GetStatus() == ZRK_NetEnumServer::kStatusFailed) return "error_16px.png";
    if (s->GetTotalDiskSpace(0)) {
        const double lowest = s->GetMinFreeSpacePercent();
        // With the defaults of 95 and 85, less than 5% free is an error and less than 15% a
        // warning: 12% warns, 3% is an error. The error limit is tested first because 3% is below
        // both.
        const uint32_t error = user ? user->GetDiskSpaceError() : 95, warning = user ? user->GetDiskSpaceWarning() : 85;
        // The thresholds are of used space; the comparison is of free space.
        if (lowest < 100.0 - error) return "error_16px.png";
        if (lowest < 100.0 - warning) return "warning_16px.png";
    }
    return s->GetFreeDiskSpace(0) ? readyIcon : "idle_16px.png";
}

// The tree comes with its tick handler connected, so Fill and FillShares need only supply rows.
// The columns are addressed by the same constants that the rows use, so the order of the headers
// must agree with them.
QTreeWidget* NewTree(QWidget* parent, const QString& firstHeader)
{
    QTreeWidget* tree = NewList(parent, {firstHeader, "Comment", "Total", "Free", "Free (%)", "State"}, true);
    tree->setRootIsDecorated(true);
    tree->setColumnWidth(kName, 260);
    tree->setColumnWidth(kComment, 150);
    tree->setColumnWidth(kTotal, 80);
    tree->setColumnWidth(kFree, 80);
    tree->setColumnWidth(kPercent, 96);
    tree->headerItem()->setTextAlignment(kTotal, Qt::AlignRight | Qt::AlignVCenter);
    tree->headerItem()->setTextAlignment(kFree, Qt::AlignRight | Qt::AlignVCenter);
    tree->setItemDelegateForColumn(kPercent, new WPQ_PercentDelegate(tree, 80));
    QObject::connect(tree, &QTreeWidget::itemChanged, tree, [tree](QTreeWidgetItem* row, int column) {
        // itemChanged reports every change of an item; the boxes are in the name column only.
        if (column != kName) return;
        if (ZRK_NetEnumShare* share = ShareOf(row)) {
            const bool on = row->checkState(kName) == Qt::Checked;
            // A change of text, icon or font in this column also arrives here; an unchanged tick
            // ends it.
            if (bool(share->IsSelected()) == on) return;
            share->SetSelected(on);
            // The server counts as selected while at least one of its shares is. A share row at
            // the top level, as in a shares-only list, has no parent to update.
            if (QTreeWidgetItem* server = row->parent())
                if (ZRK_NetEnumServer* s = ServerOf(server)) s->SetSelected(s->GetSelectedShareCount() > 0);
        } else if (ZRK_NetEnumServer* server = ServerOf(row)) {
            // A server's box stands for its shares.
            const Qt::CheckState state = row->checkState(kName);
            // A partial box sums up the shares and is not a choice to pass on to them.
            if (state == Qt::PartiallyChecked) return;
            // Without this, each child's box set below would call this handler again.
            QSignalBlocker hold(tree);
            server->SelectAllShares(state == Qt::Checked);
            // Ticking a server with no share that could be selected leaves the server itself
            // unselected.
            server->SetSelected(state == Qt::Checked && server->GetSelectedShareCount() > 0);
            for (int i = 0; i < row->childCount(); ++i)
                if (ShareOf(row->child(i)) && (row->child(i)->flags() & Qt::ItemIsUserCheckable))
                    row->child(i)->setCheckState(kName,
                                                 ShareOf(row->child(i))->IsSelected() ? Qt::Checked : Qt::Unchecked);
        }
        // Brings the parent's box in line after a share's tick: one of two accessible shares makes
        // it partial.
        Refresh(tree);
    });
    return tree;
}

// Rebuilds the tree from the manager's list, either as servers with their shares beneath or, with
// sharesOnly, as shares alone at the top level. A null manager leaves the tree empty.
void Fill(QTreeWidget* tree, ZRK_NetEnumManager* manager, WPQ_ConfigUser* userConfig, bool sharesOnly)
{
    // Server rows are created inside the tree, so every text and flag set on them would otherwise
    // reach the tick handler.
    QSignalBlocker hold(tree);
    tree->clear();
    if (!manager) return;
    for (auto* item = manager->GetServerList()->GetHead(); item; item = item->GetNext()) {
        ZRK_NetEnumServer* server = item->GetValue();
        ZRK_NetEnumShares* shares = server->GetShareList();
        if (sharesOnly) {
            for (auto* s = shares->GetHead(); s; s = s->GetNext()) {
                QTreeWidgetItem* row = ShareRow(s->GetValue());
                // With no server row to show it, the server's comment stands in for a share's
                // empty one.
                if (!s->GetValue()->GetComment()[0]) row->setText(kComment, Text(server->GetComment()));
                tree->addTopLevelItem(row);
            }
            continue;
        }
        auto* row = new QTreeWidgetItem(tree);
        row->setText(kName, Text(server->GetHostName()));
        row->setIcon(kName, WPQ_Style::Icon(ServerIcon(server, userConfig, "network_drive_16px.png")));
        row->setText(kComment, server->GetComment()[0] ? Text(server->GetComment()) : QString("NA"));
        SetSpace(row, server->GetTotalDiskSpace(1), server->GetFreeDiskSpace(1), server->GetFreeSpacePercent());
        row->setText(kState, ServerState(server));
        row->setToolTip(kState, QString("Found through %1").arg(Text(server->GetProvider())));
        row->setData(kName, kRecordRole, quintptr(server));
        row->setData(kName, kKindRole, int(kServerRow));
        QFont bold = row->font(kName);
        bold.setBold(true);
        row->setFont(kName, bold);
        bool checkable = false;
        for (auto* s = shares->GetHead(); s; s = s->GetNext()) {
            row->addChild(ShareRow(s->GetValue()));
            checkable = checkable || s->GetValue()->IsAccessible();
        }
        // A server gets a box only if at least one share beneath it can be ticked.
        row->setFlags(checkable ? row->flags() | Qt::ItemIsUserCheckable : row->flags() & ~Qt::ItemIsUserCheckable);
        row->setExpanded(true);
    }
    hold.unblock();
    // Server rows have no check state yet; Refresh works it out from their shares.
    Refresh(tree);
}

// Null entries are skipped and a null list empties the tree. Refresh is not needed, as ShareRow
// sets each share's box itself.
void FillShares(QTreeWidget* tree, ZRK_List<ZRK_NetEnumShare*>* shares)
{
    QSignalBlocker hold(tree);
    tree->clear();
    for (auto* item = shares ? shares->GetHead() : nullptr; item; item = item->GetNext())
        if (item->GetValue()) tree->addTopLevelItem(ShareRow(item->GetValue()));
}

// Null for a null row or one of another kind. The kind must be checked before the cast, since both
// kinds keep their pointer under the same role.
ZRK_NetEnumServer* ServerOf(QTreeWidgetItem* row)
{
    if (!row || row->data(kName, kKindRole).toInt() != kServerRow) return nullptr;
    return reinterpret_cast<ZRK_NetEnumServer*>(row->data(kName, kRecordRole).value<quintptr>());
}

ZRK_NetEnumShare* ShareOf(QTreeWidgetItem* row)
{
    if (!row || row->data(kName, kKindRole).toInt() != kShareRow) return nullptr;
    return reinterpret_cast<ZRK_NetEnumShare*>(row->data(kName, kRecordRole).value<quintptr>());
}

// Sets the boxes from the records and never the other way round, so it may be called after any
// change of the selection made elsewhere.
void Refresh(QTreeWidget* tree)
{
    // Silences the tree's own signals, not its model's, so the rows are still repainted while the
    // tick handler stays out.
    QSignalBlocker hold(tree);
    auto update = [](QTreeWidgetItem* row) {
        if (ZRK_NetEnumShare* share = ShareOf(row)) {
            if (row->flags() & Qt::ItemIsUserCheckable)
                row->setCheckState(kName, share->IsSelected() ? Qt::Checked : Qt::Unchecked);
        } else if (ZRK_NetEnumServer* server = ServerOf(row)) {
            if (!(row->flags() & Qt::ItemIsUserCheckable)) return;
            uint32_t accessible = 0;
            for (auto* s = server->GetShareList()->GetHead(); s; s = s->GetNext())
                accessible += s->GetValue()->IsAccessible() ? 1 : 0;
            const uint32_t selected = server->GetSelectedShareCount();
            // Measured against the accessible shares alone: with 3 shares of which 2 are
            // accessible, 2 selected show a full tick, 1 a partial one and 0 none.
            row->setCheckState(kName, selected == 0            ? Qt::Unchecked
                                      : selected >= accessible ? Qt::Checked
                                                               : Qt::PartiallyChecked);
        }
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = tree->topLevelItem(i);
        for (int j = 0; j < row->childCount(); ++j)
            update(row->child(j));
        update(row);
    }
}

QString ShareUrl(const char* networkPath)
{
    QString path = Text(networkPath);
    if (path.startsWith("//")) return "smb:" + path;
    return path;
}

uint32_t CountSelected(ZRK_NetEnumManager* manager)
{
    return manager ? manager->GetSelectedShares() : 0;
}

// Sums the servers' share counts, selected or not: servers with 3 and 2 shares give 5, and a null
// manager gives 0.
uint32_t CountShares(ZRK_NetEnumManager* manager)
{
    uint32_t n = 0;
    for (auto* item = manager ? manager->GetServerList()->GetHead() : nullptr; item; item = item->GetNext())
        n += item->GetValue()->GetShareCount();
    return n;
}

} // namespace WPQ_NetRows
