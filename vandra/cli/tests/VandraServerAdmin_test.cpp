// The server administration options of the built vandra against a real
// vandras: logins, commands and runs, reports, analyses, configuration,
// users, input statistics and the debug log, each with its output lines and
// exit code.
#include "VandraServerKit.h"
#include "ZRK_Dck.h"
#include "ZRK_VandraSupport.h"
#include "protocol/ZRK_VandraLogin.h"
#include "report/ZRK_ClsReport.h"
#include <iomanip>
#include <map>
#include <pwd.h>
#include <regex>
#include <sstream>
#include <sys/stat.h>

namespace fs = std::filesystem;
using vandratest::kAdminPassword;

// The steps share one running server and go from logins that work, through refused ones, to a
// server that is gone. The last part stops the server, so any new step that needs a connection has
// to come before it.
TEST_F(VandraServerTest, LoginsOverTheSocketAndTcpAndTheirRefusals)
{
    StartServer();
    // No password on this machine: the calling account over the local socket.
    VandraResult r = Local({"-server_about"});
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_TRUE(Has(r, "Connected To: Vandra Server v")) << r.out;
    // The leading line break ties the match to the start of a line, and the run of blanks after
    // the name pins the width of the name column as well as the word.
    EXPECT_TRUE(Has(r, "\nVersion              ")) << r.out;

    r = Tcp({"-server_status"});
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_TRUE(Has(r, "\nVersion                      ")) << r.out;
    EXPECT_FALSE(Has(r, "Warning")) << r.out;

    const std::string port = std::to_string(m_server.Port());
    const std::vector<std::string> tcp = {"-host", "127.0.0.1", "-port", port};
    // The tool can log in over the local socket without a password. Pointing it at a path where
    // nothing listens takes that way out, so that the password cases really test the password.
    const std::vector<std::string> noSocket = {"VANDRA_SOCKET=/nonexistent"};
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> env;
        std::vector<std::string> texts;
    };
    // A row holds further arguments, further environment and the texts that must all be in the
    // output. The wrong password has to bring both the warning and the refusal, as the warning
    // does not depend on the login's success.
    const std::vector<Case> refusals = {
        // A password on the command line works, with a warning; a wrong one is refused.
        {{"-password", "wrong"},
         noSocket,
         {"Warning: a password given with -password", "Vandra Server authentication failed.",
          "Please, login with a valid user name and password."}},
        // No password to be had without a terminal.
        {{},
         noSocket,
         {"No password to log in to Vandra Server as admin at 127.0.0.1:" + port + ": set VANDRA_PASSWORD",
          "The local socket (a login without a password): no server is listening at /nonexistent.\n"}},
        // Another account's name is no login over the socket.
        {{"-user", "daemon"}, {}, {"No password to log in to Vandra Server as daemon at 127.0.0.1:" + port}},
    };
    for (const Case& c : refusals) {
        std::vector<std::string> args = {"-server_about"};
        args.insert(args.end(), tcp.begin(), tcp.end());
        args.insert(args.end(), c.args.begin(), c.args.end());
        std::vector<std::string> env = c.env;
        // A row without an environment of its own gets the server's real socket. So "-user daemon"
        // is refused although a socket login could be had, and the refusal comes from the name.
        // For the other rows this adds the value they already carry, and RunVandra lets a later
        // setting of a name replace the earlier one.
        env.push_back("VANDRA_SOCKET=" + (c.env.empty() ? m_server.LocalSocket() : "/nonexistent"));
        r = RunVandra(args, m_home, env);
        EXPECT_EQ(r.code, 1) << r.out;
        // The greeting is printed for a login that worked, so its absence shows that the tool did
        // not go on after the refusal.
        EXPECT_FALSE(Has(r, "Connected To")) << r.out;
        for (const std::string& text : c.texts)
            EXPECT_TRUE(Has(r, text)) << text << "\n" << r.out;
    }
    // The counterpart of the first refusal: the same way of giving the password, now with the
    // right one, must log in and still warn.
    r = RunVandra({"-server_about", "-host", "127.0.0.1", "-port", port, "-password", kAdminPassword}, m_home,
                  noSocket);
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_TRUE(Has(r, "Warning: a password given with -password can be read by other users")) << r.out;

    // On a terminal the password is asked for and not echoed.
    const std::string typed = VandraShell("TYPED='" + std::string(kAdminPassword) + "' VANDRA_HOME='" + m_home +
                                          "' VANDRA_SOCKET=/nonexistent python3 -c '"
                                          "import os, pty, sys\n"
                                          "pid, fd = pty.fork()\n"
                                          "if pid == 0:\n"
                                          "    os.execv(sys.argv[1], sys.argv[1:])\n"
                                          "out = b\"\"\n"
                                          "while b\"Password of admin@127.0.0.1: \" not in out:\n"
                                          "    out += os.read(fd, 4096)\n"
                                          "os.write(fd, os.environ[\"TYPED\"].encode() + b\"\\n\")\n"
                                          "while True:\n"
                                          "    try:\n"
                                          "        part = os.read(fd, 4096)\n"
                                          "    except OSError:\n"
                                          "        break\n"
                                          "    if not part:\n"
                                          "        break\n"
                                          "    out += part\n"
                                          "sys.stdout.write(out.decode(errors=\"replace\"))\n"
                                          "sys.exit(os.waitpid(pid, 0)[1] >> 8)\n"
                                          "' '" +
                                          VandraBinary() + "' -server_about -host 127.0.0.1 -port " + port);
    // The script gives the tool a pseudo-terminal and types the password once the prompt has been
    // read, as input sent earlier could arrive before the tool has turned the echo off. A read
    // error or an empty read ends the loop. VandraShell gets no status pointer here, so the login
    // is judged by the text.
    EXPECT_TRUE(typed.find("Connected To: Vandra Server v") != std::string::npos) << typed;
    // The script collects whatever the terminal side returns, and an echo would be part of that. A
    // password found in the text would thus mean that the terminal showed it.
    EXPECT_EQ(typed.find(kAdminPassword), std::string::npos) << typed;

    // Without -port: the connect port of the tool's user configuration.
    {
        // The block keeps the scope and the configuration objects short-lived: the changed port is
        // saved and they are gone before the tool starts and reads the same home folder.
        vandratest::HomeScope scope(m_home);
        WPQ_Config config;
        ZRK_ClsConfigUser user(&config, nullptr);
        // The order matters: the user configuration is initialised with the general one, which
        // therefore is initialised and loaded first. The && chain stops at the first step that
        // fails.
        ASSERT_TRUE(config.Init("vandrag") && config.LoadConfig() && user.Init(&config, "") &&
                    user.LoadConfig(&config));
        user.SetConnectControlPort(m_server.Port());
        ASSERT_TRUE(user.SaveConfig());
    }
    r = RunVandra({"-server_about", "-host", "127.0.0.1"}, m_home,
                  {std::string("VANDRA_PASSWORD=") + kAdminPassword, "VANDRA_SOCKET=/nonexistent"});
    EXPECT_EQ(r.code, 0) << r.out;

    // An account that is no server user logs in over the socket and may
    // look, but not change.
    std::string nobodyHome = VandraScratch("nobody");
    // VandraScratch leaves the folder with mode 0755 and owned by the account that runs the tests.
    // The tool runs as nobody below and could not write to its own home folder without this.
    chmod(nobodyHome.c_str(), 0777);
    // RunVandra puts these words in front of the program. Changing the user needs a privileged
    // caller, so the test has to run as root. Clearing the groups keeps the caller's further group
    // memberships from giving nobody more access than the account has.
    const std::vector<std::string> asNobody = {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"};
    const std::vector<std::string> socket = {"VANDRA_SOCKET=" + m_server.LocalSocket()};
    r = RunVandra({"-server_show_commands"}, nobodyHome, socket, asNobody);
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_TRUE(Has(r, "Default Profile")) << r.out;
    // Two kinds of change are tried, one on the users and one on a command. Both must end with
    // exit code 1 and their own message, while the listing above worked for the same account over
    // the same socket.
    r = RunVandra({"-server_delete_all_users"}, nobodyHome, socket, asNobody);
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_TRUE(Has(r, "Cannot delete users.\n")) << r.out;
    r = RunVandra({"-server_start_command", "Default", "Profile"}, nobodyHome, socket, asNobody);
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_TRUE(Has(r, "Unable to start command: Default Profile\n")) << r.out;
    // The folder lies directly under /tmp and not in m_home, so it is removed here. The checks
    // since it was made are EXPECTs, which do not leave the test, so a failed one does not skip
    // this line.
    fs::remove_all(nobodyHome);

    // A server that does not run.
    EXPECT_EQ(m_server.Stop(), 0);
    r = Tcp({"-server_about"});
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_TRUE(Has(r, "\nCannot connect to Vandra Server @ 127.0.0.1:" + port + "\n")) << r.out;
    // The socket way must fail too once the server is down. Just the exit code is checked, as the
    // message tested above names the TCP address.
    r = Local({"-server_about"});
    EXPECT_EQ(r.code, 1) << r.out;
}

