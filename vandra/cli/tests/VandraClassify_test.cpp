// Local classification runs end to end: the results table, every file action,
// batch runs, command files and the unknown-extensions export, the walk of
// pseudo file systems, the time and rate texts and the order of listed files.
#include "VandraRun.h"
#include "commands/ZRK_ClsCommand.h"

#include <csignal>
#include <pugixml.hpp>
#include <regex>
#include <set>
#include <sys/stat.h>
#include <sys/sysmacros.h>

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
    VandraResult r = RunVandra({"-classify", "-dir", m_tree, "-perf", "low", "-scanners", "1", "-show_users"}, m_home);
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

    // A missing input stops neither the batch nor hides: the inputs after it
    // run, and the batch fails naming it.
    fs::remove_all(reports);
    fs::create_directories(reports);
    const std::string missing = m_root + "/missing";
    VandraResult gap = RunVandra(
        {"-classify", "-batch", "-dir", m_tree, missing, second, "-no_results", "-save_csv_report", reports}, m_home);
    EXPECT_EQ(gap.code, 1) << gap.out;
    EXPECT_NE(gap.out.find("Processing Directory: " + second + "\n"), std::string::npos) << gap.out;
    EXPECT_NE(gap.out.find("1 input could not be accessed:\n" + missing + "\n"), std::string::npos) << gap.out;
    csv = 0;
    for (auto& e : fs::directory_iterator(reports))
        csv += e.path().extension() == ".csv";
    EXPECT_EQ(csv, 2);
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

// A custom command gets regular files only: a FIFO would block it for ever
// (as "wc -c" on one does), a device may never end; they are skipped with
// the reason, and the run ends.
TEST_F(VandraClassify, CustomCommandGetsRegularFilesOnly)
{
    std::string odd = m_tree + "/special";
    fs::create_directories(odd);
    ASSERT_EQ(mkfifo((odd + "/pipe.fifo").c_str(), 0644), 0);
    ASSERT_EQ(mknod((odd + "/zero.dev").c_str(), S_IFCHR | 0644, makedev(1, 5)), 0);
    int status = 0;
    VandraShell("/usr/bin/python3 -c 'import socket,sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' '" + odd +
                    "/sock.socket'",
                &status);
    ASSERT_EQ(status, 0);
    std::string recorder = m_root + "/rec.sh";
    VandraWrite(recorder, "#!/bin/sh\nwc -c \"$1\" >> '" + m_root + "/args'\n");
    chmod(recorder.c_str(), 0755);
    VandraResult r = RunVandra({"-classify_command", recorder, "-dir", m_tree}, m_home, {}, {"timeout", "60"});
    EXPECT_EQ(r.code, 1) << r.out; // not every file could be given to the command
    for (const char* name : {"pipe.fifo", "zero.dev", "sock.socket"})
        EXPECT_NE(r.out.find(odd + "/" + name + " - Not a regular file (FIFO, socket or device)"), std::string::npos)
            << name << r.out;
    std::string args = VandraRead(m_root + "/args");
    EXPECT_EQ(std::count(args.begin(), args.end(), '\n'), m_files) << args;
    EXPECT_EQ(args.find("special"), std::string::npos) << args;
}

// A custom command gets none of the capabilities of the vandra that runs
// it: here nobody's, with one in its ambient set, as a unit may give it.
TEST_F(VandraClassify, CustomCommandsGetNoCapability)
{
    if (geteuid() != 0) GTEST_SKIP() << "needs root";
    const std::string home = VandraScratch("caps"), out = m_root + "/caps";
    fs::create_directories(out);
    ASSERT_EQ(chown(home.c_str(), 65534, 65534), 0);
    ASSERT_EQ(chown(out.c_str(), 65534, 65534), 0);
    const std::string recorder = m_root + "/caps.sh";
    VandraWrite(recorder, "#!/bin/sh\ngrep ^Cap /proc/self/status > '" + out + "'/$$\n");
    chmod(recorder.c_str(), 0755);
    VandraResult r = RunVandra({"-classify_command", recorder, "-dir", m_tree}, home, {},
                               {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups",
                                "--inh-caps=+dac_read_search", "--ambient-caps=+dac_read_search"});
    fs::remove_all(home);
    EXPECT_EQ(r.code, 0) << r.out;
    int runs = 0;
    for (const auto& entry : fs::directory_iterator(out)) {
        ++runs;
        const std::string caps = VandraRead(entry.path());
        for (const char* set : {"CapInh", "CapPrm", "CapEff", "CapAmb"})
            EXPECT_NE(caps.find(std::string(set) + ":\t0000000000000000\n"), std::string::npos) << caps;
    }
    EXPECT_EQ(runs, m_files) << r.out;
}

