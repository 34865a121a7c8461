#pragma once
// The throwaway Samba server of scripts/smb-test-server.sh, as the tests
// find it in VANDRA_TEST_SMB ("host=...;share=...;user=...;password=...;
// dir=...", see the script). Without that variable the tests that need it
// skip. Trees for a test go into a folder of their own under the share's
// folder ("dir"), which the tests write as root and the share's user reads.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

struct WPQ_SmbTestServer {
    std::string host;  // "127.0.0.1:PORT"
    std::string share; // writable share, its folder is dir
    std::string share2;
    std::string user;
    std::string password;
    std::string dir;
    std::string dir2;

    // Null when VANDRA_TEST_SMB is not set or malformed.
    static const WPQ_SmbTestServer* Get()
    {
        static WPQ_SmbTestServer server;
        static bool parsed = Parse(getenv("VANDRA_TEST_SMB"), &server);
        return parsed ? &server : nullptr;
    }

    // "//host/share"
    std::string ShareName() const { return "//" + host + "/" + share; }
    // A fresh folder for the running test inside the share: its local path,
    // and its network path in *network.
    std::string TestFolder(std::string* network) const
    {
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        for (char& c : name)
            if (c == '/' || c == '*') c = '_';
        std::string local = dir + "/" + name;
        std::error_code ec;
        std::filesystem::remove_all(local, ec);
        std::filesystem::create_directories(local);
        std::filesystem::permissions(local, std::filesystem::perms(0755));
        if (network) *network = ShareName() + "/" + name;
        return local;
    }

  private:
    static bool Parse(const char* text, WPQ_SmbTestServer* s)
    {
        if (!text || !*text) return false;
        std::string all = text;
        size_t at = 0;
        while (at <= all.size()) {
            size_t end = all.find(';', at);
            if (end == std::string::npos) end = all.size();
            std::string part = all.substr(at, end - at);
            size_t eq = part.find('=');
            if (eq != std::string::npos) {
                std::string key = part.substr(0, eq), value = part.substr(eq + 1);
                if (key == "host") s->host = value;
                if (key == "share") s->share = value;
                if (key == "share2") s->share2 = value;
                if (key == "user") s->user = value;
                if (key == "password") s->password = value;
                if (key == "dir") s->dir = value;
                if (key == "dir2") s->dir2 = value;
            }
            at = end + 1;
        }
        return !s->host.empty() && !s->share.empty() && !s->user.empty() && !s->dir.empty();
    }
};

#define WPQ_NEED_SMB_SERVER(server)                                                                                    \
    const WPQ_SmbTestServer* server = WPQ_SmbTestServer::Get();                                                        \
    if (!server) GTEST_SKIP() << "VANDRA_TEST_SMB is not set: start scripts/smb-test-server.sh to run the SMB tests"
