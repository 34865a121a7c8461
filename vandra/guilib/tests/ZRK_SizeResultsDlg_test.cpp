// The disk-space analysis results dialog over real analyses of real trees:
// every folder's figures against du, navigation and the orders, the
// actions of one row, charts, reports, and copy, move and delete through the
// real managers, after which the tree holds exactly what is left on disk.
#include "EngineTestTree.h"
#include "VdrgTestKit.h"
#include "run/ZRK_ProcessLog.h"
#include "base/WPQ_Prompter.h"
#include "dialogs/ZRK_ChartDlg.h"
#include "dialogs/ZRK_CopyDlg.h"
#include "dialogs/ZRK_DeleteDlg.h"
#include "dialogs/ZRK_FilePropDlg.h"
#include "dialogs/ZRK_InfoDlg.h"
#include "dialogs/ZRK_ProcessDlg.h"
#include "dialogs/ZRK_ProcessLogDlg.h"
#include "dialogs/ZRK_SaveReportDlg.h"
#include "size/ZRK_SizeManager.h"
#include "space/WPQ_SizeLevelModel.h"
#include "space/ZRK_SizeResultsDlg.h"
#include "space/ZRK_SizeView.h"
#include "ZRK_Format.h"
#include "widgets/WPQ_PathEdit.h"
#include "widgets/WPQ_PercentDelegate.h"
#include "widgets/ZRK_StatusLabel.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest/QTest>

#include <algorithm>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace vdrgtest;

