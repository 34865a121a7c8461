// The reports of the window's runs: a profile that saves its report after
// every run has it written when the run ends, into the report database (the
// embedded SQLite database of the user's data folder when no data source is
// configured) or into a file, as the server's and the command line's runs
// do.
#include "DskTestKit.h"

#include "ZRK_SqlStatement.h"
#include "commands/ZRK_ClsCommand.h"
#include "sql/ZRK_SqlManager.h"

#include <filesystem>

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
    EXPECT_EQ(window->GetManager()->GetTotalFiles(), 40u);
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
