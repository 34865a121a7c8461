#pragma once
// The rows the network dialogs share: servers and their shares of a network
// enumeration in one tree (a server row with its shares below it, or the
// shares alone), with the disk space, a free-space bar and the state of
// each; a check box on every share that can be taken as an input, written
// straight into the share's selected flag (the enumeration's records hold
// the choice, as the callers read it). GUI thread only.
#include "ZRK_List.h"

#include <QString>

#include <cstdint>

class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class WPQ_ConfigUser;
class ZRK_NetEnumManager;
class ZRK_NetEnumServer;
class ZRK_NetEnumShare;

namespace WPQ_NetRows
{

enum Column { kName, kComment, kTotal, kFree, kPercent, kState, kColumns };
// The record of a row: a ZRK_NetEnumServer* or a ZRK_NetEnumShare* (as a
// number), and which of the two.
constexpr int kRecordRole = 0x0100 + 11;
constexpr int kKindRole = 0x0100 + 12;
enum Kind { kServerRow = 1, kShareRow = 2 };

// A tree with the columns above (firstHeader names column 0), the bar
// painter on the percent column and the check boxes tied to the records.
QTreeWidget* NewTree(QWidget* parent, const QString& firstHeader);
// Fills the tree: one row per server with its shares below it (sharesOnly:
// the shares alone, the server named in their comment column when empty).
// userConfig gives the free-space thresholds of the server icons (may be null).
void Fill(QTreeWidget* tree, ZRK_NetEnumManager* manager, WPQ_ConfigUser* userConfig, bool sharesOnly);
// Fills the tree with the shares of a list, one row each.
void FillShares(QTreeWidget* tree, ZRK_List<ZRK_NetEnumShare*>* shares);
// The icon of a server by its state and disk space: error when it cannot
// be reached or a share's free space is below the error threshold of
// userConfig (a percentage of used space; may be null), warning below the
// warning threshold, else readyIcon while it has free space, idle without.
const char* ServerIcon(const ZRK_NetEnumServer* server, WPQ_ConfigUser* userConfig, const char* readyIcon);
// The record of a row (null when the row is of the other kind).
ZRK_NetEnumServer* ServerOf(QTreeWidgetItem* row);
ZRK_NetEnumShare* ShareOf(QTreeWidgetItem* row);
// Shows each row's check boxes as the records say (after a selection
// changed in the records).
void Refresh(QTreeWidget* tree);
// "smb://host/share" for a network path "//host/share".
QString ShareUrl(const char* networkPath);
// The selected shares over all servers / the number of shares.
uint32_t CountSelected(ZRK_NetEnumManager* manager);
uint32_t CountShares(ZRK_NetEnumManager* manager);

} // namespace WPQ_NetRows
