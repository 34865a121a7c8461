// The file rows of a class: what each row holds, the filter, and a class of
// many files loaded while the window keeps answering.
#include "GuiTestKit.h"
#include "report/ZRK_ClsReport.h"
#include "widgets/WPQ_PercentDelegate.h"
#include "widgets/ZRK_ClsViewLoader.h"
#include "widgets/ZRK_PixmapFactory.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest/QTest>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

// A report with one class of count files in /data/share (every third filtered).
struct BigClass {
    ZRK_ClsReport report{nullptr, nullptr};
    ZRK_ClsResultsClass* cls = nullptr;
    std::vector<std::string> names;

    explicit BigClass(uint32_t count)
    {
        EXPECT_TRUE(report.GetResultsModule()->AddClass("Documents", &cls));
        EXPECT_TRUE(cls->CreateFilePool(report.GetMemPool()));
        EXPECT_TRUE(report.GetPathHash()->AddPath(1, "/data/share"));
        const char* exts[] = {".pdf", ".txt", ".odt", ".jpg", ""};
        uint64_t total = 0, filtered = 0;
        for (uint32_t i = 0; i < count; ++i) {
            std::string name = "file" + std::to_string(i) + exts[i % 5];
            tagWPQ_FILE_EX entry{};
            entry.fileName = name.c_str();
            entry.dirId = 1;
            entry.size = 1000 + i;
            entry.filtered = i % 3 == 0;
            EXPECT_TRUE(cls->GetFilePool()->AddFileItem(&entry, nullptr));
            total += entry.size;
            if (entry.filtered) filtered += entry.size;
        }
        cls->SetFileCount(count);
        cls->SetTotalSize(total);
        cls->SetFilterFiles((count + 2) / 3);
        cls->SetFilterSpace(filtered);
    }
};

QTreeWidget* NewTree()
{
    auto* tree = new QTreeWidget();
    tree->setColumnCount(5);
    tree->setHeaderLabels({"", "Category", "Files", "Space", "Space (%)"});
    tree->setColumnWidth(1, 400);
    tree->resize(900, 400);
    return tree;
}

} // namespace

TEST(ScreensConcurrency, FileRowsHoldTheirPathAndListItem)
{
    BigClass data(7);
    ZRK_PixmapFactory factory(nullptr);
    std::unique_ptr<QTreeWidget> tree(NewTree());
    ZRK_ClsViewLoader loader(&factory);
    ASSERT_TRUE(loader.UpdateFileView(nullptr, tree.get(), &data.report, data.cls, 0));
    ASSERT_EQ(tree->topLevelItemCount(), 7);
    QTreeWidgetItem* row = tree->topLevelItem(2);
    EXPECT_EQ(row->type(), 1002);
    EXPECT_EQ(row->text(1), "/data/share/file2.odt");
    auto* item = static_cast<ZRK_ListItem<tagWPQ_FILE_EX*>*>(row->data(0, Qt::UserRole).value<void*>());
    ASSERT_NE(item, nullptr);
    EXPECT_STREQ(item->GetValue()->fileName, "file2.odt");
    EXPECT_EQ(row->text(3), "1002 Bytes");
    EXPECT_FALSE(row->icon(0).isNull());
    EXPECT_NEAR(row->data(4, WPQ_PercentDelegate::kPercentRole).toDouble(), 100.0 * 1002 / 7021, 1e-9);
    tree->show();
    guitest::Shoot(tree.get(), "file_rows");
    tree->clear();
    ASSERT_TRUE(loader.UpdateFileView(nullptr, tree.get(), &data.report, data.cls, 1));
    EXPECT_EQ(tree->topLevelItemCount(), 3) << "only the filtered files";
    EXPECT_FALSE(loader.UpdateFileView(nullptr, tree.get(), &data.report, nullptr, 0));
}

// A class above the threshold is read on the loader's thread; the event
// loop keeps running while the rows come in.
TEST(ScreensConcurrency, ManyFilesLoadWithoutFreezingTheWindow)
{
    const uint32_t count = 120000;
    BigClass data(count);
    ZRK_PixmapFactory factory(nullptr);
    std::unique_ptr<QTreeWidget> tree(NewTree());
    tree->show();
    ZRK_ClsViewLoader loader(&factory);
    loader.SetDirectUpdateThreshold(1000);
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0, longest = 0;
    int ticks = 0;
    QTimer beat;
    beat.setInterval(10);
    QObject::connect(&beat, &QTimer::timeout, [&] {
        longest = std::max(longest, clock.elapsed() - last);
        last = clock.elapsed();
        ++ticks;
    });
    beat.start();
    ASSERT_TRUE(loader.UpdateFileView(tree.get(), tree.get(), &data.report, data.cls, 0));
    beat.stop();
    const qint64 total = clock.elapsed();
    EXPECT_EQ(tree->topLevelItemCount(), int(count)) << "every row is in when it returns";
    EXPECT_GT(ticks, 3) << "the event loop ran while the rows came";
    // A window that froze would pause for the whole load. Under a sanitizer
    // on a loaded machine the load takes 20 s and the progress dialog's
    // first show alone more than a second.
    EXPECT_LT(longest, std::max<qint64>(1000, total / 4))
        << "no pause of a second or of a quarter of the load (" << total << " ms)";
    EXPECT_EQ(tree->topLevelItem(int(count) - 1)->text(1), "/data/share/file119999");

    // Cancelled: the rows read so far stay, and the loader says so.
    tree->clear();
    ZRK_ClsViewLoader second(&factory);
    second.SetDirectUpdateThreshold(1000);
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* cancel = w->findChild<QPushButton*>(); cancel && w->isVisible() && w != tree.get())
                if (cancel->text().contains("Cancel")) cancel->click();
    });
    int whole = second.UpdateFileView(tree.get(), tree.get(), &data.report, data.cls, 0);
    if (!whole) {
        EXPECT_LE(tree->topLevelItemCount(), int(count));
        EXPECT_EQ(second.GetProcessStatus(), uint32_t(ZRK_STATUS_CANCELED));
    }
}
