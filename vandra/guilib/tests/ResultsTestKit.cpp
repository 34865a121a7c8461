/*
 * Builds a directory tree from a fixed table, has a server classify it, and reads the resulting
 * report back through the widgets of a results pane. The same tree can go to a Python script,
 * whose tab-separated output becomes maps of counts and categories to hold against what the pane
 * shows. The data sets the order: MakeTree, ServerRun::Classify into a report, a PaneDialog over
 * that report, CategorizeBy, then the row readers. The readers see just the level the pane shows
 * at that moment, so ToTop and OpenClassHolding change what they return.
 */
#include "ResultsTestKit.h"

#include "base/WPQ_DialogKit.h"

#include "ZRK_Format.h"
#include "ZRK_ProcessStatus.h"
#include "ZRK_SqlStatement.h"
#include "ZrkTestSupport.h"
#include "commands/ZRK_ClsCommand.h"
#include "dialogs/ZRK_ProcessDlg.h"
#include "results/WPQ_ClsLevelModel.h"
#include "results/ZRK_ClsView.h"
#include "results/ZRK_FilterView.h"
#include "rules/ZRK_SearchRuleExt.h"
#include "rules/ZRK_SearchRuleFactory.h"
#include "rules/ZRK_SearchRuleSize.h"
#include "sql/ZRK_SqlManager.h"
#include "widgets/WPQ_PercentDelegate.h"
#include "widgets/ZRK_StatusLabel.h"

