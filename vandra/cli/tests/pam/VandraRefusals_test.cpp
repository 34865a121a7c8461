// Every server command of the built vandra as an account the server grants
// nothing: a real vandras checks the account's password with PAM (the
// accounts of pam_wrapper), and each command either works (it only reads) or
// fails with its own line and then the server's reason on standard error.
#include "VandraServerKit.h"
#include "config/ZRK_WpqUser.h"
#include "config/ZRK_WpqUserList.h"

namespace fs = std::filesystem;

namespace
{

using zrktest::PamPassword;

// Only standard error of the program reaches the result.
const std::vector<std::string> kStandardErrorOnly = {"sh", "-c", "exec \"$@\" 2>&1 >/dev/null", "sh"};

} // namespace

TEST_F(VandraServerTest, EveryServerCommandOfAnAccountWithoutRightsSaysWhyItIsRefused)
{
    const std::string password = PamPassword("bob");
    ASSERT_FALSE(password.empty()) << "no test accounts in " << VANDRA_TEST_PAM_DIR;
    // Operating-system logons checked by PAM on the server; bob is an account
    // of the system but no user of the server, carol a server user.
    // A paced command of many files runs long enough to be paused by the
    // administrator between bob's requests.
    const std::string slow = Tree("slow", 48000);
    StartServer([&](WPQ_Config&, ZRK_ClsConfigUser& user) {
        user.SetEnableOsLogon(1);
        user.SetServerLogonMode(1);
        ZRK_WpqUser* carol = nullptr;
        user.GetUserList()->AddUser("carol", "carol-Secret-1", ZRK_PERMISSION_VIEW_REPORTS, &carol);
        vandratest::AddCommand(&user, "Slow", slow, WPQ_PERF_LOW);
    });
    const std::string tree = Tree("tree", 3);
    const std::string reports = m_server.Base() + "/reports", config = m_server.Base() + "/server.qzc";
    fs::create_directories(reports);
    VandraResult made = RunVandra({"-classify", "-dir", tree, "-save_report", reports + "/r.qzr"}, m_home);
    ASSERT_EQ(made.code, 0) << made.out;
    VandraResult exported = Tcp({"-server_export_config", config});
    ASSERT_EQ(exported.code, 0) << exported.out;

    // The batch commands list the shares of a host here first (with the
    // tool's share login) and only then ask the server.
    std::string smbHost;
    if (const WPQ_SmbTestServer* smb = WPQ_SmbTestServer::Get()) {
        smbHost = smb->host;
        VandraEditUserConfig(m_home, [&](ZRK_ClsConfigUser& user) { AddSmbLogin(user, *smb); });
    }

    // What the account may do (it only reads) has no line; what it may not do
    // has the line of the command, and after it the server's reason.
    struct Case {
        std::vector<std::string> args;
        std::string line;
        bool admin = false; // a step of the administrator, not of bob
    };
    const std::string name = "Default Profile";
    const std::vector<Case> cases = {
        {{"-server_about"}, ""},
        {{"-server_status"}, ""},
        {{"-server_debug_log"}, ""},
        {{"-server_clear_debug_log"}, "Cannot clear server debug log.\n"},
        {{"-server_show_commands"}, ""},
        {{"-server_add_command", "By", "Bob", "-dir", tree}, "Cannot add command\n"},
        {{"-server_command_status", name}, ""},
        {{"-server_command_debug_status", name}, ""},
        {{"-server_start_command", name}, "Unable to start command: Default Profile\n"},
        {{"-server_execute_command", name}, "Unable to start command: Default Profile\n"},
        {{"-server_start_command", "Slow"}, "", true},
        {{"-server_pause_command", "Slow"}, "Unable to pause command - Slow\n"},
        {{"-server_pause_command", "Slow"}, "", true},
        {{"-server_resume_command", "Slow"}, "Unable to resume command - Slow\n"},
        {{"-server_stop_command", "Slow"}, "Unable to stop command: Slow\n"},
        {{"-server_stop_command", "Slow"}, "", true},
        {{"-server_delete_command", name}, "Unable to delete command: Default Profile\n"},
        {{"-server_export_reports", "-reports_dir", reports}, "Cannot get report index.\n"},
        {{"-server_import_reports", "-reports_dir", reports}, "Cannot import report file - " + reports + "/r.qzr\n"},
        {{"-server_analyze_hosts"}, "Cannot create reports view.\n"},
        {{"-server_analyze_users"}, "Cannot create reports view.\n"},
        {{"-server_map_network_share", "-share_name", "//nas/share"}, "\nCannot communicate with the Vandra server.\n"},
        {{"-server_export_config", m_server.Base() + "/by-bob.qzc"}, ""},
        {{"-server_import_config", config}, "Cannot stop active commands.\n"},
        {{"-server_show_users"}, ""},
        {{"-server_add_user", "-user_name", "dave", "-user_password", "x"}, "Cannot add user - dave\n"},
        {{"-server_delete_user", "-user_name", "carol"}, "Cannot delete user - carol\n"},
        {{"-server_delete_all_users"}, "Cannot delete users.\n"},
        {{"-server_show_input_stats"}, ""},
        {{"-server_clear_input_stats"}, "Cannot clear the server's input statistics.\n"},
        {{"-server_test", tree}, "cannot add test command - Vandra Test Command\n"},
        {{"-server_batch_classify", "-command", name, "-server", smbHost},
         "Cannot add batch file classification command\n"},
        {{"-server_batch_classify_test", "-command", name, "-server", smbHost},
         "Cannot add batch file classification command\n"},
    };
    const std::string port = std::to_string(m_server.Port());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        if (c.args[0].rfind("-server_batch", 0) == 0 && smbHost.empty()) {
            ADD_FAILURE() << "no test Samba server (VANDRA_TEST_SMB): the batch commands are not tried";
            continue;
        }
        if (c.admin) {
            VandraResult r = Tcp(c.args);
            ASSERT_EQ(r.code, 0) << r.out;
            continue;
        }
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"-host", "127.0.0.1", "-port", port, "-user", "bob"});
        VandraResult r =
            RunVandra(args, m_home, {"VANDRA_PASSWORD=" + password, "VANDRA_SOCKET=/nonexistent"}, kStandardErrorOnly);
        const size_t line = c.line.empty() ? std::string::npos : r.out.find(c.line);
        const size_t reason = r.out.find("Vandra Server: access denied: this account may not ");
        if (c.line.empty()) {
            EXPECT_EQ(r.code, 0) << r.out;
            EXPECT_EQ(reason, std::string::npos) << r.out;
            continue;
        }
        EXPECT_EQ(r.code, 1) << r.out;
        ASSERT_NE(line, std::string::npos) << r.out;
        // The reason follows the command's own line.
        EXPECT_NE(reason, std::string::npos) << r.out;
        EXPECT_GT(reason, line) << r.out;
        EXPECT_NE(r.out.find("(it is no user of this server)", reason), std::string::npos) << r.out;
    }
    // Nothing changed: the command and the user are still there.
    VandraResult after = Tcp({"-server_show_users"});
    EXPECT_TRUE(Has(after, "carol")) << after.out;
    after = Tcp({"-server_show_commands"});
    EXPECT_TRUE(Has(after, "Default Profile")) << after.out;
    EXPECT_FALSE(Has(after, "By Bob")) << after.out;
}