// Names with terminal controls are shown escaped in every line the program
// prints: the process errors, the files of a report, the messages.
TEST_F(VandraClassify, ControlBytesOfNamesNeverReachTheTerminal)
{
    std::string evil = m_root + "/evil";
    const char* names[] = {"esc\x1b[2Jclear.txt", "cr\rname.txt", "lf\nname.txt", "bell\x07.txt", "back\\x0A.txt"};
    for (const char* name : names)
        VandraWrite(evil + "/" + name, "x");
    auto clean = [](const std::string& out) {
        EXPECT_EQ(out.find('\x1b'), std::string::npos);
        EXPECT_EQ(out.find('\r'), std::string::npos);
        EXPECT_EQ(out.find('\x07'), std::string::npos);
        EXPECT_EQ(out.find("\nname.txt"), std::string::npos);
    };
    // A failing command puts every file into the process errors.
    VandraResult errors = RunVandra({"-classify_command", "false", "-dir", evil}, m_home);
    EXPECT_EQ(errors.code, 1);
    clean(errors.out);
    EXPECT_NE(errors.out.find("esc\\x1B[2Jclear.txt - Program ended"), std::string::npos) << errors.out;
    EXPECT_NE(errors.out.find("lf\\x0Aname.txt - "), std::string::npos) << errors.out;
    // A name holding the text "\x0A" is told apart from one holding a newline.
    EXPECT_NE(errors.out.find("back\\x5Cx0A.txt - "), std::string::npos) << errors.out;

    std::string saved = m_root + "/evil.qzr";
    VandraResult save =
        RunVandra({"-classify", "-dir", evil, "-save_report", saved, "-title", "t\x1b]0;owned\x07"}, m_home);
    ASSERT_EQ(save.code, 0) << save.out;
    clean(save.out);
    VandraResult shown = RunVandra({"-show_report", saved, "-show_files"}, m_home);
    EXPECT_EQ(shown.code, 0) << shown.out;
    clean(shown.out);
    EXPECT_NE(shown.out.find("cr\\x0Dname.txt"), std::string::npos) << shown.out;
    EXPECT_NE(shown.out.find("Report Title: t\\x1B]0;owned\\x07"), std::string::npos) << shown.out;
    // Messages of the libraries too.
    VandraResult message = RunVandra({"-classify", "-dir", evil, evil + "/../evil", "-no_results"}, m_home);
    clean(message.out);
}

