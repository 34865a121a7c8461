// Local classification runs end to end: the results table, every file action,
// batch runs, command files and the unknown-extensions export.
#include "VandraRun.h"
#include "commands/ZRK_ClsCommand.h"

#include <pugixml.hpp>

namespace fs = std::filesystem;

namespace
{

class VandraClassify : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_home = VandraScratch("home");
        m_root = VandraScratch("run");
        m_tree = m_root + "/in";
        m_files = VandraMakeTree(m_tree);
    }
    void TearDown() override
    {
        fs::remove_all(m_home);
        fs::remove_all(m_root);
    }
    std::string m_home, m_root, m_tree;
    int m_files = 0;
};

} // namespace

TEST_F(VandraClassify, ResultsTableCountsEveryFile)
{
    VandraResult r = RunVandra({"-classify", "-dir", m_tree, "-perf", "low", "-scanners", "0", "-show_users"}, m_home);
    ASSERT_EQ(r.code, 0) << r.out;
    size_t table = r.out.find("\nFile Classification Results:\n\n");
    ASSERT_NE(table, std::string::npos) << r.out;
    // The group lines add up to the files of the tree.
    int total = 0;
    std::istringstream lines(r.out.substr(table));
    for (std::string line; std::getline(lines, line);) {
        size_t dash = line.find(" - ");
        if (line.size() < 47 || dash != 44) continue;
        total += std::stoi(line.substr(47));
        EXPECT_NE(line.find(" %"), std::string::npos) << line;
    }
    EXPECT_EQ(total, m_files) << r.out;

    VandraResult quiet = RunVandra({"-classify", "-dir", m_tree, "-no_results"}, m_home);
    EXPECT_EQ(quiet.code, 0);
    EXPECT_EQ(quiet.out.find("File Classification Results"), std::string::npos);
    // The run's status is read every few ms, but a log still gets a status
    // line only every 10 s: none for a short run.
    EXPECT_EQ(quiet.out.find("Total Files "), std::string::npos) << quiet.out;
}

