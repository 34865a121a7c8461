// Many vandra programs on one report database, on the embedded SQLite and on
// PostgreSQL: pruning keeps other hosts' reports and deletes each report
// once, a command that saves its report after every run does so from
// vandra -execute, and a server with no free connection is waited for and
// then named; and a command of the server (the real vandras) set to save
// its report does so after each of its runs.
#include "VandraRun.h"
#include "VandraServerKit.h"
#include "ZRK_SqlStatement.h"
#include "sql/ZRK_SqlManager.h"

#include <future>

namespace fs = std::filesystem;

namespace
{

// A report database of a test: the connection string (empty: the embedded
// database of the home) and a name that keeps parallel test programs apart
// on a shared server.
struct Backend {
    std::string name, source;
};

std::vector<Backend> Backends()
{
    std::vector<Backend> backends = {{"embedded SQLite", ""}};
    if (const char* pg = getenv("VANDRA_TEST_PG")) backends.push_back({"PostgreSQL", pg});
    return backends;
}

void UseDatabase(const std::string& home, const std::string& source)
{
    if (source.empty()) return;
    VandraEditUserConfig(home, [&](ZRK_ClsConfigUser& user) {
        user.SetEnableOdbc(1);
        user.SetOdbcDataSource(source.c_str());
    });
}

// The titles of host's reports of label, oldest run first (one line each).
std::string Titles(const std::string& home, const std::string& source, const std::string& host,
                   const std::string& label)
{
    std::string connect = source.empty() ? "Driver=SQLite3;Database=" + home + "/reports.db" : source;
    ZRK_SqlManager db(nullptr, nullptr, nullptr);
    char err[1024] = "";
    EXPECT_TRUE(db.Connect(connect.c_str(), nullptr, nullptr, err, sizeof err)) << err;
    ZRK_SqlStatement st(&db);
    std::string out, title;
    EXPECT_TRUE(st.Prepare("SELECT report_title FROM \"VandraReports\" WHERE host_name = ? AND label = ? "
                           "ORDER BY abs_time") &&
                st.BindText(1, host) && st.BindText(2, label) && st.Execute())
        << db.GetLastError();
    while (st.Fetch() && st.GetText(1, title))
        out += title + "\n";
    return out;
}

// The number in "N - old database report(s) deleted.", else 0.
int Deleted(const std::string& out)
{
    size_t at = out.find(" - old database report");
    if (at == std::string::npos) return 0;
    size_t start = out.rfind('\n', at);
    return std::stoi(out.substr(start == std::string::npos ? 0 : start + 1, at));
}

class VandraDatabase : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_root = VandraScratch("db");
        m_tree = m_root + "/in";
        VandraMakeTree(m_tree);
        m_tag = std::to_string(getpid());
    }
    void TearDown() override { fs::remove_all(m_root); }

    VandraResult Save(const std::string& home, const std::string& host, const std::string& label,
                      const std::string& title, const char* keep = nullptr)
    {
        std::vector<std::string> args = {"-classify", "-dir", m_tree,   "-no_results", "-save_to_database",
                                         "-host",     host,   "-label", label,         "-title",
                                         title};
        if (keep) args.insert(args.end(), {"-max_database_reports", keep});
        return RunVandra(args, home);
    }
    std::string m_root, m_tree, m_tag;
};

} // namespace

// -max_database_reports on host c counts and deletes c's reports of that
// label only: hosts a and b, and c's other label, stay whole.
TEST_F(VandraDatabase, PruningByOneHostLeavesTheOthersWhole)
{
    for (const Backend& backend : Backends()) {
        SCOPED_TRACE(backend.name);
        std::string home = VandraScratch("prune");
        UseDatabase(home, backend.source);
        std::string a = "a-" + m_tag, b = "b-" + m_tag, c = "c-" + m_tag, label = "nightly";
        for (const std::string& host : {a, b})
            for (const char* title : {"1", "2"})
                ASSERT_EQ(Save(home, host, label, title).code, 0);
        ASSERT_EQ(Save(home, c, "weekly", "w").code, 0);
        int deleted = 0;
        for (const char* title : {"1", "2", "3", "4"}) {
            VandraResult r = Save(home, c, label, title, "2");
            ASSERT_EQ(r.code, 0) << r.out;
            deleted += Deleted(r.out);
        }
        EXPECT_EQ(deleted, 2);
        EXPECT_EQ(Titles(home, backend.source, a, label), "1\n2\n");
        EXPECT_EQ(Titles(home, backend.source, b, label), "1\n2\n");
        EXPECT_EQ(Titles(home, backend.source, c, "weekly"), "w\n");
        EXPECT_EQ(Titles(home, backend.source, c, label), "3\n4\n");
        fs::remove_all(home);
    }
}

