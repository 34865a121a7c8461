// The results of a run in the window are the results pane of libvdrg: the
// case table of the pane's own tests (every mode's categories against an
// independent count of the tree, filters of selected categories of each
// rule builder) on the window's pane after a local run, with the window's
// status bar following the pane's level and filter; file actions from the
// window change the selected files only and lower the totals by what they
// really changed.
#include "DskTestKit.h"
#include "ResultsTestKit.h"

#include "commands/ZRK_ClsCommand.h"
#include "dialogs/ZRK_ChartDlg.h"
#include "dialogs/ZRK_ClsDlg.h"
#include "dialogs/ZRK_CopyDlg.h"
#include "dialogs/ZRK_DeleteDlg.h"
#include "report/ZRK_ClsResultsModule.h"
#include "results/WPQ_ClsLevelModel.h"
#include "results/ZRK_ClsResultsPane.h"
#include "results/ZRK_ClsView.h"
#include "widgets/WPQ_PathEdit.h"
#include "widgets/ZRK_StatusLabel.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <QtTest/QTest>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <linux/fs.h>
#include <map>
#include <sys/ioctl.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace fs = std::filesystem;
using resultstest::Count;
using resultstest::Counts;

namespace
{

// Runs the default profile over tree in the window; its end is counted (a
// short run may start and end between two looks).
void RunOver(ZRK_ClsGui* window, const std::string& tree)
{
    dsktest::SetInputs(window, ZRK_DEFAULT_PROFILE, {tree});
    const uint32_t runs = window->GetClsUserConfig()->GetTotalTasks();
    dsktest::AcceptClassifyDialog();
    window->GetClassifyAction()->trigger();
    ASSERT_TRUE(guitest::WaitFor([&] { return window->GetClsUserConfig()->GetTotalTasks() == runs + 1; }, 60000));
}

using resultstest::ToTop;

// The window's "Files:" label for a count.
QString FilesText(uint64_t files)
{
    return QString("Files: %1").arg(files);
}

} // namespace

TEST(VandragResultsConcurrency, PaneCaseTableOnTheMainWindow)
{
    dsktest::Home home;
    auto window = dsktest::Start({});
    const std::string tree = resultstest::MakeTree(home.Path() + "/results tree");
    resultstest::MakeCustomRules(window->GetClsUserConfig()->GetCustomRules());
    RunOver(window.get(), tree);
    ZRK_ClsResultsPane* pane = dsktest::ResultsPane(&*window);
    ASSERT_NE(pane, nullptr);
    resultstest::WaitForCategories(pane);
    ToTop(pane);
    const Count all{pane->GetResultsModule()->GetTotalFiles(), pane->GetResultsModule()->GetTotalSpace()};
    EXPECT_EQ(all, resultstest::Sum(resultstest::PythonCounts(tree, "ext")));

    // Every mode adds up; the independent counts match.
    const std::pair<uint32_t, const char*> independent[] = {{0, "ext"},    {2, "size"}, {3, "owner"},
                                                            {18, "myear"}, {16, "top"}, {13, "custom"}};
    for (const auto& [mode, kind] : independent) {
        SCOPED_TRACE(kind);
        resultstest::CategorizeBy(pane, mode);
        EXPECT_EQ(resultstest::CategoryRows(pane), resultstest::PythonCounts(tree, kind));
    }

    // Filters of selected categories: the tree and the window's status bar
    // count exactly their files; clearing restores the totals.
    struct Case {
        uint32_t mode;
        const char* kind;
        std::vector<std::string> categories;
    } cases[] = {
        {0, "ext", {"PDF", "JPG"}},
        {2, "size", {"Zero-Length Files", "Huge Files (More Than 1 GB)"}},
        {18, "myear", {"Last Modified 2015", "Last Modified 2022"}},
        {16, "top", {"docs", "results tree"}},
        {13, "custom", {"Big Files", "Unknown Files"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.categories.front());
        resultstest::CategorizeBy(pane, c.mode);
        const Counts python = resultstest::PythonCounts(tree, c.kind);
        Count expected;
        for (const std::string& name : c.categories) {
            expected.files += python.at(name).files;
            expected.bytes += python.at(name).bytes;
        }
        resultstest::SelectCategories(pane, c.categories);
        pane->ClsSetFilters();
        ASSERT_EQ(pane->IsFilterActive(), 1);
        EXPECT_EQ(resultstest::TreeRows(pane), expected);
        EXPECT_EQ(dsktest::StatusBarLabel(&*window, "filesLabel")->text(), FilesText(expected.files));
        pane->GetClearFilterButton()->click();
        EXPECT_EQ(resultstest::TreeRows(pane), all);
        EXPECT_EQ(dsktest::StatusBarLabel(&*window, "filesLabel")->text(), FilesText(all.files));
    }
}

namespace
{

// Sets or clears file system flags (chattr's) of a file; false where the
// file system or the process's rights do not allow it.
bool SetFsFlags(const std::string& path, int flags, bool on)
{
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0) return false;
    int now = 0;
    bool done = ioctl(fd, FS_IOC_GETFLAGS, &now) == 0;
    now = on ? now | flags : now & ~flags;
    done = done && ioctl(fd, FS_IOC_SETFLAGS, &now) == 0;
    close(fd);
    return done;
}

} // namespace

