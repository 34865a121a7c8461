// The program's start-up, option table and the exit codes of bad command lines.
#include "VandraRun.h"
#include "ZRK_VandraOptions.h"

#include <regex>

namespace
{

class VandraCommandLine : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        s_home = VandraScratch("home");
        s_tree = VandraScratch("tree");
        VandraMakeTree(s_tree);
    }
    static void TearDownTestSuite()
    {
        std::filesystem::remove_all(s_home);
        std::filesystem::remove_all(s_tree);
    }
    static std::string s_home, s_tree;
};
std::string VandraCommandLine::s_home, VandraCommandLine::s_tree;

// Why a text that shows how to write options (the help, a hint in a message)
// writes one the program would refuse; empty when every option it writes is
// in the option table and takes a value exactly where the text shows one (a
// "<...>", "[ ... ]", "..." or an upper-case word such as PATH after it).
std::string MisWrittenOptions(const std::string& text)
{
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;)
        words.push_back(word);
    const std::regex option("^[(\\[]?-([A-Za-z_][A-Za-z_0-9]*)[),]*$");
    const std::regex placeholder("^(<.*|\\.\\.\\.|[A-Z]+[),]*)$");
    std::string wrong;
    for (size_t i = 0; i < words.size(); ++i) {
        std::smatch match;
        if (!std::regex_match(words[i], match, option)) continue;
        const std::string name = match[1];
        const std::string next = i + 1 < words.size() ? words[i + 1] : "";
        const bool value =
            std::regex_match(next, placeholder) || (next == "[" && i + 2 < words.size() && words[i + 2][0] != '-');
        const ZRK_VandraOptions::Option* known = ZRK_VandraOptions::Find(name.c_str());
        if (!known)
            wrong += "-" + name + " is no option; ";
        else if (known->kind == ZRK_VandraOptions::kFlag && value && name != "dir")
            wrong += "-" + name + " takes no value but is shown with '" + next + "'; ";
        else if (known->kind != ZRK_VandraOptions::kFlag && !value)
            wrong += "-" + name + " takes a value but is shown without one; ";
    }
    return wrong;
}

} // namespace