// Move carries links as links to the same place; move and link leaves the
// links it made where they are when it runs again, so they never chain.
TEST_F(VandraClassify, MovedLinksKeepTheirTargetAndAreNeverChained)
{
    std::string in = m_root + "/linked", out = m_root + "/linked-out";
    VandraWrite(in + "/data/target.txt", "target");
    fs::create_directories(in + "/links");
    fs::create_symlink("../data/target.txt", in + "/links/relative.lnk");
    fs::create_symlink(in + "/data/target.txt", in + "/links/absolute.lnk");
    auto linksResolve = [](const std::string& dir) {
        int links = 0;
        for (auto& e : fs::recursive_directory_iterator(dir)) {
            if (!e.is_symlink()) continue;
            ++links;
            EXPECT_EQ(VandraRead(e.path().string()), "target") << e.path() << " -> " << fs::read_symlink(e.path());
        }
        return links;
    };

    // A plain move: both links land in the output and still lead to the data.
    std::string moved = m_root + "/moved";
    VandraResult move = RunVandra({"-move", "-dir", in + "/links", "-output", moved}, m_home);
    EXPECT_EQ(move.code, 0) << move.out;
    EXPECT_EQ(linksResolve(moved), 2);
    EXPECT_EQ(VandraCountFiles(in + "/links", true), 0);

    // Move and link, twice: the second run finds only links the first made.
    fs::rename(moved, in + "/links2");
    VandraResult first = RunVandra({"-move_and_link", "-dir", in, "-output", out}, m_home);
    EXPECT_EQ(first.code, 0) << first.out;
    std::set<std::string> after;
    for (auto& e : fs::recursive_directory_iterator(out))
        after.insert(e.path().string() + (e.is_symlink() ? " -> " + fs::read_symlink(e.path()).string() : ""));
    EXPECT_EQ(linksResolve(out), 2);
    EXPECT_EQ(linksResolve(in), 3); // the data file and both links now lead into the output
    VandraResult second = RunVandra({"-move_and_link", "-dir", in, "-output", out}, m_home);
    EXPECT_EQ(second.code, 0) << second.out;
    std::set<std::string> again;
    for (auto& e : fs::recursive_directory_iterator(out))
        again.insert(e.path().string() + (e.is_symlink() ? " -> " + fs::read_symlink(e.path()).string() : ""));
    EXPECT_EQ(again, after);
    EXPECT_EQ(linksResolve(in), 3);
}

// Overlapping inputs are walked once; an output folder inside the input is
// no input of the next run.
TEST_F(VandraClassify, OverlappingInputsAndTheOutputFolderAreWalkedOnce)
{
    auto totalFiles = [](const std::string& out) {
        size_t at = out.find("TotalFiles                  : ");
        return at == std::string::npos ? -1 : std::stoi(out.substr(at + 30));
    };
    VandraResult twice = RunVandra({"-classify", "-dir", m_tree, m_tree, "-no_results"}, m_home);
    EXPECT_EQ(twice.code, 0) << twice.out;
    EXPECT_EQ(totalFiles(twice.out), m_files) << twice.out;
    EXPECT_NE(twice.out.find("is the same folder as the input"), std::string::npos) << twice.out;
    VandraResult nested =
        RunVandra({"-classify", "-dir", m_tree + "/docs", m_tree, m_tree + "/./docs/deep", "-no_results"}, m_home);
    EXPECT_EQ(nested.code, 0) << nested.out;
    EXPECT_EQ(totalFiles(nested.out), m_files) << nested.out;
    EXPECT_NE(nested.out.find("lies inside the input " + m_tree), std::string::npos) << nested.out;

    // Copies into a folder of the input: the second run copies the tree
    // again, not the first run's copies with it.
    std::string out = m_tree + "/copies";
    for (int run = 1; run <= 2; ++run) {
        VandraResult r = RunVandra({"-copy", "-dir", m_tree, "-output", out}, m_home);
        EXPECT_EQ(r.code, 0) << r.out;
        EXPECT_EQ(totalFiles(r.out), m_files) << r.out;
        EXPECT_EQ(VandraCountFiles(out), run * m_files);
        if (run == 2) {
            EXPECT_NE(r.out.find("The output folder " + out + " lies inside the input"), std::string::npos) << r.out;
        }
    }
}