// "Categorize By File Attributes" gives the attributes a Linux file has, on
// real files: a symbolic link, a dot file, programs, a set-user-ID program,
// a sparse file, a file with two names, a read-only file, and immutable and
// append-only files where the file system and the process allow them. A
// plain file is in no category; the kinds of a file (regular, special) are
// none. Each count is the tree's own (read apart from the program), and a
// category's filter keeps exactly its files.
TEST(VandragResultsConcurrency, AttributeCategoriesAreTheLinuxFilesOwn)
{
    dsktest::Home home;
    const std::string tree = home.Path() + "/attributes";
    fs::create_directories(tree + "/sub");
    auto write = [&](const std::string& name, const std::string& data, mode_t mode) {
        std::ofstream(tree + "/" + name) << data;
        EXPECT_EQ(chmod((tree + "/" + name).c_str(), mode), 0) << name;
    };
    write("plain.txt", "plain", 0644);
    write(".hidden", "dot", 0644);
    write("tool.sh", "#!/bin/sh\n", 0755);
    write("setuid-tool", "#!/bin/sh\n", 04755);
    write("frozen.cfg", "frozen", 0444);
    write("sub/linked.dat", "two names", 0644);
    ASSERT_EQ(link((tree + "/sub/linked.dat").c_str(), (tree + "/linked-too.dat").c_str()), 0);
    ASSERT_EQ(symlink("plain.txt", (tree + "/link-to-plain").c_str()), 0);
    {
        std::ofstream sparse(tree + "/sparse.img");
        sparse.seekp(8 << 20);
        sparse << "end";
    }
    write("immutable.log", "kept", 0644);
    write("append.log", "grows", 0644);
    const bool flags = SetFsFlags(tree + "/immutable.log", FS_IMMUTABLE_FL, true) &&
                       SetFsFlags(tree + "/append.log", FS_APPEND_FL, true);
    // Cleared whatever the test's end, or the scratch home could not go.
    struct Thaw {
        std::string tree;
        ~Thaw()
        {
            SetFsFlags(tree + "/immutable.log", FS_IMMUTABLE_FL, false);
            SetFsFlags(tree + "/append.log", FS_APPEND_FL, false);
        }
    } thaw{tree};
    auto window = dsktest::Start({});
    RunOver(window.get(), tree);
    ZRK_ClsResultsPane* pane = dsktest::ResultsPane(window.get());
    resultstest::WaitForCategories(pane);
    ToTop(pane);
    resultstest::CategorizeBy(pane, 15);
    const Counts rows = resultstest::CategoryRows(pane);
    EXPECT_EQ(rows, resultstest::PythonCounts(tree, "attr"));
    // The table by name: what each file is in.
    std::map<std::string, uint64_t> files;
    for (const auto& [name, count] : rows)
        files[name] = count.files;
    std::map<std::string, uint64_t> expected = {{"Symbolic Link", 1}, {"Hidden", 1}, {"Executable", 2},
                                                {"Set-ID", 1},        {"Sparse", 1}, {"Hard-Linked", 1},
                                                {"Read-only", 1}};
    if (flags) {
        expected["Immutable"] = 1;
        expected["Append-Only"] = 1;
    }
    EXPECT_EQ(files, expected) << "no kinds (Regular File, Special File, Directory), nothing of Windows";
    // A category's filter keeps its files.
    resultstest::SelectCategories(pane, {"Symbolic Link"});
    pane->ClsSetFilters();
    EXPECT_EQ(resultstest::TreeRows(pane).files, 1u);
    pane->GetClearFilterButton()->click();
}

