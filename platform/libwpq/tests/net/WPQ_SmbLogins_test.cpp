// The process's share logins: which entry a path gets.
#include "base/WPQ_NetworkPath.h"
#include "net/WPQ_SmbLogins.h"
#include "volumes/ZRK_NetShareList.h"

#include <gtest/gtest.h>

namespace
{

std::string UserFor(const char* text)
{
    WPQ_NetworkPath path;
    EXPECT_EQ(path.Parse(text), 1) << text;
    WPQ_SmbLogin login;
    if (!WPQ_SmbLogins::Instance().Find(path, &login)) return "-";
    return login.domain.empty() ? login.user : login.domain + "\\" + login.user;
}

ZRK_NetShareInfo ListShare(const char* name, const char* user, int custom)
{
    ZRK_NetShareInfo s;
    s.SetShareName(name);
    s.SetUseCustomLogin(custom);
    s.SetUserName(user);
    s.SetPassword("secret");
    return s;
}

} // namespace

TEST(SmbLogins, ShareBeforeServerConnectionBeforeList)
{
    WPQ_SmbLogins& logins = WPQ_SmbLogins::Instance();
    logins.Clear();
    ZRK_NetShareList list;
    ASSERT_EQ(list.AddShare(ListShare("//NAS/Data", "listuser", 1), nullptr), 1);
    ASSERT_EQ(list.AddShare(ListShare("//nas/other", "nobody", 0), nullptr), 1); // no login of its own
    ASSERT_EQ(list.AddShare(ListShare("//files:4455", "OFFICE\\porter", 1), nullptr), 1);
    logins.SetShareList(&list);
    ASSERT_EQ(logins.SetConnection("//nas", "serveruser", "pw"), 1);

    struct Case {
        const char* path;
        const char* user;
    } cases[] = {
        {"//nas/data/deep/dir", "listuser"},    // the share's own entry, any case
        {"//nas/other/x", "serveruser"},        // no share entry: the server's
        {"//nas", "serveruser"},                // the server itself
        {"//files:4455/any", "OFFICE\\porter"}, // domain split off
        {"//files/any", "OFFICE\\porter"},      // a port on one side only still matches
        {"//files:4456/any", "-"},              // another port is another server
        {"//elsewhere/x", "-"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UserFor(c.path), c.user) << c.path;

    // A connection of the share wins over the list's entry, and goes again.
    ASSERT_EQ(logins.SetConnection("//nas/data", "connected", "pw"), 1);
    EXPECT_EQ(UserFor("//nas/data/x"), "connected");
    EXPECT_EQ(logins.RemoveConnection("//nas/data"), 1);
    EXPECT_EQ(UserFor("//nas/data/x"), "listuser");
    // A new list replaces the old list's entries only.
    logins.SetShareList(nullptr);
    EXPECT_EQ(UserFor("//nas/data/x"), "serveruser");
    EXPECT_EQ(UserFor("//files/any"), "-");
    EXPECT_EQ(logins.SetConnection("/local", "u", "p"), 0);
    logins.Clear();
}

TEST(SmbLogins, ServerOnlyLookupTakesAShareEntryAndKnownServersAreListed)
{
    WPQ_SmbLogins& logins = WPQ_SmbLogins::Instance();
    logins.Clear();
    ASSERT_EQ(logins.SetConnection("//nas:4455/data", "u1", "p"), 1);
    ASSERT_EQ(logins.SetConnection("//NAS:4455/more", "u2", "p"), 1);
    ASSERT_EQ(logins.SetConnection("//other", "u3", "p"), 1);
    EXPECT_EQ(UserFor("//nas:4455"), "u1"); // listing a server's shares
    std::vector<std::string> known = logins.GetKnownServers();
    ASSERT_EQ(known.size(), 2u);
    EXPECT_EQ(known[0], "nas:4455");
    EXPECT_EQ(known[1], "other");
    logins.Clear();
}