// Eight hosts save and prune at the same moments: each keeps exactly its
// newest two, every save finds its report there when its prune is done, and
// the deletions the programs claim add up to the reports that went.
TEST_F(VandraDatabase, EightHostsPruningAtOnceKeepTheNewestOfEach)
{
    for (const Backend& backend : Backends()) {
        SCOPED_TRACE(backend.name);
        std::string home = VandraScratch("eight");
        UseDatabase(home, backend.source);
        const int hosts = 8, saves = 3;
        std::vector<std::future<std::pair<int, std::string>>> writers;
        for (int h = 0; h < hosts; ++h)
            writers.push_back(std::async(std::launch::async, [&, h] {
                int deleted = 0;
                std::string failures;
                std::string host = "host" + std::to_string(h) + "-" + m_tag;
                for (int s = 0; s < saves; ++s) {
                    std::string title = std::to_string(s);
                    VandraResult r = Save(home, host, "fleet", title, "2");
                    if (r.code != 0) failures += r.out;
                    deleted += Deleted(r.out);
                    // The report just saved is there after its own prune.
                    if (Titles(home, backend.source, host, "fleet").find(title + "\n") == std::string::npos)
                        failures += host + ": save " + title + " is gone\n";
                }
                return std::make_pair(deleted, failures);
            }));
        int deleted = 0;
        for (auto& w : writers) {
            auto [count, failures] = w.get();
            EXPECT_EQ(failures, "");
            deleted += count;
        }
        EXPECT_EQ(deleted, hosts * (saves - 2));
        for (int h = 0; h < hosts; ++h)
            EXPECT_EQ(Titles(home, backend.source, "host" + std::to_string(h) + "-" + m_tag, "fleet"), "1\n2\n");
        fs::remove_all(home);
    }
}

namespace
{

// A command of the home's configuration on the tree that saves its report
// after every run in format into file.
void AddSavingCommand(const std::string& home, const char* name, const std::string& tree, uint32_t format,
                      const std::string& file, const char* host = "")
{
    VandraEditUserConfig(home, [&](ZRK_ClsConfigUser& user) {
        uint32_t id = 0;
        ZRK_ClsCommand* command = nullptr;
        ASSERT_TRUE(user.GetCommandList()->AddCommand(name, &id));
        ASSERT_TRUE(user.GetCommandList()->GetCommand(id, &command));
        command->AddInputDir(tree.c_str());
        command->SetSaveReport(1);
        command->SetSaveReportFormat(format);
        ASSERT_TRUE(command->SetSaveReportFile(file.c_str()));
        ASSERT_TRUE(command->SetHostName(host));
    });
}

} // namespace

// vandra -execute honours the command's "save the report after every run":
// each run is in the database (its host the command's host name) or in the
// file; a save that fails says why and fails the run.
TEST_F(VandraDatabase, ACommandThatSavesItsReportSavesEveryRun)
{
    for (const Backend& backend : Backends()) {
        SCOPED_TRACE(backend.name);
        std::string home = VandraScratch("exec");
        UseDatabase(home, backend.source);
        std::string host = "files-" + m_tag;
        AddSavingCommand(home, "Nightly", m_tree, 4, "", host.c_str());
        for (int run = 0; run < 2; ++run) {
            VandraResult r = RunVandra({"-execute", "Nightly"}, home);
            ASSERT_EQ(r.code, 0) << r.out;
            EXPECT_NE(r.out.find("File Classification Report Saved To:\n\nthe SQL database (report "),
                      std::string::npos)
                << r.out;
        }
        // Both runs, each under the command's host name and its report title,
        // labelled by the command.
        EXPECT_EQ(Titles(home, backend.source, host, "Nightly"),
                  "File Classification Report\nFile Classification Report\n");
        fs::remove_all(home);
    }
    std::string home = VandraScratch("exec-file");
    std::string file = m_root + "/nightly report.html";
    AddSavingCommand(home, "To File", m_tree, 0, file);
    VandraResult r = RunVandra({"-execute", "To", "File", "-no_results"}, home);
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("File Classification Report Saved To:\n\n" + file + "\n"), std::string::npos) << r.out;
    EXPECT_NE(VandraRead(file).find("<html"), std::string::npos);

    UseDatabase(home, "Driver=NoSuchDriver;Database=none");
    AddSavingCommand(home, "Broken", m_tree, 4, "");
    r = RunVandra({"-execute", "Broken"}, home);
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_NE(r.out.find("File Classification Results:"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("The command's report was not saved: Unable to connect to the specified ODBC data source."),
              std::string::npos)
        << r.out;
    fs::remove_all(home);
}

