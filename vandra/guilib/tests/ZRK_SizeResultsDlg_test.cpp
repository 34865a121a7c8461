// The disk-space analysis results dialog over real analyses of real trees:
// every folder's figures against du, navigation and the orders, the
// actions of one row, charts, reports, and copy, move and delete through the
// real managers, after which the tree holds exactly what is left on disk.
#include "EngineTestTree.h"
#include "VdrgTestKit.h"
#include "ZRK_Format.h"
#include "base/WPQ_Prompter.h"
#include "dialogs/ZRK_ChartDlg.h"
#include "dialogs/ZRK_CopyDlg.h"
#include "dialogs/ZRK_DeleteDlg.h"
#include "dialogs/ZRK_FilePropDlg.h"
#include "dialogs/ZRK_InfoDlg.h"
#include "dialogs/ZRK_ProcessDlg.h"
#include "dialogs/ZRK_ProcessLogDlg.h"
#include "dialogs/ZRK_SaveReportDlg.h"
#include "run/ZRK_ProcessLog.h"
#include "size/ZRK_SizeManager.h"
#include "space/WPQ_SizeLevelModel.h"
#include "space/ZRK_SizeResultsDlg.h"
#include "space/ZRK_SizeView.h"
#include "widgets/WPQ_PathEdit.h"
#include "widgets/WPQ_PercentDelegate.h"
#include "widgets/ZRK_PixmapFactory.h"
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

// Fills the dialog and runs action on it once it shows.
void Browse(ZRK_SizeResultsDlg& d, const std::function<void()>& action)
{
    ASSERT_EQ(d.UpdateDialog(), 1);
    Drive(&d, action);
}