TEST_F(VandraCommandLine, BannerHelpAndVersion)
{
    VandraResult v = RunVandra({"-v"}, s_home);
    EXPECT_EQ(v.code, 0) << v.out;
    EXPECT_EQ(v.out.rfind("\nVandra Version 11.9.16 (", 0), 0u) << v.out;
    EXPECT_EQ(v.out.find("Command Line Syntax"), std::string::npos);

    // The GNU spellings users type are the table's own options; neither
    // writes a configuration.
    const std::string fresh = VandraScratch("fresh-home");
    for (const char* word : {"-help", "--help", "-h"}) {
        SCOPED_TRACE(word);
        VandraResult help = RunVandra({word}, fresh);
        EXPECT_EQ(help.code, 0);
        EXPECT_NE(help.out.find("Command Line Syntax:"), std::string::npos);
        EXPECT_NE(help.out.find("\t-OWNER\t - Instructs to copy user/group information\n"), std::string::npos);
    }
    VandraResult version = RunVandra({"--version"}, fresh);
    EXPECT_EQ(version.code, 0) << version.out;
    EXPECT_EQ(version.out.rfind("\nVandra Version 11.9.16 (", 0), 0u) << version.out;
    EXPECT_EQ(version.out.find("Command Line Syntax"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_empty(fresh));
    std::filesystem::remove_all(fresh);
}

// Each row: the command line, the exit code and a text the output must hold.
TEST_F(VandraCommandLine, BadCommandLinesFailWithTheirMessage)
{
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string text;
    };
    const std::string tree = s_tree;
    const std::vector<Case> cases = {
        {{}, 1, "Invalid Command Line\n\n"},
        {{"-dir", tree}, 1, "Invalid Command Line"},
        {{"-command", "echo", "-dir", tree}, 1, "Invalid Command Line"},
        {{"-server_command_errors", "x"}, 1, "Invalid Command Line"},
        {{"stray"}, 1, "Command Line Syntax"},
        {{"-server_status", "-host", "127.0.0.1", "-port", "1", "-password", "x"},
         1,
         "\nCannot connect to Vandra Server @ 127.0.0.1:1\n"},
        {{"-test"}, 1, "Test directory is missing.\n"},
        {{"-test", tree + "/missing"}, 1, tree + "/missing - Test directory does not exist.\n"},
        {{"-server_test"}, 1, "Test directory is missing.\n"},
        {{"-classify"}, 1, "No input directories specified.\n"},
        {{"-link", "-dir", tree}, 1, "Output directory is missing.\n"},
        {{"-copy", "-dir", tree, "-output", ""}, 1, "Output directory is missing.\n"},
        {{"-classify_command", "-dir", tree}, 1, "Custom classification command is missing.\n"},
        {{"-classify", "-dir", tree, "-perf", "FAST"}, 1, "The specified performance mode is invalid.\n"},
        {{"-classify", "-dir", tree, "-scan_mode", "XX"}, 1, "The specified dir scan mode is invalid.\n"},
        {{"-classify", "-dir", tree, "-plugin", "No Such Plugin"}, 1, "Invalid plugin name - No Such Plugin\n"},
        {{"-classify", "-dir", tree + "/missing"},
         1,
         "Cannot access the input directories: " + tree + "/missing: No such file or directory\n"},
        {{"-classify", "-server", ""}, 1, "Please, specify the server host name or an IP address.\n"},
        {{"-classify", "-server", "host1;host2"}, 1, "No Accessible Network Shares Detected"},
        {{"-classify", "-network"}, 1, "No servers detected on the network.\n"},
        // A link asked for over the network is checked like a local one.
        {{"-link", "-server", "host1"}, 1, "Output directory is missing.\n"},
        {{"-execute"}, 1, "Profile name is missing.\n"},
        {{"-execute", "No Such Command"}, 1, "Invalid profile name - No Such Command\n"},
        {{"-execute", "No Such Command", "-server", "h"}, 1, "Invalid profile name - No Such Command\n"},
        {{"-validate_report"}, 1, "Please, specify the name of the report file to validate.\n"},
        {{"-validate_report", tree + "/none.qzr"},
         1,
         "The specified report file does not exist - " + tree + "/none.qzr\n"},
        {{"-show_report"}, 1, "Please, specify the name of the report file to show.\n"},
        // It only shows: a save option would write nothing, so it is refused with the file.
        {{"-show_report", tree + "/docs/notes.txt", "-save_html_report", tree + "/out.html"},
         1,
         "Invalid Command Line - -save_html_report " + tree +
             "/out.html: not written: -show_report only shows a report"},
        {{"-delete_database_reports"}, 1, "Please, specify a report host name, report label or report title.\n"},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& a : c.args)
            line += a + " ";
        SCOPED_TRACE(line);
        VandraResult r = RunVandra(c.args, s_home);
        EXPECT_EQ(r.code, c.code) << r.out;
        EXPECT_NE(r.out.find(c.text), std::string::npos) << r.out;
    }
}

TEST_F(VandraCommandLine, FirstTableOptionWins)
{
    // help comes before v.
    VandraResult h = RunVandra({"-v", "-help"}, s_home);
    EXPECT_EQ(h.code, 0) << h.out;
    EXPECT_NE(h.out.find("Command Line Syntax"), std::string::npos);
}

