#pragma once
// The rows of one level of the classification results, read from the report
// as the view asks for them: the groups and classes of a level (their names
// and figures given by the pane), or the files of one class (those that pass
// the filter while one is on), in the class's order. A level of files costs
// one pointer per file and the pictures of the rows drawn, never an item or
// a text per file: a class of half a million files shows at once, and
// leaving it gives everything back.
//
// Columns: 0 the picture (a folder for groups and classes, the file's type
// for files), 1 the name (a file's full path), 2 the files (groups and
// classes), 3 the space (ZRK_FormatSize; right-aligned for files), 4 the
// share of the level's space as a bar (WPQ_PercentDelegate paints it from
// WPQ_PercentDelegate::kPercentRole). Under Qt::UserRole (32) column 0
// holds the row's object: the ZRK_ClsResultsGroup, the ZRK_ClsResultsClass,
// or the file's entry (tagWPQ_FILE_EX*, of the class's file pool); kTypeRole
// gives its kind (1000 group, 1001 class, 1002 file).
//
// The model borrows the report and the picture factory: SetRows, SetFiles or
// Clear before the report changes. GUI thread only.
#include "widgets/WPQ_RowFileIcons.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QStringList>

#include <cstdint>
#include <string>
#include <vector>

class ZRK_ClsReport;
class ZRK_ClsResultsClass;
class ZRK_PixmapFactory;
struct tagWPQ_FILE_EX;

class WPQ_ClsLevelModel : public QAbstractTableModel
{
    Q_OBJECT

  public:
    enum : int { kTypeRole = Qt::UserRole + 1 };
    // Row kinds, the item types of the design's rows.
    enum : int { kGroupRow = 1000, kClassRow = 1001, kFileRow = 1002 };
    enum : int { kColumns = 5 };

    // A group's or a class's row as the level shows it.
    struct Row {
        int type;     // kGroupRow or kClassRow
        void* object; // the group or class (may be null: a row of figures only)
        std::string name;
        uint32_t files;
        uint64_t space;
    };

    // pixmaps may be null (every file gets the generic picture).
    WPQ_ClsLevelModel(QObject* parent, ZRK_PixmapFactory* pixmaps);

    // The texts of the header, one a column.
    void SetHeaders(const QStringList& headers);
    // A new level of rows; base is the space the bars share (100 %).
    void SetRows(std::vector<Row> rows, uint64_t base);
    // The same level drawn again with new figures (a running classification
    // counts on): rows of the same kinds and names in the same order only
    // change their cells, so selection and the current row stay; else the
    // level is new. 1 when the rows stayed.
    int UpdateRows(std::vector<Row> rows, uint64_t base);
    // The files of cls (with filterActive those that pass the filter) in the
    // order of its file pool; space is the 100 % of the bars. The files of
    // the class shown already, unfiltered and all still there (a new
    // categorize mode asks again), are kept as they are.
    void SetFiles(ZRK_ClsReport* report, ZRK_ClsResultsClass* cls, int filterActive, uint64_t space);
    void Clear() { SetRows({}, 0); }

    // kGroupRow, kClassRow or kFileRow; 0 for a row that is not there.
    int RowType(int row) const;
    // The group or class of a row of those kinds; null for another.
    void* RowObject(int row) const;
    // The entry of a file row; null for another.
    const tagWPQ_FILE_EX* FileEntry(int row) const;
    // Column 1 as UTF-8: a group's or class's name, a file's full path
    // (its folder from the report's path table, then its name).
    std::string RowName(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  private:
    void Reset(std::vector<Row> rows, uint64_t base);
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
    mutable WPQ_RowFileIcons m_icons;
};
