// Logins of the signature mode against the real vandras: the administrative
// account's random password of the first start, sessions that end with a
// failed login, the delay after failed logins per client address, and no
// password in any message.
#include "VandrasTestKit.h"
#include "config/ZRK_WpqUser.h"
#include "protocol/ZRK_VandraLogin.h"
#include "protocol/ZRK_VandraLoginCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// A login made by hand, as a hostile client may: the user name it claims
// and the signature of another name's password. The results' status (0
// refused), or 0xFFFFFFFF when the server made none.
uint32_t ForgedLogin(ZRK_VandraInterface* client, const char* claimed, const char* signedUser, const char* password)
{
    ZRK_NetTransport* t = client->GetNetTransport();
    ZRK_ConfigObj login("LoginData");
    char signature[ZRK_LOGIN_TEXT_SIZE], key[ZRK_LOGIN_KEY_SIZE];
    login.AddField("HostName", "forger", 0);
    login.AddField("UserName", claimed, 0);
    if (!ZRK_VandraLogin::MakeSignature(t, signedUser, password, signature, sizeof signature)) return 0xFFFFFFFF;
    login.AddField("AuthSig", signature, 0);
    if (!ZRK_VandraLogin::MakeDataKey(t, key, sizeof key) || !login.Encrypt(key, 0, nullptr)) return 0xFFFFFFFF;
    ZRK_ConfigObj* results = nullptr;
    if (!client->ZRK_VandraClient::LoginEx2(&login, &results) || !results) return 0xFFFFFFFF;
    std::unique_ptr<ZRK_ConfigObj> owned(results);
    uint32_t status = 0xFFFFFFFF;
    if (!ZRK_VandraLogin::MakeResultsKey(t, key, sizeof key) || !results->Decrypt(key, 0, nullptr) ||
        !results->GetField("LoginStatus", &status))
        return 0xFFFFFFFF;
    return status;
}

} // namespace

TEST(VandrasLogin, TheAdministratorsPasswordOpensOnlyTheAdministratorsName)
{
    VandrasServer server;
    ASSERT_TRUE(WriteServerConfig(server.Home()));
    ASSERT_TRUE(server.StartReady()) << server.Output();
    // A signature over the administrator's name and password, sent under
    // another name, opens nothing.
    auto forger = Tcp(server.Port());
    ASSERT_TRUE(forger);
    EXPECT_EQ(ForgedLogin(forger.get(), "mallory", kAdmin, kAdminPassword), 0u);
    uint32_t count = 0;
    EXPECT_EQ(forger->GetCommandCount(&count), 0);
    EXPECT_EQ(server.Output().find("mallory@forger - Connected"), std::string::npos);
    // The same under the administrator's own name is the administrator.
    auto admin = Tcp(server.Port());
    ASSERT_TRUE(admin);
    EXPECT_EQ(ForgedLogin(admin.get(), kAdmin, kAdmin, kAdminPassword), 1u);
    EXPECT_EQ(admin->GetCommandCount(&count), 1);
}

TEST(VandrasLogin, RefusedLoginsAreReportedOnceAMinutePerAddressWithACount)
{
    VandrasServer server;
    ASSERT_TRUE(WriteServerConfig(server.Home()));
    ASSERT_TRUE(server.StartReady()) << server.Output();
    auto guesser = Tcp(server.Port());
    ASSERT_TRUE(guesser);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(LogIn(guesser.get(), kAdmin, "guess-" + std::to_string(i)).status, 0u);
    const std::string output = server.Output();
    auto count = [&](const std::string& part) {
        size_t n = 0;
        for (size_t at = output.find(part); at != std::string::npos; at = output.find(part, at + 1))
            ++n;
        return n;
    };
    // Three failures, then 37 tries refused unchecked: one line of each kind.
    EXPECT_EQ(count("control login: failed login from 127.0.0.1: admin: User authentication failed."), 1u) << output;
    EXPECT_EQ(count("control login: too many failed logins from 127.0.0.1"), 1u) << output;
    EXPECT_EQ(count("User authentication failed"), 1u) << "the check itself reports nothing; the line says why";
    EXPECT_LT(std::count(output.begin(), output.end(), '\n'), 40) << "far fewer lines than tries";
}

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
