// The reports of the window's runs: a profile that saves its report after
// every run has it written when the run ends, into the report database (the
// embedded SQLite database of the user's data folder when no data source is
// configured) or into a file, as the server's and the command line's runs
// do; such reports loaded back from a ".qzr" file and from the database
// give the run's totals; a database load runs behind a progress dialog that
// cancels it. After files left the results (deleted or moved from them),
// every format saved says what is left: totals, owners and the files listed.
#include "DskTestKit.h"
#include "ZRK_ClsControlPanel.h"
#include "widgets/ZRK_StatusList.h"

#include "ResultsTestKit.h"
#include "ZRK_SqlStatement.h"
#include "commands/ZRK_ClsCommand.h"
#include "dialogs/ZRK_CopyDlg.h"
#include "dialogs/ZRK_DeleteDlg.h"
#include "dialogs/ZRK_ProgressDlg.h"
#include "dialogs/ZRK_SaveReportDlg.h"
#include "dialogs/ZRK_SqlReportsDlg.h"
#include "report/ZRK_ClsReport.h"
#include "sql/ZRK_SqlManager.h"
#include "widgets/WPQ_PathEdit.h"
#include "writers/WPQ_ReportModel.h"
#include "writers/WPQ_ReportWriter.h"

#include "results/ZRK_ClsResultsPane.h"
#include "results/ZRK_ClsView.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <pwd.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Titles of the reports in the home's embedded database with that label.
std::string DatabaseTitles(const std::string& home, const std::string& label)
{
    ZRK_SqlManager db(nullptr, nullptr, nullptr);
    char err[1024] = "";
    const std::string connect = "Driver=SQLite3;Database=" + home + "/reports.db";
    EXPECT_TRUE(db.Connect(connect.c_str(), nullptr, nullptr, err, sizeof err)) << err;
    ZRK_SqlStatement st(&db);
    std::string out, title;
    EXPECT_TRUE(st.Prepare("SELECT report_title FROM \"VandraReports\" WHERE label = ? ORDER BY abs_time") &&
                st.BindText(1, label) && st.Execute())
        << db.GetLastError();
    while (st.Fetch() && st.GetText(1, title))
        out += title + "\n";
    return out;
}

// Runs the default profile over tree once, saving its report as format and
// file say.
void RunSaving(ZRK_ClsGui* window, const std::string& tree, uint32_t format, const std::string& file)
{
    dsktest::SetInputs(window, ZRK_DEFAULT_PROFILE, {tree});
    ZRK_ClsCommand* profile = nullptr;
    ASSERT_TRUE(window->GetClsUserConfig()->GetCommand(ZRK_DEFAULT_PROFILE, &profile));
    profile->SetSaveReport(1);
    profile->SetSaveReportFormat(format);
    ASSERT_TRUE(profile->SetSaveReportFile(file.c_str()));
    // A short run may start and end between two looks: its end is counted.
    const uint32_t runs = window->GetClsUserConfig()->GetTotalTasks();
    dsktest::AcceptClassifyDialog();
    window->GetClassifyAction()->trigger();
    ASSERT_TRUE(guitest::WaitFor([&] { return window->GetClsUserConfig()->GetTotalTasks() == runs + 1; }, 60000));
}

// Holds the home's embedded report database locked for writing from Hold
// until Release (or its end): a load that reads it waits meanwhile, so a
// test sees the load going on however fast or slow the machine is.
class DatabaseLock
{
  public:
    explicit DatabaseLock(const std::string& home) : m_home(home), m_db(nullptr, nullptr, nullptr) {}
    ~DatabaseLock() { Release(); }
    // Takes the lock (once the reports dialog has read its list).
    void Hold()
    {
        const std::string& home = m_home;
        char err[1024] = "";
        const std::string connect = "Driver=SQLite3;Database=" + home + "/reports.db";
        EXPECT_TRUE(m_db.Connect(connect.c_str(), nullptr, nullptr, err, sizeof err)) << err;
        m_held = m_db.ExecuteDirect("BEGIN EXCLUSIVE") ? 1 : 0;
        EXPECT_TRUE(m_held) << m_db.GetLastError();
    }
    void Release()
    {
        if (m_held) m_db.ExecuteDirect("ROLLBACK");
        m_held = 0;
    }

