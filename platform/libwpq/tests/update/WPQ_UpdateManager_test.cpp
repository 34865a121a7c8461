// The update check against a real HTTP server on loopback: it reads the
// release information into the record, refuses bad files whole, fails
// cleanly on server errors and stops promptly. It never fetches anything
// else.
#include "ZRK_Format.h"
#include "ZrkTestHttpServer.h"
#include "config/WPQ_Config.h"
#include "update/WPQ_Update.h"
#include "update/WPQ_UpdateManager.h"
#include "update/ZRK_FtpClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{

// Input shared by the parse test and the server tests. It opens with a comment line and ends with
// the unknown key Mirror, so a successful parse also shows that both are tolerated. The version,
// package type, notes address and size are repeated in the checks below and must change together
// with this text.
const char* kRelease = "# Vandra release information\n"
                       "Product=Vandra\n"
                       "Version=11.9.17\n"
                       "Date=2027-01-15\n"
                       "PackageType=Setup\n"
                       "ReleaseNotes=https://vandra.example/notes/11.9.17.html\n"
                       "Url=https://vandra.example/download\n"
                       "Size=1048576\n"
                       "Sha256=00ff\n"
                       "Mirror=ignored by this version\n";

} // namespace

TEST(WPQ_Update, PackageTypeNamesAndWholeCopies)
{
    WPQ_Update record;
    // The index is the numeric package type: 0 gives "Update", 1 "Setup" and 2 "INV". Reordering
    // the names would break the loop below.
    const char* names[] = {"Update", "Setup", "INV"};
    for (uint32_t type = 0; type < 3; ++type) {
        record.SetPackageType(type);
        EXPECT_STREQ(record.GetPackageTypeName(), names[type]);
    }
    record.SetFtpUser("updates");
    record.SetFtpPassword("s3cret");
    record.SetRemoteDir("/pub/vandra");
    // Copied before the password changes, so a copy that shared its text with the original would
    // show "changed" below.
    WPQ_Update copy(record);
    record.SetFtpPassword("changed");
    EXPECT_STREQ(copy.GetFtpPassword(), "s3cret") << "copies are independent";
    EXPECT_STREQ(copy.GetFtpUser(), "updates");
    EXPECT_STREQ(copy.GetRemoteDir(), "/pub/vandra");
    std::string tooLong(300, 'x');
    // The record had no address before this call, so the empty result below proves that not even a
    // shortened one was stored.
    EXPECT_EQ(record.SetUrl(tooLong.c_str()), 0) << "an address that does not fit is refused, not cut";
    EXPECT_STREQ(record.GetUrl(), "");
    ZRK_FtpClient ftp;
    // Two different values, neither shared with the other timeout, so a copy that mixed them up
    // would be noticed.
    ftp.SetConnectTimeout(500);
    ftp.SetReplyTimeout(900);
    ZRK_FtpClient ftpCopy = ftp;
    EXPECT_EQ(ftpCopy.GetConnectTimeout(), 500u);
    EXPECT_EQ(ftpCopy.GetReplyTimeout(), 900u);
}