TEST_F(VandraServerTest, CommandsAreAddedRunShownAndDeleted)
{
    StartServer();
    // The default profile's name is two words on the command line.
    VandraResult r = Local({"-server_show_commands"});
    EXPECT_EQ(r.code, 0) << r.out;
    // The name column is 40 wide: "Default Profile" has 15 characters, so 25 blanks fill it up.
    // One blank parts the columns, and "Idle" with six blanks fills a state column of 10.
    EXPECT_TRUE(Has(r, "1 File Classification Command:\n\n" + std::string("Default Profile") +
                           std::string(40 - 15, ' ') + " Idle      \n"))
        << r.out;
    r = Local({"-server_command_status", "Default", "Profile"});
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_TRUE(Has(r, "Default Profile - command is - Idle\n\n")) << r.out;

    const std::string tree = Tree("tree", 60);
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string text;
    };
    // The rows build on one another, so their order is part of the test. The add without a folder
    // must leave nothing behind, or the next row would find the name taken. The pause, resume and
    // stop come before the first run, while there is nothing active to act on. The execute waits
    // for the end of its run, so the status after it is Ready, while the start in the last row
    // returns at once.
    const std::vector<Case> steps = {
        {{"-server_add_command", "Nightly", "Run"}, 1, "No input directories specified.\n"},
        {{"-server_add_command", "Nightly", "Run", "-dir", tree}, 0, "Nightly Run - command added.\n"},
        {{"-server_add_command", "Nightly", "Run", "-dir", tree}, 1, "Nightly Run - command already exists.\n"},
        {{"-server_add_command"}, 1, "Command name is missing.\n"},
        {{"-server_command_status", "Missing"}, 1, "Cannot get command status.\n"},
        {{"-server_execute_command", "Missing"}, 1, "Cannot get command status.\n"},
        {{"-server_pause_command", "Nightly", "Run"}, 1, "Nightly Run - command is not active.\n"},
        {{"-server_resume_command", "Nightly", "Run"}, 1, "Nightly Run - command is not active.\n"},
        {{"-server_stop_command", "Nightly", "Run"}, 1, "Nightly Run - command is not active.\n"},
        {{"-server_execute_command", "Nightly", "Run"},
         0,
         "Nightly Run - command started.\n\nPlease Wait, Operation in Progress ... Ok.\n\n"},
        {{"-server_command_status", "Nightly", "Run"}, 0, "Nightly Run - command is - Ready\n\n"},
        {{"-server_command_debug_status", "Nightly", "Run"}, 0, "Name                : Nightly Run\n"},
        {{"-server_start_command", "Nightly", "Run"}, 0, "Nightly Run - command started.\n\n"},
    };
    for (const Case& c : steps) {
        r = Local(c.args);
        EXPECT_EQ(r.code, c.code) << c.args[0] << "\n" << r.out;
        EXPECT_TRUE(Has(r, c.text)) << c.args[0] << "\n" << r.out;
    }
    // The run the start began ends by itself.
    EXPECT_TRUE(vandratest::WaitFor(
        [&] {
            // Each poll runs the tool anew and asks the server. The wait is needed because the
            // next execute would be refused with "already running" while the started run is still
            // active.
            return Has(Local({"-server_command_status", "Nightly", "Run"}), "command is - Ready");
        },
        30000));
    r = Local({"-server_execute_command", "Nightly", "Run"});
    ASSERT_EQ(r.code, 0) << r.out;
    // The run's results and the results table of its report.
    EXPECT_TRUE(Has(r, "TotalFiles                  : 60\n")) << r.out;
    // The counts come from the 60 files of the tree made above. Finding them both in the run's
    // results and in the table shows that the report was fetched after the run and belongs to it.
    EXPECT_TRUE(Has(r, "\nFile Classification Results:\n\n")) << r.out;
    EXPECT_TRUE(Has(r, "- 60 Files")) << r.out;

    r = Local({"-server_delete_command", "Nightly", "Run"});
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_TRUE(Has(r, "Nightly Run - command deleted.\n\n")) << r.out;
    r = Local({"-server_show_commands"});
    EXPECT_FALSE(Has(r, "Nightly")) << r.out;
    // Deleting the same name again must fail, which shows that the first delete took the command
    // away and that an unknown name is an error and not a silent success.
    r = Local({"-server_delete_command", "Nightly", "Run"});
    EXPECT_EQ(r.code, 1) << r.out;
}

