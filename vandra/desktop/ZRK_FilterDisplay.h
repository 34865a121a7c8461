#pragma once
// The categories of the live category classifier in the categories tree of
// the desktop window while a run goes on: sorted, at most 20 rows, each with
// its file count, size and a share bar, and the file-type icon of an
// extension (else the icon of the categorize mode). Rows are kept between
// redraws, so a selected or current row stays so while it stays among the
// first 20; a category that falls out loses its row and its mark.
//
// The records are the classifier's; only the window's thread changes them
// (ZRK_LiveCategories::Collect moves the engine threads' counts in).
//
// GUI thread only. Not copyable.
#include "ZRK_NameHashTable.h"
#include "ZRK_Object.h"
#include "analysis/WPQ_CategoryTable.h"

#include <cstdint>
#include <unordered_map>

class QTreeWidget;
class QTreeWidgetItem;
class WPQ_Config;
class ZRK_ClsConfigUser;
class ZRK_PixmapFactory;

class ZRK_FilterDisplay : public ZRK_Object
{
  public:
    enum : uint32_t { kRowLimit = 20, kCategoryItem = 1000 };

    // Everything is borrowed.
    ZRK_FilterDisplay(WPQ_Config* config, ZRK_ClsConfigUser* userConfig, ZRK_PixmapFactory* pixmaps, uint32_t sortMode);
    ~ZRK_FilterDisplay() override;
    ZRK_FilterDisplay(const ZRK_FilterDisplay&) = delete;
    ZRK_FilterDisplay& operator=(const ZRK_FilterDisplay&) = delete;

    // Draws count categories of table (total bytes in all, categorize mode
    // mode) into tree. 1, or 0 when the list cannot be allocated (logged).
    int UpdateView(QTreeWidget* tree, ZRK_NameHashTable<tagZRK_CLS_CATEGORY*>* table, uint32_t count, uint64_t total,
                   uint32_t mode);
    // Forgets the categories (the tree keeps its rows). 1.
    int Reset();
    int ClearAll() { return Reset(); }

    uint32_t GetSortMode() const { return m_sortMode; }
    void SetSortMode(uint32_t mode) { m_sortMode = mode; }
    uint32_t GetCategoryCount() const { return m_count; }
    // The icon of new rows of a categorize mode.
    static const char* ModeIcon(uint32_t mode);

  private:
    struct Shown {
        tagZRK_CLS_CATEGORY* category;
        uint32_t files;
        uint64_t space;
        int selected;
    };
    // The sorted list and the figures of the rows to draw.
    int Collect(ZRK_NameHashTable<tagZRK_CLS_CATEGORY*>* table, uint32_t count);
    void Draw(QTreeWidget* tree, uint64_t total, uint32_t mode);

    WPQ_Config* m_config;
    ZRK_ClsConfigUser* m_userConfig;
    tagZRK_CLS_CATEGORY** m_categories = nullptr;
    uint32_t m_count = 0;
    uint32_t m_sortMode;
    ZRK_PixmapFactory* m_pixmaps;
    // The row of each category that has one.
    std::unordered_map<const tagZRK_CLS_CATEGORY*, QTreeWidgetItem*> m_items;
    // The first rows in order, with the figures copied under the lock.
    Shown m_shown[kRowLimit];
    uint32_t m_shownCount = 0;
};
