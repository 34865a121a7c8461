// Login in the three modes, end to end: the client facade's Login against the
// server's login check over real TLS connections, on TCP and on the server's
// local socket, with PAM accounts of pam_matrix (the program runs under
// pam_wrapper) and a second account for a peer that is not the login user.
#include "VandraTestSession.h"
#include "ZRK_Error.h"
#include "ZRK_NetMessage.h"
#include "ZRK_NetServerAgent.h"
#include "ZrkTestSupport.h"
#include "config/ZRK_WpqUserList.h"
#include "protocol/ZRK_VandraInterface.h"
#include "protocol/ZRK_VandraLogin.h"
#include "protocol/ZRK_VandraLoginCheck.h"
#include "protocol/ZRK_VandraServer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace vdrtest;

namespace
{

using zrktest::PamPassword;

// What a session saw of one login.
struct Seen {
    // The names are copied after the check has opened the sealed data, so they show what really
    // travelled: AuthSig in mode 2, Password in mode 1, neither in mode 0.
    std::vector<std::string> fields; // names of the opened login data's fields, in order
    // Stays -1 until a real check has run. An answer made by onLogin leaves the whole record as it
    // was.
    int accepted = -1;
    uint32_t userId = 0;
    std::string failure; // why the check refused it (ZRK_VandraLoginCheck::GetFailure)
};

// The server's side: the real login check over the connection's transport,
// against a user list and the server's own account.
class LoginSession : public TestSession
{
  public:
    // Keeps borrowed pointers only. The user list, the record, its lock and the counter belong to
    // the fixture, so the server and its sessions must end before the fixture's members do.
    LoginSession(ZRK_NetTransport* transport, const ZRK_WpqUserList* users, Seen* seen, std::mutex* lock,
                 std::atomic<int>* calls)
        : m_transport(transport), m_users(users), m_seen(seen), m_lock(lock), m_calls(calls)
    {
    }
    // The return value says whether the request was answered, not whether the user was let in: a
    // wrong password still returns 1, and the verdict is in the results.
    int LoginEx2(ZRK_ConfigObj* loginData, ZRK_ConfigObj** results) override
    {
        // Counted before anything can return, so LoginCalls also sees requests that are refused or
        // answered by onLogin.
        ++*m_calls;
        TestSession::LoginEx2(loginData, results); // records the call
        // The base class may have made results of its own. They are freed and cleared so that the
        // caller gets only what the check or onLogin makes.
        delete *results;
        *results = nullptr;
        // A result of zero fails the request with no results, before any check runs.
        if (!result.load()) return 0;
        if (onLogin) return onLogin(m_transport, loginData, results);
        // The mode is read from the transport at each request, and the check lives for this one
        // login only, so no verdict carries over to the next.
        ZRK_VandraLoginCheck check(m_transport, m_transport->GetServerLoginMode(), m_users, "admin",
                                   serverPassword.c_str());
        int ok = check.Check(loginData, results);
        // The lock covers only the copying into the shared record; the check itself, which may go
        // through PAM, runs outside it.
        std::lock_guard<std::mutex> guard(*m_lock);
        // The record is shared by all sessions and logins. Without the clear, a second login's
        // field names would be appended to those of the first.
        m_seen->fields.clear();
        for (uint32_t i = 0; i < loginData->GetFieldCount(); ++i) {
            ZRK_Field* f = nullptr;
            loginData->GetFieldByIndex(i, &f);
            m_seen->fields.push_back(f->GetName());
        }
        m_seen->accepted = check.IsAccepted();
        m_seen->userId = check.GetClientUserId();
        m_seen->failure = check.GetFailure();
        return ok;
    }

    // Must be set through the fixture's configure to differ for a login. An empty one lets nobody
    // in as "admin".
    std::string serverPassword = "admin-secret";
    // When set, it replaces the check completely. The results object it makes passes to the caller
    // of LoginEx2.
    std::function<int(ZRK_NetTransport*, ZRK_ConfigObj*, ZRK_ConfigObj**)> onLogin;