#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QIcon>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace resultstest
{

namespace
{

// One entry of the generated tree. The path is relative to the root and may name nested folders;
// the date and time are local, with month and day counted from 1. The last two fields are flags, 0
// or 1.
struct TreeFile {
    const char* path;
    uint64_t size;
    int year, month, day, hour, minute;
    int nobody;   // owned by nobody
    int readOnly; // mode 0444
};

// Sizes over every size class; big ones are sparse.
const TreeFile kFiles[] = {
    {"readme.txt", 120, 2024, 3, 5, 10, 15, 0, 0},
    {"O'Brien's notes.pdf", 2000, 2019, 3, 19, 14, 30, 0, 0},
    {"noext", 5, 2021, 7, 1, 9, 0, 0, 0},
    {".hidden", 50, 2020, 1, 1, 8, 0, 0, 0},
    {"docs/report.PDF", 150000, 2022, 11, 11, 11, 11, 0, 0},
    {"docs/a.txt", 0, 2018, 5, 5, 5, 5, 0, 0},
    {"docs/b.txt", 1024, 2018, 6, 6, 6, 6, 0, 0},
    {"docs/sub/deep.txt", 700, 2023, 12, 31, 23, 59, 0, 0},
    {"docs/caf\xc3\xa9 menu.txt", 333, 2017, 2, 2, 2, 2, 0, 0},
    {"docs/readonly.doc", 4096, 2016, 4, 4, 16, 16, 0, 1},
    {"media/photo.jpg", 20000, 2015, 8, 8, 8, 8, 0, 0},
    {"media/photo2.JPG", 30000, 2015, 9, 9, 18, 18, 0, 0},
    {"media/song.flac", 3000000, 2024, 1, 1, 0, 30, 0, 0},
    {"media/big.iso", 1610612736, 2014, 12, 31, 12, 0, 0, 0},
    {"media/disk.img", 209715200, 2023, 6, 6, 20, 20, 0, 0},
    {"media/video.mkv", 20971520, 2023, 6, 7, 21, 21, 0, 0},
    {"code/main.c", 5000, 2022, 2, 2, 13, 13, 1, 0},
    {"code/util.h", 2500, 2022, 2, 3, 13, 14, 1, 0},
    {"code/archive.tar.gz", 80000, 2021, 10, 10, 10, 10, 0, 0},
    {"code/trailing.", 10, 2021, 10, 11, 10, 11, 0, 0},
    {"code/x'); DROP TABLE t; --.sql", 64, 2020, 5, 5, 17, 45, 0, 0},
    {"it's \xc3\xbcn\xc3\xaf"
     "code/note.txt",
     77, 2019, 9, 9, 9, 9, 0, 0},
};

// Turns a local calendar time into a time_t. For 2024-03-05 10:15 the fields are tm_year 124 and
// tm_mon 2, since struct tm counts years from 1900 and months from 0.
time_t LocalTime(int y, int mon, int d, int h, int min)
{
    struct tm parts = {};
    parts.tm_year = y - 1900;
    parts.tm_mon = mon - 1;
    parts.tm_mday = d;
    parts.tm_hour = h;
    parts.tm_min = min;
    // A negative value makes mktime work out whether summer time applied on that date; a fixed 0
    // would shift the summer entries by an hour in zones that have it.
    parts.tm_isdst = -1;
    return mktime(&parts);
}

// Creates one file with its folders, content, owner, mode and times. A failed ASSERT leaves just
// this function, so MakeTree still goes on with the next entry while the test is marked as failed.
void WriteOne(const std::string& root, const TreeFile& f)
{
    const std::string path = root + "/" + f.path;
    const std::string dir = path.substr(0, path.rfind('/'));
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    // The error code is what counts here: create_directories also returns false when the folder
    // exists already, as it does for the second file in "docs".
    ASSERT_FALSE(error) << dir;
    int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << path;
    if (f.size > 65536) {
        // Sparse: the size without the blocks.
        ASSERT_EQ(ftruncate(fd, off_t(f.size)), 0);
    } else {
        // For docs/a.txt the string is empty, write returns 0, and 0 equals the size, so an empty
        // file passes the same check.
        std::string data(size_t(f.size), 'v');
        ASSERT_EQ(write(fd, data.data(), data.size()), ssize_t(data.size()));
    }
    close(fd);
    if (f.nobody) {
        // Giving a file to another user needs root rights, so the two entries with this flag
        // (code/main.c and code/util.h) fail the test under an ordinary account.
        ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
    }
    if (f.readOnly) {
        ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    }
    // The times come last because writing or truncating the file would set its modification time
    // to now. Access and modification time get the same value, with no fraction of a second.
    const time_t t = LocalTime(f.year, f.month, f.day, f.hour, f.minute);
    struct timespec times[2] = {{t, 0}, {t, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Runs the counting script through the shell and returns its standard output. args goes into the
// command line as it stands, so the callers put the root in single quotes themselves; the root
// must therefore hold no single quote. The odd names inside the tree don't pass through the shell.
std::string RunPython(const std::string& args)
{
    return Capture(std::string(zrktest::Python()) + " '" VDRG_TEST_DIR "/results_counts.py' " + args);
}

} // namespace

// Removes whatever is at root first, so a second run starts from the same content. The table gives
// 22 files and the link makes 23.
std::string MakeTree(const std::string& root)
{
    std::error_code error;
    std::filesystem::remove_all(root, error);
    EXPECT_TRUE(std::filesystem::create_directories(root, error)) << root;
    for (const TreeFile& f : kFiles)
        WriteOne(root, f);
    // A link counts as a file of its target's length, with its own times.
    const std::string link = root + "/code/link";
    // The target is relative and resolves beside the link, in "code", wherever the root lies.
    EXPECT_EQ(symlink("main.c", link.c_str()), 0);
    const time_t t = LocalTime(2020, 2, 29, 22, 22);
    struct timespec times[2] = {{t, 0}, {t, 0}};
    // Without AT_SYMLINK_NOFOLLOW this would overwrite the times of main.c and leave the link with
    // its time of creation.
    EXPECT_EQ(utimensat(AT_FDCWD, link.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
    return root;
}

// Builds two lists of one rule each and adds them to set. AddRule hands back the rule it made
// through the pointer, and the casts rely on the rule type asked for just before. In the generated
// tree no file fits both lists: the largest PDF or TXT has 150000 bytes, far below the 1048576 of
// the size rule.
void MakeCustomRules(ZRK_SearchRuleSet* set)
{
    ZRK_SearchRuleFactory factory(nullptr, 1);
    ZRK_SearchRuleList documents(nullptr), big(nullptr);
    ZRK_SearchRule* rule = nullptr;
    ASSERT_TRUE(documents.AddRule(&factory, ZRK_RULE_EXTENSION, &rule, 0xFFFFFFFF, 0xFFFFFFFF));
    ASSERT_TRUE(static_cast<ZRK_SearchRuleExt*>(rule)->SetExtData("PDF TXT"));
    ASSERT_TRUE(big.AddRule(&factory, ZRK_RULE_SIZE, &rule, 0xFFFFFFFF, 0xFFFFFFFF));
    static_cast<ZRK_SearchRuleSize*>(rule)->SetSize(ZRK_RULE_OP_GE, 1048576, 0, ZRK_RULE_UNIT_BYTES);
    ASSERT_TRUE(set->AddRuleList("Documents", &documents));
    ASSERT_TRUE(set->AddRuleList("Big Files", &big));
}

// Parses one category per line. A script that prints nothing gives an empty map rather than an
// error, so a comparison with expected rows is what shows the failure.
Counts PythonCounts(const std::string& root, const std::string& kind)
{
    Counts counts;
    std::istringstream lines(RunPython(kind + " '" + root + "'"));
    std::string line;
    while (std::getline(lines, line)) {
        // name \t files \t bytes
        const size_t a = line.rfind('\t');
        // Searching from the end keeps tabs inside a name. For "ab<tab>12<tab>345" a is 5 and b is
        // 2, which gives the name "ab", 12 files and 345 bytes.
        const size_t b = line.rfind('\t', a - 1);
        if (a == std::string::npos || b == std::string::npos) continue;
        counts[line.substr(0, b)] = {std::stoull(line.substr(b + 1, a - b - 1)), std::stoull(line.substr(a + 1))};
    }
    return counts;
}

// Asks the script for the single files instead of totals. The order of kinds has to be the order
// of the script's columns, because each category is assigned by position alone.
std::map<std::string, PythonFile> PythonFiles(const std::string& root)
{
    static const char* const kinds[] = {"ext", "size", "owner", "myear", "top", "custom"};
    std::map<std::string, PythonFile> files;
    std::istringstream lines(RunPython("files '" + root + "'"));
    std::string line;
    while (std::getline(lines, line)) {
        // path \t size \t one category per kind
        std::vector<std::string> fields;
        // Splits at each tab and keeps empty fields, so an empty category still holds its place.
        // The last field runs to the end of the line.
        for (size_t start = 0;;) {
            const size_t tab = line.find('\t', start);
            fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
            if (tab == std::string::npos) break;
            start = tab + 1;
        }
        EXPECT_EQ(fields.size(), 2 + std::size(kinds)) << line;
        // EXPECT records the failure but doesn't leave, so this skip is what keeps the indexing
        // below inside the fields: 2 plus 6 kinds makes 8.
        if (fields.size() != 2 + std::size(kinds)) continue;
        PythonFile& file = files[fields[0]];
        file.size = std::stoull(fields[1]);
        for (size_t k = 0; k < std::size(kinds); ++k)
            file.category[kinds[k]] = fields[2 + k];
    }
    return files;
}

// Starts the server, connects and logs in. EXPECT is used because the ASSERT macros return from
// the function, which a constructor can't do with them; a test goes on after a failure here and
// then fails again at Classify.
ServerRun::ServerRun(const std::string& module)
{
    if (!module.empty()) {
        std::filesystem::create_directories(server.Home() + "/modules");
        // The temporary stream closes at the end of this statement, so the module is fully written
        // before the server starts below.
        std::ofstream(server.Home() + "/modules/test.vcm") << module;
    }
    EXPECT_TRUE(server.StartReady()) << server.Home();
    uint32_t err = 0, status = 0, user = 0, permissions = 0;
    EXPECT_TRUE(client.ConnectLocal(server.LocalSocket().c_str(), 1000, &err)) << err;
    EXPECT_TRUE(client.LoginAsProcessAccount(&status, &user, &permissions));
}

// Adds the command on the server, fetches it, changes the local copy and sends it back before
// starting it. Returns 0 as soon as a step fails, which includes a name the server won't add.
int ServerRun::Classify(const std::string& tree, const char* name, ZRK_ClsReport* report, const char* plugin)
{
    ZRK_ClsCommand command;
    if (!client.AddCommand(name) || !client.GetCommand(name, &command)) return 0;
    command.AddInputDir(tree.c_str());
    if (plugin && !command.SetPluginName(plugin)) return 0;
    command.SetShowUsers(1);
    uint32_t taskId = 0;
    if (!client.SetCommand(name, &command) || !client.StartCommand(name, 1, 0, &taskId)) return 0;
    // 0xFFFFFFFF marks that no report id has come back yet; the check after the loop depends on
    // this start value.
    uint32_t status = 0, lastTask = 0, reportId = 0xFFFFFFFF, files = 0, errors = 0;
    // StartCommand doesn't wait for the run, so the status is polled every 20 ms for at most 60
    // seconds. A run that completed with errors counts as finished too. After a time-out the loop
    // just ends, and the report id last received decides what happens next.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < end) {
        if (!client.GetCommandStatusEx(name, &status, &lastTask, &reportId, &files, &errors)) return 0;
        if (status == ZRK_STATUS_COMPLETED || status == ZRK_STATUS_COMPLETED_WITH_ERRORS) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (reportId == 0xFFFFFFFF) return 0;
    return client.GetLocalReport(reportId, report);
}

// The pane is a child of the dialog, so Qt deletes it with the dialog. The minimum size equals the
// starting size, so a test can enlarge the window but not shrink it.
PaneDialog::PaneDialog(vdrgtest::Configs& c, ZRK_ClsReport* report, ZRK_SearchRuleSet* custom,
                       const WPQ_ResultsProgram& program)
{
    auto* layout = new QBoxLayout(QBoxLayout::TopToBottom, this);
    layout->setContentsMargins(0, 0, 0, 0);
    pane = new ZRK_ClsResultsPane(this, nullptr, &c.config, &c.user, &c.options, report, custom, program);
    layout->addWidget(pane);
    WPQ_DialogKit::SetNoDefaultButton(this);
    setMinimumSize(722, 496);
    resize(722, 496);
}

// Both conditions are needed: the classifier can be idle before the pane has taken over its
// result, and the progress bar at 100 is the sign that the pane has caught up.
void WaitForCategories(ZRK_ClsResultsPane* pane, int timeoutMs)
{
    // The pane's own timer fills the rows once the run has ended.
    EXPECT_TRUE(guitest::WaitFor(
        [pane] {
            return pane->GetClassifier()->GetProcessStatus() == ZRK_STATUS_IDLE &&
                   pane->GetProgressBar()->value() == 100;
        },
        timeoutMs))
        << "the categories run ended and filled the pane";
}

// Looks the mode up by the data of the box's entries, so the position and the text of an entry
// don't matter.
void CategorizeBy(ZRK_ClsResultsPane* pane, uint32_t mode)
{
    QComboBox* box = pane->GetModeBox();
    const int index = box->findData(QVariant(mode));
    ASSERT_GE(index, 0) << mode;
    // setCurrentIndex emits no signal when the index stays the same, so no run would start; the
    // slot is called directly in that case.
    if (box->currentIndex() == index)
        pane->ClsModeChanged(index);
    else
        box->setCurrentIndex(index);
    WaitForCategories(pane);
}

// Reads each top-level row through the record its column 0 points to, and checks on the way that
// the shown name and file count agree with it. The result takes the record's numbers, since the
// exact bytes are wanted rather than a displayed text.
Counts CategoryRows(ZRK_ClsResultsPane* pane)
{
    Counts rows;
    QTreeWidget* tree = pane->GetFilterView();
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        auto* c = static_cast<tagZRK_CLS_CATEGORY*>(tree->topLevelItem(i)->data(0, Qt::UserRole).value<void*>());
        EXPECT_NE(c, nullptr);
        if (!c) continue;
        EXPECT_EQ(tree->topLevelItem(i)->text(1).toStdString(), c->name);
        EXPECT_EQ(tree->topLevelItem(i)->text(2).toULongLong(), c->files);
        rows[c->name] = {c->files, c->space};
    }
    return rows;
}

// Each text must match exactly one row in column 1, or the test fails there with the earlier rows
// still selected. An empty list just clears the selection.
void SelectCategories(ZRK_ClsResultsPane* pane, const std::vector<std::string>& texts)
{
    QTreeWidget* tree = pane->GetFilterView();
    tree->clearSelection();
    for (const std::string& text : texts) {
        QList<QTreeWidgetItem*> found = tree->findItems(QString::fromStdString(text), Qt::MatchExactly, 1);
        ASSERT_EQ(found.size(), 1) << text;
        found.front()->setSelected(true);
        // NoUpdate moves the current row without touching the selection; the default would drop
        // the rows selected before.
        tree->setCurrentItem(found.front(), 1, QItemSelectionModel::NoUpdate);
    }
}

namespace
{

// A cell of the results tree as the view reads it.
QVariant Cell(ZRK_ClsResultsPane* pane, int row, int column, int role)
{
    return pane->GetClsView()->GetModel()->index(row, column).data(role);
}

} // namespace

// Adds up the rows of the level shown, without opening any of them.
Count TreeRows(ZRK_ClsResultsPane* pane)
{
    // The files as column 2 reads them, the bytes of the row's own object.
    const WPQ_ClsLevelModel* model = pane->GetClsView()->GetModel();
    // With a filter active a group or class counts with its filtered bytes, otherwise with its
    // total size. The files of those rows come from the displayed text, so they follow whatever
    // the view shows.
    const bool filtered = pane->IsFilterActive();
    Count sum;
    for (int i = 0; i < pane->GetClsView()->RowCount(); ++i) {
        if (const tagWPQ_FILE_EX* file = model->FileAt(i)) {
            sum.files += 1;
            sum.bytes += file->size;
            continue;
        }
        sum.files += Cell(pane, i, 2, Qt::DisplayRole).toULongLong();
        if (const ZRK_ClsResultsGroup* group = model->GroupAt(i))
            sum.bytes += filtered ? group->GetFilterSpace() : group->GetTotalSize();
        else if (const ZRK_ClsResultsClass* cls = model->ClassAt(i))
            sum.bytes += filtered ? cls->GetFilterSpace() : cls->GetTotalSize();
        else
            ADD_FAILURE() << "row " << i << " shows no group, class or file";
    }
    return sum;
}

// Copies what the model hands out for each row, so the result stays usable after the pane moves to
// another level. The percentage comes from its own role as a number, and the icon becomes an image
// that can be compared.
std::vector<LevelRow> LevelRows(ZRK_ClsResultsPane* pane)
{
    std::vector<LevelRow> rows;
    for (int i = 0; i < pane->GetClsView()->RowCount(); ++i) {
        LevelRow row;
        row.kind = WPQ_ClsRowKind(Cell(pane, i, 0, WPQ_ClsLevelModel::kTypeRole).toInt());
        row.name = Cell(pane, i, 1, Qt::DisplayRole).toString().toStdString();
        row.files = Cell(pane, i, 2, Qt::DisplayRole).toString().toStdString();
        row.space = Cell(pane, i, 3, Qt::DisplayRole).toString().toStdString();
        row.percent = Cell(pane, i, 4, WPQ_PercentDelegate::kPercentRole).toDouble();
        row.icon = vdrgtest::IconImage(Cell(pane, i, 0, Qt::DecorationRole).value<QIcon>());
        rows.push_back(std::move(row));
    }
    return rows;
}

// Returns the first match, counted from 0, on the level shown; lower levels aren't searched.
int RowNamed(ZRK_ClsResultsPane* pane, const std::string& name)
{
    for (int i = 0; i < pane->GetClsView()->RowCount(); ++i)
        if (pane->GetClsView()->RowName(i) == name) return i;
    return -1;
}

// Does nothing when the pane is at the top already. The bound on the steps turns a GoUp that has
// no effect into a failed test instead of an endless loop.
void ToTop(ZRK_ClsResultsPane* pane)
{
    // A report's levels are its groups' depth and a class: 64 is far more.
    for (int step = 0; step < 64 && !pane->GetLevel().AtTop(); ++step)
        pane->GoUp();
    ASSERT_TRUE(pane->GetLevel().AtTop()) << "Up got to the top";
}

// The plural starts at two, so 0 reads "0 File", 1 reads "1 File" and 2 reads "2 Files".
std::string CountText(const Count& c)
{
    char size[64], text[128];
    ZRK_FormatSize(c.bytes, size, sizeof size);
    ZRK_Format(text, sizeof text, "%ld File%s, %s", long(c.files), c.files > 1 ? "s" : "", size);
    return text;
}

// The test for 0 also keeps the division from a zero whole. Share(1, 4) gives 25.
double Share(uint64_t part, uint64_t whole)
{
    return part && whole ? double(part) * 100.0 / double(whole) : 0.0;
}

Count Sum(const Counts& counts)
{
    Count sum;
    for (const auto& [name, count] : counts) {
        sum.files += count.files;
        sum.bytes += count.bytes;
    }
    return sum;
}

} // namespace resultstest

namespace resultstest
{

// Searches depth first from the level shown. On success the pane stays inside the class found;
// otherwise each level is left again with GoUp, so the pane ends where it began.
bool OpenClassHolding(ZRK_ClsResultsPane* pane, const std::string& name)
{
    ZRK_ClsView* tree = pane->GetClsView();
    if (pane->GetCurrentClass()) {
        for (int i = 0; i < tree->RowCount(); ++i) {
            const std::string path = tree->RowName(i);
            // The name must follow a slash, so that "a.txt" doesn't match "aa.txt". In
            // "/t/docs/a.txt" the length is 13 and the name has 5, so the character looked at is
            // number 7, the slash.
            if (path.size() >= name.size() + 1 && path.compare(path.size() - name.size(), name.size(), name) == 0 &&
                path[path.size() - name.size() - 1] == '/')
                return true;
        }
        return false;
    }
    // The rows' objects first: opening one refills the tree.
    const WPQ_ClsLevelModel* model = tree->GetModel();
    std::vector<std::pair<ZRK_ClsResultsGroup*, ZRK_ClsResultsClass*>> rows;
    for (int i = 0; i < tree->RowCount(); ++i)
        rows.emplace_back(model->GroupAt(i), model->ClassAt(i));
    for (const auto& [group, cls] : rows) {
        // The depth before entering is compared after GoUp, because the remaining objects in rows
        // belong to this level and may be entered only from here.
        const uint32_t depth = pane->GetDepth();
        if (!(group ? pane->EnterGroup(group) : pane->EnterClass(cls))) continue;
        if (OpenClassHolding(pane, name)) return true;
        pane->GoUp();
        if (pane->GetDepth() != depth) {
            ADD_FAILURE() << "Up went back to the level it came from";
            return false;
        }
    }
    return false;
}

// Polls instead of waiting for the next window, so dialogs that don't satisfy the predicate are
// passed over. The timer is a child of the returned object: dropping that object ends the watch,
// so the caller has to keep it.
std::unique_ptr<QObject> WhenModal(const std::function<bool(QWidget*)>& is, const std::function<void(QWidget*)>& action)
{
    auto watch = std::make_unique<QObject>();
    auto* timer = new QTimer(watch.get());
    QObject::connect(timer, &QTimer::timeout, timer, [timer, is, action] {
        QWidget* top = QApplication::activeModalWidget();
        if (!top || !is(top)) return;
        // Stopped before the action, which may run an event loop of its own; a timer still running
        // there would call the action again.
        timer->stop();
        action(top);
    });
    timer->start(50);
    return watch;
}

// Has to be called before the step that opens the dialog. It returns at once and the work happens
// later, so *shown must still exist by then.
void CloseProgressWhenDone(QString* shown)
{
    guitest::WhenOpened([shown](QWidget* top) {
        QPushButton* close = nullptr;
        EXPECT_TRUE(guitest::WaitFor(
            [&] {
                // The button has to be enabled as well as read "Close". The text is compared after
                // WPQ_Mnemonics::Plain has treated it.
                for (QPushButton* b : top->findChildren<QPushButton*>())
                    if (WPQ_Mnemonics::Plain(b->text()) == "Close" && b->isEnabled()) close = b;
                return close != nullptr;
            },
            30000))
            << "the run ended";
        auto* progress = qobject_cast<ZRK_ProcessDlg*>(top);
        // Read before the click, while the dialog is still open. A window of another class leaves
        // *shown as it was.
        if (shown && progress) *shown = progress->GetStatusLabel()->GetText();
        if (close) close->click();
    });
}

// Only the table name is quoted; columns and rest go into the statement as given, so rest has to
// begin with a blank.
std::vector<std::vector<std::string>> SelectRows(ZRK_SqlManager* db, const std::string& columns, const char* table,
                                                 const std::string& rest)
{
    char quoted[300];
    EXPECT_TRUE(db->QuoteName(table, quoted, sizeof quoted)) << table;
    const std::string sql = "SELECT " + columns + " FROM " + quoted + rest;
    std::vector<std::vector<std::string>> rows;
    ZRK_SqlStatement statement(db);
    EXPECT_TRUE(statement.ExecuteSql(sql.c_str())) << db->GetLastError();
    while (statement.Fetch()) {
        std::vector<std::string> row;
        // Columns count from 1. Each row gets four entries whatever the query selects, and a fresh
        // string for each keeps the text of one column from carrying over into the next.
        for (uint16_t c = 1; c <= 4; ++c) {
            std::string text;
            statement.GetText(c, text);
            row.push_back(text);
        }
        rows.push_back(row);
    }
    return rows;
}

// Collects standard output only and ignores the exit status. A command that can't be started gives
// an empty string.
std::string Capture(const std::string& command)
{
    FILE* p = popen(command.c_str(), "r");
    std::string out;
    char buf[4096];
    size_t n;
    // The length from fread is used for appending, so zero bytes in the output are kept.
    while (p && (n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    if (p) pclose(p);
    return out;
}

} // namespace resultstest