// The words after an option up to the next option are its value, joined by
// blanks: the default profile's name and a title of two words.
TEST_F(VandraCommandLine, OptionValuesOfSeveralWords)
{
    VandraResult r = RunVandra({"-execute", "Default", "Profile", "-dir", s_tree, "-no_results"}, s_home);
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("ProcessedFiles              : 10\n"), std::string::npos) << r.out;
    r = RunVandra({"-execute", "Default"}, s_home);
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_NE(r.out.find("Invalid profile name - Default\n"), std::string::npos) << r.out;

    const std::string summary = s_home + "/summary.txt";
    r = RunVandra({"-classify", "-dir", s_tree, "-title", "My", "Report", "-save_text_summary", summary, "-no_results"},
                  s_home);
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(VandraRead(summary).find("My Report"), std::string::npos) << VandraRead(summary);
}

// Options the program would drop or misread are refused with the option and
// the reason before anything runs (no scan, no report, no database).
TEST_F(VandraCommandLine, OptionsItCannotHonourAreRefusedUpFront)
{
    struct Case {
        std::vector<std::string> args;
        std::string text;
    };
    const std::string tree = s_tree;
    const std::string title300(300, 't'), title4095(4095, 't');
    const std::vector<Case> cases = {
        {{"-classify", "-dir", tree, "-titel", "x"}, "-titel: unknown option"},
        {{"-classify", "-dir", tree, "-plugn", "x"}, "-plugn: unknown option"},
        {{"-classify", "-dir", tree, "-save_reports", "x"}, "-save_reports: unknown option"},
        {{"-classify", "-dir", tree, "-streams", "abc"}, "-streams: 'abc' is not a whole number"},
        // A negative number is shown as given (the parser took it for an option).
        {{"-classify", "-dir", tree, "-scanners", "-5"}, "-scanners: '-5' is not a whole number from 1 to 16"},
        {{"-classify", "-dir", tree, "-levels"}, "-levels: '' is not a whole number"},
        {{"-classify", "-dir", tree, "-levels", "3x"}, "-levels: '3x' is not a whole number"},
        {{"-classify", "-dir", tree, "-scanners", "99"}, "-scanners: '99' is not a whole number from 1 to 16"},
        {{"-classify", "-dir", tree, "-streams", "0"}, "-streams: '0' is not a whole number from 1 to 16"},
        {{"-classify", "-dir", tree, "-title", title300}, "-title: the text is longer than 259 bytes"},
        {{"-classify", "-dir", tree, "-title", title4095}, "-title: the text is longer than 259 bytes"},
        {{"-classify", "-dir", tree, "-no_results", "yes"}, "-no_results: takes no value (found 'yes')"},
        {{"-classify", "-dir", ""}, "-dir: an empty directory name"},
        {{"-classify", "-dir", tree, ""}, "-dir: an empty directory name"},
        {{"-move", "-link", "-dir", tree, "-output", tree + "/out"}, "-move and -link: a run does one file action"},
        {{"-link", "-classify", "-dir", tree}, "-link and -classify: a run does one file action"},
        {{"-classify_command", "echo", "-copy", "-dir", tree}, "-classify_command and -copy"},
        // A name of terminal controls is shown escaped, not sent to the terminal.
        {{"-classify", "-dir", tree, "-\x1b[2J"}, "-\\x1B[2J: unknown option"},
        {{"-classify", "-dir", tree, "-\x1b]0;x\x07"}, "-\\x1B]0;x\\x07: unknown option"},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& a : c.args)
            line += a.substr(0, 40) + " ";
        SCOPED_TRACE(line);
        VandraResult r = RunVandra(c.args, s_home);
        EXPECT_EQ(r.code, 1) << r.out;
        EXPECT_NE(r.out.find("Invalid Command Line - " + c.text), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("File Classification Results"), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("Saving"), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << r.out;
    }
    // The thread counts in the range the help gives (1 ... 16) run.
    VandraResult inRange =
        RunVandra({"-classify", "-dir", tree, "-scanners", "1", "-streams", "16", "-no_results"}, s_home);
    EXPECT_EQ(inRange.code, 0) << inRange.out;
}

