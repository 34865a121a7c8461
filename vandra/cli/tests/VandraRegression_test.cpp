// The regression runs of the built vandra: "-test" on a generated tree (every
// plug-in, report format, the SQL database and several thread counts), its
// selection options, a plug-in that cannot be loaded, and "-server_test"
// through a real vandras.
#include "VandraServerKit.h"

#include <cctype>
#include <regex>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace
{

// The test lines of an output, "[NNN ]Test name ... Ok|Error[ --> result]",
// with the messages that the tests report on standard error (which may land
// inside a line) taken out.
std::vector<std::string> TestLines(const std::string& out)
{
    std::string text = out;
    for (const char* level : {"ERR 20", " W  20", " I  20"})
        for (size_t at; (at = text.find(level)) != std::string::npos;) {
            size_t end = text.find('\n', at);
            text.erase(at, end == std::string::npos ? std::string::npos : end - at + 1);
        }
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string row; std::getline(in, row);) {
        size_t name = row.size() > 4 && isdigit(row[0]) && isdigit(row[1]) && isdigit(row[2]) && row[3] == ' ' ? 4 : 0;
        if (row.compare(name, 5, "Test ") == 0 &&
            (row.find(" ... Ok") != std::string::npos || row.find(" ... Error") != std::string::npos))
            lines.push_back(row);
    }
    return lines;
}

bool LineIs(const std::string& line, const std::string& number, const std::string& name, const std::string& verdict)
{
    return line.rfind(number + " " + name + " ", 0) == 0 && line.find("... " + verdict) != std::string::npos;
}

class VandraRegression : public VandraServerTest
{
  protected:
    void SetUp() override
    {
        VandraServerTest::SetUp();
        m_root = VandraScratch("regr");
        m_files = VandraMakeTree(m_root + "/a") + VandraMakeTree(m_root + "/b");
    }
    void TearDown() override
    {
        fs::remove_all(m_root);
        VandraServerTest::TearDown();
    }
    std::string Dirs() const { return m_root + "/a;" + m_root + "/b"; }

    std::string m_root;
    int m_files = 0;
};

} // namespace

TEST_F(VandraRegression, TestRunsEveryPluginFormatDatabaseAndThreadCount)
{
    VandraResult r = RunVandra({"-test", Dirs(), "-test_database"}, m_home);
    ASSERT_EQ(r.code, 0) << r.out;
    std::vector<std::string> lines = TestLines(r.out);
    // Both directories were counted, then every test passed in order.
    ASSERT_FALSE(lines.empty()) << r.out;
    EXPECT_TRUE(LineIs(lines[0], "001", "Test File Scanner", "Ok --> Files: " + std::to_string(m_files))) << lines[0];
    EXPECT_TRUE(Has(r, "001 -------------------------------------------------------\n")) << r.out;
    const char* expected[] = {"Test Default File Classification Plugin ",
                              "Test Extension-Based Classification Plugin ",
                              "Test HTML Report ",
                              "Test Excel Summary ",
                              "Test QZR Report ",
                              "Test SQL Database ",
                              "Test Classify MT-2 Default Plugin ",
                              "Test Classify MT-4 Extensions Plugin "};
    size_t at = 0;
    for (const char* name : expected) {
        size_t found = r.out.find(name, at);
        ASSERT_NE(found, std::string::npos) << name << "\n" << r.out;
        at = found;
    }
    for (const std::string& line : lines)
        EXPECT_NE(line.find("... Ok"), std::string::npos) << line;
    EXPECT_EQ(lines.size(), 25u) << r.out;
    EXPECT_TRUE(Has(r, "Test SQL Database                            ... Ok --> Report Saved to the SQL Database\n"))
        << r.out;
    EXPECT_TRUE(Has(r, "... Ok --> Groups: ")) << r.out;
    // The database test took its report out again.
    EXPECT_EQ(VandraShell("sqlite3 '" + m_home + "/reports.db' \"SELECT COUNT(*) FROM VandraReports\""), "0\n");
}