  private:
    std::string m_home;
    ZRK_SqlManager m_db;
    int m_held = 0;
};

// Chooses the report of that title (else the newest one) in the reports
// dialog that the next action opens; with progressShown it takes a picture
// of the load's progress dialog once it shows, presses its Cancel and says
// it showed. With lock, the database stays locked until then: the load
// cannot end before its dialog shows. shot names the picture of the reports
// dialog, if any.
void OpenReport(const QString& title, bool* progressShown = nullptr, const char* shot = nullptr,
                DatabaseLock* lock = nullptr)
{
    guitest::WhenOpened([title, progressShown, shot, lock](QWidget* top) {
        auto* dialog = qobject_cast<ZRK_SqlReportsDlg*>(top);
        ASSERT_NE(dialog, nullptr) << "the reports dialog opened";
        QTreeWidget* list = dialog->GetList();
        ASSERT_GE(list->topLevelItemCount(), 1);
        QTreeWidgetItem* row = list->topLevelItem(0);
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            for (int c = 0; c < list->columnCount(); ++c)
                if (!title.isEmpty() && list->topLevelItem(i)->text(c).startsWith(title)) row = list->topLevelItem(i);
        list->clearSelection();
        list->setCurrentItem(row);
        row->setSelected(true);
        if (shot) guitest::Shoot(dialog, shot);
        if (lock) lock->Hold();
        if (progressShown)
            guitest::WhenOpened([progressShown, lock](QWidget* next) {
                auto* progress = qobject_cast<ZRK_ProgressDlg*>(next);
                ASSERT_NE(progress, nullptr) << "the load's progress dialog opened";
                *progressShown = true;
                guitest::Shoot(progress, "vandrag_load_progress");
                QPushButton* cancel = nullptr;
                for (QPushButton* b : progress->findChildren<QPushButton*>())
                    if (b->text().contains("Cancel")) cancel = b;
                ASSERT_NE(cancel, nullptr);
                cancel->click();
                // The load may read on: its end no longer counts.
                if (lock) lock->Release();
            });
        else if (lock)
            lock->Release();
        dialog->accept();
    });
}

// The files of the results tree's rows.
uint64_t ShownFiles(ZRK_ClsGui* window)
{
    uint64_t files = 0;
    for (const auto& row : dsktest::Rows(dsktest::ResultsPane(&*window)->GetClsView()))
        files += row.second;
    return files;
}

} // namespace

TEST(VandragReportsConcurrency, RunsSaveTheirReportsAsTheProfileAsks)
{
    dsktest::Home home;
    auto window = dsktest::Start({});
    const std::string tree = dsktest::MakeTree("saved", 40, 4);
    RunSaving(window.get(), tree, 4, "");
    RunSaving(window.get(), tree, 4, "");
    EXPECT_EQ(DatabaseTitles(home.Path(), ZRK_DEFAULT_PROFILE),
              "File Classification Report\nFile Classification Report\n");
    const std::string file = home.Path() + "/run.html";
    RunSaving(window.get(), tree, 0, file);
    EXPECT_TRUE(std::filesystem::exists(file));
}

