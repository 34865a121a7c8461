// Network paths: what is one, how it splits, and the URL libsmbclient gets.
#include "base/WPQ_NetworkPath.h"

#include <gtest/gtest.h>

// Feeds address texts to the parser and compares the pieces, the normal form and the URL built
// from them. Parse returns 1 or 0, and the getters are read after a 1. The URL checks use one
// parsed address for the folder, a child of it and its share.
TEST(NetworkPath, SplitsHostPortShareAndPath)
{
    // Port 0 means that the text names no port, as in //nas/data, which is why a written port of 0
    // is refused in the next test.
    struct Case {
        const char* text;
        const char* host;
        unsigned port;
        const char* share;
        const char* path;
        const char* normal;
    } cases[] = {
        {"//nas/data/a/b", "nas", 0, "data", "/a/b", "//nas/data/a/b"},
        {"//nas/data//a///b/", "nas", 0, "data", "/a/b", "//nas/data/a/b"},
        {"smb://nas/data", "nas", 0, "data", "", "//nas/data"},
        {"//127.0.0.1:4455/vandra/x", "127.0.0.1", 4455, "vandra", "/x", "//127.0.0.1:4455/vandra/x"},
        {"//nas", "nas", 0, "", "", "//nas"},
        {"//nas:139/", "nas", 139, "", "", "//nas:139"},
        {"//[fe80::1]:4455/s", "[fe80::1]", 4455, "s", "", "//[fe80::1]:4455/s"},
    };
    for (const Case& c : cases) {
        WPQ_NetworkPath p;
        ASSERT_EQ(p.Parse(c.text), 1) << c.text;
        EXPECT_EQ(p.Host(), c.host) << c.text;
        EXPECT_EQ(p.Port(), c.port) << c.text;
        EXPECT_EQ(p.Share(), c.share) << c.text;
        EXPECT_EQ(p.Path(), c.path) << c.text;
        EXPECT_EQ(p.Text(), c.normal) << c.text;
    }
}

TEST(NetworkPath, RefusesWhatIsNoNetworkPath)
{
    // Local paths, empty hosts, bad ports, and hosts that would change the
    // URL (a user part, options, escapes).
    for (const char* text : {"/local/dir", "///x/y", "//", "relative", "//:445/s", "//nas:0/s", "//nas:65536/s",
                             "//nas:44a/s", "//user@nas/s", "//nas?x/s", "//na%20s/s", "//[fe80::1/s"}) {
        WPQ_NetworkPath p;
        EXPECT_EQ(p.Parse(text), 0) << text;
    }
    // A third slash leaves the host empty, so ///a is local, while //a passes without a share.
    EXPECT_EQ(WPQ_NetworkPath::IsNetworkPath("/a"), 0);
    EXPECT_EQ(WPQ_NetworkPath::IsNetworkPath("///a"), 0);
    EXPECT_EQ(WPQ_NetworkPath::IsNetworkPath("//a"), 1);
    EXPECT_EQ(WPQ_NetworkPath::IsNetworkPath("smb://a"), 1);
}

TEST(NetworkPath, UrlEscapesReservedBytesOfNames)
{
    WPQ_NetworkPath p;
    // The names go in unescaped. The percent sign must itself become %25, or "100% done" would
    // carry a broken escape; the two UTF-8 bytes of the last letter stay as they are.
    ASSERT_EQ(p.Parse("//nas:4455/my share/100% done?#x+y/caf\xc3\xa9"), 1);
    EXPECT_EQ(p.Url(), "smb://nas:4455/my%20share/100%25%20done%3F%23x%2By/caf\xc3\xa9");
    EXPECT_EQ(p.ChildUrl("a;b"), "smb://nas:4455/my%20share/100%25%20done%3F%23x%2By/caf\xc3\xa9/a%3Bb");
    EXPECT_EQ(p.ShareName(), "//nas:4455/my share");
}
