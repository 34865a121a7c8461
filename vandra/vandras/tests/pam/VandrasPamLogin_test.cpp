// Logins of the operating-system modes against the real vandras, which runs
// under pam_wrapper like this program: mode 1 checks the password with PAM on
// the server, mode 0 is taken only over the local socket from the login
// user's own account. Accounts that are no server users get no permission.
#include "VandrasTestKit.h"
#include "config/ZRK_WpqUser.h"
#include "protocol/ZRK_VandraLoginCheck.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

using namespace vandratest;

namespace
{

using zrktest::PamPassword;

struct Login {
    int answered = 0;
    uint32_t status = 0, id = 0, permissions = 0;
};

Login LogIn(ZRK_VandraInterface* client, const std::string& user, const std::string& password)
{
    Login l;
    l.answered = client->Login(user.c_str(), password.c_str(), &l.status, &l.id, &l.permissions);
    return l;
}

class VandrasPamLogin : public ::testing::Test
{
  protected:
    // A server in the given logon mode whose only server user is alice, who
    // may add commands.
    void Start(uint32_t mode)
    {
        ASSERT_FALSE(PamPassword("alice").empty()) << "no test accounts in " << VANDRA_TEST_PAM_DIR;
        ASSERT_TRUE(WriteServerConfig(m_server.Home(), [&](WPQ_Config&, ZRK_ClsConfigUser& user) {
            user.SetEnableOsLogon(1);
            user.SetServerLogonMode(mode);
            ZRK_WpqUser* alice = nullptr;
            user.GetUserList()->AddUser("alice", "not-her-system-password", ZRK_PERMISSION_ADD_COMMANDS, &alice);
            m_aliceId = alice->GetUserId();
        }));
        ASSERT_TRUE(m_server.StartReady()) << m_server.Output();
    }

    std::unique_ptr<ZRK_VandraInterface> Tcp()
    {
        auto client = std::make_unique<ZRK_VandraInterface>();
        uint32_t err = 0;
        return client->Connect("127.0.0.1", m_server.Port(), 10000, &err) ? std::move(client) : nullptr;
    }

    std::unique_ptr<ZRK_VandraInterface> Local()
    {
        auto client = std::make_unique<ZRK_VandraInterface>();
        uint32_t err = 0;
        return client->ConnectLocal(m_server.LocalSocket().c_str(), 10000, &err) ? std::move(client) : nullptr;
    }

    // No password of the test reached the server's messages.
    void ExpectNoPasswordLogged()
    {
        std::string output = m_server.Output();
        for (const char* user : {"alice", "bob", "root"})
            EXPECT_EQ(output.find(PamPassword(user)), std::string::npos) << user;
        EXPECT_EQ(output.find("wrong-Pass-1"), std::string::npos);
        EXPECT_EQ(output.find(kAdminPassword), std::string::npos);
    }

    VandrasServer m_server;
    uint32_t m_aliceId = 0;
};

TEST_F(VandrasPamLogin, ModeOneChecksTheAccountWithPamAndGrantsOnlyServerUsers)
{
    Start(1);
    uint32_t count = 0;

    // A server user: the system's password (not the one the server keeps),
    // the user's id and bits.
    auto alice = Tcp();
    ASSERT_TRUE(alice);
    Login l = LogIn(alice.get(), "alice", PamPassword("alice"));
    EXPECT_EQ(l.answered, 1);
    EXPECT_EQ(l.status, 1u);
    EXPECT_EQ(l.id, m_aliceId);
    EXPECT_EQ(l.permissions, uint32_t(ZRK_PERMISSION_ADD_COMMANDS));
    EXPECT_EQ(alice->AddCommand("By Alice"), 1);
    EXPECT_EQ(alice->DeleteCommand("By Alice"), 0) << "a bit she does not hold";

    // An account of the system that is no server user: logged in, no bits.
    auto bob = Tcp();
    ASSERT_TRUE(bob);
    l = LogIn(bob.get(), "bob", PamPassword("bob"));
    EXPECT_EQ(l.status, 1u);
    EXPECT_EQ(l.id, ZRK_LOGIN_NO_USER);
    EXPECT_EQ(l.permissions, 0u);
    EXPECT_EQ(bob->GetCommandCount(&count), 1);
    EXPECT_EQ(bob->AddCommand("By Bob"), 0) << "default deny";
    EXPECT_EQ(bob->StopServer(), 0);

    // A wrong password, and the password the server keeps for alice, are
    // refused; the refusal also ends the connection's earlier login.
    l = LogIn(alice.get(), "alice", "wrong-Pass-1");
    EXPECT_EQ(l.answered, 1);
    EXPECT_EQ(l.status, 0u);
    EXPECT_EQ(alice->GetCommandCount(&count), 0);
    auto other = Tcp();
    ASSERT_TRUE(other);
    EXPECT_EQ(LogIn(other.get(), "alice", "not-her-system-password").status, 0u);
    EXPECT_TRUE(m_server.OutputHas("User authentication failed ("));

    // The administrative account is the server's own, no account of the
    // system: its own password, every permission; a system password under
    // its name does not open it.
    auto admin = Tcp();
    ASSERT_TRUE(admin);
    l = LogIn(admin.get(), kAdmin, kAdminPassword);
    EXPECT_EQ(l.status, 1u) << m_server.Output();
    EXPECT_EQ(l.permissions, 0xFFFFFFFFu);
    EXPECT_EQ(admin->AddCommand("By Admin"), 1);
    EXPECT_EQ(LogIn(admin.get(), kAdmin, PamPassword("root")).status, 0u);
    EXPECT_EQ(LogIn(admin.get(), kAdmin, "").answered, 0) << "no password at all";
    ExpectNoPasswordLogged();
}

TEST_F(VandrasPamLogin, ModeZeroOnlyOverTheLocalSocketForThePeersOwnAccount)
{
    Start(0);
    uint32_t count = 0;
    // This program runs as root: root's own login over the local socket.
    auto local = Local();
    ASSERT_TRUE(local) << m_server.Output();
    Login l = LogIn(local.get(), "root", PamPassword("root"));
    EXPECT_EQ(l.status, 1u) << m_server.Output();
    // Root (here also the server's own account) administers the server with
    // every permission; an account that is no server user gets none (the
    // command-line tool's tests log in as nobody).
    EXPECT_EQ(l.permissions, 0xFFFFFFFFu);
    EXPECT_EQ(l.id, ZRK_LOGIN_NO_USER);
    EXPECT_EQ(local->GetCommandCount(&count), 1);
    EXPECT_EQ(local->AddCommand("By Root"), 1);

    // Another account from root's process, and any login over TCP: refused.
    auto asAlice = Local();
    ASSERT_TRUE(asAlice);
    EXPECT_EQ(LogIn(asAlice.get(), "alice", PamPassword("alice")).status, 0u);
    EXPECT_EQ(asAlice->GetCommandCount(&count), 0);
    auto tcp = Tcp();
    ASSERT_TRUE(tcp);
    EXPECT_EQ(LogIn(tcp.get(), "root", PamPassword("root")).status, 0u);
    EXPECT_EQ(tcp->GetCommandCount(&count), 0);
    EXPECT_TRUE(m_server.OutputHas("alice: the local peer's account (root) is not the login user"));
    EXPECT_TRUE(m_server.OutputHas("login mode 0 is accepted only over the local socket"));
    ExpectNoPasswordLogged();
}

} // namespace
