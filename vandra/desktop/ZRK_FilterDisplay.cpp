/*
 * Draws the first 20 categories of a live table as tree rows and keeps those rows from one draw to
 * the next. UpdateView runs Collect, which lists and sorts the records and copies their figures,
 * then Draw, which matches the figures to rows. m_items ties each record to its row, and through
 * it the selection carries over between draws. The records are borrowed and the rows sit in the
 * caller's tree, so Reset deletes neither.
 */
#include "ZRK_FilterDisplay.h"

#include "ZRK_Format.h"
#include "ZRK_Report.h"
#include "analysis/ZRK_ClsClassifier.h"
#include "base/WPQ_Style.h"
#include "widgets/WPQ_PercentBar.h"
#include "widgets/ZRK_Pixmap.h"
#include "widgets/ZRK_PixmapFactory.h"

#include "reports/ZRK_ClsReportSummary.h"

#include <QPixmap>
#include <QTreeWidget>

#include <new>
#include <string>
#include <unordered_set>

ZRK_FilterDisplay::ZRK_FilterDisplay(WPQ_Config* config, ZRK_ClsConfigUser* userConfig, ZRK_PixmapFactory* pixmaps,
                                     uint32_t sortMode)
    : m_config(config), m_userConfig(userConfig), m_sortMode(sortMode), m_pixmaps(pixmaps)
{
    m_valid = 1;
}

ZRK_FilterDisplay::~ZRK_FilterDisplay()
{
    ClearAll();
}

// Frees the list of pointers, not the records in it. Rows left in the tree lose their entry in
// m_items, so the next Draw deletes them as orphans.
int ZRK_FilterDisplay::Reset()
{
    delete[] m_categories;
    m_categories = nullptr;
    m_count = 0;
    m_shownCount = 0;
    m_items.clear();
    return 1;
}

const char* ZRK_FilterDisplay::ModeIcon(uint32_t mode)
{
    switch (mode) {
    case 2: return "size_16px.png";
    case 3: return "user_16px.png";
    case 4:
    case 5:
    case 6:
    case 21:
    case 22:
    case 23: return "time_16px.png";
    case 7:
    case 8:
    case 9: return "date_16px.png";
    case 13: return "profile_16px.png";
    case 15: return "attr_16px.png";
    case 16: return "folder_16px.png";
    case 17:
    case 18:
    case 19: return "year_16px.png";
    default: return "profiles_16px.png";
    }
}

int ZRK_FilterDisplay::Collect(ZRK_NameHashTable<tagZRK_CLS_CATEGORY*>* table, uint32_t count)
{
    // The list is read from the table again only when the count changes; otherwise the known
    // pointers are just sorted anew. A table emptied and filled again to the same count therefore
    // needs a Reset() first.
    if (count != m_count) {
        delete[] m_categories;
        m_categories = nullptr;
        m_count = 0;
        if (count > 0) {
            m_categories = new (std::nothrow) tagZRK_CLS_CATEGORY*[count];
            if (!m_categories) {
                ZRK_GetReportFunction(__FILE__, __LINE__)(
                    ZRK_LEVEL_ERROR, "ZRK_FilterDisplay::UpdateView: cannot alloc categories display list");
                return 0;
            }
            ZRK_CollectCategories(table, m_categories, count);
        }
        m_count = count;
    }
    ZRK_SortCategories(m_categories, m_count, m_sortMode);
    for (uint32_t i = 0; i < m_count; ++i) {
        auto found = m_items.find(m_categories[i]);
        // The mark is taken from the row, where the user selects: a category without a row gets 0,
        // whatever it held before.
        m_categories[i]->selected = found != m_items.end() && found->second->isSelected() ? 1 : 0;
    }
    m_shownCount = m_count < kRowLimit ? m_count : kRowLimit;
    for (uint32_t i = 0; i < m_shownCount; ++i) {
        tagZRK_CLS_CATEGORY* c = m_categories[i];
        m_shown[i] = Shown{c, c->files, c->space, c->selected};
    }
    // A category beyond the rows drawn loses its mark with its row.
    for (uint32_t i = m_shownCount; i < m_count; ++i)
        m_categories[i]->selected = 0;
    return 1;
}

int ZRK_FilterDisplay::UpdateView(QTreeWidget* tree, ZRK_NameHashTable<tagZRK_CLS_CATEGORY*>* table, uint32_t count,
                                  uint64_t total, uint32_t mode)
{
    if (!tree || !table) return 0;
    if (!Collect(table, count)) {
        // The rows would point at records the list no longer holds.
        tree->clear();
        // clear() has deleted the rows, and the next Collect would read them through the old
        // entries.
        m_items.clear();
        return 0;
    }
    Draw(tree, total, mode);
    return 1;
}

void ZRK_FilterDisplay::Draw(QTreeWidget* tree, uint64_t total, uint32_t mode)
{
    QTreeWidgetItem* current = tree->currentItem();
    std::unordered_set<QTreeWidgetItem*> taken;
    // Taking a row out does not delete it; each one is either put back below, in the new order, or
    // deleted at the end.
    while (tree->topLevelItemCount() > 0)
        taken.insert(tree->takeTopLevelItem(0));
    const QIcon modeIcon = WPQ_Style::Icon(ModeIcon(mode));
    std::unordered_set<const tagZRK_CLS_CATEGORY*> drawn;
    for (uint32_t i = 0; i < m_shownCount; ++i) {
        const Shown& s = m_shown[i];
        // A reference into the map: a category without a row gets a null entry here, which the new
        // row then fills.
        QTreeWidgetItem*& item = m_items[s.category];
        if (item) {
            taken.erase(item);
            tree->addTopLevelItem(item);
        } else {
            item = new QTreeWidgetItem(tree, int(kCategoryItem));
            ZRK_Pixmap* picture = nullptr;
            const std::string typeName = s.category->key ? std::string("category.") + s.category->key : "";
            if (!typeName.empty() && m_pixmaps && m_pixmaps->CreateFileTypeIconSmall(typeName.c_str(), &picture) &&
                picture)
                item->setIcon(0, QIcon(QPixmap::fromImage(picture->GetImage())));
            else
                item->setIcon(0, modeIcon);
            item->setText(1, QString::fromUtf8(s.category->name));
            item->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void*>(s.category)));
        }
        char size[260];
        ZRK_FormatSize(s.space, size, sizeof size);
        item->setText(2, QString::number(s.files));
        item->setText(3, QString::fromUtf8(size));
        item->setData(4, Qt::DecorationRole, WPQ_PercentBar(WPQ_Share(s.space, total), 120, tree));
        drawn.insert(s.category);
    }
    // Taking a row out of the tree drops its selection and the current row, so both are set again
    // once the rows are back. NoUpdate keeps setCurrentItem from changing the selection.
    for (uint32_t i = 0; i < m_shownCount; ++i) {
        QTreeWidgetItem* item = m_items[m_shown[i].category];
        if (m_shown[i].selected) item->setSelected(true);
        if (item == current) tree->setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
    }
    for (auto it = m_items.begin(); it != m_items.end();) {
        if (drawn.count(it->first)) {
            ++it;
            continue;
        }
        // Out of taken before the delete, or the last loop would delete the row a second time.
        taken.erase(it->second);
        delete it->second;
        it = m_items.erase(it);
    }
    for (QTreeWidgetItem* orphan : taken)
        delete orphan;
}