// A new run replaces the pane: the last report's level and filter are gone,
// and the run's live categories show in the new pane's trees.
TEST(VandragResultsConcurrency, ARunStartsFromAFreshPane)
{
    dsktest::Home home;
    auto window = dsktest::Start({});
    const std::string tree = dsktest::MakeTree("again", 200, 4);
    RunOver(window.get(), tree);
    QPointer<ZRK_ClsResultsPane> first = dsktest::ResultsPane(&*window);
    resultstest::WaitForCategories(first);
    const int mode = 3;
    dsktest::ResultsPane(&*window)->GetModeBox()->setCurrentIndex(mode);
    resultstest::WaitForCategories(dsktest::ResultsPane(&*window));
    RunOver(window.get(), tree);
    EXPECT_TRUE(first.isNull()) << "the last report's pane is gone";
    EXPECT_EQ(dsktest::ResultsPane(&*window)->GetModeBox()->currentIndex(), mode) << "the mode chosen stays";
    resultstest::WaitForCategories(dsktest::ResultsPane(&*window));
    EXPECT_EQ(resultstest::Sum(resultstest::CategoryRows(dsktest::ResultsPane(&*window))).files, 200u);
}

// Delete from the window's menu: exactly the selected files go, a file
// changed since the run stays (and stays in the results), and the class
// counts only the files that really went.
TEST(VandragResultsConcurrency, DeleteFromTheWindowChangesOnlyTheSelectedFiles)
{
    dsktest::Home home;
    auto window = dsktest::Start({});
    const std::string tree = resultstest::MakeTree(home.Path() + "/tree");
    RunOver(window.get(), tree);
    ZRK_ClsResultsPane* pane = dsktest::ResultsPane(&*window);
    resultstest::WaitForCategories(pane);
    ASSERT_TRUE(resultstest::OpenClassHolding(pane, "b.txt"));
    const uint32_t classFiles = pane->GetCurrentClass()->GetFileCount();
    const uint32_t allFiles = pane->GetResultsModule()->GetTotalFiles();
    std::map<std::string, uintmax_t> before;
    for (const auto& entry : fs::recursive_directory_iterator(tree))
        if (!entry.is_directory() || entry.is_symlink())
            before[entry.path().string()] = entry.is_symlink() ? 0 : entry.file_size();
    std::ofstream(tree + "/docs/b.txt", std::ios::app) << "more";
    ZRK_ClsView* view = pane->GetClsView();
    view->clearSelection();
    for (int i = 0; i < view->RowCount(); ++i)
        for (const char* name : {"/docs/a.txt", "/docs/b.txt"})
            if (QString::fromStdString(view->RowName(i)).endsWith(name)) view->SelectRow(i, true);
    guitest::PromptRecorder yes(QMessageBox::Yes);
    guitest::WhenOpened([](QWidget* top) {
        auto* dialog = qobject_cast<ZRK_DeleteDlg*>(top);
        ASSERT_NE(dialog, nullptr) << "the delete dialog opened";
        resultstest::CloseProgressWhenDone();
        guitest::Ok(dialog)->click();
    });
    window->DeleteFiles();
    EXPECT_FALSE(fs::exists(tree + "/docs/a.txt"));
    EXPECT_TRUE(fs::exists(tree + "/docs/b.txt"));
    auto after = before;
    after.erase(tree + "/docs/a.txt");
    after[tree + "/docs/b.txt"] += 4;
    std::map<std::string, uintmax_t> now;
    for (const auto& entry : fs::recursive_directory_iterator(tree))
        if (!entry.is_directory() || entry.is_symlink())
            now[entry.path().string()] = entry.is_symlink() ? 0 : entry.file_size();
    EXPECT_EQ(now, after) << "nothing else changed";
    EXPECT_EQ(pane->GetCurrentClass()->GetFileCount(), classFiles - 1);
    EXPECT_EQ(pane->GetResultsModule()->GetTotalFiles(), allFiles - 1);
    EXPECT_EQ(dsktest::StatusBarLabel(&*window, "filesLabel")->text(), QString("Files: %1").arg(classFiles - 1));
}

