#include "results/WPQ_ClsLevelModel.h"

#include "ZRK_Format.h"
#include "base/WPQ_Style.h"
#include "report/ZRK_ClsReport.h"
#include "widgets/WPQ_PercentDelegate.h"

namespace
{

double Share(uint64_t space, uint64_t base)
{
    return space && base ? double(space) * 100.0 / double(base) : 0.0;
}

QString SizeText(uint64_t bytes)
{
    char text[64];
    ZRK_FormatSize(bytes, text, sizeof text);
    return QString::fromUtf8(text);
}

} // namespace

WPQ_ClsLevelModel::WPQ_ClsLevelModel(QObject* parent, ZRK_PixmapFactory* pixmaps)
    : QAbstractTableModel(parent), m_icons(pixmaps)
{
}

void WPQ_ClsLevelModel::SetHeaders(const QStringList& headers)
{
    m_headers = headers;
    emit headerDataChanged(Qt::Horizontal, 0, kColumns - 1);
}

void WPQ_ClsLevelModel::Reset(std::vector<Row> rows, uint64_t base)
{
    m_rows = std::move(rows);
    m_base = base;
    m_icons.Clear();
}

void WPQ_ClsLevelModel::SetRows(std::vector<Row> rows, uint64_t base)
{
    beginResetModel();
    // The files' pointers go at once: a level of half a million keeps nothing.
    std::vector<tagWPQ_FILE_EX*>().swap(m_files);
    m_report = nullptr;
    m_class = nullptr;
    Reset(std::move(rows), base);
    endResetModel();
}

int WPQ_ClsLevelModel::UpdateRows(std::vector<Row> rows, uint64_t base)
{
    bool same = m_files.empty() && rows.size() == m_rows.size();
    for (size_t i = 0; same && i < rows.size(); ++i)
        same = rows[i].type == m_rows[i].type && rows[i].name == m_rows[i].name;
    if (!same) {
        SetRows(std::move(rows), base);
        return 0;
    }
    m_rows = std::move(rows);
    m_base = base;
    if (!m_rows.empty()) emit dataChanged(index(0, 1), index(int(m_rows.size()) - 1, kColumns - 1));
    return 1;
}

void WPQ_ClsLevelModel::SetFiles(ZRK_ClsReport* report, ZRK_ClsResultsClass* cls, int filterActive, uint64_t space)
{
    ZRK_FilePoolEx* pool = cls ? cls->GetFilePool() : nullptr;
    // Without a filter the rows are the pool's entries in its order, which
    // only a removal changes: the same rows again need no new layout of
    // half a million of them.
    if (pool && !filterActive && !m_filterActive && cls == m_class && report == m_report && space == m_base &&
        !m_files.empty() && m_files.size() == pool->GetFileCount())
        return;
    beginResetModel();
    Reset({}, space);
    m_files.clear();
    m_report = report;
    m_class = cls;
    m_filterActive = filterActive;
    if (report && pool) {
        // Read a block at a time by position: a pass over the pool's index,
        // with no list view made for it.
        m_files.reserve(filterActive ? 0 : pool->GetFileCount());
        tagWPQ_FILE_EX* block[256];
        for (uint32_t pos = 0, n; (n = pool->GetFileItems(pos, 256, block)) > 0; pos += n)
            for (uint32_t i = 0; i < n; ++i)
                if (block[i] && (!filterActive || block[i]->filtered)) m_files.push_back(block[i]);
        m_files.shrink_to_fit();
    }
    endResetModel();
}

int WPQ_ClsLevelModel::RowType(int row) const
{
    if (row < 0) return 0;
    if (size_t(row) < m_files.size()) return kFileRow;
    return size_t(row) < m_rows.size() ? m_rows[size_t(row)].type : 0;
}

void* WPQ_ClsLevelModel::RowObject(int row) const
{
    return row >= 0 && size_t(row) < m_rows.size() ? m_rows[size_t(row)].object : nullptr;
}

const tagWPQ_FILE_EX* WPQ_ClsLevelModel::FileEntry(int row) const
{
    return row >= 0 && size_t(row) < m_files.size() ? m_files[size_t(row)] : nullptr;
}

std::string WPQ_ClsLevelModel::RowName(int row) const
{
    if (const tagWPQ_FILE_EX* e = FileEntry(row)) {
        const char* dir = m_report ? m_report->GetPathHash()->GetPath(e->dirId) : nullptr;
        std::string path = dir ? dir : "";
        if (!path.empty() && path.back() != '/') path += '/';
        return path + (e->fileName ? e->fileName : "");
    }
    return row >= 0 && size_t(row) < m_rows.size() ? m_rows[size_t(row)].name : std::string();
}

int WPQ_ClsLevelModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_files.empty() ? m_rows.size() : m_files.size());
}

int WPQ_ClsLevelModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumns;
}

QIcon WPQ_ClsLevelModel::FileIcon(int row) const
{
    return m_icons.Icon(row, [this, row] { return RowName(row); });
}

QVariant WPQ_ClsLevelModel::FileData(int row, int column, int role) const
{
    const tagWPQ_FILE_EX* e = m_files[size_t(row)];
    switch (role) {
    case kTypeRole: return int(kFileRow);
    case Qt::UserRole: return column == 0 ? QVariant::fromValue(static_cast<void*>(m_files[size_t(row)])) : QVariant();
    case WPQ_PercentDelegate::kPercentRole: return column == 4 ? QVariant(Share(e->size, m_base)) : QVariant();
    case Qt::DecorationRole: return column == 0 ? QVariant(FileIcon(row)) : QVariant();
    case Qt::TextAlignmentRole: return column == 3 ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
    case Qt::DisplayRole:
        if (column == 1) return QString::fromStdString(RowName(row));
        if (column == 3) return SizeText(e->size);
        return QVariant();
    default: return QVariant();
    }
}

QVariant WPQ_ClsLevelModel::RowData(const Row& row, int column, int role) const
{
    switch (role) {
    case kTypeRole: return row.type;
    case Qt::UserRole: return column == 0 ? QVariant::fromValue(row.object) : QVariant();
    case WPQ_PercentDelegate::kPercentRole: return column == 4 ? QVariant(Share(row.space, m_base)) : QVariant();
    case Qt::DecorationRole: return column == 0 ? QVariant(WPQ_Style::Icon(":/images/folder_16px.png")) : QVariant();
    case Qt::DisplayRole:
        switch (column) {
        case 1: return QString::fromStdString(row.name);
        case 2: return QString::number(row.files);
        case 3: return SizeText(row.space);
        default: return QVariant();
        }
    default: return QVariant();
    }
}

QVariant WPQ_ClsLevelModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0) return QVariant();
    const size_t row = size_t(index.row());
    if (row < m_files.size()) return FileData(index.row(), index.column(), role);
    return row < m_rows.size() ? RowData(m_rows[row], index.column(), role) : QVariant();
}

QVariant WPQ_ClsLevelModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= m_headers.size())
        return QVariant();
    return m_headers[section];
}