TEST(WPQ_UpdateManager, AddressesOfTheConfiguredServer)
{
    struct Case {
        const char* server;
        uint16_t port;
        const char* resource;
        const char* asked;
        const char* expected; // null: no address
    } cases[] = {
        {"updates.vandra.example", 443, "vandra/release.txt", nullptr,
         "https://updates.vandra.example:443/vandra/release.txt"},
        {"updates.vandra.example", 8443, "/release.txt", "client.txt",
         "https://updates.vandra.example:8443/client.txt"},
        {"http://127.0.0.1:8080/mirror/", 443, "release.txt", nullptr, "http://127.0.0.1:8080/mirror/release.txt"},
        {"", 443, "release.txt", nullptr, nullptr},
        {"ftp://files.example", 21, "release.txt", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        WPQ_Config config;
        config.SetUpdateServerName(c.server);
        config.SetUpdatePortNumber(c.port);
        config.SetUpdateResourceName(c.resource);
        char url[4096];
        EXPECT_EQ(WPQ_UpdateManager::BuildUrl(&config, c.asked, url, sizeof url), c.expected ? 1 : 0) << c.server;
        // The buffer starts uninitialised, so it is read only for the cases in which an address
        // was built.
        if (c.expected) {
            EXPECT_STREQ(url, c.expected);
        }
    }
}

TEST(WPQ_UpdateManager, ReleaseInformationIsTakenWholeOrRefused)
{
    WPQ_Update record;
    // Set before parsing because the release text has no key for it; the check below shows that a
    // successful parse leaves this field alone.
    record.SetRemoteFileName("client.txt");
    char reason[260] = "";
    ASSERT_EQ(WPQ_UpdateManager::ParseReleaseInfo(kRelease, strlen(kRelease), &record, reason, sizeof reason), 1)
        << reason;
    EXPECT_STREQ(record.GetVersion(), "11.9.17");
    // The numeric form of the version is compared with the library's own conversion, so the test
    // does not depend on how the parts are packed.
    EXPECT_EQ(record.GetAbsVersion(), ZRK_GetAbsVersion("11.9.17"));
    EXPECT_STREQ(record.GetPackageTypeName(), "Setup");
    EXPECT_STREQ(record.GetReleaseNotesUrl(), "https://vandra.example/notes/11.9.17.html");
    EXPECT_EQ(record.GetFileSize(), 1048576u);
    EXPECT_STREQ(record.GetRemoteFileName(), "client.txt") << "what was asked for stays";
    EXPECT_EQ(record.GetOpCode(), 0u) << "the check never carries an update command";

    // Four of these texts start with the valid version 11.9.18 and go wrong on the second line. A
    // parser that stored fields as it read them would leave 11.9.18 in the record, which the
    // version check at the end of the loop would catch.
    struct Bad {
        std::string text;
        const char* why;
    } bad[] = {
        {"Product=Vandra\n", "No version"},
        {"Version=eleven\n", "Invalid version"},
        {"Version=11.9.18\nReleaseNotes=file:///etc/passwd\n", "not a web address"},
        {"Version=11.9.18\nDate=" + std::string(300, '9') + "\n", "too long"},
        {"Version=11.9.18\njust words\n", "not Key=Value"},
        {"Version=11.9.18\nSize=-1\n", "Invalid size"},
    };
    for (const Bad& b : bad) {
        WPQ_Update kept;
        kept.SetVersion("1.0.0");
        // Cleared for each case so that the message of the previous one cannot satisfy the search
        // below.
        reason[0] = '\0';
        EXPECT_EQ(WPQ_UpdateManager::ParseReleaseInfo(b.text.data(), b.text.size(), &kept, reason, sizeof reason), 0)
            << b.text;
        EXPECT_NE(std::string(reason).find(b.why), std::string::npos) << reason;
        EXPECT_STREQ(kept.GetVersion(), "1.0.0") << "a refused file changes nothing";
    }
}

TEST(WPQ_UpdateManagerThread, ReadsTheReleaseInformationFromTheServer)
{
    zrktest::HttpServer server;
    server.Reply(200, kRelease);
    WPQ_Config config;
    // The test server's base address serves as the server name, and the resource is appended to
    // it, which is why the recorded path is "/vandra/release.txt".
    config.SetUpdateServerName(server.Base().c_str());
    config.SetUpdateResourceName("vandra/release.txt");
    WPQ_UpdateManager manager(&config, nullptr);
    ASSERT_TRUE(manager.IsValidObject());
    WPQ_Update record;
    // A return of 1 means only that the check has started. The outcome arrives on the manager's
    // thread, so the record and the status are read after the ready event.
    ASSERT_EQ(manager.GetUpdateEx(&record), 1);
    ASSERT_EQ(manager.GetReadyEvent()->Wait(10000), uint32_t(ZRK_WAIT_OK));
    EXPECT_EQ(manager.GetProcessStatus(), ZRK_STATUS_COMPLETED) << manager.GetStatusString();
    EXPECT_STREQ(manager.GetStatusString(), "Latest release: 11.9.17");
    EXPECT_EQ(record.GetAbsVersion(), ZRK_GetAbsVersion("11.9.17"));
    EXPECT_EQ(manager.GetProgress(), 100u);
    manager.StopAll();
    // Comparing the whole list, not just looking for the path, makes any additional request fail
    // the test.
    EXPECT_EQ(server.Paths(), std::vector<std::string>{"/vandra/release.txt"}) << "one small file, nothing else";
}

TEST(WPQ_UpdateManagerThread, FailuresEndTheCheckWithTheReason)
{
    zrktest::HttpServer server;
    WPQ_Config config;
    config.SetUpdateServerName(server.Base().c_str());
    config.SetUpdateResourceName("release.txt");
    struct Case {
        int code;
        std::string body;
        const char* why;
    } cases[] = {
        {404, "not here", "404"},
        {200, "Version=banana\n", "Invalid release information: Invalid version"},
        {200, "Version=11.9.17\n" + std::string(70 * 1024, '#'), "larger than 64 KiB"},
    };
    // Each case gets a new manager and a new record, so neither a status nor a version can carry
    // over from the case before.
    for (const Case& c : cases) {
        server.Reply(c.code, c.body);
        WPQ_UpdateManager manager(&config, nullptr);
        WPQ_Update record;
        ASSERT_EQ(manager.GetUpdateEx(&record), 1);
        // The ready event is signalled for failed checks too: it means finished, not succeeded,
        // and the status tells which.
        ASSERT_EQ(manager.GetReadyEvent()->Wait(10000), uint32_t(ZRK_WAIT_OK));
        EXPECT_EQ(manager.GetProcessStatus(), ZRK_STATUS_FAILED);
        // For the last case the body is a valid version line followed by 70 * 1024 = 71680 '#'
        // characters, above the limit of 65536, so its size is what gets it refused.
        EXPECT_NE(std::string(manager.GetStatusString()).find(c.why), std::string::npos) << manager.GetStatusString();
        EXPECT_EQ(record.GetAbsVersion(), 0u);
    }
    WPQ_Config none;
    WPQ_UpdateManager idle(&none, nullptr);
    WPQ_Update record;
    // Without a server name the call itself returns 0 and the status is set at once, so there is
    // no event to wait for.
    EXPECT_EQ(idle.GetUpdateEx(&record), 0);
    EXPECT_EQ(idle.GetProcessStatus(), ZRK_STATUS_FAILED);
    EXPECT_STREQ(idle.GetStatusString(), "No update server is configured");
    EXPECT_FALSE(WPQ_UpdateManager(nullptr, nullptr).IsValidObject());
}

TEST(WPQ_UpdateManagerThread, StopAllEndsACheckThatWaitsForAnAnswer)
{
    zrktest::HttpServer server;
    // With the third argument set, the answer is held back long enough for the check to be still
    // running after the pause below.
    server.Reply(200, kRelease, true);
    WPQ_Config config;
    config.SetUpdateServerName(server.Base().c_str());
    config.SetUpdateResourceName("release.txt");
    WPQ_UpdateManager manager(&config, nullptr);
    WPQ_Update record;
    ASSERT_EQ(manager.GetUpdateEx(&record), 1);
    // Gives the check time to reach its request, so that StopAll meets one that is waiting and not
    // one that has barely started.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(manager.GetProcessStatus(), ZRK_STATUS_RUNNING) << "still waiting for the server";
    auto begin = std::chrono::steady_clock::now();
    manager.StopAll();
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(2));
    EXPECT_EQ(manager.GetProcessStatus(), ZRK_STATUS_CANCELED);
    // A cancelled check leaves the record as it was constructed, just as a failed one does.
    EXPECT_EQ(record.GetAbsVersion(), 0u);
}