// The charts of the level from the window's Charts button, and the pane
// with a filter on, as a user sees them.
TEST(Screens, ResultsChartsAndFilterFromTheWindow)
{
    dsktest::Home home;
    auto window = dsktest::Start({});
    // The README shows this window: its input lies outside the build tree,
    // so the picture names no folder of the machine that made it.
    char shown[] = "/tmp/vandra-shots-XXXXXX";
    ASSERT_NE(mkdtemp(shown), nullptr);
    const std::string tree = resultstest::MakeTree(std::string(shown) + "/Media");
    RunOver(window.get(), tree);
    ZRK_ClsResultsPane* pane = dsktest::ResultsPane(&*window);
    resultstest::WaitForCategories(pane);
    QMenu* charts = nullptr;
    for (QAction* action : window->GetToolBar()->actions())
        if (WPQ_Mnemonics::Plain(action->text()) == "Charts") charts = action->menu();
    ASSERT_NE(charts, nullptr);
    for (uint32_t mode : {1u, 0u}) {
        QAction* entry = nullptr;
        for (QAction* action : charts->actions())
            if (!action->isSeparator() && action->data().toUInt() == mode) entry = action;
        ASSERT_NE(entry, nullptr);
        bool shown = false;
        // The categories of the chart are counted behind a progress dialog
        // that closes by itself.
        auto watch = resultstest::WhenModal([](QWidget* top) { return qobject_cast<ZRK_ChartDlg*>(top) != nullptr; },
                                            [&shown, mode](QWidget* top) {
                                                shown = true;
                                                guitest::Shoot(top, QString("vandrag_chart_mode%1").arg(mode));
                                                qobject_cast<QDialog*>(top)->reject();
                                            });
        entry->trigger();
        ASSERT_TRUE(guitest::WaitFor([&] { return shown && !QApplication::activeModalWidget(); }, 20000));
    }
    resultstest::CategorizeBy(pane, 0);
    resultstest::SelectCategories(pane, {"PDF", "JPG"});
    pane->ClsSetFilters();
    ASSERT_EQ(pane->IsFilterActive(), 1);
    guitest::Shoot(window.get(), "vandrag_filter");
    window.reset();
    fs::remove_all(shown);
}

// "Move and Link To ..." from the window: the selected file moves and a link
// to it takes its place; the results lose the moved file.
TEST(VandragResultsConcurrency, MoveAndLinkLeavesALinkBehind)
{
    dsktest::Home home;
    auto window = dsktest::Start({});
    const std::string tree = resultstest::MakeTree(home.Path() + "/tree");
    RunOver(window.get(), tree);
    ZRK_ClsResultsPane* pane = dsktest::ResultsPane(&*window);
    resultstest::WaitForCategories(pane);
    ASSERT_TRUE(resultstest::OpenClassHolding(pane, "b.txt"));
    const uint32_t classFiles = pane->GetCurrentClass()->GetFileCount();
    ZRK_ClsView* view = pane->GetClsView();
    view->clearSelection();
    for (int i = 0; i < view->RowCount(); ++i)
        if (QString::fromStdString(view->RowName(i)).endsWith("/docs/a.txt")) view->SelectRow(i, true);
    const std::string moved = home.Path() + "/moved";
    fs::create_directories(moved);
    guitest::PromptRecorder yes(QMessageBox::Yes);
    guitest::WhenOpened([moved](QWidget* top) {
        auto* dialog = qobject_cast<ZRK_CopyDlg*>(top);
        ASSERT_NE(dialog, nullptr) << "the copy dialog opened";
        dialog->GetDestination()->GetEntry()->setText(QString::fromStdString(moved));
        guitest::Ok(dialog)->click();
    });
    window->MoveAndLinkFiles();
    std::string arrived;
    for (const auto& entry : fs::recursive_directory_iterator(moved))
        if (entry.is_regular_file()) arrived = entry.path().string();
    ASSERT_FALSE(arrived.empty()) << "the file arrived";
    EXPECT_EQ(fs::path(arrived).filename(), "a.txt");
    ASSERT_TRUE(fs::is_symlink(tree + "/docs/a.txt"));
    EXPECT_EQ(fs::canonical(tree + "/docs/a.txt"), fs::canonical(arrived));
    EXPECT_EQ(pane->GetCurrentClass()->GetFileCount(), classFiles - 1);
}

