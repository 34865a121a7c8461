#pragma once
// The rows of one level of a disk-space analysis, read from the size tree
// as the view asks for them: one row per entry of the shown node, in the
// node's order (icon, name, files, size, share bar). A level costs one
// pointer per entry and the file-type pictures of the rows that were drawn,
// never a widget or a picture per file, so a folder of half a million files
// opens as fast as one of ten.
//
// Rows hold no names of their own: the raw bytes of an entry's name come
// back under kNameRole (names are bytes; the shown text is their UTF-8
// reading), its kind under kTypeRole (WPQ_SizeRowKind's number), its
// share of the level in percent under WPQ_PercentDelegate::kPercentRole.
//
// The model borrows the tree and the picture factory: SetLevel again (or
// Clear) before the tree changes. GUI thread only.
#include "widgets/WPQ_RowFileIcons.h"
#include "widgets/WPQ_RowKind.h"

#include <QAbstractTableModel>
#include <QIcon>

#include <cstdint>
#include <string>
#include <vector>

class ZRK_PixmapFactory;
struct tagZRK_SIZE_LIST_ITEM;

class WPQ_SizeLevelModel : public QAbstractTableModel
{
    Q_OBJECT

  public:
    enum : int {
        kTypeRole = Qt::UserRole + 1,
        kNameRole = Qt::UserRole + 2,
    };
    enum : int { kColumns = 5 };

    WPQ_SizeLevelModel(QObject* parent, ZRK_PixmapFactory* pixmaps);

    // Shows entries (taken over) of a node in that order; path is the
    // node's full path (the files' pictures go by it), total its total space
    // (the 100 % of the bars).
    void SetLevel(std::vector<tagZRK_SIZE_LIST_ITEM*> entries, const std::string& path, uint64_t total);
    void Clear() { SetLevel({}, std::string(), 0); }

    const tagZRK_SIZE_LIST_ITEM* Entry(int row) const;
    // Folder or File; None for a row that is not there.
    WPQ_SizeRowKind RowKind(int row) const;
    QByteArray RowName(int row) const;

    // index and flags answer without asking rowCount and columnCount again:
    // a view lays out every row of a level once it is shown (half a million
    // for a folder of single files), and asks both for each.
    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  private:
    QIcon FileIcon(int row) const;

    std::vector<tagZRK_SIZE_LIST_ITEM*> m_entries;
    std::string m_path;
    uint64_t m_total = 0;
    // The pictures of the file rows drawn so far; cleared by SetLevel.
    mutable WPQ_RowFileIcons m_icons;
};