// Saved by a run into a ".qzr" file and into the report database (the
// embedded one, and PostgreSQL through ODBC when VANDRA_TEST_PG names it),
// then loaded back: the same totals and rows.
TEST(VandragReportsConcurrency, SavedReportsLoadBackWithTheirTotals)
{
    std::vector<std::string> sources = {""};
    if (const char* pg = getenv("VANDRA_TEST_PG")) sources.push_back(pg);
    for (const std::string& source : sources) {
        SCOPED_TRACE(source.empty() ? "embedded database" : "PostgreSQL");
        dsktest::Home home;
        auto window = dsktest::Start({});
        if (!source.empty()) {
            window->GetClsUserConfig()->SetEnableOdbc(1);
            window->GetClsUserConfig()->SetOdbcDataSource(source.c_str());
        }
        // A title of its own finds this test's report among others'.
        const std::string title = "Desktop load " + std::to_string(getpid()) + " " + std::to_string(source.size());
        ZRK_ClsCommand* profile = nullptr;
        ASSERT_TRUE(window->GetClsUserConfig()->GetCommand(ZRK_DEFAULT_PROFILE, &profile));
        ASSERT_TRUE(profile->SetReportTitle(title.c_str()));
        const std::string tree = dsktest::MakeTree("loaded", 120, 6);
        const std::string file = home.Path() + "/run.qzr";
        RunSaving(window.get(), tree, 3, file);
        ASSERT_TRUE(std::filesystem::exists(file));
        RunSaving(window.get(), tree, 4, "");
        const uint32_t files = window->GetManager()->GetTotalFiles();
        const uint64_t space = window->GetManager()->GetTotalSpace();
        ASSERT_EQ(files, 120u);
        const std::vector<std::pair<std::string, uint64_t>> rows =
            dsktest::Rows(dsktest::ResultsPane(&*window)->GetClsView());
        ASSERT_FALSE(rows.empty());
        // The totals pane of the run (the same tree in both runs).
        ZRK_StatusList* totals = dsktest::ControlPanel(window.get())->GetStatusList();
        const char* const kFigures[] = {"Processed Dirs", "Processed Files", "Processed Space", "Excluded Dirs"};
        std::vector<QString> figures;
        for (const char* label : kFigures)
            figures.push_back(totals->ValueOf(label));
        EXPECT_EQ(figures[1], "120");

        // The native file (after the question whether the run's results may
        // go).
        {
            guitest::PromptRecorder recorder(QMessageBox::Ok);
            guitest::PathAnswer path(QString::fromStdString(file));
            window->LoadResults();
            for (const WPQ_Prompt& p : recorder.prompts)
                EXPECT_TRUE(p.text.startsWith("The current file classification results will be lost."))
                    << p.text.toStdString();
        }
        EXPECT_EQ(window->GetManager()->GetTotalFiles(), files);
        EXPECT_EQ(window->GetManager()->GetTotalSpace(), space);
        EXPECT_EQ(dsktest::Rows(dsktest::ResultsPane(&*window)->GetClsView()), rows);
        EXPECT_TRUE(window->GetManager()->GetClsReport()->IsLoaded());
        for (size_t i = 0; i < figures.size(); ++i)
            EXPECT_EQ(totals->ValueOf(kFigures[i]), figures[i]) << "the loaded report's totals: " << kFigures[i];

        // The database, with no question (the results shown are loaded ones).
        {
            guitest::PromptRecorder recorder(QMessageBox::Cancel);
            OpenReport(QString::fromStdString(title));
            window->OpenReportDatabase();
            ASSERT_TRUE(guitest::WaitFor([] { return !QApplication::activeModalWidget(); }));
            EXPECT_TRUE(recorder.prompts.empty());
        }
        EXPECT_EQ(window->GetManager()->GetTotalFiles(), files);
        EXPECT_EQ(window->GetManager()->GetTotalSpace(), space);
        EXPECT_EQ(dsktest::Rows(dsktest::ResultsPane(&*window)->GetClsView()), rows);

        // A file that is no report: logged, the window left without results.
        const std::string junk = home.Path() + "/junk.qzr";
        std::ofstream(junk) << "not a report";
        guitest::PathAnswer path(QString::fromStdString(junk));
        window->LoadResults();
        EXPECT_EQ(window->GetManager()->GetTotalFiles(), 0u);
        EXPECT_EQ(ShownFiles(window.get()), 0u);
    }
}