// Copy and Move from the window's results start from the profile's own
// action: its destination folder, and every copy flag it carries shown
// (extended attributes among them). A destination that is gone since the
// run is made again, as the profile's action makes it.
TEST(VandragResultsConcurrency, CopyAndMoveTakeTheProfilesDestinationAndFlags)
{
    struct Case {
        const char* name;
        void (ZRK_ClsGui::*action)();
        bool sourceStays;
    };
    const Case cases[] = {{"Copy", &ZRK_ClsGui::CopyFiles, true}, {"Move", &ZRK_ClsGui::MoveFiles, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dsktest::Home home;
        auto window = dsktest::Start({});
        const std::string tree = resultstest::MakeTree(home.Path() + "/tree");
        const std::string source = tree + "/docs/a.txt";
        ASSERT_EQ(setxattr(source.c_str(), "user.origin", "tree", 4, 0), 0);
        const std::string destination = home.Path() + "/copies/of the profile";
        ZRK_ClsCommand* profile = nullptr;
        ASSERT_TRUE(window->GetClsUserConfig()->GetCommand(ZRK_DEFAULT_PROFILE, &profile) && profile);
        profile->SetProcessMode(ZRK_PROCESS_COPY);
        ASSERT_TRUE(profile->SetActionValue(destination.c_str()));
        profile->GetCopyCommand()->SetCopyMetaData(ZRK_COPY_ATTRIBUTES | ZRK_COPY_TIMESTAMPS | ZRK_COPY_SACL);
        {
            // Yes to the question before a run that copies files.
            guitest::PromptRecorder yes(QMessageBox::Yes);
            RunOver(window.get(), tree);
        }
        ZRK_ClsResultsPane* pane = dsktest::ResultsPane(&*window);
        resultstest::WaitForCategories(pane);
        // The run's own copies go: the destination no longer exists.
        fs::remove_all(home.Path() + "/copies");
        ASSERT_TRUE(resultstest::OpenClassHolding(pane, "a.txt"));
        const uint32_t classFiles = pane->GetCurrentClass()->GetFileCount();
        ZRK_ClsView* view = pane->GetClsView();
        view->clearSelection();
        for (int i = 0; i < view->RowCount(); ++i)
            if (QString::fromStdString(view->RowName(i)).endsWith("/docs/a.txt")) view->SelectRow(i, true);

        QString shownDestination;
        std::map<std::string, bool> boxes;
        guitest::WhenOpened([&](QWidget* top) {
            auto* dialog = qobject_cast<ZRK_CopyDlg*>(top);
            ASSERT_NE(dialog, nullptr) << "the copy dialog opened";
            shownDestination = dialog->GetDestination()->GetEntry()->text();
            for (QCheckBox* box : dialog->findChildren<QCheckBox*>())
                boxes[box->text().toStdString()] = box->isChecked();
            guitest::Ok(dialog)->click();
        });
        guitest::PromptRecorder prompts;
        (window.get()->*c.action)();
        EXPECT_EQ(shownDestination.toStdString(), destination);
        EXPECT_EQ(boxes, (std::map<std::string, bool>{{"Permissions and attributes", true},
                                                      {"Modification and access times", true},
                                                      {"Owner and group (needs the right to change owners)", false},
                                                      {"Access control lists", false},
                                                      {"Extended attributes", true},
                                                      {"Verify every copy (size and SHA-256)", false}}));
        EXPECT_TRUE(prompts.Texts().isEmpty()) << prompts.Texts().join("|").toStdString();
        std::string arrived;
        std::error_code error;
        for (const auto& entry : fs::recursive_directory_iterator(destination, error))
            if (entry.is_regular_file()) arrived = entry.path().string();
        ASSERT_FALSE(arrived.empty()) << "the destination was made and the file arrived";
        EXPECT_EQ(fs::path(arrived).filename(), "a.txt");
        char origin[16] = "";
        EXPECT_EQ(getxattr(arrived.c_str(), "user.origin", origin, sizeof origin - 1), 4);
        EXPECT_STREQ(origin, "tree");
        EXPECT_EQ(fs::exists(source), c.sourceStays);
        EXPECT_EQ(pane->GetCurrentClass()->GetFileCount(), c.sourceStays ? classFiles : classFiles - 1);
    }
}

namespace
{

// Opens the results tree's context menu on the current row and chooses
// entry (none when empty); returns the menu's entries, separators as "-".
QStringList ChooseFromTreeMenu(ZRK_ClsResultsPane* pane, const QString& entry)
{
    QStringList shown;
    guitest::WhenOpened([&](QWidget* top) {
        auto* menu = qobject_cast<QMenu*>(top);
        ASSERT_NE(menu, nullptr);
        QAction* chosen = nullptr;
        for (QAction* action : menu->actions()) {
            const QString text = WPQ_Mnemonics::Plain(action->text());
            shown << (action->isSeparator() ? QString("-") : text);
            if (text == entry) chosen = action;
        }
        menu->close();
        if (chosen) chosen->trigger();
    });
    QWidget* viewport = pane->GetClsView()->viewport();
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 20), viewport->mapToGlobal(QPoint(20, 20)));
    EXPECT_EQ(pane->ClsViewContextMenu(&event), 1);
    return shown;
}

} // namespace