TEST_F(VandraCommandLine, ConfigurationCommands)
{
    std::string home = VandraScratch("cfg");
    VandraResult commands = RunVandra({"-show_commands"}, home);
    EXPECT_EQ(commands.code, 0) << commands.out;
    EXPECT_NE(commands.out.find(" - Default Profile\n"), std::string::npos) << commands.out;
    VandraResult plugins = RunVandra({"-show_plugins"}, home);
    EXPECT_EQ(plugins.code, 0) << plugins.out;
    EXPECT_NE(plugins.out.find("Default File Classification Plugin"), std::string::npos) << plugins.out;
    EXPECT_EQ(RunVandra({"-show_input_stats"}, home).code, 0);
    EXPECT_EQ(RunVandra({"-clear_input_stats"}, home).code, 0);

    // A damaged user configuration is reset and the command still runs.
    std::string file;
    for (auto& e : std::filesystem::directory_iterator(home))
        if (e.path().string().find("_user.qzc") != std::string::npos && e.path().extension() == ".qzc")
            file = e.path().string();
    ASSERT_FALSE(file.empty());
    VandraWrite(file, "garbage, not a configuration");
    VandraResult reset = RunVandra({"-show_commands"}, home);
    EXPECT_EQ(reset.code, 0) << reset.out;
    EXPECT_NE(reset.out.find("Default Profile"), std::string::npos) << reset.out;

    // A file that another account cannot read is not damaged: the run stops
    // with the reason, nothing is reset or copied aside.
    if (geteuid() == 0 && system("command -v setpriv >/dev/null") == 0) {
        chmod(home.c_str(), 0777);
        for (auto& e : std::filesystem::directory_iterator(home))
            if (e.path().string().find("_product.qzc") != std::string::npos) chmod(e.path().c_str(), 0644);
        chmod(file.c_str(), 0600);
        std::filesystem::remove(file + ".bak");
        std::string before = VandraRead(file);
        VandraResult denied =
            RunVandra({"-show_commands"}, home, {}, {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"});
        EXPECT_EQ(denied.code, 1) << denied.out;
        EXPECT_NE(denied.out.find("Unable to load user configuration file " + file + ": Permission denied"),
                  std::string::npos)
            << denied.out;
        EXPECT_EQ(denied.out.find("corrupted"), std::string::npos) << denied.out;
        EXPECT_EQ(VandraRead(file), before);
        EXPECT_FALSE(std::filesystem::exists(file + ".bak"));
    }
    std::filesystem::remove_all(home);
}

// The command line in cron as a system account: HOME=/nonexistent and no
// VANDRA_HOME name a folder the account cannot make; the run says which,
// why and how to choose another, on standard error. With VANDRA_HOME on a
// folder of its own (the README's cron line) it classifies, saves a CSV
// report and its database there, every file the account's.
TEST_F(VandraCommandLine, ASystemAccountInCronNamesTheFolderAndTakesVandraHome)
{
    if (geteuid() != 0 || system("command -v setpriv >/dev/null") != 0) GTEST_SKIP() << "needs root and setpriv";
    const std::vector<std::string> asNobody = {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"};
    const std::vector<std::string> cron = {"HOME=/nonexistent", "XDG_CONFIG_HOME=", "XDG_DATA_HOME="};
    std::vector<std::string> unset = cron;
    unset.push_back("VANDRA_HOME=");
    VandraResult refused = RunVandra({"-classify", "-dir", s_tree}, "", unset, asNobody);
    EXPECT_EQ(refused.code, 1) << refused.out;
    EXPECT_NE(refused.out.find("Unable to load product configuration /nonexistent/.config/vandra/vandrag_product.qzc: "
                               "Permission denied."),
              std::string::npos)
        << refused.out;
    EXPECT_NE(refused.out.find("This account (nobody) cannot keep its configuration in that folder. Choose a folder "
                               "it may write with VANDRA_HOME=FOLDER"),
              std::string::npos)
        << refused.out;

    const std::string folder = VandraScratch("cron");
    ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0);
    chmod(folder.c_str(), 0750);
    std::vector<std::string> chosen = cron;
    chosen.push_back("VANDRA_HOME=" + folder);
    VandraResult run =
        RunVandra({"-classify", "-dir", s_tree, "-save_csv_report", folder, "-save_to_database"}, "", chosen, asNobody);
    EXPECT_EQ(run.code, 0) << run.out;
    EXPECT_NE(run.out.find("Export Successfully Completed."), std::string::npos) << run.out;
    int csv = 0;
    for (auto& e : std::filesystem::directory_iterator(folder)) {
        struct stat st;
        ASSERT_EQ(stat(e.path().c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, 65534u) << e.path();
        csv += e.path().extension() == ".csv";
    }
    EXPECT_EQ(csv, 1);
    EXPECT_TRUE(std::filesystem::exists(folder + "/reports.db"));
    std::filesystem::remove_all(folder);
}

// Every text that shows how to write options writes them as the option table
// takes them (the help, and the hint of each save option that -show_report
// refuses), and the form a hint gives works as it stands.
TEST_F(VandraCommandLine, HintsWriteEveryOptionAsTheTableTakesIt)
{
    const VandraResult help = RunVandra({"-help"}, s_home);
    ASSERT_EQ(help.code, 0) << help.out;
    EXPECT_EQ(MisWrittenOptions(help.out), "") << help.out;
    // The checker itself tells a flag with a value and a value option
    // without one.
    EXPECT_NE(MisWrittenOptions("-classify -dir ... -save_to_database FILE"), "");
    EXPECT_NE(MisWrittenOptions("-classify -dir ... -title"), "");
    EXPECT_NE(MisWrittenOptions("-classify -dir ... -titel TEXT"), "");

    const std::string report = s_home + "/shown.qzr";
    VandraResult saved = RunVandra({"-classify", "-dir", s_tree, "-save_report", report, "-no_results"}, s_home);
    ASSERT_EQ(saved.code, 0) << saved.out;
    int hints = 0;
    for (const ZRK_VandraOptions::Option& option : ZRK_VandraOptions::GetTable()) {
        const std::string name = option.name;
        if (name.rfind("save_", 0) != 0) continue;
        SCOPED_TRACE(name);
        std::vector<std::string> args = {"-show_report", report, "-" + name};
        if (option.kind != ZRK_VandraOptions::kFlag) args.push_back(s_home + "/out");
        VandraResult r = RunVandra(args, s_home);
        EXPECT_EQ(r.code, 1) << r.out;
        const size_t open = r.out.find("only shows a report (");
        ASSERT_NE(open, std::string::npos) << r.out;
        const std::string hint = r.out.substr(open + 21, r.out.find(")\n", open) - open - 21);
        EXPECT_EQ(MisWrittenOptions(hint), "") << hint;
        ++hints;
        // The form of a run's save works as given: the placeholders filled
        // in, the run saves that report.
        const std::string lead = "a classification run saves its reports: ";
        if (hint.rfind(lead, 0) != 0) {
            EXPECT_NE(hint.find("-server_batch_classify"), std::string::npos) << hint;
            continue;
        }
        const std::string out = s_home + "/hinted-" + name;
        std::vector<std::string> line;
        std::istringstream words(hint.substr(lead.size()));
        for (std::string word; words >> word;)
            line.push_back(word == "..." ? s_tree : word == "PATH" ? out : word);
        line.push_back("-no_results");
        VandraResult run = RunVandra(line, s_home);
        EXPECT_EQ(run.code, 0) << hint << "\n" << run.out;
        EXPECT_EQ(run.out.find("Invalid Command Line"), std::string::npos) << run.out;
        if (option.kind != ZRK_VandraOptions::kFlag) {
            EXPECT_TRUE(std::filesystem::exists(out)) << hint;
        }
    }
    EXPECT_GE(hints, 15);
}