// A server that has no connection left (VANDRA_TEST_PG_FULL: a throwaway
// PostgreSQL with a small max_connections): a writer waits and tries again
// while one frees, and gives up after VANDRA_DB_CONNECT_WAIT seconds with
// exit code 1 and the server's reason, its classification printed.
TEST_F(VandraDatabase, AFullServerIsWaitedForThenNamed)
{
    const char* full = getenv("VANDRA_TEST_PG_FULL");
    if (!full)
        GTEST_SKIP() << "VANDRA_TEST_PG_FULL is not set: start scripts/pg-test-server.sh with a small "
                        "max_connections to run it";
    std::string home = VandraScratch("full");
    UseDatabase(home, full);
    // This process takes every connection there is, asking once each.
    setenv("VANDRA_DB_CONNECT_WAIT", "0", 1);
    std::vector<std::unique_ptr<ZRK_SqlInterface>> held;
    std::string refusal;
    for (int i = 0; i < 64 && refusal.empty(); ++i) {
        auto connection = std::make_unique<ZRK_SqlInterface>();
        char err[1024] = "";
        if (connection->Connect(full, nullptr, nullptr, err, sizeof err))
            held.push_back(std::move(connection));
        else
            refusal = err;
    }
    unsetenv("VANDRA_DB_CONNECT_WAIT");
    ASSERT_TRUE(ZRK_SqlInterface::IsConnectionLimit(refusal.c_str())) << refusal;

    auto start = std::chrono::steady_clock::now();
    VandraResult r = RunVandra({"-classify", "-dir", m_tree, "-save_to_database"}, home, {"VANDRA_DB_CONNECT_WAIT=2"});
    double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_GE(waited, 2.0);
    EXPECT_NE(r.out.find("File Classification Results:"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Unable to connect to the specified ODBC data source."), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("the database server has no free connection ("), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("too many clients"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("gave up after 2 s"), std::string::npos) << r.out;

    // A connection that frees while a writer waits lets it save.
    bool freed = false;
    r = RunVandra({"-classify", "-dir", m_tree, "-no_results", "-save_to_database", "-label", "full-" + m_tag}, home,
                  {"VANDRA_DB_CONNECT_WAIT=60"}, {}, {}, [&](const std::string& out) {
                      if (freed || out.find("trying again") == std::string::npos) return;
                      freed = true;
                      held.pop_back();
                  });
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("The database server has no free connection: trying again for up to 60 s"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("\nExport Successfully Completed.\n"), std::string::npos) << r.out;
    fs::remove_all(home);
}

namespace
{

class VandraServerSaves : public VandraServerTest
{
  protected:
    void CommandsSaveTheirReports(const std::string& source);
};

} // namespace

// The server's commands: one saving into the database (its host name set),
// one into a file of the reports folder, one into a file elsewhere.
void VandraServerSaves::CommandsSaveTheirReports(const std::string& source)
{
    std::string tree = Tree("saved", 30);
    std::string host = "srv-" + std::to_string(getpid());
    std::string outside = m_server.Base() + "/outside.html";
    StartServer([&](WPQ_Config&, ZRK_ClsConfigUser& user) {
        user.SetEnableOdbc(1);
        user.SetOdbcDataSource(source.c_str());
        struct Saving {
            const char* name;
            uint32_t format;
            std::string file;
        } commands[] = {{"To Database", 4, ""}, {"To File", 0, "nightly.html"}, {"Elsewhere", 0, outside}};
        for (const Saving& s : commands) {
            ZRK_ClsCommand* command = nullptr;
            ASSERT_TRUE(user.GetCommand(vandratest::AddCommand(&user, s.name, tree), &command));
            command->SetSaveReport(1);
            command->SetSaveReportFormat(s.format);
            ASSERT_TRUE(command->SetSaveReportFile(s.file.c_str()));
            if (s.format == 4) {
                ASSERT_TRUE(command->SetHostName(host.c_str()));
            }
        }
    });
    for (int run = 0; run < 2; ++run) {
        VandraResult r = Local({"-server_execute_command", "To", "Database"});
        ASSERT_EQ(r.code, 0) << r.out;
    }
    // Each run is in the database once, under the command's host name,
    // labelled by the command.
    std::string titles = Titles("", source, host, "To Database");
    EXPECT_EQ(titles, "File Classification Report\nFile Classification Report\n") << m_server.Output();

    VandraResult r = Local({"-server_execute_command", "To", "File"});
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_NE(VandraRead(m_server.Home() + "/reports/nightly.html").find("<html"), std::string::npos);
    // The server writes only into its reports folder: the run shows the
    // refused save as an error, and the reason is logged.
    r = Local({"-server_execute_command", "Elsewhere"});
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_TRUE(Has(r, "Error.\n")) << r.out;
    EXPECT_FALSE(fs::exists(outside));
    r = Local({"-server_command_debug_status", "Elsewhere"});
    EXPECT_TRUE(Has(r, "Status              : 22\n")) << r.out; // completed with errors
    EXPECT_TRUE(Has(r, "ErrorCount          : 1\n")) << r.out;
    EXPECT_NE(m_server.Output().find("Elsewhere - the report could not be saved: the report file '" + outside +
                                     "' does not lie in the reports folder"),
              std::string::npos)
        << m_server.Output();
}

TEST_F(VandraServerSaves, CommandsThatSaveTheirReportsOnSqlite)
{
    CommandsSaveTheirReports("Driver=SQLite3;Database=" + m_server.Base() + "/fleet.db");
}

TEST_F(VandraServerSaves, CommandsThatSaveTheirReportsOnPostgresql)
{
    const char* pg = getenv("VANDRA_TEST_PG");
    if (!pg) GTEST_SKIP() << "VANDRA_TEST_PG is not set";
    CommandsSaveTheirReports(pg);
}
