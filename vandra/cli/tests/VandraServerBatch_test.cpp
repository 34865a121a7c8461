// Batch classification of every share of a host list through a real
// vandras: the refusals before any search, hosts without shares, and a real
// batch over the throwaway Samba server's shares with its reports saved.
#include "VandraServerKit.h"

namespace fs = std::filesystem;

TEST_F(VandraServerTest, BatchRefusalsAndHostsWithoutShares)
{
    StartServer();
    const std::string missing = m_server.Base() + "/missing";
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string text;
    };
    const std::vector<Case> cases = {
        {{"-server", "127.0.0.1"}, 1, "Please, specify a file classification command name.\n"},
        {{"-command", "Default", "Profile"}, 1, "Please, specify one or more servers to classify files in.\n"},
        // The first save option decides, and its folder must exist.
        {{"-command", "Default", "Profile", "-server", "127.0.0.1", "-save_pdf_reports", m_server.Base(),
          "-save_html_reports", missing},
         1,
         "Please, specify an existing directory to save report files in.\n-save_html_reports " + missing +
             ": no such directory\n"},
        {{"-command", "Default", "Profile", "-server", "127.0.0.1:1;127.0.0.1:2"},
         0,
         "Searching Network Shares ...\n\n\nNo accessible network shares detected.\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"-server_batch_classify"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        VandraResult r = Local(args);
        EXPECT_EQ(r.code, c.code) << r.out;
        EXPECT_TRUE(Has(r, c.text)) << c.text << "\n" << r.out;
        EXPECT_EQ(c.code == 1, !Has(r, "Searching Network Shares")) << r.out;
    }
}

TEST_F(VandraServerTest, BatchClassifiesEveryShareAndSavesTheReports)
{
    WPQ_NEED_SMB_SERVER(smb);
    // Both ends know the share logins: the tool to list the shares, the
    // server to walk them.
    StartServer([&](WPQ_Config&, ZRK_ClsConfigUser& user) { AddSmbLogin(user, *smb); });
    {
        vandratest::HomeScope scope(m_home);
        WPQ_Config config;
        ZRK_ClsConfigUser user(&config, nullptr);
        ASSERT_TRUE(config.Init("vandrag") && config.LoadConfig() && user.Init(&config, "") &&
                    user.LoadConfig(&config));
        AddSmbLogin(user, *smb);
        ASSERT_TRUE(user.SaveConfig());
    }
    std::string network;
    const std::string local = smb->TestFolder(&network);
    VandraMakeTree(local + "/tree");
    VandraShell("chmod -R a+rX '" + local + "'");

    VandraResult r = Local({"-server_batch_classify", "-command", "Nope", "-server", smb->host});
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_TRUE(Has(r, "2 - network shares detected on - " + smb->host + "\n")) << r.out;
    EXPECT_TRUE(Has(r, "Invalid file classification command name - Nope\n")) << r.out;

    const std::string out = m_server.Base() + "/batch";
    fs::create_directories(out);
    r = Local(
        {"-server_batch_classify", "-command", "Default", "Profile", "-server", smb->host, "-save_html_reports", out});
    ASSERT_EQ(r.code, 0) << r.out << m_server.Output();
    // The server splits the batch into tasks as it sees fit; each ends with
    // a line and a report.
    const std::string mark = " - batch file classification started (";
    size_t at = r.out.find(mark);
    ASSERT_NE(at, std::string::npos) << r.out;
    EXPECT_EQ(r.out.rfind("\nBatch File Classification (", at), r.out.rfind('\n', at)) << r.out;
    const int started = atoi(r.out.c_str() + at + mark.size());
    EXPECT_GE(started, 1);
    int tasks = 0;
    for (size_t from = 0; (from = r.out.find(" - File Classification Task Completed: ", from)) != std::string::npos;
         ++from)
        ++tasks;
    EXPECT_EQ(tasks, started) << r.out;
    EXPECT_TRUE(Has(r, "\nBatch File Classification Completed\n\n")) << r.out;
    int html = 0;
    for (auto& e : fs::directory_iterator(out)) {
        const std::string name = e.path().filename().string();
        EXPECT_EQ(name.rfind("Vandra Report ", 0), 0u) << name;
        EXPECT_EQ(e.path().extension(), ".html") << name;
        html += VandraRead(e.path().string()).find("<html") != std::string::npos;
    }
    EXPECT_EQ(html, started);

    // The test variant: numbered runs, the same batch each time.
    r = Local({"-server_batch_classify_test", "-command", "Default", "Profile", "-server", smb->host, "-i", "2"});
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_TRUE(Has(r, "0000 ------------- Batch Classification Test -------------\n\n")) << r.out;
    EXPECT_TRUE(Has(r, "0001 ------------- Batch Classification Test -------------\n\n")) << r.out;
    fs::remove_all(local);
}