  private:
    ZRK_NetTransport* m_transport;
    const ZRK_WpqUserList* m_users;
    Seen* m_seen;
    // Guards the record behind m_seen, which the test reads through LastSeen. The counter is
    // atomic and needs no lock.
    std::mutex* m_lock;
    std::atomic<int>* m_calls;
};

// A facade that keeps the bytes of the login request as they go on the wire.
class CapturingFacade : public ZRK_VandraInterface
{
  public:
    // Login reaches the server through this virtual method, so the override sees the login data
    // just as the facade has prepared it. It encodes a message of its own for the test and then
    // lets the base class send the real one.
    int LoginEx2(ZRK_ConfigObj* loginData, ZRK_ConfigObj** results) override
    {
        ZRK_NetMessage message;
        message.Init("LoginEx2");
        // The message gets a copy, so loginData is still whole for the real call at the end.
        message.GetData()->AddField("LoginData", new ZRK_ConfigObj(*loginData), 0);
        std::vector<uint8_t> bytes;
        uint32_t err = 0;
        message.Encode(&bytes, &err, 1u << 20);
        frame.assign(bytes.begin(), bytes.end());
        return ZRK_VandraInterface::LoginEx2(loginData, results);
    }
    // Holds the latest login only, as each one overwrites it. Kept as a string so that a test can
    // search it for plain text.
    std::string frame;
};

// Runs one server that listens on TCP and on a local socket in a temporary folder. A test sets
// configure if it needs a changed session, calls Connect with a login mode, logs in through LogIn,
// and then reads LastSeen and LoginCalls for the server's side of the same login.
class Login : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // mkdtemp writes the folder's name over the X's, so this has to be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/vdr-login-XXXXXX";
        ASSERT_TRUE(mkdtemp(pattern));
        folder = pattern;
        // mkdtemp makes the folder with mode 0700, which would keep a process of another account
        // from reaching the socket inside.
        ASSERT_EQ(chmod(folder.c_str(), 0755), 0); // other accounts reach the socket
        socketPath = folder + "/vandras.sock";
        ZRK_WpqUser* user = nullptr;
        ASSERT_TRUE(users.AddUser("alice", "wonderland", 0x41, &user));
        aliceId = user->GetUserId();
        // An account in the list with an empty password, for the tests that such an account is
        // refused.
        ASSERT_TRUE(users.AddUser("bob", "", 0x1, &user));
        // Called when the server makes a session for a connection. It reads configure at that
        // moment, so a change to configure acts on later connections and not on those already
        // open.
        factory.make = [this](ZRK_NetServerAgent* agent) {
            auto* session = new LoginSession(agent->GetTransport(), &users, &seen, &seenLock, &loginCalls);
            if (configure) configure(*session);
            return session;
        };
        ZRK_NetServerOptions options;
        options.localSocket = socketPath.c_str();
        uint32_t err = 0;
        server = std::make_unique<ZRK_VandraServer>(&factory, 0, &err, &options);
        ASSERT_TRUE(server->IsValidObject()) << ZRK_GetErrorDescr(err);
    }
    void TearDown() override
    {
        // The server goes first because its sessions point into this fixture, and because rmdir
        // removes only an empty folder, which it is not while the socket is there.
        server.reset();
        rmdir(folder.c_str());
    }

    // Returns null after recording a test failure, so callers assert on the result before they use
    // it. F lets a test put in a facade of its own, such as CapturingFacade.
    template <class F = ZRK_VandraInterface> std::unique_ptr<F> Connect(uint32_t mode, bool local = false)
    {
        // The mode belongs to the factory, not to the facade, so it has to be set before the
        // connection is made.
        factory.loginMode = mode;
        auto facade = std::make_unique<F>();
        uint32_t err = 0;
        int ok = local ? facade->ConnectLocal(socketPath.c_str(), 5000, &err)
                       : facade->Connect("127.0.0.1", server->GetPort(), 5000, &err);
        EXPECT_EQ(ok, 1) << ZRK_GetErrorDescr(err);
        return ok ? std::move(facade) : nullptr;
    }
    // Returns a copy taken under the lock, so the test can look at it while a session may already
    // be writing the next record.
    Seen LastSeen()
    {
        std::lock_guard<std::mutex> guard(seenLock);
        return seen;
    }
    // LoginEx2 requests that reached any session.
    int LoginCalls() { return loginCalls.load(); }

    std::string folder, socketPath;
    ZRK_WpqUserList users;
    uint32_t aliceId = 0;
    std::mutex seenLock;
    Seen seen;
    std::atomic<int> loginCalls{0};
    std::function<void(LoginSession&)> configure;
    TestFactory factory;
    // Declared last and so destroyed first: even without the reset in TearDown it would go before
    // the members its sessions point to.
    std::unique_ptr<ZRK_VandraServer> server;
};