TEST_F(VandraServerTest, ARunningCommandIsPausedResumedAndStopped)
{
    // Paced, the walk takes about 30 s of running (16,000 files took 10 s);
    // under a sanitizer on a loaded machine the steps it must outlast take
    // 10 s of it (each run of the tool 2 to 3 s).
    const std::string tree = Tree("slow", 48000);
    // The command is put into the server's configuration by this callback and not with
    // -server_add_command, because the pace is set here and the calls of that option in these
    // tests do not give one.
    StartServer([&](WPQ_Config&, ZRK_ClsConfigUser& user) {
        vandratest::AddCommand(&user, "Slow", tree, WPQ_PERF_LOW); // paced: seconds for the tree
    });
    VandraResult r = Local({"-server_start_command", "Slow", "-debug", "3"});
    ASSERT_EQ(r.code, 0) << r.out;
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string text;
    };
    // The command goes from running to paused, running, paused and canceled, with refused requests
    // in between. A paused command counts differently for different requests: a second pause calls
    // it not active, but execute calls it already running and delete calls it active. Moving a row
    // changes the state that the rows after it expect.
    const std::vector<Case> steps = {
        {{"-server_start_command", "Slow"}, 1, "Slow - command is already running.\n"},
        {{"-server_pause_command", "Slow"}, 0, "Slow - command paused.\n\n"},
        {{"-server_pause_command", "Slow"}, 1, "Slow - command is not active.\n"},
        {{"-server_command_status", "Slow"}, 0, "Slow - command is - Paused\n\n"},
        {{"-server_execute_command", "Slow"}, 1, "Slow - command is already running.\n"},
        {{"-server_delete_command", "Slow"}, 1, "Slow - command is active.\n"},
        {{"-server_resume_command", "Slow"}, 0, "Slow - command resumed.\n\n"},
        {{"-server_resume_command", "Slow"}, 1, "Slow - command is not active.\n"},
        // Stopped while paused, so that it cannot end by itself first.
        {{"-server_pause_command", "Slow"}, 0, "Slow - command paused.\n\n"},
        {{"-server_stop_command", "Slow"}, 0, "Slow - command stopped.\n\n"},
        {{"-server_command_status", "Slow"}, 0, "Slow - command is - Canceled\n\n"},
        {{"-server_stop_command", "Slow"}, 1, "Slow - command is not active.\n"},
    };
    for (const Case& c : steps) {
        r = Local(c.args);
        EXPECT_EQ(r.code, c.code) << c.args[0] << "\n" << r.out;
        // The server's own output is added to the message, since a step that fails here often
        // depends on what the run was doing at that moment.
        EXPECT_TRUE(Has(r, c.text)) << c.args[0] << "\n" << r.out << m_server.Output();
    }
    // The tool's debug level travelled with the start.
    r = Local({"-server_debug_log"});
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_TRUE(Has(r, "Server Debug Log:\n\n")) << r.out;
}