TEST(VandragReportsConcurrency, DatabaseLoadIsCancelledFromItsProgressDialog)
{
    dsktest::Home home;
    auto window = dsktest::Start({});
    // Enough files that their load outlasts the progress dialog's first
    // show also on a fast machine (30,000 were read before it showed).
    const std::string tree = dsktest::MakeTree("large", 120000, 1200);
    RunSaving(window.get(), tree, 4, "");
    ASSERT_EQ(window->GetManager()->GetTotalFiles(), 120000u);
    // The window goes on while the report is read: its progress dialog
    // shows, and its Cancel leaves the window without results. The database
    // is held locked from the reports dialog's choice until the Cancel, so
    // that the load waits for its dialog however the machine is loaded (a
    // load that ended before its dialog showed would show none).
    bool shown = false;
    guitest::PromptRecorder recorder(QMessageBox::Ok);
    DatabaseLock lock(home.Path());
    OpenReport(QString(), &shown, nullptr, &lock);
    window->OpenReportDatabase();
    ASSERT_TRUE(guitest::WaitFor([] { return !QApplication::activeModalWidget(); }, 60000));
    EXPECT_TRUE(shown);
    bool canceled = false;
    for (const WPQ_Prompt& p : recorder.prompts)
        canceled |= p.text == "Operation Canceled";
    EXPECT_TRUE(canceled);
    EXPECT_EQ(window->GetManager()->GetTotalFiles(), 0u);
    EXPECT_EQ(ShownFiles(window.get()), 0u);
}