// The outputs start at 77, a value no test expects as an answer. If they still hold 77 after the
// call, Login has not written to them.
struct Result {
    int call = -1;
    uint32_t status = 77, userId = 77, permissions = 77;
};

// Every call starts from a fresh Result, so a value left over from an earlier login cannot pass
// for a new one.
Result LogIn(ZRK_VandraInterface& facade, const std::string& user, const std::string& password)
{
    Result r;
    r.call = facade.Login(user.c_str(), password.c_str(), &r.status, &r.userId, &r.permissions);
    return r;
}

} // namespace

// The user list gives alice her own id and permissions 0x41, while "admin" gets all permission
// bits but no user id, because that account is not in the list.
TEST_F(Login, SignatureModeChecksTheServersUsersAndItsOwnAccount)
{
    auto facade = Connect(ZRK_LOGIN_MODE_SIGNATURE);
    ASSERT_TRUE(facade);
    struct Case {
        const char* user;
        const char* password;
        uint32_t status, userId, permissions;
    } cases[] = {
        {"alice", "wonderland", 1, aliceId, 0x41},
        {"alice", "Wonderland", 0, ZRK_LOGIN_NO_USER, 0},
        {"admin", "admin-secret", 1, ZRK_LOGIN_NO_USER, 0xFFFFFFFF}, // the server's own account
        {"admin", "wrong", 0, ZRK_LOGIN_NO_USER, 0},
        {"mallory", "admin-secret", 0, ZRK_LOGIN_NO_USER, 0}, // signed over another name
    };
    // All five logins use the same connection, which shows that a refusal does not end it and that
    // a later login can still succeed.
    for (const Case& c : cases) {
        Result r = LogIn(*facade, c.user, c.password);
        EXPECT_EQ(r.call, 1) << c.user << "/" << c.password << ": a refused login still returns its results";
        EXPECT_EQ(r.status, c.status) << c.user << "/" << c.password;
        EXPECT_EQ(r.userId, c.userId) << c.user << "/" << c.password;
        EXPECT_EQ(r.permissions, c.permissions) << c.user << "/" << c.password;
    }
    // This is the record of the last case, mallory. The client sends the same three fields whether
    // or not the login will be accepted.
    EXPECT_EQ(LastSeen().fields, (std::vector<std::string>{"HostName", "UserName", "AuthSig"}));

    // An account without a password lets nobody in: a signature over an
    // empty password proves only that the name is known.
    configure = [](LoginSession& s) { s.serverPassword = ""; };
    // A new connection is needed because configure acts when a session is made; the session behind
    // the first facade keeps "admin-secret".
    auto other = Connect(ZRK_LOGIN_MODE_SIGNATURE);
    ASSERT_TRUE(other);
    EXPECT_EQ(LogIn(*other, "admin", "").status, 0u);
    // The list holds an empty password for bob, so the typed one matches it, and he is refused all
    // the same.
    EXPECT_EQ(LogIn(*other, "bob", "").status, 0u);
}