TEST_F(VandraServerTest, ReportsAreExportedAndImportedInBothDirections)
{
    StartServer();
    const std::string out = m_server.Base() + "/export";
    fs::create_directories(out);
    VandraResult r = Local({"-server_export_reports", "-reports_dir", out});
    EXPECT_EQ(r.code, 0) << r.out;
    // An empty report database is no error: the export says so and ends with exit code 0, unlike
    // the refusals below, which end with 1.
    EXPECT_TRUE(Has(r, "No file classification reports to export.\n")) << r.out;

    // Two runs of different inputs (a report is known by its time, host,
    // label and inputs: two runs of one command in one second are one).
    const std::string tree = Tree("tree", 30);
    // Each command gets a tree of its own, named after it, so the two reports differ in their
    // inputs even when both runs fall into the same second. The exact count of two reports below
    // rests on this.
    for (const char* name : {"One", "Two"}) {
        ASSERT_EQ(Local({"-server_add_command", name, "-dir", Tree(name, 5)}).code, 0);
        ASSERT_EQ(Local({"-server_execute_command", name}).code, 0);
    }

    // For both directions the folder may be left out or not exist. The last row names a folder
    // that does exist, but the files of the input tree are no reports, so an import that finds
    // nothing is an error, while an export with nothing to write is not.
    const std::vector<std::pair<std::vector<std::string>, std::string>> refusals = {
        {{"-server_export_reports"}, "Please, specify a directory to export reports to.\n"},
        {{"-server_export_reports", "-reports_dir", out + "/missing"},
         "The specified reports directory does not exist - "},
        {{"-server_import_reports"}, "Please, specify a directory to import reports from.\n"},
        {{"-server_import_reports", "-reports_dir", out + "/missing"},
         "The specified reports directory does not exist - "},
        {{"-server_import_reports", "-reports_dir", tree}, "No report files in the reports directory - " + tree},
    };
    for (const auto& [args, text] : refusals) {
        r = Local(args);
        EXPECT_EQ(r.code, 1) << r.out;
        EXPECT_TRUE(Has(r, text)) << text << "\n" << r.out;
    }

    r = Local({"-server_export_reports", "-reports_dir", out});
    ASSERT_EQ(r.code, 0) << r.out;
    // The heading and both progress lines are matched as one text, so a line in between, a
    // different count or another order fails the check.
    EXPECT_TRUE(Has(r, "2 - File Classification Reports (VDR)\n\nExporting Report 1 of 2 ... OK\n"
                       "Exporting Report 2 of 2 ... OK\n"))
        << r.out;
    std::vector<std::string> files;
    for (auto& e : fs::directory_iterator(out))
        files.push_back(e.path().filename().string());
    // A directory iterator gives the names in no fixed order. Sorting makes files[0] the lowest
    // number on every file system.
    std::sort(files.begin(), files.end());
    // This must be an ASSERT, because the next lines index the list and an empty one has no first
    // element.
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].rfind("vandra_report_", 0), 0u);
    // The length stands for the six-digit number: 14 characters of prefix, 6 digits and 4 of
    // extension make 24, whatever the number is.
    EXPECT_EQ(files[0].size(), std::string("vandra_report_000000.qzr").size());

    // Back into the same server: every report is there already.
    r = Local({"-server_import_reports", "-reports_dir", out});
    // Reports that are already there are skipped and do not fail the import, so the same folder
    // can be imported repeatedly.
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_TRUE(Has(r, "Importing Report 1 of 2 ... Already Exists\nImporting Report 2 of 2 ... Already Exists\n"))
        << r.out;

    // Into a second server: imported, then already there.
    vandratest::VandrasServer other;
    // The second server has a home of its own, and its configuration must be written before it
    // starts.
    ASSERT_TRUE(vandratest::WriteServerConfig(other.Home()));
    ASSERT_TRUE(other.StartReady()) << other.Output();
    // The tool keeps its home folder m_home. Just the socket path in the environment decides which
    // of the two servers it talks to.
    const std::vector<std::string> otherSocket = {"VANDRA_SOCKET=" + other.LocalSocket()};
    r = RunVandra({"-server_import_reports", "-reports_dir", out}, m_home, otherSocket);
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_TRUE(Has(r, "Importing Report 1 of 2 ... OK\nImporting Report 2 of 2 ... OK\n")) << r.out;
    // Exporting from the second server shows that it really stored both reports and did not merely
    // answer OK. They go to another folder, so the files in the first one stay as they were.
    r = RunVandra({"-server_export_reports", "-reports_dir", m_server.Base()}, m_home, otherSocket);
    EXPECT_TRUE(Has(r, "2 - File Classification Reports (VDR)")) << r.out;

    // A damaged report file stops the import with its name.
    VandraWrite(out + "/vandra_report_000009.qzr", "not a report");
    r = Local({"-server_import_reports", "-reports_dir", out});
    // The two good reports are still in the folder, so one file that cannot be loaded is enough to
    // give the whole import exit code 1.
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_TRUE(Has(r, "Cannot load report file - " + out + "/vandra_report_000009.qzr")) << r.out;
}

TEST_F(VandraServerTest, AnalysesOfOneHostSayThereIsNothingToCompare)
{
    StartServer();
    const std::string tree = Tree("tree", 10);
    ASSERT_EQ(Local({"-server_add_command", "Run", "-dir", tree}).code, 0);
    ASSERT_EQ(Local({"-server_execute_command", "Run"}).code, 0);
    VandraResult r = Local({"-server_analyze_hosts"});
    // One host leaves nothing to compare, yet the analysis itself completed, so the exit code is 0
    // and the hint in the text is what tells the user.
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_TRUE(Has(r, "Hosts Analysis Operation Completed.\n\nNo hosts analysis results to display.\n"
                       "Please, analyze disk space usage in two or more hosts and try again.\n"))
        << r.out;
    // The files of the tree were all written by the account running the test, so the users
    // analysis has a single owner and likewise ends without a table.
    r = Local({"-server_analyze_users"});
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_TRUE(Has(r, "Users Analysis Operation Completed.\n\nNo users analysis results to display.\n")) << r.out;
}