namespace
{

uint64_t Du(const std::string& path)
{
    return std::stoull(EngineShell("du -b -l -s '" + path + "' | cut -f1"));
}

uint32_t CountNonDirs(const std::string& path)
{
    return uint32_t(std::stoul(EngineShell("find '" + path + "' ! -type d -printf x | wc -c")));
}

// A finished analysis of folder with the desktop's configurations.
struct Analysis {
    explicit Analysis(const std::string& folder, uint32_t sortMode = ZRK_SIZE_SORT_BY_SIZE)
    {
        ZRK_SizeCommand command;
        command.AddInputDir(folder.c_str());
        command.SetSortingMode(sortMode);
        EXPECT_TRUE(manager.Init(&command) && manager.StartProcess());
        while (manager.GetProcessStatus() == ZRK_STATUS_RUNNING)
            usleep(2000);
        manager.StopProcess(0);
        EXPECT_EQ(manager.GetProcessStatus(), 1u) << manager.GetStatusString();
    }
    Configs c;
    ZRK_SizeManager manager{&c.config, &c.user, nullptr};
};

std::vector<std::string> Rows(ZRK_SizeResultsDlg& d)
{
    std::vector<std::string> rows;
    WPQ_SizeLevelModel* model = d.GetSizeView()->GetModel();
    for (int row = 0; row < model->rowCount(); ++row)
        rows.push_back(model->RowName(row).toStdString());
    return rows;
}

int RowOf(ZRK_SizeResultsDlg& d, const std::string& name)
{
    std::vector<std::string> rows = Rows(d);
    auto found = std::find(rows.begin(), rows.end(), name);
    EXPECT_NE(found, rows.end()) << "no row " << name;
    return found == rows.end() ? -1 : int(found - rows.begin());
}

// Selects the rows of these names as Ctrl+clicks would, the first current.
void Select(ZRK_SizeResultsDlg& d, const std::vector<std::string>& names)
{
    ZRK_SizeView* view = d.GetSizeView();
    view->clearSelection();
    for (size_t i = 0; i < names.size(); ++i) {
        const int row = RowOf(d, names[i]);
        if (row < 0) continue;
        QModelIndex index = view->GetModel()->index(row, 1);
        if (i == 0) view->setCurrentIndex(index);
        view->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

// A double click on the row of that name.
void DoubleClick(ZRK_SizeResultsDlg& d, const std::string& name)
{
    ZRK_SizeView* view = d.GetSizeView();
    const QRect area = view->visualRect(view->GetModel()->index(RowOf(d, name), 1));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, area.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, area.center());
}

uint64_t EntrySize(ZRK_SizeResultsDlg& d, const std::string& name)
{
    const tagZRK_SIZE_LIST_ITEM* e = d.GetSizeView()->GetModel()->Entry(RowOf(d, name));
    return e ? e->size : 0;
}

std::string Status(ZRK_SizeResultsDlg& d)
{
    return d.GetStatusLabel()->GetText().toStdString();
}

// Runs the dialog; action works on it once it shows.
void Browse(ZRK_SizeResultsDlg& d, const std::function<void()>& action)
{
    ASSERT_EQ(d.UpdateDialog(), 1);
    guitest::ExecWith(&d, [&](QDialog*) {
        action();
        d.accept();
    }, 30000);
}

// Goes into every folder below the shown one by a double click and back
// out with "Up", checking each against du and find on the way.
void WalkEveryFolder(ZRK_SizeResultsDlg& d, const std::string& path, int* folders)
{
    EXPECT_EQ(Status(d), path);
    EXPECT_EQ(d.GetShownNode()->GetTotalSpace(), Du(path)) << path;
    EXPECT_EQ(d.GetShownNode()->GetTotalFiles(), CountNonDirs(path)) << path;
    ++*folders;
    for (const std::string& name : Rows(d)) {
        const int row = RowOf(d, name);
        if (d.GetSizeView()->RowType(row) != WPQ_SizeLevelModel::kDirRow) continue;
        EXPECT_EQ(EntrySize(d, name), Du(path + "/" + name)) << path << "/" << name;
        DoubleClick(d, name);
        WalkEveryFolder(d, path + "/" + name, folders);
        d.GetButton("Up")->click();
        EXPECT_EQ(Status(d), path);
    }
}

} // namespace

// Must show 1: every folder's size equals du's; the first level is the
// analysed folder; Up, a double click and Enter navigate; the command's
// order orders the rows.
TEST(Screens, SizeResultsEveryFolderAsDuSaysAndNavigation)
{
    const std::string root = EngineTempDir() + "/analysed";
    for (int d = 0; d < 3; ++d)
        for (int f = 0; f < 4; ++f)
            EngineWriteFile(root + "/docs/d" + std::to_string(d) + "/report " + std::to_string(f) + ".pdf",
                            size_t(1000 * d + 37 * f + 1));
    for (int f = 0; f < 30; ++f)
        EngineWriteFile(root + "/photos/IMG_" + std::to_string(1000 + f) + ".jpg", size_t(20000 + 311 * f));
    EngineWriteFile(root + "/deep/a/b/c/leaf.txt", 12345);
    EngineWriteFile(root + "/odd/line\nbreak", 3);
    EngineWriteFile(root + "/odd/caf\xe9.txt", 4);
    EngineWriteFile(root + "/odd/quote'd; name.txt", 5);
    EngineWriteFile(root + "/music.ogg", 2000000);
    EngineWriteFile(root + "/notes.md", 42);
    std::filesystem::create_directories(root + "/empty");
    Analysis a(root);

    ZRK_SizeResultsDlg dialog(nullptr, &a.c.config, &a.c.user, nullptr, &a.manager, nullptr);
    EXPECT_EQ(dialog.windowTitle(), "Analysis Results");
    Browse(dialog, [&] {
        // The root holds one input: the dialog opens at the analysed folder.
        EXPECT_EQ(dialog.GetShownNode()->GetParentTree(), a.manager.GetSizeTree());
        ASSERT_NE(dialog.GetShownEntry(), nullptr);
        EXPECT_EQ(std::string(dialog.GetShownEntry()->name), root);
        EXPECT_TRUE(dialog.GetButton("Up")->isEnabled());
        // Largest first (the command's order), ties by name.
        const std::vector<std::string> rows = Rows(dialog);
        ASSERT_EQ(rows.size(), 7u);
        EXPECT_EQ(rows.front(), "music.ogg");
        for (size_t i = 1; i < rows.size(); ++i) {
            const uint64_t before = EntrySize(dialog, rows[i - 1]), after = EntrySize(dialog, rows[i]);
            EXPECT_TRUE(before > after || (before == after && rows[i - 1] < rows[i])) << rows[i - 1] << " " << rows[i];
        }
        char size[64];
        ZRK_FormatSize(Du(root), size, sizeof size);
        EXPECT_EQ(dialog.GetSummaryLabel()->text().toStdString(),
                  std::to_string(CountNonDirs(root)) + " Files, " + size);
        // The bars: each row's share of the level.
        QModelIndex bar = dialog.GetSizeView()->GetModel()->index(RowOf(dialog, "music.ogg"), 4);
        EXPECT_NEAR(bar.data(WPQ_PercentDelegate::kPercentRole).toDouble(), 2000000.0 / Du(root) * 100, 1e-9);
        EXPECT_EQ(dialog.GetSizeView()->header()->sectionSize(1), dialog.width() - 374);
        guitest::Shoot(&dialog, "size_results");

        int folders = 0;
        WalkEveryFolder(dialog, root, &folders);
        EXPECT_EQ(folders, 12);

        // Up to the root: the analysed folders, "Up" off.
        dialog.GetButton("Up")->click();
        EXPECT_EQ(Status(dialog), "Disk Space Analysis Results");
        EXPECT_FALSE(dialog.GetButton("Up")->isEnabled());
        EXPECT_EQ(dialog.GetShownEntry(), nullptr);
        EXPECT_EQ(Rows(dialog), std::vector<std::string>{root});
        // Enter on a row opens it as a double click does.
        dialog.GetSizeView()->SelectRow(0);
        dialog.GetSizeView()->setFocus();
        QTest::keyClick(dialog.GetSizeView(), Qt::Key_Return);
        EXPECT_EQ(Status(dialog), root);
        EXPECT_EQ(dialog.OpenDirectory("notes.md"), 0) << "a file is no level";
        EXPECT_EQ(dialog.OpenDirectory("no such folder"), 0);

        // Names are bytes: the folder whose names are not all UTF-8.
        ASSERT_EQ(dialog.OpenDirectory("odd"), 1);
        EXPECT_EQ(Rows(dialog), (std::vector<std::string>{"quote'd; name.txt", "caf\xe9.txt", "line\nbreak"}));
    });

    // The other orders of a size command: by name, by file count.
    Analysis byName(root, ZRK_SIZE_SORT_BY_NAME);
    ZRK_SizeResultsDlg named(nullptr, &a.c.config, &a.c.user, nullptr, &byName.manager, "By Name");
    Browse(named, [&] {
        EXPECT_EQ(named.windowTitle(), "By Name");
        EXPECT_EQ(Rows(named),
                  (std::vector<std::string>{"deep", "docs", "empty", "music.ogg", "notes.md", "odd", "photos"}));
    });
    Analysis byFiles(root, ZRK_SIZE_SORT_BY_FILES);
    ZRK_SizeResultsDlg counted(nullptr, &a.c.config, &a.c.user, nullptr, &byFiles.manager, nullptr);
    Browse(counted, [&] {
        EXPECT_EQ(Rows(counted),
                  (std::vector<std::string>{"photos", "docs", "odd", "deep", "music.ogg", "notes.md", "empty"}));
    });
    std::filesystem::remove_all(std::filesystem::path(root).parent_path());
}

namespace
{

// Clicks the button of that text; when the action opens the option dialog
// of the operation (copy, move, delete), answer runs on it first.
void ClickWith(ZRK_SizeResultsDlg& d, const char* button, const std::function<void(QDialog*)>& answer)
{
    guitest::WhenOpened([&](QWidget* top) {
        auto* options = qobject_cast<QDialog*>(top);
        ASSERT_NE(options, nullptr);
        answer(options);
    });
    d.GetButton(button)->click();
}

// The bytes of the files of a folder.
uint64_t FileBytes(const std::string& path)
{
    return std::stoull(EngineShell("find '" + path + "' -type f -printf '%s\\n' | awk '{s+=$1} END {print s+0}'"));
}

} // namespace

// Must show 2: delete and move through the real managers. The files are
// gone on disk, the totals fall by exactly their bytes and then equal du
// again; Cancel changes nothing; copy leaves the tree; the root refuses.
TEST(Screens, SizeResultsMoveAndDeleteLowerTheTotalsByWhatLeft)
{
    const std::string base = EngineTempDir();
    const std::string top = base + "/top", target = base + "/target";
    for (int f = 0; f < 3; ++f)
        EngineWriteFile(top + "/a/a" + std::to_string(f) + ".log", size_t(1000 + f));
    EngineWriteFile(top + "/b/b0.bin", 5000);
    EngineWriteFile(top + "/b/sub/b1.bin", 7000);
    EngineWriteFile(top + "/c.bin", 3333);
    EngineWriteFile(top + "/keep/k.txt", 10);
    std::filesystem::create_directories(target);
    Analysis a(top);
    ZRK_SizeResultsDlg dialog(nullptr, &a.c.config, &a.c.user, nullptr, &a.manager, "Disk Space");
    ZRK_SizeReport* report = a.manager.GetSizeReport();
    const uint64_t reportBefore = report->GetTotalSpace();
    Browse(dialog, [&] {
        ASSERT_EQ(Status(dialog), top);
        guitest::PromptRecorder prompts;
        // Nothing selected: a message, nothing else.
        dialog.GetSizeView()->clearSelection();
        dialog.GetButton("Delete")->click();
        EXPECT_EQ(prompts.Texts(), QStringList{"Select one or more files or directories."});

        // Cancel changes nothing.
        Select(dialog, {"a", "c.bin"});
        ClickWith(dialog, "Delete", [](QDialog* d) {
            ASSERT_NE(qobject_cast<ZRK_DeleteDlg*>(d), nullptr);
            d->reject();
        });
        EXPECT_TRUE(std::filesystem::exists(top + "/c.bin"));
        EXPECT_EQ(Rows(dialog).size(), 4u);
        EXPECT_EQ(dialog.GetShownNode()->GetTotalSpace(), Du(top));

        // Delete a folder (it stays, empty) and a file.
        const uint64_t gone = FileBytes(top + "/a") + 3333;
        const uint64_t before = dialog.GetShownNode()->GetTotalSpace();
        Select(dialog, {"a", "c.bin"});
        ClickWith(dialog, "Delete", [](QDialog* d) {
            ASSERT_NE(qobject_cast<ZRK_DeleteDlg*>(d), nullptr);
            guitest::Shoot(d, "size_results_delete");
            guitest::Ok(d)->click();
        });
        EXPECT_FALSE(std::filesystem::exists(top + "/c.bin"));
        EXPECT_TRUE(std::filesystem::is_empty(top + "/a"));
        EXPECT_EQ(dialog.GetShownNode()->GetTotalSpace(), before - gone);
        EXPECT_EQ(dialog.GetShownNode()->GetTotalSpace(), Du(top));
        EXPECT_EQ(dialog.GetShownNode()->GetTotalFiles(), CountNonDirs(top));
        EXPECT_EQ(Rows(dialog).size(), 3u) << "the folder a stays: it is still there";
        EXPECT_EQ(EntrySize(dialog, "a"), Du(top + "/a"));
        EXPECT_EQ(report->GetTotalSpace(), reportBefore - gone);

        // Again, removing the folders left empty: now it goes too.
        Select(dialog, {"a"});
        ClickWith(dialog, "Delete", [](QDialog* d) {
            guitest::Labelled<QCheckBox>(d, "Remove the folders that are left empty")->setChecked(true);
            guitest::Ok(d)->click();
        });
        EXPECT_FALSE(std::filesystem::exists(top + "/a"));
        EXPECT_EQ(Rows(dialog), (std::vector<std::string>{"b", "keep"}));
        EXPECT_EQ(dialog.GetShownNode()->GetTotalSpace(), Du(top));

        // Move: the files land in the target and leave the tree.
        const uint64_t moved = FileBytes(top + "/b");
        const uint64_t beforeMove = dialog.GetShownNode()->GetTotalSpace();
        Select(dialog, {"b"});
        ClickWith(dialog, "Move", [&](QDialog* d) {
            auto* copy = qobject_cast<ZRK_CopyDlg*>(d);
            ASSERT_NE(copy, nullptr);
            copy->GetDestination()->SetPath(QString::fromStdString(target));
            guitest::Ok(d)->click();
        });
        EXPECT_TRUE(std::filesystem::exists(target + "/b/sub/b1.bin"));
        EXPECT_FALSE(std::filesystem::exists(top + "/b/sub/b1.bin"));
        EXPECT_EQ(dialog.GetShownNode()->GetTotalSpace(), beforeMove - moved);
        EXPECT_EQ(dialog.GetShownNode()->GetTotalSpace(), Du(top));
        EXPECT_EQ(dialog.GetShownNode()->GetTotalFiles(), 1u);

        // Copy: the tree stays as it is, the selection goes.
        Select(dialog, {"keep"});
        ClickWith(dialog, "Copy", [&](QDialog* d) {
            static_cast<ZRK_CopyDlg*>(d)->GetDestination()->SetPath(QString::fromStdString(target));
            guitest::Ok(d)->click();
        });
        EXPECT_TRUE(std::filesystem::exists(target + "/keep/k.txt"));
        EXPECT_EQ(dialog.GetShownNode()->GetTotalSpace(), Du(top));
        EXPECT_TRUE(dialog.GetSizeView()->SelectedRows().empty());
        guitest::Shoot(&dialog, "size_results_after_delete");

        // The root location refuses every operation.
        prompts.prompts.clear();
        dialog.GetButton("Up")->click();
        Select(dialog, {top});
        for (const char* button : {"Copy", "Move", "Delete"})
            dialog.GetButton(button)->click();
        EXPECT_EQ(prompts.Texts(), QStringList(3, "The operation is not allowed in the root location."));
        EXPECT_TRUE(std::filesystem::exists(top + "/keep/k.txt"));
    });
    EXPECT_EQ(a.manager.GetSizeTree()->GetTotalSpace(), Du(top));
    std::filesystem::remove_all(base);
}