// PAM decides on the password and the user list only adds id and permissions: alice gets in with
// her PAM password, not with the "wonderland" of the list.
TEST_F(Login, OsLogonModeSendsThePasswordSealedAndChecksItWithPam)
{
    // Set up before the first login, so that the loop at the end looks through the reports of all
    // three logins.
    zrktest::CaptureSink sink;
    auto facade = Connect<CapturingFacade>(ZRK_LOGIN_MODE_OS_LOGON);
    ASSERT_TRUE(facade);
    std::string password = PamPassword("alice");
    // An empty string is found at position 0 of any text, which would make the searches for the
    // password below meaningless.
    ASSERT_FALSE(password.empty());
    Result r = LogIn(*facade, "alice", password);
    EXPECT_EQ(r.call, 1);
    EXPECT_EQ(r.status, 1u);
    EXPECT_EQ(r.userId, aliceId);
    EXPECT_EQ(r.permissions, 0x41u);
    EXPECT_EQ(LastSeen().fields, (std::vector<std::string>{"HostName", "UserName", "Password"}));
    // Has to come before the next LogIn, which replaces the captured frame.
    EXPECT_EQ(facade->frame.find(password), std::string::npos) << "the password is sealed before it is sent";
    EXPECT_EQ(facade->frame.find("alice"), std::string::npos) << "so is the whole login data";

    // A PAM account that is no server user logs in without permissions.
    r = LogIn(*facade, "nobody", PamPassword("nobody"));
    EXPECT_EQ(r.status, 1u);
    EXPECT_EQ(r.userId, ZRK_LOGIN_NO_USER);
    EXPECT_EQ(r.permissions, 0u);

    // The wrong password contains the right one, so the loop below would also notice a report that
    // quotes what the user typed.
    r = LogIn(*facade, "alice", "not-" + password);
    EXPECT_EQ(r.call, 1);
    EXPECT_EQ(r.status, 0u);
    EXPECT_EQ(r.userId, ZRK_LOGIN_NO_USER) << "a refused login carries no account";
    EXPECT_EQ(LastSeen().failure, "User authentication failed (Unknown user name or bad password)");
    for (const std::string& text : sink.Texts())
        EXPECT_EQ(text.find(password), std::string::npos) << text;
}

// Mode 0 rests on two checks: the client verifies the password itself and never sends it, and the
// server compares the login name with the account the kernel reports for the local peer.
TEST_F(Login, AccountModeIsAcceptedOnlyFromTheLocalPeerOfThatAccount)
{
    // The name of whichever account runs the test, so that the peer and the login name agree.
    std::string root = getpwuid(getuid())->pw_name;
    std::string password = PamPassword(root);
    ASSERT_FALSE(password.empty()) << "the test account of " << root;

    // Over the local socket the kernel names the peer: this process's account.
    auto local = Connect(ZRK_LOGIN_MODE_OS_ACCOUNT, true);
    ASSERT_TRUE(local);
    Result r = LogIn(*local, root, password);
    EXPECT_EQ(r.call, 1);
    EXPECT_EQ(r.status, 1u);
    EXPECT_EQ(LastSeen().fields, (std::vector<std::string>{"HostName", "UserName"})) << "no password travels";

    // The same login over TCP is refused: nothing tells the server who is there.
    zrktest::CaptureSink sink;
    auto tcp = Connect(ZRK_LOGIN_MODE_OS_ACCOUNT);
    ASSERT_TRUE(tcp);
    r = LogIn(*tcp, root, password);
    EXPECT_EQ(r.call, 1);
    EXPECT_EQ(r.status, 0u);
    EXPECT_EQ(LastSeen().failure, "login mode 0 is accepted only over the local socket");

    // The client checks the account before it sends anything.
    int before = LoginCalls();
    // In mode 1 the server finds a wrong password and the call returns 1 with status 0. Here the
    // client finds it, so the call returns 0 and the request counter stays put.
    r = LogIn(*local, root, "not-" + password);
    EXPECT_EQ(r.call, 0);
    EXPECT_EQ(r.status, 77u) << "outputs untouched";
    EXPECT_TRUE(sink.Has(ZRK_LEVEL_ERROR, "User authentication error (Unknown user name or bad password)"));
    EXPECT_EQ(LoginCalls(), before) << "nothing was sent";
}