TEST_F(VandraRegression, SelectionOptionsAndIterations)
{
    VandraResult r = RunVandra({"-test", Dirs(), "-single_test", "Test CSV Report"}, m_home);
    EXPECT_EQ(r.code, 0) << r.out;
    std::vector<std::string> lines = TestLines(r.out);
    ASSERT_EQ(lines.size(), 2u) << r.out;
    // A single test and the file scanner test before it are not numbered.
    EXPECT_EQ(lines[0].rfind("Test File Scanner    ", 0), 0u) << lines[0];
    // The report is named where it is: the private temporary folder.
    const char* tmp = getenv("TMPDIR");
    const std::string saved = std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/vandra-" +
                              std::to_string(geteuid()) + "/cls_test_report.csv";
    EXPECT_EQ(lines[1],
              std::string("Test CSV Report") + std::string(44 - 15, ' ') + " ... Ok --> CSV Report Saved To: " + saved);
    EXPECT_TRUE(fs::is_regular_file(saved)) << saved;
    // Without -test_database the database test passes without a database.
    r = RunVandra({"-test", Dirs(), "-single_test", "Test SQL Database"}, m_home);
    EXPECT_TRUE(Has(r, "... Ok --> SQL Database Test Disabled\n")) << r.out;

    r = RunVandra({"-test", Dirs(), "-stop_test", "Test Creation Date-Based Classification Plugin", "-i", "2"}, m_home);
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_TRUE(Has(r, "001 -------------------------------------------------------\n")) << r.out;
    EXPECT_TRUE(Has(r, "002 -------------------------------------------------------\n")) << r.out;
    EXPECT_FALSE(Has(r, "Test HTML Report")) << r.out;

    r = RunVandra({"-test", Dirs(), "-start_test", "No Such Test"}, m_home);
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_TRUE(Has(r, "Invalid start test name - No Such Test\n")) << r.out;
    EXPECT_EQ(TestLines(r.out).size(), 1u) << r.out;

    r = RunVandra({"-test", m_root + "/a;" + m_root + "/none"}, m_home);
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_TRUE(Has(r, m_root + "/none - Test directory does not exist.\n")) << r.out;
    EXPECT_TRUE(TestLines(r.out).empty()) << r.out;
}

// Two runs of one user at once share the command and report files of the
// private temporary folder: each still tests its own directories (the file
// counts differ, so reading the other's command file fails the totals).
TEST_F(VandraRegression, TwoRunsAtOnceEachTestTheirOwnDirectories)
{
    const std::string otherHome = VandraScratch("srv-cli");
    const std::string otherDir = m_root + "/c";
    int otherFiles = 0;
    for (const char* sub : {"/x", "/y", "/z"})
        otherFiles += VandraMakeTree(otherDir + sub);
    ASSERT_NE(otherFiles, m_files);
    VandraResult mine, other;
    std::thread first([&] { mine = RunVandra({"-test", Dirs(), "-stop_test", "Test XML Summary"}, m_home); });
    std::thread second([&] { other = RunVandra({"-test", otherDir, "-stop_test", "Test XML Summary"}, otherHome); });
    first.join();
    second.join();
    fs::remove_all(otherHome);
    EXPECT_EQ(mine.code, 0) << mine.out;
    EXPECT_EQ(other.code, 0) << other.out;
    EXPECT_TRUE(Has(mine, "Ok --> Files: " + std::to_string(m_files) + ",")) << mine.out;
    EXPECT_TRUE(Has(other, "Ok --> Files: " + std::to_string(otherFiles) + ",")) << other.out;
    EXPECT_EQ(TestLines(mine.out).size(), 15u) << mine.out;
    EXPECT_EQ(TestLines(other.out).size(), 15u) << other.out;
}

// A plug-in that the configuration's plug-in folder offers but the engine
// cannot load fails its test, which ends the run.
TEST_F(VandraRegression, ABrokenPluginFailsWithError)
{
    const std::string modules = m_root + "/modules";
    VandraWrite(modules + "/broken.vcm", "module Broken Test Plugin\nmode manual\ngroup G\n  class C\n"
                                         "    extensions txt\n  end\nend\n");
    {
        vandratest::HomeScope scope(m_home);
        WPQ_Config config;
        ASSERT_TRUE(config.Init("vandrag") && config.LoadConfig());
        config.SetPluginsDir(modules.c_str());
        ASSERT_TRUE(config.SaveConfig());
    }
    VandraResult r = RunVandra({"-test", Dirs()}, m_home);
    EXPECT_EQ(r.code, 1) << r.out;
    std::vector<std::string> lines = TestLines(r.out);
    ASSERT_EQ(lines.size(), 2u) << r.out;
    EXPECT_TRUE(LineIs(lines[1], "002", "Test Broken Test Plugin", "Error")) << lines[1];
}