// The desktop's context menu of the results tree: its own entries, "Open
// File" opening the file without a question, one "Copy To Clipboard" of
// name, count, bytes and share lines of the selected rows.
TEST(VandragResultsConcurrency, ResultsTreeMenuOpensAndCopies)
{
    dsktest::Home home;
    auto window = dsktest::Start({});
    const std::string tree = resultstest::MakeTree(home.Path() + "/tree");
    RunOver(window.get(), tree);
    ZRK_ClsResultsPane* pane = dsktest::ResultsPane(&*window);
    resultstest::WaitForCategories(pane);
    ASSERT_TRUE(resultstest::OpenClassHolding(pane, "b.txt"));
    ZRK_ClsView* view = pane->GetClsView();
    int fileRow = -1;
    for (int i = 0; i < view->RowCount(); ++i)
        if (QString::fromStdString(view->RowName(i)).endsWith("/docs/a.txt")) fileRow = i;
    ASSERT_GE(fileRow, 0);
    view->SelectRow(fileRow);

    guitest::OpenerRecorder opener(home.Path() + "/opener");
    guitest::PromptRecorder prompts(QMessageBox::Ok);
    const QStringList common = {"Search ...",
                                "Analyze ...",
                                "-",
                                "View Top Files",
                                "-",
                                "Export To SQL Database",
                                "Copy To Clipboard",
                                "-",
                                "Link Categories ...",
                                "Move and Link ...",
                                "-",
                                "-",
                                "Copy To Directory ...",
                                "Move To Directory ...",
                                "-",
                                "Compress Selected ...",
                                "-",
                                "Compress and Copy To ...",
                                "Compress and Move To ...",
                                "-",
                                "Delete ..."};
    EXPECT_EQ(ChooseFromTreeMenu(pane, "Open File"),
              QStringList({"Open File", "Open File With ...", "Open File Location ...", "-"}) + common +
                  QStringList({"-", "Properties ..."}));
    EXPECT_EQ(opener.Next(), tree + "/docs/a.txt\n");
    EXPECT_TRUE(prompts.prompts.empty()) << "a file opens without a question";

    // The copy of a file row: its share is of its class's space.
    ChooseFromTreeMenu(pane, "Copy To Clipboard");
    const uint64_t classSpace = pane->GetCurrentClass()->GetTotalSize();
    const uint64_t size = fs::file_size(tree + "/docs/a.txt");
    char share[64];
    snprintf(share, sizeof share, "%.4f", classSpace ? size * 100.0 / classSpace : 0.0);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(),
              tree + "/docs/a.txt\t1\t" + std::to_string(size) + "\t" + share + "\n");
    EXPECT_EQ(prompts.Texts(), QStringList{"Selected information copied to the clipboard."});

    // A class row: "Open Category" and the copy of the class's totals.
    pane->GoUp();
    ASSERT_GE(view->RowCount(), 1);
    ASSERT_EQ(view->RowKind(0), WPQ_ClsRowKind::Class);
    view->SelectRow(0);
    const ZRK_ClsResultsClass* cls = view->GetModel()->ClassAt(0);
    EXPECT_EQ(ChooseFromTreeMenu(pane, "Copy To Clipboard"), QStringList({"Open Category", "-"}) + common);
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith(
        QString("%1\t%2\t%3\t").arg(cls->GetClassName()).arg(cls->GetFileCount()).arg(cls->GetTotalSize())));

    // No row selected: the menu without a row's own entries.
    view->clearSelection();
    EXPECT_EQ(ChooseFromTreeMenu(pane, ""), common);
}