TEST_F(VandraServerTest, ConfigurationIsExportedImportedAndRefusedWhenForeign)
{
    StartServer();
    const std::string file = m_server.Base() + "/exported.qzc";
    VandraResult r = Local({"-server_export_config"});
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_TRUE(Has(r, "\nConfiguration file name is missing.\n")) << r.out;

    r = Local({"-server_export_config", file});
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_TRUE(Has(r, "Vandra configuration exported to - " + file + "\n")) << r.out;
    // The export holds no secret of the server.
    EXPECT_EQ(VandraRead(file).find(kAdminPassword), std::string::npos);

    // A command added after the export is gone once the export is imported.
    ASSERT_EQ(Local({"-server_add_command", "Later", "-dir", m_server.Base()}).code, 0);
    r = Local({"-server_import_config", file});
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_TRUE(Has(r, "Vandra configuration imported from - " + file + "\n")) << r.out;
    // The import replaces the commands and does not merge them: "Later" was not in the file and
    // must be gone from the server.
    EXPECT_FALSE(Has(Local({"-server_show_commands"}), "Later"));
    // The administrative password, which the file does not hold, stays.
    EXPECT_EQ(Tcp({"-server_about"}).code, 0);

    // Another product's file: refused before anything is stopped or changed.
    ZRK_ConfigObj foreign("UserConfig");
    foreign.AddField("FileType", uint32_t(1011), 0);
    foreign.AddField("ProductType", uint32_t(999), 0);
    const std::string other = m_server.Base() + "/other.qzc";
    // The file is written in a form that the tool can load, so it is refused for its product type.
    // The "garbage" written over it below fails one step earlier, at loading, and gives the other
    // message.
    ASSERT_TRUE(foreign.Save(other.c_str(), ZRK_GetDck()));
    r = Local({"-server_import_config", other});
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_TRUE(Has(r, "The specified configuration file is invalid (product type mismatch).\n")) << r.out;
    VandraWrite(other, "garbage");
    r = Local({"-server_import_config", other});
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_TRUE(Has(r, "Cannot load configuration file - ")) << r.out;
}

TEST_F(VandraServerTest, InputStatisticsAreShownAndClearedOnTheServerAndLocally)
{
    StartServer();
    const std::string tree = Tree("tree", 25);
    ASSERT_EQ(Local({"-server_add_command", "Run", "-dir", tree}).code, 0);
    ASSERT_EQ(Local({"-server_execute_command", "Run"}).code, 0);
    VandraResult r = Local({"-server_show_input_stats"});
    EXPECT_EQ(r.code, 0) << r.out;
    // The tree has 25 files of 100 bytes, which makes the 2500 bytes. One execute of the command
    // counts as one task.
    EXPECT_TRUE(Has(r, "Tasks: 1, Files: 25, Space: 2500 bytes")) << r.out;
    r = Local({"-server_clear_input_stats"});
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_TRUE(Has(r, "Server input statistics cleared.\n")) << r.out;
    // After the clear the summary line is still printed, with zeros, so a server without
    // statistics is no special case for a script that reads it.
    r = Local({"-server_show_input_stats"});
    EXPECT_TRUE(Has(r, "Tasks: 0, Files: 0, Space: 0 bytes")) << r.out;

    // The tool's own statistics (those of its user configuration): shown,
    // cleared and saved; a clear that cannot be saved fails.
    {
        vandratest::HomeScope scope(m_home);
        WPQ_Config config;
        ZRK_ClsConfigUser user(&config, nullptr);
        ASSERT_TRUE(config.Init("vandrag") && config.LoadConfig() && user.Init(&config, "") &&
                    user.LoadConfig(&config));
        ZRK_List<uint32_t> inputs(1);
        inputs.AddItemToTail(uint32_t(0), tree.c_str());
        // The tool itself has run no classification here, so the numbers are entered by hand. They
        // equal those of the server's run, so the same line is expected from -show_input_stats.
        ASSERT_TRUE(user.GetInputStats()->Update(&inputs, 25, 2500));
        ASSERT_TRUE(user.SaveConfig());
    }
    r = RunVandra({"-show_input_stats"}, m_home);
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_TRUE(Has(r, "Tasks: 1, Files: 25, Space: 2500 bytes")) << r.out;
    const std::vector<std::string> asNobody = {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"};
    // Readable but in a folder that nobody may write.
    VandraShell("chmod a+r '" + m_home + "'/*.qzc");
    // As nobody the tool can load the configuration but not write it back. A clear counts once it
    // is saved, so this must end with an error, and the next -show_input_stats, run by the owner,
    // must still find the old numbers.
    r = RunVandra({"-clear_input_stats"}, m_home, {}, asNobody);
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_TRUE(Has(r, "Cannot save the user configuration.\n")) << r.out;
    EXPECT_TRUE(Has(RunVandra({"-show_input_stats"}, m_home), "Tasks: 1, Files: 25")) << "nothing was cleared";
    // The same request from the account that owns the folder goes through, so the failure before
    // came from the missing right to write and not from the option.
    r = RunVandra({"-clear_input_stats"}, m_home);
    EXPECT_EQ(r.code, 0) << r.out;
    r = RunVandra({"-show_input_stats"}, m_home);
    EXPECT_TRUE(Has(r, "Tasks: 0, Files: 0, Space: 0 bytes")) << r.out;
}

TEST_F(VandraServerTest, UsersAreAddedListedAndDeleted)
{
    StartServer();
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string text;
    };
    // The rows depend on their order: bob must exist for the second add to be refused and for the
    // listing to show him, and the delete of carol is tried while the list is not empty. "dave" is
    // added so that the last row has a user to delete, and his absence is checked after the loop.
    const std::vector<Case> steps = {
        {{"-server_add_user"}, 1, "Please, specify a user name.\n"},
        {{"-server_add_user", "-user_name", "bob"}, 1, "Please, specify a user password.\n"},
        {{"-server_add_user", "-user_name", "bob", "-user_password", "pw one"}, 0, "User 'bob' added.\n"},
        {{"-server_add_user", "-user_name", "bob", "-user_password", "x"},
         1,
         "The specified user name is already in use.\n"},
        {{"-server_show_users"}, 0, "bob                              0xFFFFFFFF"},
        {{"-server_delete_user", "-user_name", "carol"}, 1, "The specified user name is invalid.\n"},
        {{"-server_delete_user"}, 1, "Please, specify a user name.\n"},
        {{"-server_delete_user", "-user_name", "bob"}, 0, "User 'bob' deleted.\n"},
        {{"-server_add_user", "-user_name", "dave", "-user_password", "pw"}, 0, "User 'dave' added.\n"},
        {{"-server_delete_all_users"}, 0, "All users deleted.\n"},
    };
    for (const Case& c : steps) {
        VandraResult r = Local(c.args);
        EXPECT_EQ(r.code, c.code) << c.args[0] << "\n" << r.out;
        EXPECT_TRUE(Has(r, c.text)) << c.args[0] << "\n" << r.out;
    }
    VandraResult r = Local({"-server_show_users"});
    EXPECT_FALSE(Has(r, "dave")) << r.out;
    // The new user's password is the one given: it logs in over TCP.
    ASSERT_EQ(Local({"-server_add_user", "-user_name", "erin", "-user_password", "pw", "two"}).code, 0);
    // The password was given above as the two words "pw" and "two", and the login uses "pw two".
    // The words after -user_password are thus joined with a blank, as the words of a command name
    // are. The dead socket path makes sure that this password is what lets erin in.
    r = RunVandra({"-server_about", "-host", "127.0.0.1", "-port", std::to_string(m_server.Port()), "-user", "erin"},
                  m_home, {"VANDRA_PASSWORD=pw two", "VANDRA_SOCKET=/nonexistent"});
    EXPECT_EQ(r.code, 0) << r.out;
}

