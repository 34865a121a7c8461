/*
 * Serves one level of a size tree as a flat table, working out each cell from the borrowed entry
 * when a view asks for it. SetLevel swaps entries, path and total together inside a model reset;
 * after that, data finds the row through Entry and picks the answer by role and column. File
 * pictures are looked up by the path built from the level's path and the entry's name.
 */
#include "space/WPQ_SizeLevelModel.h"

#include "ZRK_Format.h"
#include "ZRK_String.h"
#include "base/WPQ_Style.h"
#include "size/ZRK_SizeTree.h"
#include "widgets/WPQ_PercentBar.h"
#include "widgets/WPQ_PercentDelegate.h"

namespace
{

// Indexed by column, so the order must match the column numbers used in data, where 0 is the icon
// and 4 the share bar.
const char* const kHeaders[WPQ_SizeLevelModel::kColumns] = {"", "Name", "Files", "Size", "Size (%)"};

} // namespace

WPQ_SizeLevelModel::WPQ_SizeLevelModel(QObject* parent, ZRK_PixmapFactory* pixmaps)
    : QAbstractTableModel(parent), m_icons(pixmaps)
{
}

void WPQ_SizeLevelModel::SetLevel(std::vector<tagZRK_SIZE_LIST_ITEM*> entries, const std::string& path, uint64_t total)
{
    beginResetModel();
    m_entries = std::move(entries);
    m_path = path;
    m_total = total;
    // Pictures are kept by row number, and row 3 of the new level is another file, so the old ones
    // must go within the same reset.
    m_icons.Clear();
    endResetModel();
}

const tagZRK_SIZE_LIST_ITEM* WPQ_SizeLevelModel::Entry(int row) const
{
    // A row out of range gives null, which RowKind, RowName and data turn into their empty
    // answers.
    return row >= 0 && size_t(row) < m_entries.size() ? m_entries[size_t(row)] : nullptr;
}

WPQ_SizeRowKind WPQ_SizeLevelModel::RowKind(int row) const
{
    const tagZRK_SIZE_LIST_ITEM* e = Entry(row);
    if (!e) return WPQ_SizeRowKind::None;
    return e->subtree ? WPQ_SizeRowKind::Folder : WPQ_SizeRowKind::File;
}

QByteArray WPQ_SizeLevelModel::RowName(int row) const
{
    const tagZRK_SIZE_LIST_ITEM* e = Entry(row);
    return e ? QByteArray(e->name) : QByteArray();
}

QModelIndex WPQ_SizeLevelModel::index(int row, int column, const QModelIndex& parent) const
{
    if (parent.isValid() || row < 0 || column < 0 || size_t(row) >= m_entries.size() || column >= kColumns)
        return QModelIndex();
    return createIndex(row, column);
}

Qt::ItemFlags WPQ_SizeLevelModel::flags(const QModelIndex& index) const
{
    // What a table model gives a row of its own; the rows have no children.
    if (!index.isValid() || index.model() != this) return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
}

int WPQ_SizeLevelModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a row, and rows have no children; only the invisible root has the level's
    // entries below it.
    return parent.isValid() ? 0 : int(m_entries.size());
}

int WPQ_SizeLevelModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumns;
}

QIcon WPQ_SizeLevelModel::FileIcon(int row) const
{
    // The root's entries are full paths; below it, names join the level's path.
    return m_icons.Icon(row, [this, row] {
        // No range check here: data calls this only for a row that Entry has found.
        const char* name = m_entries[size_t(row)]->name;
        return m_path.empty() ? std::string(name) : m_path + (m_path.back() == '/' ? "" : "/") + name;
    });
}

QVariant WPQ_SizeLevelModel::data(const QModelIndex& index, int role) const
{
    const tagZRK_SIZE_LIST_ITEM* e = index.isValid() ? Entry(index.row()) : nullptr;
    if (!e) return QVariant();
    const int column = index.column();
    switch (role) {
    case kTypeRole: return int(RowKind(index.row()));
    // Raw bytes, since a name that is not valid UTF-8 would not survive the QString of the display
    // role.
    case kNameRole: return QByteArray(e->name);
    case WPQ_PercentDelegate::kPercentRole:
        if (column != 4) return QVariant();
        // The share is of the shown level: 50 in a level of 200 is a quarter, whatever the whole
        // tree holds.
        return WPQ_Share(e->size, m_total);
    case Qt::DecorationRole:
        if (column != 0) return QVariant();
        return e->subtree ? WPQ_Style::Icon("folder_16px.png") : FileIcon(index.row());
    case Qt::TextAlignmentRole:
        return column == 2 || column == 3 ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
    case Qt::DisplayRole:
        switch (column) {
        case 1: return QString::fromUtf8(e->name);
        case 2: return QString::number(ZRK_SizeTree::GetEntryFiles(e));
        case 3: {
            char text[ZRK_NAME_SIZE];
            ZRK_FormatSize(e->size, text, sizeof text);
            return QString::fromUtf8(text);
        }
        default: return QVariant();
        }
    default: return QVariant();
    }
}

QVariant WPQ_SizeLevelModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= kColumns)
        return QVariant();
    return QString(kHeaders[section]);
}