// The window's results tree after a run by owners: its header, the report's
// one group open with "Up" to go above it, Escape clearing the
// selection; the copy and delete dialogs of its file actions open with the
// profile's copy and delete settings.
TEST(VandragResultsConcurrency, ResultsTreeOfTheWindowAndTheProfilesFileSettings)
{
    dsktest::Home home;
    auto window = dsktest::Start({});
    const std::string tree = resultstest::MakeTree(home.Path() + "/tree");
    const std::string destination = home.Path() + "/copies";
    fs::create_directories(destination);
    ZRK_ClsCommand* profile = nullptr;
    ASSERT_TRUE(window->GetClsUserConfig()->GetCommand(ZRK_DEFAULT_PROFILE, &profile) && profile);
    ASSERT_TRUE(profile->GetCopyCommand()->SetDestDir(destination.c_str()));
    profile->GetCopyCommand()->SetStreamCount(5);
    profile->GetDelCommand()->SetWipe(1);
    profile->GetDelCommand()->SetStreamCount(4);
    // By owners: one group ("File Owners").
    ASSERT_TRUE(profile->SetPluginName("User-Based Classification Plugin"));
    RunOver(window.get(), tree);
    ZRK_ClsResultsPane* pane = dsktest::ResultsPane(&*window);
    resultstest::WaitForCategories(pane);

    ZRK_ClsView* view = pane->GetClsView();
    EXPECT_EQ(view->model()->headerData(1, Qt::Horizontal).toString(), "Category");
    // The name column follows the window's width (AdjustColumns).
    const std::pair<int, int> widths[] = {{2, 103}, {3, 103}};
    for (const auto& [column, width] : widths)
        EXPECT_EQ(view->header()->sectionSize(column), width) << column;
    // The bar lays itself out again after its last sentence (a posted event).
    EXPECT_TRUE(guitest::WaitFor([&] { return pane->GetCategoriesStatus()->width() == 200; }))
        << pane->GetCategoriesStatus()->width();
    ASSERT_EQ(pane->GetResultsModule()->GetGroupList()->Count(), 1u) << "one folder, one group";
    EXPECT_NE(pane->GetCurrentGroup(), nullptr) << "shown at once";
    EXPECT_TRUE(window->GetUpButton()->isEnabled()) << "Up goes above the report's one group";
    window->GoUp();
    EXPECT_EQ(pane->GetCurrentGroup(), nullptr);
    EXPECT_FALSE(window->GetUpButton()->isEnabled());
    ASSERT_EQ(pane->OpenGroupByName(view->RowName(0).c_str()), 1);
    EXPECT_TRUE(window->GetUpButton()->isEnabled());

    view->setFocus();
    for (int i = 0; i < view->RowCount(); ++i)
        view->SelectRow(i, true);
    view->SelectRow(0, true);
    ASSERT_FALSE(view->SelectedRows().empty());
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_TRUE(view->SelectedRows().empty()) << "Escape clears the selection";
    EXPECT_TRUE(window->isVisible());

    view->SelectRow(0, true);
    auto threads = [](QWidget* dialog) {
        QSpinBox* box = dialog->findChild<QSpinBox*>();
        return box ? box->value() : -1;
    };
    bool copyShown = false, deleteShown = false;
    guitest::WhenOpened([&](QWidget* top) {
        auto* dialog = qobject_cast<ZRK_CopyDlg*>(top);
        ASSERT_NE(dialog, nullptr) << "the copy dialog opened";
        copyShown = true;
        EXPECT_EQ(dialog->GetDestination()->GetEntry()->text().toStdString(), destination);
        EXPECT_EQ(threads(dialog), 5);
        dialog->reject();
    });
    window->CopyFiles();
    guitest::WhenOpened([&](QWidget* top) {
        auto* dialog = qobject_cast<ZRK_DeleteDlg*>(top);
        ASSERT_NE(dialog, nullptr) << "the delete dialog opened";
        deleteShown = true;
        QCheckBox* wipe = nullptr;
        for (QCheckBox* box : dialog->findChildren<QCheckBox*>())
            if (box->text().startsWith("Overwrite the contents")) wipe = box;
        ASSERT_NE(wipe, nullptr);
        EXPECT_TRUE(wipe->isChecked());
        EXPECT_EQ(threads(dialog), 4);
        dialog->reject();
    });
    window->DeleteFiles();
    EXPECT_TRUE(copyShown && deleteShown);
    EXPECT_TRUE(fs::exists(tree + "/docs/a.txt")) << "both were cancelled";
}