namespace
{

namespace fs = std::filesystem;

// What a report says of the results, or what is there: the files, each
// owner's files and bytes (as a count, or as the format writes the bytes),
// and the names of the files listed.
struct Facts {
    std::string files;
    std::map<std::string, std::pair<std::string, std::string>> owners;
    std::vector<std::string> listed;
};

// The tree as it is on disk, counted apart from the program: its files, by
// owner name, and their names (sorted).
struct Left {
    uint32_t files = 0;
    std::map<std::string, std::pair<uint32_t, uint64_t>> owners;
    std::vector<std::string> names;
};

Left CountLeft(const std::string& tree)
{
    Left left;
    for (const auto& entry : fs::recursive_directory_iterator(tree)) {
        struct stat st;
        if (lstat(entry.path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        const passwd* owner = getpwuid(st.st_uid);
        auto& own = left.owners[owner ? owner->pw_name : std::to_string(st.st_uid)];
        ++own.first;
        own.second += uint64_t(st.st_size);
        ++left.files;
        left.names.push_back(entry.path().filename().string());
    }
    std::sort(left.names.begin(), left.names.end());
    return left;
}

// A saved file read by its format's own reader (report_contents.py).
Facts ReadSaved(const char* kind, const std::string& path)
{
    std::string out;
    EXPECT_EQ(
        dsktest::RunProgram(
            {zrktest::Python(), VANDRAG_TEST_DIR "/report_contents.py", kind, path, "f[0-9][0-9][.](?:txt|jpg)"}, &out),
        0)
        << out;
    Facts facts;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string what, name, files;
        words >> what;
        if (what == "files") {
            words >> facts.files;
        } else if (what == "owner") {
            words >> name >> files;
            std::string space;
            std::getline(words, space);
            facts.owners[name] = {files, space.substr(space.find_first_not_of(' '))};
        } else if (what == "listed") {
            words >> name;
            facts.listed.push_back(name);
        }
    }
    return facts;
}

// The same of a native report file, read back by the program's loader.
Facts ReadNative(const std::string& path)
{
    Facts facts;
    ZRK_ClsReport report;
    EXPECT_TRUE(report.Load(path.c_str(), 1));
    facts.files = std::to_string(report.GetTotalFiles());
    // The run's figures as the report's information and its summaries show them.
    uint32_t results = 0;
    EXPECT_TRUE(report.GetResults()->GetField("TotalFiles", &results));
    EXPECT_EQ(std::to_string(results), facts.files) << "the results object";
    for (auto* item = report.GetUserList()->GetHead(); item; item = item->GetNext())
        facts.owners[item->GetValue()->GetUserName()] = {std::to_string(item->GetValue()->GetTotalFiles()),
                                                         std::to_string(item->GetValue()->GetTotalSpace())};
    std::function<void(ZRK_List<ZRK_ClsResultsGroup*>*, ZRK_List<ZRK_ClsResultsClass*>*)> walk =
        [&](ZRK_List<ZRK_ClsResultsGroup*>* groups, ZRK_List<ZRK_ClsResultsClass*>* classes) {
            for (auto* c = classes->GetHead(); c; c = c->GetNext()) {
                ZRK_FilePoolEx* pool = c->GetValue()->GetFilePool();
                tagWPQ_FILE_EX* block[64];
                for (uint32_t pos = 0, n; pool && (n = pool->GetFileItems(pos, 64, block)) > 0; pos += n)
                    for (uint32_t i = 0; i < n; ++i)
                        facts.listed.push_back(block[i]->fileName);
            }
            for (auto* g = groups->GetHead(); g; g = g->GetNext())
                walk(g->GetValue()->GetGroupList(), g->GetValue()->GetClassList());
        };
    walk(report.GetResultsModule()->GetGroupList(), report.GetResultsModule()->GetClassList());
    return facts;
}

// The same of the report of that title in the database, read with SQL.
Facts ReadDatabase(const std::string& source, const std::string& title)
{
    Facts facts;
    ZRK_SqlManager db(nullptr, nullptr, nullptr);
    char err[1024] = "";
    EXPECT_TRUE(db.Connect(source.c_str(), nullptr, nullptr, err, sizeof err)) << err;
    uint32_t id = 0;
    uint64_t files = 0;
    {
        ZRK_SqlStatement st(&db);
        EXPECT_TRUE(st.Prepare("SELECT id, total_files FROM \"" ZRK_SQL_TABLE_REPORTS "\" WHERE report_title = ?") &&
                    st.BindText(1, title) && st.Execute() && st.Fetch() && st.GetU32(1, &id) && st.GetU64(2, &files))
            << db.GetLastError();
    }
    facts.files = std::to_string(files);
    char users[64];
    EXPECT_TRUE(ZRK_SqlManager::BuildUsersTableName(id, users, sizeof users));
    {
        ZRK_SqlStatement st(&db);
        EXPECT_TRUE(
            st.Prepare((std::string("SELECT user_name, total_files, total_space FROM \"") + users + "\"").c_str()) &&
            st.Execute())
            << db.GetLastError();
        std::string name;
        uint64_t count = 0, bytes = 0;
        while (st.Fetch() && st.GetText(1, name) && st.GetU64(2, &count) && st.GetU64(3, &bytes))
            facts.owners[name] = {std::to_string(count), std::to_string(bytes)};
    }
    ZRK_SqlStatement st(&db);
    EXPECT_TRUE(st.Prepare("SELECT file_name FROM \"" ZRK_SQL_TABLE_FILES "\" WHERE report_id = ?") &&
                st.BindU32(1, id) && st.Execute())
        << db.GetLastError();
    std::string name;
    while (st.Fetch() && st.GetText(1, name))
        facts.listed.push_back(name);
    return facts;
}

// Selects the files of those names in the class holding the first and runs
// the action (a delete or a move), whose dialog answer accepts.
void ActOn(ZRK_ClsGui* window, const std::vector<std::string>& names, const std::function<void()>& action,
           const std::function<void(QWidget*)>& answer)
{
    ZRK_ClsResultsPane* pane = dsktest::ResultsPane(window);
    while (pane->GetCurrentGroup() || pane->GetCurrentClass())
        pane->GoUp();
    ASSERT_TRUE(resultstest::OpenClassHolding(pane, names.front()));
    ZRK_ClsView* view = pane->GetClsView();
    view->clearSelection();
    int selected = 0;
    for (int i = 0; i < view->RowCount(); ++i)
        for (const std::string& name : names)
            if (fs::path(view->RowName(i)).filename() == name) {
                view->SelectRow(i, true);
                ++selected;
            }
    ASSERT_EQ(selected, int(names.size()));
    guitest::PromptRecorder yes(QMessageBox::Yes);
    guitest::WhenOpened(answer);
    action();
}

} // namespace

// Files leave the results through the window (a delete from one class, a
// move from another, every file of one owner among them); then the results
// are saved in every format, and each file, read back by its own reader,
// says what a count of the tree on disk says: the total files, each owner's
// files and bytes (no owner of no file), and, in the reports that list
// files, exactly the files that are left.
TEST(VandragReportsConcurrency, ReportsAfterAFileActionMatchTheResults)
{
    std::vector<std::string> sources = {""};
    if (const char* pg = getenv("VANDRA_TEST_PG")) sources.push_back(pg);
    dsktest::Home home;
    auto window = dsktest::Start({});
    // f01-f10 text files of root, daemon and nobody; f11-f20 pictures of
    // root and nobody; every file of its own size.
    const std::string tree = home.Path() + "/tree";
    fs::create_directories(tree + "/docs");
    fs::create_directories(tree + "/pictures");
    for (int i = 1; i <= 20; ++i) {
        char name[16];
        snprintf(name, sizeof name, "f%02d.%s", i, i <= 10 ? "txt" : "jpg");
        const std::string path = tree + (i <= 10 ? "/docs/" : "/pictures/") + name;
        std::ofstream(path) << std::string(size_t(i) * 7, 'x');
        const uid_t owner = i <= 5 || (i >= 11 && i <= 14) ? 0 : i <= 8 ? 1 : 65534;
        ASSERT_EQ(lchown(path.c_str(), owner, owner), 0);
    }
    dsktest::SetInputs(window.get(), ZRK_DEFAULT_PROFILE, {tree});
    ZRK_ClsCommand* profile = nullptr;
    ASSERT_TRUE(window->GetClsUserConfig()->GetCommand(ZRK_DEFAULT_PROFILE, &profile));
    profile->SetShowUsers(1);
    const uint32_t runs = window->GetClsUserConfig()->GetTotalTasks();
    dsktest::AcceptClassifyDialog();
    window->GetClassifyAction()->trigger();
    ASSERT_TRUE(guitest::WaitFor([&] { return window->GetClsUserConfig()->GetTotalTasks() == runs + 1; }, 60000));
    ZRK_ClsResultsPane* pane = dsktest::ResultsPane(&*window);
    resultstest::WaitForCategories(pane);
    ASSERT_EQ(CountLeft(tree).owners.size(), 3u);

    ActOn(
        window.get(), {"f01.txt", "f02.txt", "f06.txt", "f07.txt", "f08.txt", "f09.txt"},
        [&] { window->DeleteFiles(); },
        [](QWidget* top) {
            auto* dialog = qobject_cast<ZRK_DeleteDlg*>(top);
            ASSERT_NE(dialog, nullptr) << "the delete dialog opened";
            guitest::Ok(dialog)->click();
        });
    const std::string moved = home.Path() + "/moved";
    fs::create_directories(moved);
    ActOn(
        window.get(), {"f11.jpg", "f15.jpg", "f16.jpg"}, [&] { window->MoveFiles(); },
        [moved](QWidget* top) {
            auto* dialog = qobject_cast<ZRK_CopyDlg*>(top);
            ASSERT_NE(dialog, nullptr) << "the copy dialog opened";
            dialog->GetDestination()->GetEntry()->setText(QString::fromStdString(moved));
            guitest::Ok(dialog)->click();
        });
    const Left left = CountLeft(tree);
    ASSERT_EQ(left.files, 11u) << "what the actions left on disk";
    ASSERT_EQ(left.owners.count("daemon"), 0u) << "every file of one owner went";
    EXPECT_EQ(pane->GetResultsModule()->GetTotalFiles(), left.files) << "the results as they stand";

    auto check = [&](const Facts& facts, bool listsFiles, const std::string& what) {
        SCOPED_TRACE(what);
        EXPECT_EQ(facts.files, std::to_string(left.files));
        std::map<std::string, std::pair<uint32_t, uint64_t>> owners;
        for (const auto& [name, figures] : facts.owners) {
            const auto there = left.owners.find(name);
            ASSERT_NE(there, left.owners.end()) << "an owner of no file left: " << name;
            EXPECT_EQ(figures.first, std::to_string(there->second.first)) << name;
            const uint64_t bytes = there->second.second;
            EXPECT_TRUE(figures.second == std::to_string(bytes) || figures.second == WPQ_ReportModel::FormatSize(bytes))
                << name << ": " << figures.second << " for " << bytes << " bytes";
            owners[name] = there->second;
        }
        EXPECT_EQ(owners, left.owners) << "every owner of the files left";
        std::vector<std::string> listed = facts.listed;
        std::sort(listed.begin(), listed.end());
        EXPECT_EQ(listed, listsFiles ? left.names : std::vector<std::string>()) << "the files listed";
    };

    // Every format of the save dialog (the whole report: the top level is shown).
    struct Format {
        uint32_t code;
        const char* kind;
    };
    const Format formats[] = {{0, "html"},  {11, "html"}, {6, "pdf"},   {10, "pdf"},    {15, "xlsx"},
                              {16, "xlsx"}, {1, "text"},  {12, "text"}, {2, "csv"},     {13, "csv"},
                              {5, "xml"},   {14, "xml"},  {3, "qzr"},   {4, "database"}};
    for (const Format& f : formats) {
        for (const std::string& source : f.code == 4 ? sources : std::vector<std::string>{""}) {
            const std::string title = "After an action " + std::to_string(getpid()) + " " + std::to_string(f.code) +
                                      " " + std::to_string(source.size());
            const std::string database =
                source.empty() ? "Driver=SQLite3;Database=" + home.Path() + "/saved.db" : source;
            window->GetClsUserConfig()->SetEnableOdbc(1);
            window->GetClsUserConfig()->SetOdbcDataSource(database.c_str());
            const std::string path =
                home.Path() + "/saved" + std::to_string(f.code) + "." + WPQ_ReportWriter::GetFileExtension(f.code);
            guitest::WhenOpened([&](QWidget* top) {
                auto* dialog = qobject_cast<ZRK_SaveReportDlg*>(top);
                ASSERT_NE(dialog, nullptr) << "the save dialog opened";
                QComboBox* box = dialog->GetFormatBox();
                box->setCurrentIndex(box->findData(f.code));
                ASSERT_EQ(box->currentData().toUInt(), f.code);
                if (dialog->GetPathEdit()->isEnabled())
                    dialog->GetPathEdit()->GetEntry()->setText(QString::fromStdString(path));
                dialog->GetTitleEdit()->setText(QString::fromStdString(title));
                dialog->GetLevelsBox()->setValue(dialog->GetLevelsBox()->maximum());
                dialog->GetFilesBox()->setValue(dialog->GetFilesBox()->maximum());
                resultstest::CloseProgressWhenDone();
                guitest::Ok(dialog)->click();
            });
            // A box the save opens is answered and named with the failures
            // it explains (a save that failed shows why in one).
            guitest::PromptRecorder said(QMessageBox::Ok);
            window->SaveReport();
            ASSERT_TRUE(guitest::WaitFor([] { return !QApplication::activeModalWidget(); }, 30000));
            SCOPED_TRACE("the save's boxes: " + said.Texts().join(" | ").toStdString());
            const bool summary = WPQ_ReportWriter::IsSummaryFormat(f.code);
            if (f.code == 4)
                check(ReadDatabase(database, title), true, source.empty() ? "SQLite" : "PostgreSQL");
            else if (f.code == 3)
                check(ReadNative(path), true, path);
            else
                check(ReadSaved(f.kind, path), !summary, path);
        }
    }
}

// The report database's dialog with the reports of two runs, as a user sees
// it (the load's progress dialog is taken by the cancelled load above).
TEST(Screens, ReportsDatabaseDialog)
{
    dsktest::Home home;
    auto window = dsktest::Start({});
    const std::string tree = dsktest::MakeTree("shown", 30, 3);
    RunSaving(window.get(), tree, 4, "");
    RunSaving(window.get(), tree, 4, "");
    guitest::PromptRecorder recorder(QMessageBox::Ok);
    OpenReport(QString(), nullptr, "vandrag_reports_database");
    window->OpenReportDatabase();
    ASSERT_TRUE(guitest::WaitFor([] { return !QApplication::activeModalWidget(); }, 20000));
    EXPECT_EQ(window->GetManager()->GetTotalFiles(), 30u);
}