// Goes into every folder below the shown one by a double click and back
// out with "Up", checking each against du and find on the way, and that
// every file row shows the picture of its own type (icons is a factory of
// the dialog's kind).
void WalkEveryFolder(ZRK_SizeResultsDlg& d, const std::string& path, int* folders, ZRK_PixmapFactory* icons)
{
    EXPECT_EQ(Status(d), path);
    EXPECT_EQ(d.GetShownNode()->GetTotalSpace(), Du(path)) << path;
    EXPECT_EQ(d.GetShownNode()->GetTotalFiles(), CountNonDirs(path)) << path;
    ++*folders;
    WPQ_SizeLevelModel* model = d.GetSizeView()->GetModel();
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->RowKind(row) != WPQ_SizeRowKind::File) continue;
        EXPECT_TRUE(IconImage(model->index(row, 0).data(Qt::DecorationRole).value<QIcon>()) ==
                    TypeIcon(icons, path + "/" + model->RowName(row).toStdString()))
            << path << " row " << row << ": the picture of its own type";
    }
    for (const std::string& name : Rows(d)) {
        const int row = RowOf(d, name);
        if (d.GetSizeView()->RowKind(row) != WPQ_SizeRowKind::Folder) continue;
        EXPECT_EQ(EntrySize(d, name), Du(path + "/" + name)) << path << "/" << name;
        DoubleClick(d, name);
        WalkEveryFolder(d, path + "/" + name, folders, icons);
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
        ZRK_PixmapFactory icons(&a.c.config);
        WalkEveryFolder(dialog, root, &folders, &icons);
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

// Must show 2, the failures: a delete as an account that may change one
// folder and not the other. What could not be deleted keeps its entries and
// its bytes, the process dialog lists each failure, and the totals fall by
// exactly what went.
TEST(SizeResults, ADeleteThatFailsForSomeFilesKeepsThemAndListsThem)
{
    const std::string base = EngineTempDir();
    const std::string top = base + "/top";
    for (int f = 0; f < 3; ++f) {
        EngineWriteFile(top + "/free/f" + std::to_string(f), size_t(100 + f));
        EngineWriteFile(top + "/locked/l" + std::to_string(f), size_t(200 + f));
    }
    ASSERT_EQ(chown((top + "/free").c_str(), 65534, 65534), 0);
    Analysis a(top);
    ZRK_SizeResultsDlg dialog(nullptr, &a.c.config, &a.c.user, nullptr, &a.manager, nullptr);
    QStringList failures;
    Browse(dialog, [&] {
        const uint64_t before = dialog.GetShownNode()->GetTotalSpace();
        const uint64_t lockedBefore = EntrySize(dialog, "locked");
        Select(dialog, {"free", "locked"});
        // The managers' threads take the account of the process: for the
        // length of the delete, that of nobody.
        ASSERT_EQ(setegid(65534), 0);
        ASSERT_EQ(seteuid(65534), 0);
        ClickWith(dialog, "Delete", [&](QDialog* confirm) {
            WhenProcessEnds([&](ZRK_ProcessDlg* process) {
                EXPECT_TRUE(process->isVisible()) << "a run with errors stays on screen";
                EXPECT_NE(process->GetStatusLabel()->GetText().indexOf("3 errors"), -1)
                    << process->GetStatusLabel()->GetText().toStdString();
                failures = ProcessErrors(process);
            });
            guitest::Ok(confirm)->click();
        });
        ASSERT_EQ(seteuid(0), 0);
        ASSERT_EQ(setegid(0), 0);

        for (int f = 0; f < 3; ++f) {
            EXPECT_FALSE(std::filesystem::exists(top + "/free/f" + std::to_string(f)));
            EXPECT_TRUE(std::filesystem::exists(top + "/locked/l" + std::to_string(f)));
            EXPECT_TRUE(failures.contains(QString::fromStdString(top + "/locked/l" + std::to_string(f))))
                << failures.join("|").toStdString();
        }
        EXPECT_EQ(EntrySize(dialog, "locked"), lockedBefore) << "nothing of it went";
        EXPECT_EQ(dialog.GetShownNode()->GetTotalSpace(), before - (100 + 101 + 102));
        EXPECT_EQ(dialog.GetShownNode()->GetTotalSpace(), Du(top));
        EXPECT_EQ(dialog.GetShownNode()->GetTotalFiles(), 3u);
        EXPECT_EQ(Rows(dialog).size(), 2u);
    });
    std::filesystem::remove_all(base);
}

// Selected items go to the managers under their whole paths: a path longer
// than the design's 260-byte buffers is deleted as itself (cut, it named
// the file beside it), and one longer than the system takes is refused.
TEST(SizeResults, SelectedPathsGoWholeOrNotAtAll)
{
    const std::string base = EngineTempDir();
    const std::string dir = base + "/" + std::string(120, 'd');
    const std::string target = dir + "/" + std::string(200, 't') + ".dat";
    const std::string cut = target.substr(0, 259);
    ASSERT_GT(cut.size(), dir.size() + 1) << "the cut falls inside the file's name";
    EngineWriteFile(target, 10);
    EngineWriteFile(cut, 20);
    EngineWriteFile(dir + "/other", 1);
    {
        Analysis a(dir);
        ZRK_SizeResultsDlg dialog(nullptr, &a.c.config, &a.c.user, nullptr, &a.manager, nullptr);
        Browse(dialog, [&] {
            ASSERT_EQ(Status(dialog), dir);
            Select(dialog, {target.substr(dir.size() + 1)});
            ClickWith(dialog, "Delete", [](QDialog* d) { guitest::Ok(d)->click(); });
        });
    }
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_TRUE(std::filesystem::exists(cut)) << "the file that the cut path names is left alone";

    // Sixteen levels of 250-byte names and a file of a 255-byte name: a path
    // longer than any the system opens whole (4095 bytes).
    const std::string deep = base + "/deep";
    std::filesystem::create_directories(deep);
    int fd = open(deep.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    for (int level = 0; level < 16; ++level) {
        const std::string name = std::string(249, 'a' + level) + "/";
        ASSERT_EQ(mkdirat(fd, name.c_str(), 0755), 0);
        int next = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
        close(fd);
        ASSERT_GE(next, 0);
        fd = next;
    }
    const std::string bottom = std::string(251, 'z') + ".txt";
    int file = openat(fd, bottom.c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(file, 0);
    ASSERT_EQ(write(file, "bottom", 6), 6);
    close(file);
    close(fd);
    Analysis a(deep);
    ZRK_SizeResultsDlg dialog(nullptr, &a.c.config, &a.c.user, nullptr, &a.manager, nullptr);
    Browse(dialog, [&] {
        // A chain of single folders opens at the last one, which holds the file.
        ASSERT_EQ(Rows(dialog), std::vector<std::string>{bottom});
        EXPECT_GT(dialog.GetShownNode()->FullPath().size() + 1 + bottom.size(), 4095u);
        guitest::PromptRecorder prompts;
        Select(dialog, {bottom});
        dialog.GetButton("Delete")->click();
        ASSERT_EQ(prompts.prompts.size(), 1u);
        EXPECT_TRUE(prompts.prompts[0].text.startsWith("The path of a selected item is too long"))
            << prompts.prompts[0].text.toStdString();
        EXPECT_EQ(Rows(dialog), std::vector<std::string>{bottom});
    });
    EXPECT_EQ(EngineShell("find '" + deep + "' -name '" + bottom + "' | wc -l"), "1");
    std::filesystem::remove_all(base);
}

namespace
{

// Opens the context menu of the row called name and chooses entry; the
// menu's entries (separators as "-") go into shown. opened, when given, runs
// on the window that the entry opens.
void ChooseFromMenu(ZRK_SizeResultsDlg& d, const std::string& name, const QString& entry, QStringList* shown = nullptr,
                    const std::function<void(QWidget*)>& opened = nullptr)
{
    Select(d, {name});
    guitest::WhenOpened([&](QWidget* top) {
        auto* menu = qobject_cast<QMenu*>(top);
        ASSERT_NE(menu, nullptr);
        QAction* chosen = nullptr;
        for (QAction* action : menu->actions()) {
            if (shown) *shown << (action->isSeparator() ? QString("-") : WPQ_Mnemonics::Plain(action->text()));
            if (WPQ_Mnemonics::Plain(action->text()) == entry) chosen = action;
        }
        menu->close();
        ASSERT_NE(chosen, nullptr) << entry.toStdString();
        if (opened) guitest::WhenOpened(opened);
        chosen->trigger();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 20), d.mapToGlobal(QPoint(40, 80)));
    EXPECT_EQ(d.ContextMenuEvent(&event), 1);
}

} // namespace

// The actions of one row and of the level: opening with the desktop (and
// the question before a program file runs), properties of files, folders
// and analysed disks, the two charts of a level, saving a report (packed,
// plain) and the messages when there is nothing to show or save.
TEST(Screens, SizeResultsRowActionsChartsAndReports)
{
    const std::string base = EngineTempDir();
    const std::string root = base + "/work";
    EngineWriteFile(root + "/pics/a.png", 3000);
    EngineWriteFile(root + "/pics/b.png", 1000);
    EngineWriteFile(root + "/run.sh", 50);
    ASSERT_EQ(chmod((root + "/run.sh").c_str(), 0755), 0);
    EngineWriteFile(root + "/paper.pdf", 9000);
    std::filesystem::create_directories(root + "/nothing");
    Analysis a(root);
    guitest::OpenerRecorder opener(base + "/opener");
    ZRK_SizeResultsDlg dialog(nullptr, &a.c.config, &a.c.user, nullptr, &a.manager, nullptr);
    Browse(dialog, [&] {
        guitest::PromptRecorder prompts(QMessageBox::No);
        // The menus of a file and of a folder row.
        QStringList fileMenu, folderMenu;
        ChooseFromMenu(dialog, "paper.pdf", "Open File ...", &fileMenu);
        EXPECT_EQ(fileMenu, (QStringList{"Properties ...", "-", "Open File ...", "Open File With ...",
                                         "Open File Location in File Manager ...", "-", "Copy To ...", "Move To ...",
                                         "-", "Delete ..."}));
        EXPECT_EQ(opener.Next(), root + "/paper.pdf\n");
        ChooseFromMenu(dialog, "pics", "Open in File Manager ...", &folderMenu);
        EXPECT_EQ(folderMenu, (QStringList{"Properties ...", "-", "Open Directory", "Open in File Manager ...", "-",
                                           "Copy To ...", "Move To ...", "-", "Delete ..."}));
        EXPECT_EQ(opener.Next(), root + "/pics\n");
        ChooseFromMenu(dialog, "paper.pdf", "Open File Location in File Manager ...");
        EXPECT_EQ(opener.Next(), root + "\n");

        // A double click on a program file asks first; No opens nothing.
        DoubleClick(dialog, "run.sh");
        ASSERT_EQ(prompts.Texts(), QStringList{"You have clicked on a program file.\nDo you want to execute it?"});
        EXPECT_EQ(prompts.prompts[0].buttons, QMessageBox::Yes | QMessageBox::No);
        QCoreApplication::processEvents();
        EXPECT_TRUE(opener.Nothing());
        prompts.answer = QMessageBox::Yes;
        DoubleClick(dialog, "run.sh");
        EXPECT_EQ(opener.Next(), root + "/run.sh\n");
        DoubleClick(dialog, "paper.pdf");
        EXPECT_EQ(opener.Next(), root + "/paper.pdf\n") << "other files open without a question";
        EXPECT_EQ(prompts.prompts.size(), 2u);

        // Properties of a file and of a folder below the root.
        for (const char* name : {"paper.pdf", "pics"})
            ChooseFromMenu(dialog, name, "Properties ...", nullptr, [&](QWidget* top) {
                auto* properties = qobject_cast<ZRK_FilePropDlg*>(top);
                ASSERT_NE(properties, nullptr);
                EXPECT_EQ(properties->GetValue("Location").toStdString(), root);
                static_cast<QDialog*>(top)->reject();
            });

        // The charts of the level: by space, by file count.
        guitest::WhenOpened([&](QWidget* top) {
            auto* charts = qobject_cast<ZRK_ChartDlg*>(top);
            ASSERT_NE(charts, nullptr);
            ASSERT_EQ(charts->GetTabs()->count(), 2);
            EXPECT_EQ(charts->GetTabs()->tabText(0), "Disk Space Usage Per Directory");
            EXPECT_EQ(charts->GetTabs()->tabText(1), "Number of Files Per Directory");
            guitest::Shoot(charts, "size_results_charts");
            charts->reject();
        });
        dialog.GetButton("Charts")->click();

        // Save: a text report packed into a zip archive, then plain HTML.
        struct Save {
            const char* format;
            const char* file;
            bool pack;
            const char* written;
        } const saves[] = {{"Text Report", "report.txt", true, "report.txt.zip"},
                           {"HTML Report", "report.html", false, "report.html"}};
        for (const Save& save : saves) {
            ClickWith(dialog, "Save", [&](QDialog* d) {
                auto* options = qobject_cast<ZRK_SaveReportDlg*>(d);
                ASSERT_NE(options, nullptr);
                options->GetFormatBox()->setCurrentText(save.format);
                options->GetPathEdit()->SetPath(QString::fromStdString(base + "/" + save.file));
                guitest::Labelled<QCheckBox>(d, "Pack the report into a zip archive")->setChecked(save.pack);
                guitest::WhenOpened([](QWidget* progress) {
                    guitest::WaitFor([&] {
                        for (QPushButton* b : progress->findChildren<QPushButton*>())
                            if (WPQ_Mnemonics::Plain(b->text()) == "Close") return true;
                        return false;
                    });
                    static_cast<QDialog*>(progress)->accept();
                });
                guitest::Ok(d)->click();
            });
            EXPECT_TRUE(std::filesystem::exists(base + "/" + save.written)) << save.written;
        }
        EXPECT_EQ(ReadReport(base + "/report.txt.zip", "zip"), std::vector<std::string>{"report.txt"});
        const std::vector<std::string> cells = ReadReport(base + "/report.html", "html");
        EXPECT_NE(std::find(cells.begin(), cells.end(), "paper.pdf"), cells.end());

        // An empty level has no charts.
        prompts.prompts.clear();
        ASSERT_EQ(dialog.OpenDirectory("nothing"), 1);
        dialog.GetButton("Charts")->click();
        EXPECT_EQ(prompts.Texts(), QStringList{"No data to display."});

        // At the root, a folder's properties are those of its file system.
        dialog.GetButton("Up")->click();
        dialog.GetButton("Up")->click();
        ChooseFromMenu(dialog, root, "Properties ...", nullptr, [&](QWidget* top) {
            auto* info = qobject_cast<ZRK_InfoDlg*>(top);
            ASSERT_NE(info, nullptr);
            EXPECT_EQ(info->windowTitle().toStdString(), root + " - Disk Properties");
            EXPECT_GT(info->GetList()->topLevelItemCount(), 3);
            guitest::Shoot(info, "size_results_disk");
            static_cast<QDialog*>(top)->reject();
        });
    });

    // An analysis that found no files has nothing to save.
    std::filesystem::create_directories(base + "/void");
    Analysis none(base + "/void");
    ZRK_SizeResultsDlg empty(nullptr, &none.c.config, &none.c.user, nullptr, &none.manager, nullptr);
    Browse(empty, [&] {
        guitest::PromptRecorder prompts;
        empty.GetButton("Save")->click();
        for (const char* button : {"Copy", "Move", "Delete"})
            empty.GetButton(button)->click();
        EXPECT_EQ(prompts.Texts(), QStringList{"No data to save a storage analysis report.\nAnalyze one or more "
                                               "directories and try again."})
            << "copy, move and delete do nothing at all without files";
    });
    std::filesystem::remove_all(base);
}
