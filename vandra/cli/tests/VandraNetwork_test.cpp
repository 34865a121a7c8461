// Network shares from the command line against the throwaway Samba server:
// "-classify -server", "-classify -network", share paths after -dir, and the
// errors a user meets.
#include "VandraRun.h"
#include "WPQ_SmbTestServer.h"
#include "config/WPQ_Config.h"
#include "config/ZRK_ClsConfigUser.h"

namespace fs = std::filesystem;

namespace
{

// The user configuration of home with one share-list entry of its own login.
void AddShareLogin(const std::string& home, const std::string& share, const std::string& user,
                   const std::string& password)
{
    // Because ASSERT_EQ returns from the function it stands in, a refused AddShare ends this
    // callback, not the test that called AddShareLogin.
    VandraEditUserConfig(home, [&](ZRK_ClsConfigUser& userConfig) {
        ZRK_NetShareInfo info;
        // The name is a whole server, "//host", or one share of it, "//host/share". The tests
        // depend on the difference: the first form opens both shares of the server, the second
        // just the one named.
        info.SetShareName(share.c_str());
        info.SetUseCustomLogin(1);
        info.SetUserName(user.c_str());
        info.SetPassword(password.c_str());
        ASSERT_EQ(userConfig.GetNetShares()->AddShare(info, nullptr), 1);
    });
}

// The results table of an output (from its heading to the end).
std::string ResultsTable(const std::string& out)
{
    // With no heading in the output the result is empty, so a caller that compares two tables must
    // first check that one was found: two missing tables would be equal.
    size_t at = out.find("\nFile Classification Results:\n\n");
    return at == std::string::npos ? std::string() : out.substr(at);
}

// A tree of plain names in the read-only share's folder (only these tests
// write there); the number of files.
int MakeShareTree(const std::string& root)
{
    // Two tests build this tree in the same shared folder, so what an earlier one left is removed
    // first and cannot add to the results.
    fs::remove_all(root + "/tree");
    const char* names[] = {"docs/report.pdf", "docs/notes.txt", "docs/deep/plan.txt", "pics/a.jpg",
                           "pics/b.png",      "src/main.c",     "src/util.h",         "odd/thing.zzq"};
    int i = 0;
    // The counter gives each file a size of its own, 100, 137, 174 and so on up to 359 bytes for
    // the eighth, and ends as the number of files returned.
    for (const char* name : names)
        VandraWrite(root + "/tree/" + name, std::string(size_t(100 + 37 * i++), 'v'));
    // The server may read the files under another account. Capital X opens the folders to it
    // without making the plain files executable.
    VandraShell("chmod -R a+rX '" + root + "/tree'");
    return i;
}

class VandraNetwork : public ::testing::Test
{
  protected:
    // Each test gets its own home, so a login added by one test is unknown to the next.
    void SetUp() override { m_home = VandraScratch("net-home"); }
    void TearDown() override { fs::remove_all(m_home); }
    std::string m_home;
};

} // namespace

TEST_F(VandraNetwork, ClassifyServerListsItsSharesAndClassifiesThem)
{
    WPQ_NEED_SMB_SERVER(server);
    // The login names the server without a share, so it holds for both shares that the run has to
    // find.
    AddShareLogin(m_home, "//" + server->host, server->user, server->password);
    VandraResult r = RunVandra({"-classify", "-server", server->host, "-no_results"}, m_home);
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("Detecting Available Network Shares ...\n\n2 - Accessible Network Shares Detected:\n\n"),
              std::string::npos)
        << r.out;
    std::string first = "//" + server->host + "/" + server->share + "\n";
    std::string second = "//" + server->host + "/" + server->share2 + "\n";
    // Without -batch both shares go into one run: their names stand in a single list, closed by an
    // empty line.
    EXPECT_NE(r.out.find("Processing Network Shares:\n\n" + first + second + "\n"), std::string::npos) << r.out;

    // One run per share with -batch.
    r = RunVandra({"-classify", "-server", server->host, "-batch", "-no_results"}, m_home);
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("Processing Network Share: " + first), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Processing Network Share: " + second), std::string::npos) << r.out;
}

TEST_F(VandraNetwork, ShareInputGivesTheResultsOfTheLocalFolder)
{
    WPQ_NEED_SMB_SERVER(server);
    ASSERT_FALSE(server->dir2.empty());
    MakeShareTree(server->dir2);
    AddShareLogin(m_home, "//" + server->host + "/" + server->share2, server->user, server->password);
    // The run on the local folder behind the share is the reference for the run through the
    // server.
    VandraResult local = RunVandra({"-classify", "-dir", server->dir2 + "/tree"}, m_home);
    ASSERT_EQ(local.code, 0) << local.out;
    VandraResult share = RunVandra({"-classify", "-dir", "//" + server->host + "/" + server->share2 + "/tree"}, m_home);
    ASSERT_EQ(share.code, 0) << share.out;
    EXPECT_FALSE(ResultsTable(local.out).empty());
    // The comparison starts at the heading, so whatever the two runs print before it may differ.
    EXPECT_EQ(ResultsTable(share.out), ResultsTable(local.out));
}

TEST_F(VandraNetwork, WrongPasswordUnreachableServerAndAnEmptyNetworkFailClearly)
{
    WPQ_NEED_SMB_SERVER(server);
    // The user name is right and the server answers, so the password alone is the cause of both
    // failures below.
    AddShareLogin(m_home, "//" + server->host, server->user, "wrong");
    VandraResult r = RunVandra({"-classify", "-dir", server->ShareName()}, m_home);
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_NE(r.out.find("Unknown user name or bad password"), std::string::npos) << r.out;

    r = RunVandra({"-classify", "-server", server->host}, m_home);
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_NE(r.out.find("No Accessible Network Shares Detected"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Unknown user name or bad password"), std::string::npos) << r.out;

    std::string host = server->host.substr(0, server->host.find(':'));
    r = RunVandra({"-classify", "-server", host + ":1"}, m_home);
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_NE(r.out.find("Cannot list the shares of " + host + ":1 (Connection refused)"), std::string::npos) << r.out;
}

TEST_F(VandraNetwork, ClassifyNetworkVisitsTheServersOfTheShareList)
{
    WPQ_NEED_SMB_SERVER(server);
    // The share list of a fresh home is empty, which leaves -network no server to visit, and that
    // is an error.
    VandraResult r = RunVandra({"-classify", "-network"}, m_home);
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_NE(r.out.find("No servers detected on the network.\n"), std::string::npos) << r.out;

    AddShareLogin(m_home, "//" + server->host + "/" + server->share2, server->user, server->password);
    // The share needs files of a known kind, since this run goes on to classify it.
    MakeShareTree(server->dir2);
    r = RunVandra({"-classify", "-network", "-no_results"}, m_home);
    EXPECT_EQ(r.code, 0) << r.out;
    // The login opens only its own share of the server.
    EXPECT_NE(r.out.find("1 - Accessible Network Share Detected:\n\n//" + server->host + "/" + server->share2),
              std::string::npos)
        << r.out;
}