// "Go Up" of the menu and of the tool bar follow the results level, both:
// enabled inside a group, off at the top, through a load that finds no
// report and through a new run until its results are shown; the menu's
// entry never asks to stop the run.
TEST(VandragResultsConcurrency, GoUpFollowsTheLevelThroughALoadAndARun)
{
    dsktest::Home home;
    auto window = dsktest::Start({});
    const std::string tree = resultstest::MakeTree(home.Path() + "/tree");
    RunOver(window.get(), tree);
    auto up = [&] { return std::make_pair(window->GetUpAction()->isEnabled(), window->GetUpButton()->isEnabled()); };
    auto both = [](bool on) { return std::make_pair(on, on); };
    auto intoAGroup = [&] {
        ZRK_ClsResultsPane* pane = dsktest::ResultsPane(&*window);
        resultstest::WaitForCategories(pane);
        ToTop(pane);
        EXPECT_EQ(up(), both(false)) << "nothing above the top";
        ZRK_ClsResultsGroup* group = pane->GetClsView()->GetModel()->GroupAt(0);
        ASSERT_NE(group, nullptr);
        ASSERT_EQ(pane->EnterGroup(group), 1);
        EXPECT_EQ(up(), both(true)) << "inside a group";
    };
    intoAGroup();
    const std::string saved = home.Path() + "/saved.qzr";
    ASSERT_TRUE(window->GetManager()->GetClsReport()->Save(saved.c_str(), nullptr));

    // A file that is no report leaves the window without results.
    const std::string junk = home.Path() + "/junk.qzr";
    std::ofstream(junk) << "not a report";
    {
        guitest::PromptRecorder ok(QMessageBox::Ok);
        guitest::PathAnswer path(QString::fromStdString(junk));
        window->LoadResults();
    }
    ASSERT_EQ(window->GetManager()->GetTotalFiles(), 0u);
    EXPECT_EQ(up(), both(false)) << "after a load that found no report";
    {
        guitest::PromptRecorder ok(QMessageBox::Ok);
        guitest::PathAnswer path(QString::fromStdString(saved));
        window->LoadResults();
    }
    ASSERT_GT(window->GetManager()->GetTotalFiles(), 0u);
    intoAGroup();

    // A new run: nothing to go up to while it goes.
    ASSERT_TRUE(dsktest::StartSlowRun(window.get(), dsktest::MakeTree("slow", 3000, 60)));
    EXPECT_EQ(up(), both(false)) << "during the run";
    {
        guitest::PromptRecorder none(QMessageBox::Yes);
        window->GetUpAction()->trigger();
        EXPECT_TRUE(none.prompts.empty()) << none.Texts().join("|").toStdString();
        EXPECT_EQ(window->IsRunActive(), 1) << "the run goes on";
    }
    guitest::PromptRecorder yes(QMessageBox::Yes);
    window->StopProcess();
    ASSERT_EQ(window->IsRunActive(), 0);
    // The stopped run's results: Up as their level has it (the desktop's
    // rule: whenever a group is shown).
    EXPECT_EQ(up(), both(dsktest::ResultsPane(&*window)->GetCurrentGroup() != nullptr)) << "after the run";
}

// Before any results the results actions say what they lack, as after a run
// without a selection: "No data to search.", "Select one or more ...", "No
// data to save ..."; the results tree's menu offers its entries although no
// row is selected.
TEST(VandragResultsConcurrency, ResultsActionsBeforeAnyResultsSayWhatTheyLack)
{
    dsktest::Home home;
    auto window = dsktest::Start({});
    {
        guitest::PromptRecorder prompts(QMessageBox::Ok);
        window->SearchFiles();
        window->AnalyzeFiles();
        window->CopyFiles();
        window->DeleteFiles();
        window->CompressFiles();
        window->SaveReport();
        EXPECT_EQ(prompts.Texts(),
                  QStringList({"No data to search.", "Select one or more groups, classes or files to analyze.",
                               "Select one or more groups, classes or files to process.",
                               "Select one or more groups, classes or files to delete.",
                               "Select one or more groups, classes or files to compress.",
                               "No data to save a file classification report.\n"
                               "Classify one or more directories and try again."}));
    }
    // The menu of the empty tree, as the window lets a right click through.
    QStringList shown;
    guitest::WhenOpened([&shown](QWidget* top) {
        auto* menu = qobject_cast<QMenu*>(top);
        ASSERT_NE(menu, nullptr) << "a menu opened";
        for (QAction* action : menu->actions())
            shown << (action->isSeparator() ? QString("-") : WPQ_Mnemonics::Plain(action->text()));
        menu->close();
    });
    QWidget* viewport = dsktest::ResultsPane(&*window)->GetClsView()->viewport();
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 20), viewport->mapToGlobal(QPoint(20, 20)));
    QApplication::sendEvent(viewport, &event);
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.front(), "Search ...") << "no entries of a row";
    EXPECT_EQ(shown.back(), "Delete ...");
}
