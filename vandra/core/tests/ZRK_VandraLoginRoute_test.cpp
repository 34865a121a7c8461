// The clients' one rule of how to log in: the local socket as the calling
// account only without a password, on this machine, as oneself, and when a
// server socket is there; TCP as the user given (or "admin") otherwise.
#include "protocol/ZRK_VandraInterface.h"
#include "protocol/ZRK_VandraLoginRoute.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

TEST(VandraLoginRoute, ChoosesTheSocketOnlyForTheCallingAccountWithoutAPassword)
{
    char dir[] = "/tmp/vandra-route-XXXXXX";
    ASSERT_TRUE(mkdtemp(dir));
    const std::string socketPath = std::string(dir) + "/vandras.sock";
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const char* old = getenv("VANDRA_SOCKET");
    const std::string saved = old ? old : "";
    setenv("VANDRA_SOCKET", socketPath.c_str(), 1);
    unsetenv("VANDRA_PASSWORD");
    char me[260] = "";
    ASSERT_TRUE(ZRK_VandraInterface::GetProcessAccountName(me, sizeof me));

    struct Case {
        const char* host;
        const char* user;
        int password;
        int local;
        std::string as;
    };
    const Case cases[] = {
        {"", "", 0, 1, me},
        {"localhost", me, 0, 1, me},
        {"127.0.0.1", "", 0, 1, me},
        {"::1", "", 0, 1, me},
        {"LOCALHOST", "", 0, 1, me},
        {"", "", 1, 0, "admin"},
        {"", "someone-else", 0, 0, "someone-else"},
        {"server.example", "", 0, 0, "admin"},
        {"127.0.0.2", me, 0, 0, me},
    };
    for (const Case& c : cases) {
        ZRK_VandraLoginRoute route;
        ASSERT_TRUE(route.Choose(c.host, 9191, c.user, c.password));
        EXPECT_EQ(route.IsLocal(), c.local) << c.host << " " << c.user << " " << c.password;
        EXPECT_EQ(route.GetUser(), c.as) << c.host << " " << c.user;
        char place[4200];
        ASSERT_TRUE(route.Describe(place, sizeof place));
        EXPECT_EQ(std::string(place),
                  c.local ? "local:" + socketPath : std::string(*c.host ? c.host : "localhost") + ":9191");
    }
    // A password in the environment asks for a login with it.
    {
        setenv("VANDRA_PASSWORD", "secret", 1);
        ZRK_VandraLoginRoute route;
        ASSERT_TRUE(route.Choose("", 9191, "", 0));
        EXPECT_EQ(route.IsLocal(), 0);
        EXPECT_STREQ(route.GetUser(), "admin");
        unsetenv("VANDRA_PASSWORD");
    }
    // No server socket on this machine: TCP, whoever asks, and why is kept.
    unlink(socketPath.c_str());
    ZRK_VandraLoginRoute route;
    ASSERT_TRUE(route.Choose("", 9191, "", 0));
    EXPECT_EQ(route.IsLocal(), 0);
    ASSERT_FALSE(route.GetTriedSockets().empty());
    EXPECT_EQ(route.GetTriedSockets()[0].path, socketPath);
    EXPECT_EQ(route.GetTriedSockets()[0].err, uint32_t(ENOENT));
    // Texts that do not fit are refused, never cut.
    EXPECT_EQ(route.Choose(std::string(300, 'h').c_str(), 9191, "", 0), 0);
    EXPECT_EQ(route.Choose("", 9191, std::string(300, 'u').c_str(), 0), 0);

    close(fd);
    rmdir(dir);
    if (old)
        setenv("VANDRA_SOCKET", saved.c_str(), 1);
    else
        unsetenv("VANDRA_SOCKET");
}