TEST_F(VandraServerTest, DebugLogIsShownAndCleared)
{
    StartServer();
    VandraResult r = Local({"-server_debug_log"});
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_TRUE(Has(r, "Server Debug Log:\n\n")) << r.out;
    EXPECT_TRUE(Has(r, "Vandra Initialization Completed")) << r.out;
    // The line about the initialization was logged before this clear and has just been seen, so it
    // serves as the mark: it must be gone afterwards, whatever new lines the server has logged
    // since.
    r = Local({"-server_clear_debug_log"});
    EXPECT_EQ(r.code, 0) << r.out;
    r = Local({"-server_debug_log"});
    EXPECT_FALSE(Has(r, "Vandra Initialization Completed")) << r.out;
}

TEST_F(VandraServerTest, ShareMappingChecksTheNameAndReportsTheServersAnswer)
{
    // Refused before any connection: no server runs.
    VandraResult r = RunVandra({"-server_map_network_share"}, m_home);
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_TRUE(Has(r, "\nPlease specify a network share to map.\n")) << r.out;
    // The text is x:\dir, a path with a drive letter and not a share. The tool must find this out
    // by itself, as there is no server yet that could answer.
    r = RunVandra({"-server_map_network_share", "-share_name", "x:\\dir"}, m_home);
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_TRUE(Has(r, "\nThe specified network share is invalid.\n")) << r.out;
    EXPECT_FALSE(Has(r, "Connected To")) << r.out;

    StartServer();
    r = Local({"-server_map_network_share", "-share_name", "\\\\127.0.0.1:1\\nothing"});
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_TRUE(Has(r, "\nCannot map the specified network share (")) << r.out;
}

TEST_F(VandraServerTest, AnalysesOfSeveralHostsPrintTheirTableAndSaveThePdf)
{
    StartServer();
    const std::string tree = Tree("tree", 10);
    ASSERT_EQ(Local({"-server_add_command", "Run", "-dir", tree}).code, 0);
    ASSERT_EQ(Local({"-server_execute_command", "Run"}).code, 0);
    const std::string exported = m_server.Base() + "/exported", other = m_server.Base() + "/other";
    fs::create_directories(exported);
    fs::create_directories(other);
    ASSERT_EQ(Local({"-server_export_reports", "-reports_dir", exported}).code, 0);
    // The same report as two other hosts', labelled (the totals count
    // labelled reports only).
    {
        // The exported report is loaded and saved under the tool's home folder, not the server's.
        // The server gets to know the changed copies through the import below.
        vandratest::HomeScope scope(m_home);
        WPQ_Config config;
        ZRK_ClsConfigUser user(&config, nullptr);
        ASSERT_TRUE(config.Init("vandrag") && config.LoadConfig() && user.Init(&config, "") &&
                    user.LoadConfig(&config));
        ZRK_ClsReport report(&config, &user);
        ASSERT_TRUE(report.Load((exported + "/vandra_report_000000.qzr").c_str(), 1));
        report.SetLabel("nightly");
        // One report object is written twice with just the host name changed. Together with the
        // original from this machine the server then holds three hosts, the "3 - Unique Hosts"
        // expected below.
        for (const char* host : {"host-a", "host-b"}) {
            report.SetHostName(host);
            ASSERT_TRUE(report.Save((other + "/" + host + ".qzr").c_str(), nullptr));
        }
    }
    ASSERT_EQ(Local({"-server_import_reports", "-reports_dir", other}).code, 0);
    const std::string pdf = m_server.Base() + "/hosts.pdf";
    VandraResult r = Local({"-server_analyze_hosts", "-save_pdf_report", pdf});
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_TRUE(Has(r, "Hosts Analysis Operation Completed.\n\n3 - Unique Hosts In the Reports Database.\n\n"))
        << r.out;
    // Name, file count and space of each labelled host.
    for (const char* host : {"host-a", "host-b"}) {
        // The line break before the name and the blank after it find the name as the first column
        // of a row. With a break at 100 and the next at 180, the row is the 79 characters from 101
        // to 179. Reading with >> then skips the padding between the columns.
        size_t at = r.out.find(std::string("\n") + host + " ");
        ASSERT_NE(at, std::string::npos) << host << "\n" << r.out;
        std::istringstream row(r.out.substr(at + 1, r.out.find('\n', at + 1) - at - 1));
        std::string name, files;
        row >> name >> files;
        EXPECT_EQ(files, "10") << r.out;
    }
    // The position 0 means that the file begins with the mark of a PDF. VandraRead gives an empty
    // text for a missing file, so this also fails when no PDF was written.
    EXPECT_EQ(VandraRead(pdf).rfind("%PDF-", 0), 0u);
}

