/*
 * Presents one results level to Qt's item views from one of two vectors: rows of groups and
 * classes, or bare pointers to file entries. SetRows and SetFiles each empty the vector they do
 * not fill, and the accessors treat a non-empty m_files as a level of files. Queries come in
 * through data(), which sends the cell to FileData or RowData by that same test. m_base is the 100
 * % of the level's bars, so it is replaced together with the rows.
 */
#include "results/WPQ_ClsLevelModel.h"

#include "ZRK_Format.h"
#include "base/WPQ_Style.h"
#include "report/ZRK_ClsReport.h"
#include "report/ZRK_ClsResultsClass.h"
#include "report/ZRK_ClsResultsGroup.h"
#include "widgets/WPQ_PercentBar.h"
#include "widgets/WPQ_PercentDelegate.h"

namespace
{

// Both kinds of row format their space here, so sizes read alike on every level.
QString SizeText(uint64_t bytes)
{
    char text[64];
    ZRK_FormatSize(bytes, text, sizeof text);
    return QString::fromUtf8(text);
}

} // namespace

// Private, so a Row comes only from the two Of overloads (or a copy of one), which set at most one
// of the two pointers to match the kind. The name is copied, so it no longer depends on the group
// or class.
WPQ_ClsLevelModel::Row::Row(WPQ_ClsRowKind kind, ZRK_ClsResultsGroup* group, ZRK_ClsResultsClass* cls, const char* name,
                            uint32_t files, uint64_t space)
    : m_kind(kind), m_group(group), m_class(cls), m_name(name ? name : ""), m_files(files), m_space(space)
{
}

WPQ_ClsLevelModel::Row WPQ_ClsLevelModel::Row::Of(ZRK_ClsResultsGroup* group, uint32_t files, uint64_t space)
{
    return Row(WPQ_ClsRowKind::Group, group, nullptr, group ? group->GetGroupName() : "", files, space);
}

WPQ_ClsLevelModel::Row WPQ_ClsLevelModel::Row::Of(ZRK_ClsResultsClass* cls, uint32_t files, uint64_t space)
{
    return Row(WPQ_ClsRowKind::Class, nullptr, cls, cls ? cls->GetClassName() : "", files, space);
}

// Comparable across kinds only together with Kind(), as the type is lost here. Null when Of was
// given a null object.
const void* WPQ_ClsLevelModel::Row::Object() const
{
    return m_group ? static_cast<const void*>(m_group) : static_cast<const void*>(m_class);
}

WPQ_ClsLevelModel::WPQ_ClsLevelModel(QObject* parent) : QAbstractTableModel(parent) {}

// Announces all the columns whatever the number of texts; a column beyond the list gets an empty
// header from headerData.
void WPQ_ClsLevelModel::SetHeaders(const QStringList& headers)
{
    m_headers = headers;
    emit headerDataChanged(Qt::Horizontal, 0, kColumns - 1);
}

// Sends no signals, so the caller must have called beginResetModel first. The pictures are kept by
// row number and would otherwise show up beside other files on the new level.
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
    // Forgetting the report and the class keeps HoldsWholeClass from matching a level that was
    // left.
    m_report = nullptr;
    m_class = nullptr;
    m_filterActive = 0;
    Reset(std::move(rows), base);
    endResetModel();
}

int WPQ_ClsLevelModel::UpdateRows(std::vector<Row> rows, uint64_t base)
{
    // Kind, object and order must all agree. With rows A, B shown, a new A, B keeps the selection,
    // while B, A or A, B, C resets the model. A level of files with entries never matches.
    bool same = m_files.empty() && rows.size() == m_rows.size();
    for (size_t i = 0; same && i < rows.size(); ++i)
        same = rows[i].Kind() == m_rows[i].Kind() && rows[i].Object() == m_rows[i].Object();
    if (!same) {
        SetRows(std::move(rows), base);
        return 0;
    }
    m_rows = std::move(rows);
    m_base = base;
    // Column 0 is left out because picture and object are the same as before. An empty level has
    // no last row to build an index from, hence the test.
    if (!m_rows.empty()) emit dataChanged(index(0, 1), index(int(m_rows.size()) - 1, kColumns - 1));
    return 1;
}

// Takes over the vector but not the entries, which stay in the class's file pool; that pool must
// outlive the level. An empty list gives a level without rows.
void WPQ_ClsLevelModel::SetFiles(ZRK_ClsReport* report, ZRK_ClsResultsClass* cls, int filterActive, uint64_t space,
                                 std::vector<tagWPQ_FILE_EX*> entries, ZRK_PixmapFactory* pixmaps)
{
    beginResetModel();
    Reset({}, space);
    m_files = std::move(entries);
    // A vector filled by appending may hold spare capacity, which counts with very many files.
    m_files.shrink_to_fit();
    m_report = report;
    m_class = cls;
    m_filterActive = filterActive;
    // The icons of the pictures stay while the factory does (Reset forgot
    // the rows' pictures).
    if (m_icons.Factory() != pixmaps) m_icons = WPQ_RowFileIcons(pixmaps);
    endResetModel();
}

// An empty class is never reported as held, nor is a null one, so the caller sets such a level
// again.
int WPQ_ClsLevelModel::HoldsWholeClass(const ZRK_ClsReport* report, const ZRK_ClsResultsClass* cls,
                                       uint64_t space) const
{
    const ZRK_FilePoolEx* pool = cls ? cls->GetFilePool() : nullptr;
    // Without a filter the rows are the pool's entries in its order, which
    // only a removal changes (and a removal lowers the count).
    return pool && !m_filterActive && cls == m_class && report == m_report && space == m_base && !m_files.empty() &&
                   m_files.size() == pool->GetFileCount()
               ? 1
               : 0;
}