// Ctrl-C and SIGTERM stop the run the way a stop does: the archive being
// written and the copy under way are removed, and the program says so and
// fails. The slow performance mode keeps the action long enough to be caught.
TEST_F(VandraClassify, SignalsStopTheRunAndLeaveNoTemporaryFiles)
{
    std::string in = m_root + "/many";
    for (int d = 0; d < 60; ++d)
        for (int f = 0; f < 10; ++f)
            VandraWrite(in + "/d" + std::to_string(d) + "/f" + std::to_string(f) + ".txt", std::string(100, 'x'));
    auto temporaries = [](const std::string& dir) {
        int n = 0;
        for (auto& e : fs::recursive_directory_iterator(dir))
            n += e.path().filename().string().find(".tmp") != std::string::npos;
        return n;
    };
    struct Case {
        const char* action;
        int signal;
    };
    for (Case c : {Case{"compressed_copy", SIGTERM}, Case{"copy", SIGINT}}) {
        SCOPED_TRACE(c.action);
        std::string out = m_root + "/out-" + c.action;
        fs::create_directories(out);
        bool caught = false;
        VandraResult r =
            RunVandra({std::string("-") + c.action, "-dir", in, "-output", out, "-perf", "LOW", "-streams", "1"},
                      m_home, {}, {}, [&](pid_t pid) {
                          // The archive's temporary file, or the first copy, shows the action runs.
                          for (int i = 0; i < 3000 && !caught; ++i) {
                              caught = temporaries(out) > 0 || VandraCountFiles(out) > 0;
                              if (!caught) usleep(2000);
                          }
                          kill(pid, c.signal);
                      });
        EXPECT_TRUE(caught);
        EXPECT_EQ(r.code, 1) << r.out;
        EXPECT_NE(r.out.find(std::string("Stopping (") + (c.signal == SIGINT ? "SIGINT" : "SIGTERM") + ")"),
                  std::string::npos)
            << r.out;
        EXPECT_NE(r.out.find("Operation Canceled"), std::string::npos) << r.out;
        EXPECT_EQ(temporaries(out), 0);
        EXPECT_LT(VandraCountFiles(out), 600);
    }

    // What kill -9 leaves behind goes with the next run of the same output;
    // a temporary file of a program that still runs stays.
    std::string out = m_root + "/out-copy";
    pid_t dead = fork();
    if (dead == 0) _exit(0);
    waitpid(dead, nullptr, 0);
    std::string sub;
    for (auto& e : fs::recursive_directory_iterator(out))
        if (e.is_directory()) sub = e.path().string();
    ASSERT_FALSE(sub.empty());
    const std::string stale = ".vandra-" + std::to_string(dead), live = ".vandra-" + std::to_string(getpid());
    for (const std::string& name :
         {out + "/" + stale + "-z1.tmp", sub + "/" + stale + "-9.tmp", sub + "/" + live + "-1.tmp"})
        VandraWrite(name, "partial");
    VandraResult again = RunVandra({"-copy", "-dir", in, "-output", out}, m_home);
    EXPECT_EQ(again.code, 0) << again.out;
    EXPECT_FALSE(fs::exists(out + "/" + stale + "-z1.tmp"));
    EXPECT_FALSE(fs::exists(sub + "/" + stale + "-9.tmp"));
    EXPECT_TRUE(fs::exists(sub + "/" + live + "-1.tmp"));
}