TEST(VandraSupportPaths, FilesBuiltFromServerNamesStayInTheirFolder)
{
    struct Case {
        const char* folder;
        const char* name;
        const char* path; // nullptr: refused
    };
    // A slash in the name becomes an underscore, so "a/../../b" turns into "a_.._.._b" and remains
    // one file name. The name ".." has no slash to replace and becomes "_" as a whole. A slash at
    // the end of the folder is not doubled, and an empty folder is refused.
    const Case cases[] = {
        {"/tmp/out", "vandra_report_000007.qzr", "/tmp/out/vandra_report_000007.qzr"},
        {"/tmp/out/", "Vandra Report 3 (2026-12-14 101010).html", "/tmp/out/Vandra Report 3 (2026-12-14 101010).html"},
        {"/tmp/out", "../escape.qzr", "/tmp/out/.._escape.qzr"},
        {"/tmp/out", "..", "/tmp/out/_"},
        {"/tmp/out", "a/../../b", "/tmp/out/a_.._.._b"},
        {"", "a.qzr", nullptr},
    };
    for (const Case& c : cases) {
        // The buffer starts as "x" so that a refused call has to empty it. Were it left alone, the
        // comparison with "" would fail.
        char path[4096] = "x";
        int ok = ZRK_VandraSupport::BuildFileInFolder(c.folder, c.name, path, sizeof path);
        EXPECT_EQ(ok, c.path ? 1 : 0) << c.folder << " " << c.name;
        EXPECT_STREQ(path, c.path ? c.path : "") << c.folder << " " << c.name;
    }
    // A path that does not fit is refused, never cut.
    char small[20];
    // The full path has 8 + 1 + 24 = 33 characters and needs one more for the final zero, which is
    // more than the 20 there are.
    EXPECT_EQ(ZRK_VandraSupport::BuildFileInFolder("/tmp/out", "vandra_report_000007.qzr", small, sizeof small), 0);
}

// The password-less login of a local account is the kernel's word on the
// socket's peer: over TCP the same login data is refused.
TEST_F(VandraServerTest, AccountLoginWithoutPasswordOnlyOverTheLocalSocket)
{
    StartServer();
    // Both rounds send the same fields, and they differ just in the kind of connection. What
    // differs in the result is therefore the server's decision about that connection.
    for (bool local : {true, false}) {
        ZRK_VandraInterface client;
        uint32_t err = 0, count = 0;
        ASSERT_TRUE(local ? client.ConnectLocal(m_server.LocalSocket().c_str(), 5000, &err)
                          : client.Connect("127.0.0.1", m_server.Port(), 5000, &err));
        char account[260];
        ASSERT_TRUE(ZRK_VandraInterface::GetProcessAccountName(account, sizeof account));
        ZRK_ConfigObj login("LoginData");
        login.AddField("HostName", "test", 0);
        login.AddField("UserName", account, 0);
        login.AddField(ZRK_LOGIN_PEER_ACCOUNT_FIELD, uint32_t(1), 0);
        char key[ZRK_LOGIN_KEY_SIZE];
        // The key is made from the transport of this very connection, so it exists only after
        // connecting, and the login data is built and encrypted anew in each round.
        ASSERT_TRUE(ZRK_VandraLogin::MakeDataKey(client.GetNetTransport(), key, sizeof key));
        ASSERT_TRUE(login.Encrypt(key, 0, nullptr));
        ZRK_ConfigObj* results = nullptr;
        // The call returns 1 in both rounds, as it tells that the exchange took place and not that
        // the login was accepted. Whether the client is logged in shows in GetCommandCount below,
        // which works over the socket and fails over TCP.
        EXPECT_EQ(client.LoginEx2(&login, &results), 1);
        delete results;
        EXPECT_EQ(client.GetCommandCount(&count), local ? 1 : 0) << (local ? "socket" : "TCP");
    }
    EXPECT_TRUE(m_server.OutputHas("login mode 0 is accepted only over the local socket")) << m_server.Output();
    // The tool never sends it over TCP.
    ZRK_VandraInterface tcp;
    uint32_t err = 0, status = 0, id = 0, permissions = 0;
    ASSERT_TRUE(tcp.Connect("127.0.0.1", m_server.Port(), 5000, &err));
    // Here the refusal is the client's own: it returns 0 on a connection made over TCP, so a
    // caller has to fall back to a login with a password.
    EXPECT_EQ(tcp.LoginAsProcessAccount(&status, &id, &permissions), 0);
}

namespace
{

// Files and bytes per owner of the entries (no folders) under the roots,
// counted apart from the program: what the users analysis must show.
std::map<std::string, std::pair<uint64_t, uint64_t>> OwnersOf(const std::vector<std::string>& roots)
{
    std::map<std::string, std::pair<uint64_t, uint64_t>> owners;
    for (const std::string& root : roots)
        for (const auto& e : fs::recursive_directory_iterator(root)) {
            struct stat st;
            // With lstat a symbolic link counts as itself, with its own owner and size, and not as
            // its target. Folders are left out, and so is an entry that cannot be examined.
            if (lstat(e.path().c_str(), &st) != 0 || S_ISDIR(st.st_mode)) continue;
            // A user id without an account gives a null pointer, and the number itself then serves
            // as the name. The result points to storage that the next call may overwrite, so the
            // name is copied into the map key at once.
            struct passwd* pw = getpwuid(st.st_uid);
            // A name seen for the first time starts with zero files and zero bytes. The map lives
            // across the roots, so an owner with files in several of them gets one sum.
            auto& owner = owners[pw ? pw->pw_name : std::to_string(st.st_uid)];
            owner.first += 1;
            owner.second += uint64_t(st.st_size);
        }
    return owners;
}

} // namespace

