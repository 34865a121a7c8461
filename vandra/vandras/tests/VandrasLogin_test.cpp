// Logins of the signature mode against the real vandras: the administrative
// account's random password of the first start, sessions that end with a
// failed login, the delay after failed logins per client address, and no
// password in any message.
#include "VandrasTestKit.h"
#include "ZRK_VandraLoginCheck.h"
#include "config/ZRK_WpqUser.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <sys/stat.h>

using namespace vandratest;

namespace
{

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

std::unique_ptr<ZRK_VandraInterface> Tcp(uint16_t port)
{
    auto client = std::make_unique<ZRK_VandraInterface>();
    uint32_t err = 0;
    return client->Connect("127.0.0.1", port, 10000, &err) ? std::move(client) : nullptr;
}

std::unique_ptr<ZRK_VandraInterface> Local(const std::string& path)
{
    auto client = std::make_unique<ZRK_VandraInterface>();
    uint32_t err = 0;
    return client->ConnectLocal(path.c_str(), 10000, &err) ? std::move(client) : nullptr;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

TEST(VandrasLogin, FirstStartGivesTheAdministrativeAccountARandomPasswordInAPrivateFile)
{
    VandrasServer server;
    ASSERT_TRUE(server.StartReady()) << server.Output();
    const std::string file = server.Home() + "/admin_password";
    struct stat st;
    ASSERT_EQ(stat(file.c_str(), &st), 0) << server.Output();
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::string password = ReadFile(file);
    ASSERT_FALSE(password.empty());
    password.pop_back(); // the line's end
    EXPECT_EQ(password.size(), 20u);
    EXPECT_NE(password, "admin");
    EXPECT_EQ(server.Stop(), 0);
    EXPECT_EQ(server.Output().find(password), std::string::npos) << "the password is never reported";

    // The signature mode (the web login's too) takes that password; the file
    // is written once, not at every start.
    {
        WPQ_Config config(ZRK_VANDRA_SERVER_PRODUCT);
        ZRK_ClsConfigUser user(&config, nullptr);
        ASSERT_TRUE(ReadServerConfig(server.Home(), &config, &user));
        EXPECT_STREQ(user.GetServerUserName(), "admin");
        EXPECT_STREQ(user.GetServerPassword(), password.c_str());
    }
    ASSERT_TRUE(WriteServerConfig(server.Home(), [&](WPQ_Config&, ZRK_ClsConfigUser& user) {
        user.SetServerPassword(password.c_str()); // only the signature mode changes
    }));
    ASSERT_TRUE(server.StartReady()) << server.Output();
    struct stat again;
    ASSERT_EQ(stat(file.c_str(), &again), 0);
    EXPECT_EQ(again.st_mtim.tv_sec, st.st_mtim.tv_sec);
    EXPECT_EQ(again.st_mtim.tv_nsec, st.st_mtim.tv_nsec);
    auto admin = Tcp(server.Port());
    ASSERT_TRUE(admin);
    Login l = LogIn(admin.get(), "admin", password);
    EXPECT_EQ(l.status, 1u) << server.Output();
    EXPECT_EQ(l.permissions, 0xFFFFFFFFu);
    EXPECT_EQ(admin->AddUser("carol", "carol-pw-3", 0, &l.id), 1);
    EXPECT_EQ(LogIn(Tcp(server.Port()).get(), "admin", "admin").status, 0u) << "no built-in password";
    EXPECT_EQ(server.Output().find(password), std::string::npos);
}

TEST(VandrasLogin, SignatureModeUsersAndAFailedLoginEndsTheSession)
{
    VandrasServer server;
    uint32_t daveId = 0;
    ASSERT_TRUE(WriteServerConfig(server.Home(), [&](WPQ_Config&, ZRK_ClsConfigUser& user) {
        ZRK_WpqUser* dave = nullptr;
        user.GetUserList()->AddUser("dave", "dave-pw-5", ZRK_PERMISSION_VIEW_REPORTS, &dave);
        daveId = dave->GetUserId();
    }));
    ASSERT_TRUE(server.StartReady()) << server.Output();
    auto client = Tcp(server.Port());
    ASSERT_TRUE(client);
    uint32_t count = 0;
    Login l = LogIn(client.get(), "dave", "dave-pw-5");
    EXPECT_EQ(l.status, 1u);
    EXPECT_EQ(l.id, daveId);
    EXPECT_EQ(l.permissions, uint32_t(ZRK_PERMISSION_VIEW_REPORTS));
    EXPECT_EQ(client->GetCommandCount(&count), 1);
    // A name that is no server user is checked against the server's own
    // account only: its password does not open another name.
    l = LogIn(client.get(), "mallory", kAdminPassword);
    EXPECT_EQ(l.answered, 1);
    EXPECT_EQ(l.status, 0u);
    EXPECT_EQ(l.permissions, 0u);
    EXPECT_EQ(client->GetCommandCount(&count), 0) << "the failed login ended dave's";
    EXPECT_TRUE(server.OutputHas("failed login from 127.0.0.1: mallory"));
}

TEST(VandrasLogin, FailedLoginsAreSlowedPerClientAddress)
{
    VandrasServer server;
    ASSERT_TRUE(WriteServerConfig(server.Home()));
    ASSERT_TRUE(server.StartReady()) << server.Output();
    // Three failures cost nothing; the fourth makes the address wait.
    for (int i = 0; i < 4; ++i) {
        auto guess = Tcp(server.Port());
        ASSERT_TRUE(guess);
        EXPECT_EQ(LogIn(guess.get(), kAdmin, "guess-" + std::to_string(i)).status, 0u);
    }
    auto start = std::chrono::steady_clock::now();
    auto blocked = Tcp(server.Port());
    ASSERT_TRUE(blocked);
    EXPECT_EQ(LogIn(blocked.get(), kAdmin, kAdminPassword).status, 0u) << "even the right password waits";
    EXPECT_TRUE(server.OutputHas("too many failed logins from 127.0.0.1"));

    // The real user from another address is not held back.
    auto local = Local(server.LocalSocket());
    ASSERT_TRUE(local);
    EXPECT_EQ(LogIn(local.get(), kAdmin, kAdminPassword).status, 1u);

    // After the wait the address may try again.
    EXPECT_TRUE(WaitFor(
        [&] {
            auto retry = Tcp(server.Port());
            return retry && LogIn(retry.get(), kAdmin, kAdminPassword).status == 1;
        },
        5000));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
    std::string output = server.Output();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(output.find("guess-" + std::to_string(i)), std::string::npos);
    EXPECT_EQ(output.find(kAdminPassword), std::string::npos);
}