TEST_F(VandraClassify, EveryActionKind)
{
    struct Case {
        const char* option;
        void (*check)(const std::string& tree, const std::string& out, int files);
    };
    const Case cases[] = {
        {"link",
         [](const std::string& tree, const std::string& out, int files) {
             EXPECT_EQ(VandraCountFiles(out, true), files);
             EXPECT_EQ(VandraCountFiles(tree), files);
         }},
        {"copy",
         [](const std::string& tree, const std::string& out, int files) {
             EXPECT_EQ(VandraCountFiles(out), files);
             EXPECT_EQ(VandraCountFiles(tree), files);
         }},
        {"move",
         [](const std::string& tree, const std::string& out, int files) {
             EXPECT_EQ(VandraCountFiles(out), files);
             EXPECT_EQ(VandraCountFiles(tree), 0);
         }},
        {"move_and_link",
         [](const std::string& tree, const std::string& out, int files) {
             EXPECT_EQ(VandraCountFiles(out), files);
             EXPECT_EQ(VandraCountFiles(tree, true), files);
         }},
        {"compressed_copy",
         [](const std::string& tree, const std::string& out, int files) {
             EXPECT_EQ(VandraCountFiles(tree), files);
             int status = 0;
             std::string list = VandraShell("unzip -Z1 '" + out + "/all.zip'", &status);
             EXPECT_EQ(status, 0) << list;
             EXPECT_EQ(std::count(list.begin(), list.end(), '\n'), files) << list;
         }},
        {"compressed_move",
         [](const std::string& tree, const std::string& out, int files) {
             EXPECT_EQ(VandraCountFiles(tree), 0);
             int status = 0;
             VandraShell("unzip -t '" + out + "/all.zip'", &status);
             EXPECT_EQ(status, 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        std::string base = m_root + "/" + c.option;
        std::string tree = base + "/in", out = base + "/out";
        int files = VandraMakeTree(tree);
        bool zip = std::string(c.option).rfind("compressed", 0) == 0;
        if (zip) fs::create_directories(out);
        std::string target = zip ? out + "/all.zip" : out;
        VandraResult r = RunVandra(
            {"-" + std::string(c.option), "-dir", tree, "-output", target, "-save_html_report", base + "/never.html"},
            m_home);
        EXPECT_EQ(r.code, 0) << r.out;
        // A file action prints no results table and saves no report.
        EXPECT_EQ(r.out.find("File Classification Results"), std::string::npos) << r.out;
        EXPECT_FALSE(fs::exists(base + "/never.html"));
        c.check(tree, out, files);
    }
}

TEST_F(VandraClassify, CustomCommandGetsEveryFileWithoutAShell)
{
    std::string recorder = m_root + "/rec.sh";
    VandraWrite(recorder, "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + m_root + "/args'\n");
    chmod(recorder.c_str(), 0755);
    VandraResult r = RunVandra({"-classify_command", recorder, "-dir", m_tree}, m_home);
    EXPECT_EQ(r.code, 0) << r.out;
    std::string args = VandraRead(m_root + "/args");
    EXPECT_NE(args.find(m_tree + "/odd/<&\"x'>.zzq"), std::string::npos) << args;
    EXPECT_NE(args.find(m_tree + "/docs/deep/plan.txt"), std::string::npos) << args;
}

TEST_F(VandraClassify, BatchRunsSaveOneReportPerInput)
{
    std::string second = m_root + "/second";
    VandraMakeTree(second);
    std::string reports = m_root + "/reports";
    fs::create_directories(reports);
    VandraResult r = RunVandra({"-classify", "-batch", "-dir", m_tree, second, "-save_csv_report", reports}, m_home);
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("Processing Directory: " + m_tree + "\n"), std::string::npos);
    EXPECT_NE(r.out.find("Processing Directory: " + second + "\n"), std::string::npos);
    int csv = 0;
    for (auto& e : fs::directory_iterator(reports))
        csv += e.path().extension() == ".csv";
    EXPECT_EQ(csv, 2);

    // A failing input stops the batch before the inputs after it.
    VandraResult stop =
        RunVandra({"-classify", "-batch", "-dir", m_tree, m_root + "/missing", second, "-no_results"}, m_home);
    EXPECT_EQ(stop.code, 1) << stop.out;
    EXPECT_EQ(stop.out.find("Processing Directory: " + second), std::string::npos) << stop.out;
}

TEST_F(VandraClassify, ExecutesACommandFileAndTheStoredProfile)
{
    // A command file with its own input and a link action; -dir replaces the input.
    ZRK_ClsCommand command;
    command.SetName("From File");
    command.AddInputDir("/nonexistent/input");
    command.SetProcessMode(ZRK_PROCESS_LINK);
    command.SetActionValue((m_root + "/links").c_str());
    std::string file = m_root + "/command.xml";
    ASSERT_EQ(command.ExportXml(nullptr, file.c_str()), 1);
    VandraResult r = RunVandra({"-execute", file, "-dir", m_tree}, m_home);
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(VandraCountFiles(m_root + "/links", true), m_files);

    // The stored profile with -dir classifies that folder.
    VandraResult p = RunVandra({"-execute", "Default Profile", "-dir", m_tree}, m_home);
    EXPECT_EQ(p.code, 0) << p.out;
    EXPECT_NE(p.out.find("File Classification Results"), std::string::npos);
}

TEST_F(VandraClassify, UnknownExtensionsExportIsWellFormed)
{
    std::string file = m_root + "/unknown.xml";
    VandraResult r = RunVandra({"-classify", "-dir", m_tree, "-exp_uns", file}, m_home);
    EXPECT_EQ(r.code, 0) << r.out;
    if (r.out.find("Unable to access 'Unknown Files' class group") != std::string::npos)
        GTEST_SKIP() << "the plug-in has no unknown-files group";
    pugi::xml_document doc;
    std::string text = "<classes>" + VandraRead(file) + "</classes>";
    ASSERT_TRUE(doc.load_string(text.c_str())) << text;
    std::string rules;
    for (pugi::xml_node c : doc.child("classes").children("class"))
        rules += c.child_value("rule") + std::string("\n");
    EXPECT_NE(rules.find("EXTENSION = ZZQ"), std::string::npos) << text;
}