TEST_F(VandraRegression, ServerTestRunsThroughTheServer)
{
    StartServer();
    // The server's store before: one report of a command of its own.
    ASSERT_EQ(Local({"-server_add_command", "Own", "-dir", m_root + "/a"}).code, 0);
    ASSERT_EQ(Local({"-server_execute_command", "Own"}).code, 0);
    const std::string exported = m_root + "/exported";
    auto storeReports = [&]() {
        fs::remove_all(exported);
        fs::create_directories(exported);
        VandraResult e = Local({"-server_export_reports", "-reports_dir", exported});
        EXPECT_EQ(e.code, 0) << e.out;
        return std::distance(fs::directory_iterator(exported), fs::directory_iterator());
    };
    ASSERT_EQ(storeReports(), 1);
    // The runs the manual page says a pass adds to the server's input
    // statistics.
    auto tasks = [&]() {
        VandraResult stats = Local({"-server_show_input_stats"});
        std::smatch match;
        return std::regex_search(stats.out, match, std::regex("Tasks: (\\d+),")) ? std::stoi(match[1]) : -1;
    };
    const std::string page = VandraRead(std::string(VANDRA_TEST_SOURCE_DIR) + "/packaging/man/vandra.h2m");
    const std::string entry = page.substr(page.find(".BI \\-server_test"));
    const std::string paragraph = entry.substr(0, entry.find(".TP"));
    std::smatch said;
    ASSERT_TRUE(std::regex_search(paragraph, said, std::regex("\\((\\d+)\\s+in a pass")))
        << "the manual page does not say what -server_test changes on the server";
    const int before = tasks();
    VandraResult r = Local({"-server_test", Dirs(), "-debug", "2"});
    ASSERT_EQ(r.code, 0) << r.out;
    std::vector<std::string> lines = TestLines(r.out);
    ASSERT_EQ(lines.size(), 16u) << r.out;
    EXPECT_TRUE(LineIs(lines[1], "002", "Test Classify", "Ok --> Files: " + std::to_string(m_files))) << lines[1];
    EXPECT_TRUE(LineIs(lines[14], "015", "Test QZR Report", "Ok")) << lines[14];
    EXPECT_TRUE(LineIs(lines[15], "016", "Test SQL Database", "Ok --> SQL Database Test Disabled")) << lines[15];
    // Each report file is named where it really is.
    const size_t at = lines[2].find("Saved To: ");
    ASSERT_NE(at, std::string::npos) << lines[2];
    const std::string saved = lines[2].substr(at + 10);
    EXPECT_EQ(saved.front(), '/') << lines[2];
    EXPECT_TRUE(fs::is_regular_file(saved)) << saved;
    // Every test command was deleted again, and every report its runs filed:
    // the store holds what it held.
    EXPECT_FALSE(Has(Local({"-server_show_commands"}), "Vandra Test Command")) << r.out;
    EXPECT_EQ(storeReports(), 1);
    EXPECT_EQ(tasks() - before, std::stoi(said[1])) << "the runs -server_test adds, as the manual page says";

    // A command of the test command's name on the server stops the first
    // classifying test.
    ASSERT_EQ(Local({"-server_add_command", "Vandra", "Test", "Command", "-dir", m_root}).code, 0);
    r = Local({"-server_test", Dirs()});
    EXPECT_EQ(r.code, 1) << r.out;
    lines = TestLines(r.out);
    ASSERT_EQ(lines.size(), 2u) << r.out;
    EXPECT_TRUE(LineIs(lines[1], "002", "Test Classify", "Error")) << lines[1];
    EXPECT_TRUE(Has(r, "Vandra Test Command - test command already exists")) << r.out;

    // No server: the run fails before any test.
    EXPECT_EQ(m_server.Stop(), 0);
    r = Local({"-server_test", Dirs()});
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_TRUE(TestLines(r.out).empty()) << r.out;
}