// Why an action or a save failed is printed with the result: the output that
// is a file, the folder that may not be written, the unclosed quote, the name
// that is too long, the full disk; a link or FIFO is named for what it is.
TEST_F(VandraClassify, FailuresSayWhy)
{
    std::string file = m_root + "/plain-file";
    VandraWrite(file, "x");
    struct Case {
        std::vector<std::string> args;
        std::string text;
    };
    const std::string longName = m_root + "/" + std::string(300, 'n');
    const std::vector<Case> cases = {
        {{"-copy", "-dir", m_tree, "-output", file + "/out"},
         "The file action failed: Not a directory - " + file + "/out"},
        {{"-classify_command", "echo 'open", "-dir", m_tree},
         "The file action failed: A quote is not closed - echo 'open"},
        // (the status line holds 260 bytes: the reason first, then as much of the name as fits)
        {{"-move", "-dir", m_tree, "-output", longName},
         "The file action failed: File name too long - " + longName.substr(0, 120)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 60));
        VandraResult r = RunVandra(c.args, m_home);
        EXPECT_EQ(r.code, 1) << r.out;
        EXPECT_NE(r.out.find(c.text), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("Internal error"), std::string::npos) << r.out;
    }
    EXPECT_EQ(VandraCountFiles(m_tree), m_files) << "nothing moved";

    // As nobody, a folder only root may write to.
    std::string locked = m_root + "/locked";
    fs::create_directories(locked);
    std::string home = VandraScratch("nobody");
    chmod(home.c_str(), 0777);
    VandraResult denied = RunVandra({"-copy", "-dir", m_tree, "-output", locked + "/out"}, home, {},
                                    {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"});
    EXPECT_EQ(denied.code, 1) << denied.out;
    EXPECT_NE(denied.out.find("The file action failed: Permission denied - " + locked + "/out"), std::string::npos)
        << denied.out;
    fs::remove_all(home);

    // A link and a FIFO are not copied, and the errors say which they are.
    std::string odd = m_root + "/odd";
    VandraWrite(odd + "/real.txt", "real");
    fs::create_symlink("real.txt", odd + "/link.txt");
    ASSERT_EQ(mkfifo((odd + "/pipe").c_str(), 0644), 0);
    VandraResult special = RunVandra({"-copy", "-dir", odd, "-output", m_root + "/odd-out"}, m_home);
    EXPECT_EQ(special.code, 1) << special.out;
    EXPECT_NE(special.out.find(odd + "/link.txt - Symbolic link (not followed)"), std::string::npos) << special.out;
    EXPECT_NE(special.out.find(odd + "/pipe - Not a regular file (FIFO, socket or device)"), std::string::npos)
        << special.out;
    EXPECT_EQ(special.out.find("Unsafe path"), std::string::npos) << special.out;

    // A full disk, on a small file system of its own.
    std::string full = m_root + "/full";
    fs::create_directories(full);
    int status = 0;
    VandraShell("mount -t tmpfs -o size=64k tmpfs '" + full + "' 2>&1", &status);
    if (status != 0) GTEST_SKIP() << "no tmpfs can be mounted here";
    VandraShell("dd if=/dev/zero of='" + full + "/filler' bs=4k 2>/dev/null");
    VandraResult zip = RunVandra({"-compressed_copy", "-dir", m_tree, "-output", full}, m_home);
    VandraResult report = RunVandra({"-classify", "-dir", m_tree, "-save_html_report", full + "/r.html"}, m_home);
    VandraResult pdf = RunVandra({"-classify", "-dir", m_tree, "-save_pdf_report", full + "/r.pdf"}, m_home);
    VandraShell("umount '" + full + "'");
    EXPECT_EQ(zip.code, 1) << zip.out;
    EXPECT_NE(zip.out.find("The file action failed: No space left on device - " + full), std::string::npos) << zip.out;
    // Each save says why and which file (the PDF writer's own file writer
    // once said "Internal error").
    for (const auto& [saved, file] : {std::pair{report, full + "/r.html"}, {pdf, full + "/r.pdf"}}) {
        EXPECT_EQ(saved.code, 1) << saved.out;
        EXPECT_NE(saved.out.find("Operation Failed: No space left on device - " + file + "\n"), std::string::npos)
            << saved.out;
    }
}

// What docs/COUNTS.md says "Files", "Space" and "Dirs" count, on a tree with
// a hard link, a symbolic link, a FIFO and a socket.
TEST_F(VandraClassify, FilesCountEveryEntryButFoldersAsTheDocumentSays)
{
    std::string readme = VandraRead(std::string(VANDRA_TEST_SOURCE_DIR) + "/docs/COUNTS.md");
    EXPECT_NE(readme.find("counts every entry\n  that is not a directory: regular files, symbolic links"),
              std::string::npos);
    EXPECT_NE(readme.find("hard links counts once, under the first of its names"), std::string::npos);
    std::string tree = m_root + "/kinds";
    VandraWrite(tree + "/a", "hello\n");
    VandraWrite(tree + "/sub/b", "world\n");
    ASSERT_EQ(link((tree + "/a").c_str(), (tree + "/c").c_str()), 0);
    fs::create_symlink("a", tree + "/d");
    ASSERT_EQ(mkfifo((tree + "/e").c_str(), 0644), 0);
    int status = 0;
    VandraShell("/usr/bin/python3 -c 'import socket,sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' '" + tree +
                    "/f'",
                &status);
    ASSERT_EQ(status, 0);
    VandraResult r = RunVandra({"-classify", "-dir", tree, "-no_results"}, m_home);
    EXPECT_EQ(r.code, 0) << r.out;
    // a (under one of its two names), b, the link, the FIFO and the socket;
    // 6 + 6 bytes of data and the link's one-byte target.
    EXPECT_NE(r.out.find("TotalFiles                  : 5\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("TotalSpace                  : 13\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("TotalDirs                   : 2\n"), std::string::npos) << r.out;
}

// The kernel's pseudo file systems under a folder are left out of its walk
// (a fake root in a mount namespace of its own holds proc and sysfs, and a
// tmpfs that is walked), and walked when one is the input itself.
TEST_F(VandraClassify, PseudoFileSystemsAreWalkedOnlyAsTheInput)
{
    int status = 0;
    VandraShell("unshare -m --propagation private true 2>&1", &status);
    if (status != 0) GTEST_SKIP() << "no mount namespace here (needs root)";
    std::string readme = VandraRead(std::string(VANDRA_TEST_SOURCE_DIR) + "/docs/COUNTS.md");
    EXPECT_NE(readme.find("pseudo file systems"), std::string::npos);

    const std::string fake = m_root + "/fakeroot";
    for (const char* dir : {"/proc", "/sys", "/tmp", "/data"})
        fs::create_directories(fake + dir);
    VandraWrite(fake + "/data/a.txt", "hello\n");
    // Mounted in the namespace of the run only; the program runs as "$@".
    const std::vector<std::string> mounted = {"unshare",
                                              "-m",
                                              "--propagation",
                                              "private",
                                              "sh",
                                              "-c",
                                              "mount -t proc proc '" + fake + "/proc' && mount -t sysfs sysfs '" +
                                                  fake + "/sys' && mount -t tmpfs tmpfs '" + fake +
                                                  "/tmp' && echo walked > '" + fake + "/tmp/t.txt' && exec \"$@\"",
                                              "sh"};
    VandraResult r = RunVandra({"-classify", "-dir", fake, "-no_results"}, m_home, {}, mounted);
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("TotalFiles                  : 2\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("TotalDirs                   : 3\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("ExcludedDirs                : 2\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("ScanErrors                  : 0\n"), std::string::npos) << r.out;

    // Given itself, a process's folder of proc is walked, sub-folders and all.
    r = RunVandra({"-classify", "-dir", fake + "/proc/self", "-no_results"}, m_home, {}, mounted);
    ASSERT_EQ(r.code == 0 || r.code == 1, true) << r.out;
    size_t at = r.out.find("TotalDirs                   : ");
    ASSERT_NE(at, std::string::npos) << r.out;
    EXPECT_GT(std::stoul(r.out.substr(at + 30)), 10u) << r.out;
    EXPECT_NE(r.out.find("ExcludedDirs                : 0\n"), std::string::npos) << r.out;
}

// Folders the account may not read are counted (ScanErrors, as
// docs/COUNTS.md says) and named on standard error, which cron mails: the
// first ones with the reason, then how many more; the results stay on
// standard output and the run still ends 0 with what it could read.
TEST_F(VandraClassify, UnreadableFoldersAreNamedOnStandardError)
{
    if (geteuid() != 0 || system("command -v setpriv >/dev/null") != 0) GTEST_SKIP() << "needs root and setpriv";
    EXPECT_NE(VandraRead(std::string(VANDRA_TEST_SOURCE_DIR) + "/docs/COUNTS.md").find("**ScanErrors**"),
              std::string::npos);
    const int locked = 23;
    for (int i = 0; i < locked; ++i) {
        const std::string dir = m_tree + "/locked" + std::to_string(100 + i);
        VandraWrite(dir + "/secret.txt", "x");
        chmod(dir.c_str(), 0700);
    }
    VandraShell("chmod -R a+rX '" + m_tree + "'; chmod 700 '" + m_tree + "'/locked*");
    const std::string home = VandraScratch("nobody");
    chmod(home.c_str(), 0777);
    const std::string err = home + "/stderr.txt";
    VandraResult r = RunVandra({"-classify", "-dir", m_tree, "-no_results"}, home, {},
                               {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "sh", "-c",
                                "exec \"$@\" 2>'" + err + "'", "sh"});
    const std::string errors = VandraRead(err);
    EXPECT_EQ(r.code, 0) << r.out << errors;
    EXPECT_NE(r.out.find("ScanErrors                  : 23\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("TotalFiles                  : " + std::to_string(m_files) + "\n"), std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("/locked1"), std::string::npos) << "the folders are named on standard error:\n" << r.out;
    EXPECT_NE(errors.find("\nProcess Errors (23):\n\n"), std::string::npos) << errors;
    int named = 0;
    for (int i = 0; i < locked; ++i)
        named += errors.find(m_tree + "/locked" + std::to_string(100 + i) +
                             " - cannot open directory: Permission "
                             "denied") != std::string::npos;
    EXPECT_EQ(named, 20) << errors;
    EXPECT_NE(errors.find("\n... and 3 more\n"), std::string::npos) << errors;
    fs::remove_all(home);
}

// The console and every report of one run show one measurement of it, the
// time with its milliseconds and the rate in files per second.
TEST_F(VandraClassify, OneRunShowsOneTimeAndRateEverywhere)
{
    const std::string csv = m_root + "/r.csv", html = m_root + "/r.html", native = m_root + "/r.qzr";
    VandraResult r = RunVandra(
        {"-classify", "-dir", m_tree, "-save_csv_report", csv, "-save_html_report", html, "-save_report", native},
        m_home);
    ASSERT_EQ(r.code, 0) << r.out;
    auto field = [&r](const std::string& name) {
        size_t at = r.out.find("\n" + name);
        if (at == std::string::npos) return std::string();
        at = r.out.find(": ", at) + 2;
        return r.out.substr(at, r.out.find('\n', at) - at);
    };
    const std::string time = field("ProcessTime"), rate = field("FilesPerSec");
    EXPECT_TRUE(std::regex_match(time, std::regex(R"(\d\d:\d\d:\d\d\.\d\d\d)"))) << time;
    EXPECT_TRUE(std::regex_match(rate, std::regex(R"(\d+ Files/Sec)"))) << rate;
    const std::string both = time + ", " + rate;
    EXPECT_NE(VandraRead(csv).find("Process Time,\"" + both + "\""), std::string::npos) << VandraRead(csv);
    EXPECT_NE(VandraRead(html).find(both), std::string::npos);
    VandraResult shown = RunVandra({"-show_report", native}, m_home);
    EXPECT_NE(shown.out.find("Process Time: " + time + "\n"), std::string::npos) << shown.out;
}

// A class lists its largest files first in the default profile's sorting
// (disk space descending), its smallest first when a command sorts by disk
// space ascending; as many as the export takes, whatever the walk met first.
TEST_F(VandraClassify, ClassesListTheirFilesInTheSortingOfTheCommand)
{
    const std::string tree = m_root + "/sizes";
    // Sizes in no order of name or inode.
    for (int i = 0; i < 40; ++i)
        VandraWrite(tree + "/f" + std::to_string((i * 17) % 40) + ".txt", std::string(size_t(100 + i * 10), 'x'));
    auto listed = [&](const std::vector<std::string>& run) {
        const std::string csv = m_root + "/sorted.csv";
        std::vector<std::string> args = run;
        args.insert(args.end(), {"-dir", tree, "-no_results", "-files_per_class", "3", "-save_csv_report", csv});
        VandraResult r = RunVandra(args, m_home);
        EXPECT_EQ(r.code, 0) << r.out;
        std::vector<uint64_t> sizes;
        std::istringstream lines(VandraRead(csv));
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("File,", 0) != 0) continue;
            // File,path,name,dir,,bytes,...
            std::vector<std::string> cells;
            std::istringstream row(line);
            for (std::string cell; std::getline(row, cell, ',');)
                cells.push_back(cell);
            sizes.push_back(std::stoull(cells.at(5)));
        }
        return sizes;
    };
    EXPECT_EQ(listed({"-execute", "Default", "Profile"}), (std::vector<uint64_t>{490, 480, 470}));
    ZRK_ClsCommand ascending;
    ascending.SetName("Ascending");
    ascending.SetSortingMode(2);
    const std::string file = m_root + "/ascending.xml";
    ASSERT_TRUE(ascending.ExportXml(nullptr, file.c_str()));
    EXPECT_EQ(listed({"-execute", file}), (std::vector<uint64_t>{100, 110, 120}));
}