// The peer has to be a process of another account, so the login is made by the probe program,
// started as nobody. Its printed line gives the call's result and the status.
TEST_F(Login, AccountModeFromAnotherAccountsProcessIsRefused)
{
    // Set directly because this test makes no connection of its own; the probe connects from
    // outside.
    factory.loginMode = ZRK_LOGIN_MODE_OS_ACCOUNT;
    passwd* nobody = getpwnam("nobody");
    if (getuid() != 0 || !nobody) GTEST_SKIP() << "needs root to run a process as nobody";
    // The other process's own folder for its pin of the server's certificate.
    std::string home = folder + "/nobody-home";
    ASSERT_EQ(mkdir(home.c_str(), 0700), 0);
    // The folder has mode 0700, so without the change of owner the probe could not write its pin
    // there.
    ASSERT_EQ(chown(home.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    // Returns what the probe printed, errors included, so that a failed start or connection shows
    // up in the test's message. The text is empty if the command could not be run.
    auto probe = [&](const std::string& user) {
        std::string command = "VANDRA_HOME='" + home + "' setpriv --reuid=nobody --regid=nogroup --clear-groups '" +
                              VANDRA_TEST_LOGIN_PROBE + "' '" + socketPath + "' '" + user + "' '" + PamPassword(user) +
                              "' 2>&1";
        std::string output;
        if (FILE* p = popen(command.c_str(), "r")) {
            char buffer[512];
            while (fgets(buffer, sizeof buffer, p))
                output += buffer;
            pclose(p);
        }
        return output;
    };
    std::string root = getpwuid(0)->pw_name;
    // The right password of another account does not make the peer that account.
    EXPECT_NE(probe(root).find("login=1 status=0"), std::string::npos) << probe(root);
    // The probe call after << runs only if the expectation fails, so the message shows the output
    // of a second run.
    EXPECT_NE(probe("nobody").find("login=1 status=1"), std::string::npos) << probe("nobody");
    // The folder lies inside the fixture's folder, and the rmdir in TearDown needs that one empty.
    system(("rm -rf '" + home + "'").c_str());
}

// These logins fail in the client, before a request is made. The check is on the text as well as
// on each part: 150 and 90 characters are each accepted alone, but together with the time stamps
// they no longer fit.
TEST_F(Login, LoginsThatCannotBeMadeReturnZeroAndLeaveTheOutputs)
{
    auto facade = Connect(ZRK_LOGIN_MODE_SIGNATURE);
    ASSERT_TRUE(facade);
    struct Case {
        const char* what;
        uint32_t mode;
        std::string user, password;
        const char* message;
        bool sent;
    } cases[] = {
        {"unknown mode", 3, "alice", "wonderland", "ZRK_VandraInterface::Login: invaid server login mode - 3", false},
        {"user name too long", 2, std::string(260, 'u'), "pw",
         "ZRK_VandraInterface::Login: user name or password too long", false},
        {"password too long", 1, "alice", std::string(260, 'p'),
         "ZRK_VandraInterface::Login: user name or password too long", false},
        // Each fits alone, but not the text to sign with both time stamps.
        {"text to sign too long", 2, std::string(150, 'u'), std::string(90, 'p'),
         "ZRK_VandraInterface::Login: user name or password too long", false},
    };
    for (const Case& c : cases) {
        // A new sink for each case, as three of them expect the same message and an earlier one
        // could otherwise satisfy a later check.
        zrktest::CaptureSink sink;
        // Changes the client's side only. The server never hears of the odd mode, since nothing is
        // sent.
        facade->GetNetTransport()->SetServerLoginMode(c.mode);
        int before = LoginCalls();
        Result r = LogIn(*facade, c.user, c.password);
        EXPECT_EQ(r.call, 0) << c.what;
        EXPECT_EQ(r.status, 77u) << c.what;
        EXPECT_TRUE(sink.Has(ZRK_LEVEL_ERROR, c.message)) << c.what;
        EXPECT_EQ(LoginCalls(), before) << c.what << ": nothing is sent";
    }
    // Puts back the mode the connection was made with, so that both ends agree again.
    facade->GetNetTransport()->SetServerLoginMode(ZRK_LOGIN_MODE_SIGNATURE);
}

// The login needs all three result fields, sealed under the results key. If one is missing or the
// key is another, the call returns 0 even though LoginStatus says 1.
TEST_F(Login, ResultsThatCannotBeReadFailTheLogin)
{
    // The session answers with results of its own making.
    std::function<int(ZRK_NetTransport*, ZRK_ConfigObj*, ZRK_ConfigObj**)> answer;
    // The session calls answer through a reference, so each case can swap it without a new
    // connection. It has to be in place before Connect, which is when configure runs.
    configure = [&](LoginSession& s) {
        s.onLogin = [&](ZRK_NetTransport* t, ZRK_ConfigObj* d, ZRK_ConfigObj** r) { return answer(t, d, r); };
    };
    // Makes results as a session would, under the results key or, for rightKey false, under the
    // key meant for the login data. The object passes to the caller.
    auto sealed = [](ZRK_NetTransport* t, std::function<void(ZRK_ConfigObj*)> fill, bool rightKey) {
        auto* results = new ZRK_ConfigObj("LoginResults");
        fill(results);
        char key[ZRK_LOGIN_KEY_SIZE];
        (rightKey ? ZRK_VandraLogin::MakeResultsKey : ZRK_VandraLogin::MakeDataKey)(t, key, sizeof key);
        // Comes after fill, so that the fields are part of what is sealed.
        results->Encrypt(key, 0, nullptr);
        return results;
    };
    auto facade = Connect(ZRK_LOGIN_MODE_SIGNATURE);
    ASSERT_TRUE(facade);
    struct Case {
        const char* what;
        std::function<int(ZRK_NetTransport*, ZRK_ConfigObj*, ZRK_ConfigObj**)> answer;
        int call;
        const char* message;
    } cases[] = {
        {"no Permissions",
         [&](ZRK_NetTransport* t, ZRK_ConfigObj*, ZRK_ConfigObj** r) {
             *r = sealed(
                 t,
                 [](ZRK_ConfigObj* o) {
                     o->AddField("LoginStatus", 1u, 0);
                     o->AddField("ClientUserId", 4u, 0);
                 },
                 true);
             return 1;
         },
         0, "ZRK_VandraInterface::Login: cannot get user permissions"},
        {"no ClientUserId",
         [&](ZRK_NetTransport* t, ZRK_ConfigObj*, ZRK_ConfigObj** r) {
             *r = sealed(
                 t, [](ZRK_ConfigObj* o) { o->AddField("LoginStatus", 1u, 0); }, true);
             // Permissions is missing here too. The report names the user ID, which shows that it
             // is looked for first.
             return 1;
         },
         0, "ZRK_VandraInterface::Login: cannot get client user ID"},
        {"sealed under the other key",
         [&](ZRK_NetTransport* t, ZRK_ConfigObj*, ZRK_ConfigObj** r) {
             *r = sealed(
                 t,
                 [](ZRK_ConfigObj* o) {
                     // All three fields are there, so the key alone can be what fails this login.
                     o->AddField("LoginStatus", 1u, 0);
                     o->AddField("ClientUserId", 4u, 0);
                     o->AddField("Permissions", 4u, 0);
                 },
                 false);
             return 1;
         },
         0, "ZRK_VandraInterface::Login: login results error"},
        {"request refused", [&](ZRK_NetTransport*, ZRK_ConfigObj*, ZRK_ConfigObj**) { return 0; }, 0,
         "ZRK_VandraInterface::Login: cannot communicate with the server"},
        {"all three there",
         [&](ZRK_NetTransport* t, ZRK_ConfigObj*, ZRK_ConfigObj** r) {
             *r = sealed(
                 t,
                 [](ZRK_ConfigObj* o) {
                     o->AddField("LoginStatus", 1u, 0);
                     o->AddField("ClientUserId", 4u, 0);
                     o->AddField("Permissions", 6u, 0);
                 },
                 true);
             return 1;
         },
         1, nullptr},
    };
    for (const Case& c : cases) {
        // Set before LogIn, because the session calls it while the request is being served.
        answer = c.answer;
        zrktest::CaptureSink sink;
        Result r = LogIn(*facade, "alice", "wonderland");
        EXPECT_EQ(r.call, c.call) << c.what;
        if (c.message) {
            EXPECT_TRUE(sink.Has(ZRK_LEVEL_ERROR, c.message)) << c.what;
            // The first three answers carried a status of 1, yet none of it reaches the caller:
            // the outputs are written together or not at all.
            EXPECT_EQ(r.status, 77u) << c.what << ": a failed login changes no output";
            EXPECT_EQ(r.userId, 77u) << c.what;
        } else {
            EXPECT_EQ(r.permissions, 6u);
        }
    }
}

// Each case lacks one thing only, so the messages also show the order of the checks: the seal, the
// host name, the user name, and then what the mode asks for.
TEST_F(Login, ServerRefusesLoginDataItCannotOpenOrThatLacksANameAndKnowsNoOtherMode)
{
    // The check itself, fed directly: the server end of a real connection.
    auto facade = Connect(ZRK_LOGIN_MODE_SIGNATURE);
    ASSERT_TRUE(facade);
    uint32_t status = 0;
    ASSERT_EQ(facade->GetStatus(&status), 1); // the server end is set up
    // The client's transport holds the same four time stamps as the server end.
    ZRK_NetTransport* t = facade->GetNetTransport();
    // Prepares login data as the client does: fields first, then the seal under the key derived
    // from this connection.
    auto seal = [&](std::function<void(ZRK_ConfigObj*)> fill) {
        auto data = std::make_unique<ZRK_ConfigObj>("LoginData");
        fill(data.get());
        char key[ZRK_LOGIN_KEY_SIZE];
        ZRK_VandraLogin::MakeDataKey(t, key, sizeof key);
        data->Encrypt(key, 0, nullptr);
        return data;
    };
    // Made once for alice on this connection, and used by the last case only.
    char signature[ZRK_LOGIN_TEXT_SIZE];
    ASSERT_TRUE(ZRK_VandraLogin::MakeSignature(t, "alice", "wonderland", signature, sizeof signature));
    struct Case {
        const char* what;
        // Given straight to the check, so it need not be the mode the connection was made with.
        uint32_t mode;
        std::function<std::unique_ptr<ZRK_ConfigObj>()> data;
        int result;
        const char* message;
    } cases[] = {
        {"not sealed", 2,
         [] {
             // The host name is there but the object was never sealed, so the format is refused
             // before any field counts.
             auto d = std::make_unique<ZRK_ConfigObj>("LoginData");
             d->AddField("HostName", "h", 0);
             return d;
         },
         0, "the login data is invalid (incorrect format)"},
        {"no host name", 2, [&] { return seal([](ZRK_ConfigObj* d) { d->AddField("UserName", "alice", 0); }); }, 0,
         "the login data is invalid (no host name)"},
        {"empty user name", 2,
         [&] {
             return seal([](ZRK_ConfigObj* d) {
                 d->AddField("HostName", "h", 0);
                 d->AddField("UserName", "", 0);
             });
         },
         0, "the login data is invalid (no user name)"},
        {"no signature", 2,
         [&] {
             return seal([](ZRK_ConfigObj* d) {
                 d->AddField("HostName", "h", 0);
                 d->AddField("UserName", "alice", 0);
             });
         },
         0, "the login data is invalid (no signature)"},
        {"no password", 1,
         [&] {
             // The same fields as in the case before, but mode 1 misses a password where mode 2
             // misses a signature.
             return seal([](ZRK_ConfigObj* d) {
                 d->AddField("HostName", "h", 0);
                 d->AddField("UserName", "alice", 0);
             });
         },
         0, "the login data is invalid (no password)"},
        {"mode 5", 5,
         [&] {
             return seal([](ZRK_ConfigObj* d) {
                 d->AddField("HostName", "h", 0);
                 d->AddField("UserName", "alice", 0);
             });
         },
         0, "invalid server login mode - 5"},
        {"good signature", 2,
         [&] {
             return seal([&](ZRK_ConfigObj* d) {
                 d->AddField("HostName", "h", 0);
                 d->AddField("UserName", "alice", 0);
                 d->AddField("AuthSig", signature, 0);
             });
         },
         1, nullptr},
    };
    for (const Case& c : cases) {
        zrktest::CaptureSink sink;
        ZRK_VandraLoginCheck check(t, c.mode, &users, "admin", "admin-secret");
        // Starts as null to show that login data which cannot be used yields no results at all,
        // unlike a wrong password, which yields results with status 0.
        ZRK_ConfigObj* results = nullptr;
        auto data = c.data();
        EXPECT_EQ(check.Check(data.get(), &results), c.result) << c.what;
        if (c.message) {
            EXPECT_STREQ(check.GetFailure(), c.message) << c.what;
            EXPECT_FALSE(sink.Contains(ZRK_LEVEL_ERROR, c.message)) << c.what << ": the caller reports refusals";
            EXPECT_EQ(results, nullptr) << c.what;
        } else {
            ASSERT_TRUE(results);
            EXPECT_EQ(check.IsAccepted(), 1);
            EXPECT_STREQ(check.GetHostName(), "h");
            // The results of a successful Check belong to the caller.
            delete results;
        }
    }
}

// No connection takes part here, so there are no time stamps, seals or signatures: the password
// itself is compared with what the server keeps, or given to PAM.
TEST(ZRK_VandraLoginCheck, APasswordWithoutAConnectionIsCheckedAsTheLoginModeSays)
{
    // The web login's check: the same accounts as LoginEx2 (PAM accounts of
    // pam_matrix; server users "alice" 0x41 and "bob" without a password; the
    // server's own account "admin").
    ZRK_WpqUserList users;
    // The list password differs from alice's PAM password, so each case shows which of the two the
    // mode went by.
    ZRK_WpqUser* user = nullptr;
    ASSERT_TRUE(users.AddUser("alice", "list-secret", 0x41, &user));
    uint32_t aliceId = user->GetUserId();
    ASSERT_TRUE(users.AddUser("bob", "", 0x1, &user));
    struct Case {
        uint32_t mode;
        const char* user;
        std::string password;
        int accepted;
        uint32_t userId;
        uint32_t permissions;
    } cases[] = {
        // Mode 2: what the server keeps.
        {2, "alice", "list-secret", 1, aliceId, 0x41},
        {2, "alice", PamPassword("alice"), 0, ZRK_LOGIN_NO_USER, 0},
        {2, "bob", "", 0, ZRK_LOGIN_NO_USER, 0},
        {2, "bob", "anything", 0, ZRK_LOGIN_NO_USER, 0},
        {2, "admin", "admin-secret", 1, ZRK_LOGIN_NO_USER, 0xFFFFFFFF},
        {2, "admin", "admin-secreT", 0, ZRK_LOGIN_NO_USER, 0},
        {2, "admin", "admin-secret-longer", 0, ZRK_LOGIN_NO_USER, 0},
        {2, "root", PamPassword("root"), 0, ZRK_LOGIN_NO_USER, 0},
        // Modes 1 and 0: PAM; the list only gives the permissions.
        {1, "alice", PamPassword("alice"), 1, aliceId, 0x41},
        {1, "alice", "list-secret", 0, ZRK_LOGIN_NO_USER, 0},
        {0, "alice", PamPassword("alice"), 1, aliceId, 0x41},
        {1, "root", PamPassword("root"), 1, ZRK_LOGIN_NO_USER, 0}, // an account, but no server user
        {1, "root", "wrong", 0, ZRK_LOGIN_NO_USER, 0},
        {1, "nosuchuser", "x", 0, ZRK_LOGIN_NO_USER, 0},
        {1, "", "x", 0, ZRK_LOGIN_NO_USER, 0},
        // The administrative account is no account of the system: its own
        // password in every mode (the web login of a server on the default
        // settings), never a system password under its name.
        {1, "admin", "admin-secret", 1, ZRK_LOGIN_NO_USER, 0xFFFFFFFF},
        {0, "admin", "admin-secret", 1, ZRK_LOGIN_NO_USER, 0xFFFFFFFF},
        {1, "admin", PamPassword("root"), 0, ZRK_LOGIN_NO_USER, 0},
        {1, "admin", "admin-secreT", 0, ZRK_LOGIN_NO_USER, 0},
    };
    // A password counts as a whole: "admin-secreT" differs only in the case of its last letter and
    // "admin-secret-longer" merely begins with the right one, and both are refused.
    for (const auto& c : cases) {
        // The 7s must be overwritten in every case. A refusal here sets the outputs to no user and
        // no permissions, whereas a Login that fails in the client leaves them alone.
        uint32_t id = 7, permissions = 7;
        EXPECT_EQ(ZRK_VandraLoginCheck::CheckPassword(c.user, c.password.c_str(), c.mode, &users, "admin",
                                                      "admin-secret", &id, &permissions),
                  c.accepted)
            << c.mode << " " << c.user << " " << c.password;
        EXPECT_EQ(id, c.userId) << c.mode << " " << c.user;
        EXPECT_EQ(permissions, c.permissions) << c.mode << " " << c.user;
    }
    // The server's own account without a password lets nobody in.
    uint32_t id = 0, permissions = 0;
    EXPECT_FALSE(ZRK_VandraLoginCheck::CheckPassword("admin", "", 2, &users, "admin", "", &id, &permissions));
    // The user list may be null. Nothing typed can match an account whose kept password is empty,
    // not even a password that is not empty itself.
    EXPECT_FALSE(ZRK_VandraLoginCheck::CheckPassword("admin", "x", 2, nullptr, "admin", "", &id, &permissions));
}
