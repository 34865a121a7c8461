// The reports of the window's runs: a profile that saves its report after
// every run has it written when the run ends, into the report database (the
// embedded SQLite database of the user's data folder when no data source is
// configured) or into a file, as the server's and the command line's runs
// do; such reports loaded back from a ".qzr" file and from the database
// give the run's totals; a database load runs behind a progress dialog that
// cancels it.
#include "DskTestKit.h"
#include "ZRK_ClsControlPanel.h"
#include "widgets/ZRK_StatusList.h"

#include "ZRK_SqlStatement.h"
#include "commands/ZRK_ClsCommand.h"
#include "dialogs/ZRK_ProgressDlg.h"
#include "dialogs/ZRK_SqlReportsDlg.h"
#include "report/ZRK_ClsReport.h"
#include "sql/ZRK_SqlManager.h"

#include "results/ZRK_ClsView.h"

#include <QApplication>
#include <QPushButton>
#include <QTreeWidget>

#include <filesystem>
#include <fstream>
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
