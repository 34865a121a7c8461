#pragma once
// A real vandras for the command-line tool's tests: its own scratch home with
// the administrative password the server kit writes, a free control port, and
// a scratch home for the tool whose runs reach the server's local socket
// (VANDRA_SOCKET) or its TCP port.
#include "VandraRun.h"
#include "VandrasTestKit.h"
#include "WPQ_SmbTestServer.h"
#include "volumes/ZRK_NetShareInfo.h"
#include "volumes/ZRK_NetShareList.h"

#include <string>
#include <vector>

class VandraServerTest : public ::testing::Test
{
  protected:
    void SetUp() override { m_home = VandraScratch("srv-cli"); }
    void TearDown() override { std::filesystem::remove_all(m_home); }

    // Writes the server's configuration (change edits it) and starts it.
    void StartServer(const std::function<void(WPQ_Config&, ZRK_ClsConfigUser&)>& change = {})
    {
        ASSERT_TRUE(vandratest::WriteServerConfig(m_server.Home(), change));
        ASSERT_TRUE(m_server.StartReady()) << m_server.Output();
    }

    // The tool over the server's local socket, as the calling account.
    VandraResult Local(std::vector<std::string> args, std::vector<std::string> env = {})
    {
        env.push_back("VANDRA_SOCKET=" + m_server.LocalSocket());
        return RunVandra(args, m_home, env);
    }
    // The tool over TCP with the administrative password in VANDRA_PASSWORD.
    VandraResult Tcp(std::vector<std::string> args)
    {
        args.insert(args.end(), {"-host", "127.0.0.1", "-port", std::to_string(m_server.Port())});
        return RunVandra(args, m_home,
                         {std::string("VANDRA_PASSWORD=") + vandratest::kAdminPassword, "VANDRA_SOCKET=/nonexistent"});
    }

    // A folder of count small files under the server's scratch base.
    std::string Tree(const std::string& name, int count)
    {
        std::string dir = m_server.Base() + "/" + name;
        vandratest::MakeTree(dir, count, 100, 20);
        return dir;
    }

    vandratest::VandrasServer m_server;
    std::string m_home;
};

inline bool Has(const VandraResult& r, const std::string& text)
{
    return r.out.find(text) != std::string::npos;
}

// A share-list login for every share of the test Samba server (the tool
// lists a host's shares with it, the server walks them).
inline void AddSmbLogin(ZRK_ClsConfigUser& user, const WPQ_SmbTestServer& smb)
{
    ZRK_NetShareInfo info;
    info.SetShareName(("//" + smb.host).c_str());
    info.SetUseCustomLogin(1);
    info.SetUserName(smb.user.c_str());
    info.SetPassword(smb.password.c_str());
    user.GetNetShares()->AddShare(info, nullptr);
}