// Null on a level of files, which is why GroupAt and ClassAt need no check of their own. The
// pointer goes stale with the next change of rows.
const WPQ_ClsLevelModel::Row* WPQ_ClsLevelModel::RowAt(int row) const
{
    return row >= 0 && m_files.empty() && size_t(row) < m_rows.size() ? &m_rows[size_t(row)] : nullptr;
}

WPQ_ClsRowKind WPQ_ClsLevelModel::Kind(int row) const
{
    if (FileAt(row)) return WPQ_ClsRowKind::File;
    const Row* r = RowAt(row);
    return r ? r->Kind() : WPQ_ClsRowKind::None;
}

ZRK_ClsResultsGroup* WPQ_ClsLevelModel::GroupAt(int row) const
{
    const Row* r = RowAt(row);
    return r ? r->Group() : nullptr;
}

ZRK_ClsResultsClass* WPQ_ClsLevelModel::ClassAt(int row) const
{
    const Row* r = RowAt(row);
    return r ? r->Class() : nullptr;
}

const tagWPQ_FILE_EX* WPQ_ClsLevelModel::FileAt(int row) const
{
    return row >= 0 && size_t(row) < m_files.size() ? m_files[size_t(row)] : nullptr;
}

// A linear search over groups and classes; files are not looked up. The null test comes first so
// that a row made without an object is not found.
int WPQ_ClsLevelModel::RowOfObject(WPQ_ClsRowKind kind, const void* object) const
{
    if (!object) return -1;
    for (size_t i = 0; m_files.empty() && i < m_rows.size(); ++i)
        if (m_rows[i].Kind() == kind && m_rows[i].Object() == object) return int(i);
    return -1;
}

int WPQ_ClsLevelModel::RowOf(const ZRK_ClsResultsGroup* group) const
{
    return RowOfObject(WPQ_ClsRowKind::Group, group);
}

int WPQ_ClsLevelModel::RowOf(const ZRK_ClsResultsClass* cls) const
{
    return RowOfObject(WPQ_ClsRowKind::Class, cls);
}

// The slash is added only where it is missing: folder "/data" and file "a.txt" give "/data/a.txt",
// folder "/" gives "/a.txt". Without a folder the bare name remains.
std::string WPQ_ClsLevelModel::RowName(int row) const
{
    if (const tagWPQ_FILE_EX* e = FileAt(row)) {
        const char* dir = m_report ? m_report->GetPathHash()->GetPath(e->dirId) : nullptr;
        std::string path = dir ? dir : "";
        if (!path.empty() && path.back() != '/') path += '/';
        return path + (e->fileName ? e->fileName : "");
    }
    const Row* r = RowAt(row);
    return r ? r->Name() : std::string();
}

uint32_t WPQ_ClsLevelModel::FilesAt(int row) const
{
    if (FileAt(row)) return 1;
    const Row* r = RowAt(row);
    return r ? r->Files() : 0;
}

uint64_t WPQ_ClsLevelModel::SpaceAt(int row) const
{
    if (const tagWPQ_FILE_EX* e = FileAt(row)) return e->size;
    const Row* r = RowAt(row);
    return r ? r->Space() : 0;
}

double WPQ_ClsLevelModel::ShareAt(int row) const
{
    return WPQ_Share(SpaceAt(row), m_base);
}

// The table is flat, so a valid parent has no children.
int WPQ_ClsLevelModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_files.empty() ? m_rows.size() : m_files.size());
}

int WPQ_ClsLevelModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumns;
}

// The path is passed as a function, so its string is built only if the picture cache calls it.
QIcon WPQ_ClsLevelModel::FileIcon(int row) const
{
    return m_icons.Icon(row, [this, row] { return RowName(row); });
}

// Relies on data() having checked the row, as m_files is indexed without a test. Column 2 stays
// empty for files.
QVariant WPQ_ClsLevelModel::FileData(int row, int column, int role) const
{
    const tagWPQ_FILE_EX* e = m_files[size_t(row)];
    switch (role) {
    case kTypeRole: return int(WPQ_ClsRowKind::File);
    case Qt::UserRole: return column == 0 ? QVariant::fromValue(static_cast<void*>(m_files[size_t(row)])) : QVariant();
    case WPQ_PercentDelegate::kPercentRole: return column == 4 ? QVariant(WPQ_Share(e->size, m_base)) : QVariant();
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
    case kTypeRole: return int(row.Kind());
    // The pointer went to void* from its exact type, so a reader must cast it back to the type
    // that kTypeRole tells.
    case Qt::UserRole: return column == 0 ? QVariant::fromValue(const_cast<void*>(row.Object())) : QVariant();
    case WPQ_PercentDelegate::kPercentRole: return column == 4 ? QVariant(WPQ_Share(row.Space(), m_base)) : QVariant();
    case Qt::DecorationRole: return column == 0 ? QVariant(WPQ_Style::Icon(":/images/folder_16px.png")) : QVariant();
    case Qt::DisplayRole:
        switch (column) {
        case 1: return QString::fromStdString(row.Name());
        case 2: return QString::number(row.Files());
        case 3: return SizeText(row.Space());
        default: return QVariant();
        }
    default: return QVariant();
    }
}

// m_files is tested first; when it is empty, each row falls through to m_rows.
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