// The users analysis of real runs: owners set with chown on two inputs, one
// of them run twice with a change between; each user's files and bytes are
// those of the latest report of each input, summed, in the table and the PDF.
TEST_F(VandraServerTest, UsersAnalysisCountsTheOwnersOfTheLatestReportOfEachInput)
{
    StartServer();
    const std::string alpha = m_server.Base() + "/alpha", beta = m_server.Base() + "/beta";
    // The sizes are all different, so a file that is missed or counted twice shows in the byte
    // sums. daemon owns files under both inputs, which tests the summing across reports.
    struct File {
        std::string path;
        size_t size;
        const char* owner;
    } files[] = {
        {alpha + "/d1.txt", 11, "daemon"}, {alpha + "/d2.log", 22, "daemon"}, {alpha + "/b1.c", 33, "bin"},
        {alpha + "/sub/b2.h", 44, "bin"},  {alpha + "/r1.pdf", 55, "root"},   {beta + "/n1.txt", 66, "nobody"},
        {beta + "/n2", 77, "nobody"},      {beta + "/d3.png", 88, "daemon"},
    };
    auto write = [](const File& f) {
        VandraWrite(f.path, std::string(f.size, 'u'));
        struct passwd* pw = getpwnam(f.owner);
        ASSERT_NE(pw, nullptr) << f.owner;
        // The ASSERTs in this lambda leave the lambda and not the test. lchown to another account
        // needs root, and it comes after the file is written, as the file is created under the
        // caller's name.
        ASSERT_EQ(lchown(f.path.c_str(), pw->pw_uid, pw->pw_gid), 0) << f.path;
    };
    for (const File& f : files)
        write(f);
    ASSERT_EQ(Local({"-server_add_command", "Alpha", "-dir", alpha}).code, 0);
    ASSERT_EQ(Local({"-server_add_command", "Beta", "-dir", beta}).code, 0);
    ASSERT_EQ(Local({"-server_execute_command", "Alpha"}).code, 0);
    // The second run of Alpha holds one file more: its counts are the ones.
    write({alpha + "/sub/d4.txt", 99, "daemon"});
    ASSERT_EQ(Local({"-server_execute_command", "Alpha"}).code, 0);
    ASSERT_EQ(Local({"-server_execute_command", "Beta"}).code, 0);

    const std::string pdf = m_server.Base() + "/users.pdf";
    VandraResult r = Local({"-server_analyze_users", "-save_pdf_report", pdf});
    ASSERT_EQ(r.code, 0) << r.out;
    // The files are counted after the last write, so this is the state that the latest reports
    // saw. daemon has 11 + 22 + 99 under alpha and 88 under beta: 4 files and 220 bytes. Were the
    // first run of Alpha added too, it would be 6 files and 253 bytes.
    const auto owners = OwnersOf({alpha, beta});
    EXPECT_TRUE(Has(r, std::to_string(owners.size()) + " - Unique Users In the Reports Database.\n")) << r.out;
    std::string table = r.out.substr(r.out.find("\nName "));
    // The -layout option keeps the cells of a table row on one text line, which the search below
    // relies on, and the final "-" sends the text to the standard output.
    const std::string text = VandraShell("pdftotext -layout '" + pdf + "' -");
    for (const auto& [name, counts] : owners) {
        // The counts are small: "N Bytes" is exact.
        const std::string files = std::to_string(counts.first), bytes = std::to_string(counts.second) + " Bytes";
        std::ostringstream row;
        // The row is rebuilt with the widths of the tool's table: the name left-aligned in 48,
        // then two right-aligned columns of 14. For daemon the last cell is "220 Bytes" with five
        // blanks before it.
        row << std::left << std::setw(48) << name << " " << std::right << std::setw(14) << files << " " << std::setw(14)
            << bytes << "\n";
        EXPECT_NE(table.find("\n" + row.str()), std::string::npos) << row.str() << r.out;
        // The text taken from the PDF has no fixed column widths, so any run of blanks is allowed
        // between the cells. The line breaks at both ends still demand that the row holds nothing
        // else.
        std::regex pdfRow("\\n\\s*" + name + "\\s+" + files + "\\s+" + bytes + "\\s*\\n");
        EXPECT_TRUE(std::regex_search(text, pdfRow)) << name << "\n" << text;
    }
    EXPECT_NE(text.find("Users Analysis Report"), std::string::npos);
}

TEST_F(VandraServerTest, ARunThatDoesNotCompleteSaysWhy)
{
    // The command's "Always Save" file lies outside the server's reports
    // folder: the run ends "Completed With Errors" (22), and the tool tells
    // the reason its log kept, and why it has no results to show.
    const std::string tree = Tree("saving", 20);
    const std::string outside = m_home + "/outside.html";
    StartServer([&](WPQ_Config&, ZRK_ClsConfigUser& user) {
        ZRK_ClsCommand* command = nullptr;
        // AddCommand's result names the new command, and GetCommand turns it into the pointer
        // through which the report settings are changed, inside the callback that StartServer is
        // given.
        user.GetCommand(vandratest::AddCommand(&user, "Saving", tree), &command);
        command->SetSaveReport(1);
        command->SetSaveReportFormat(0);
        command->SetSaveReportFile(outside.c_str());
    });
    VandraResult r = Local({"-server_execute_command", "Saving"});
    // A run that finished with errors must not look like a success to a script, so the waiting
    // execute ends with exit code 1.
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_TRUE(Has(r, "Error.\n\nSaving - the run's errors:")) << r.out;
    EXPECT_TRUE(Has(r, "Saving - the run's errors:\n  Save Report: the report file '" + outside +
                           "' does not lie in the reports folder"))
        << r.out;
    // Results are given for a command that is ready, as after the good runs in the other tests.
    // This run ended in another state, so the server's refusal is printed after the reason.
    EXPECT_TRUE(Has(r, "Cannot get command results.\nVandra Server: Saving - command is not ready\n")) << r.out;
}
