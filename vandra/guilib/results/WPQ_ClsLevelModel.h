#pragma once
// The rows of one level of the classification results: the groups and
// classes of a level (their names and figures given by the caller), or the
// files of one class (the entries ZRK_ClsViewLoader read from its file pool)
// in the class's order. A level of files costs one pointer per file and the
// pictures of the rows drawn, never an item or a text per file: a class of
// half a million files shows at once, and leaving it gives everything back.
//
// Each row has a kind (WPQ_ClsRowKind) and its object, read through the
// typed accessors (GroupAt, ClassAt, FileAt) and found by it (RowOf); its
// share of the level (ShareAt) is the one its bar shows, of the base the
// caller gives (the level's space in effect, WPQ_ResultsLevel::LevelSpace).
//
// Columns: 0 the picture (a folder for groups and classes, the file's type
// for files), 1 the name (a file's full path), 2 the files (groups and
// classes), 3 the space (ZRK_FormatSize; right-aligned for files), 4 the
// share as a bar (WPQ_PercentDelegate paints it from
// WPQ_PercentDelegate::kPercentRole). Under Qt::UserRole (the design's role
// 32) column 0 holds the row's object (the group, the class, or the file's
// tagWPQ_FILE_EX of the class's file pool) and kTypeRole the kind's number.
//
// The model borrows the report, the objects and the picture factory: SetRows,
// SetFiles or Clear before the report changes. GUI thread only.
#include "widgets/WPQ_RowFileIcons.h"
#include "widgets/WPQ_RowKind.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QStringList>

#include <cstdint>
#include <string>
#include <vector>

class ZRK_ClsReport;
class ZRK_ClsResultsClass;
class ZRK_ClsResultsGroup;
class ZRK_PixmapFactory;
struct tagWPQ_FILE_EX;

class WPQ_ClsLevelModel : public QAbstractTableModel
{
    Q_OBJECT

  public:
    enum : int { kTypeRole = Qt::UserRole + 1 };
    enum : int { kColumns = 5 };

    // A group's or a class's row as the level shows it.
    class Row
    {
      public:
        static Row Of(ZRK_ClsResultsGroup* group, uint32_t files, uint64_t space);
        static Row Of(ZRK_ClsResultsClass* cls, uint32_t files, uint64_t space);
        WPQ_ClsRowKind Kind() const { return m_kind; }
        ZRK_ClsResultsGroup* Group() const { return m_group; }
        ZRK_ClsResultsClass* Class() const { return m_class; }
        // The group or the class, as the row's identity.
        const void* Object() const;
        const std::string& Name() const { return m_name; }
        uint32_t Files() const { return m_files; }
        uint64_t Space() const { return m_space; }

      private:
        Row(WPQ_ClsRowKind kind, ZRK_ClsResultsGroup* group, ZRK_ClsResultsClass* cls, const char* name, uint32_t files,
            uint64_t space);
        WPQ_ClsRowKind m_kind;
        ZRK_ClsResultsGroup* m_group;
        ZRK_ClsResultsClass* m_class;
        std::string m_name;
        uint32_t m_files;
        uint64_t m_space;
    };

    explicit WPQ_ClsLevelModel(QObject* parent);

    // The texts of the header, one a column.
    void SetHeaders(const QStringList& headers);
    // A new level of rows; base is the space the bars share (100 %).
    void SetRows(std::vector<Row> rows, uint64_t base);
    // The same level drawn again with new figures (a running classification
    // counts on): rows of the same objects in the same order only change
    // their cells, so selection and the current row stay; else the level is
    // new. 1 when the rows stayed.
    int UpdateRows(std::vector<Row> rows, uint64_t base);
    // The files of cls: entries (of its file pool, in its order; with
    // filterActive those that pass the filter), space the 100 % of their
    // bars, pixmaps the pictures of their types (may be null).
    void SetFiles(ZRK_ClsReport* report, ZRK_ClsResultsClass* cls, int filterActive, uint64_t space,
                  std::vector<tagWPQ_FILE_EX*> entries, ZRK_PixmapFactory* pixmaps);
    // 1 when the rows are every file of cls as its pool holds them now,
    // unfiltered, with space as their base (a new categorize mode asks for
    // the same level again: its rows may stay).
    int HoldsWholeClass(const ZRK_ClsReport* report, const ZRK_ClsResultsClass* cls, uint64_t space) const;
    void Clear() { SetRows({}, 0); }

    // The kind of a row; None for a row that is not there.
    WPQ_ClsRowKind Kind(int row) const;
    // The object of a row of that kind; null for a row of another.
    ZRK_ClsResultsGroup* GroupAt(int row) const;
    ZRK_ClsResultsClass* ClassAt(int row) const;
    const tagWPQ_FILE_EX* FileAt(int row) const;
    // The row that shows a group or a class; -1 when none.
    int RowOf(const ZRK_ClsResultsGroup* group) const;
    int RowOf(const ZRK_ClsResultsClass* cls) const;
    // Column 1 as UTF-8: a group's or class's name, a file's full path
    // (its folder from the report's path table, then its name).
    std::string RowName(int row) const;
    // The figures of a row (a file: 1 and its size) and its share of the
    // level in per cent.
    uint32_t FilesAt(int row) const;
    uint64_t SpaceAt(int row) const;
    double ShareAt(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  private:
    void Reset(std::vector<Row> rows, uint64_t base);
    const Row* RowAt(int row) const;
    int RowOfObject(WPQ_ClsRowKind kind, const void* object) const;
    QIcon FileIcon(int row) const;
    QVariant FileData(int row, int column, int role) const;
    QVariant RowData(const Row& row, int column, int role) const;

    QStringList m_headers;
    ZRK_ClsReport* m_report = nullptr;
    ZRK_ClsResultsClass* m_class = nullptr; // whose files are shown
    int m_filterActive = 0;
    std::vector<Row> m_rows;              // a level of groups and classes
    std::vector<tagWPQ_FILE_EX*> m_files; // or of files
    uint64_t m_base = 0;
    // The pictures of the file rows drawn so far; a new level starts afresh.
    mutable WPQ_RowFileIcons m_icons{nullptr};
};
