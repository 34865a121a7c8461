// Network share lists: ids, lookups, copies and the serialised forms with and
// without the stored passwords.
#include "ZRK_ConfigObj.h"
#include "volumes/ZRK_NetShareList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

ZRK_NetShareInfo Share(const char* name, int autoConnect, const char* password)
{
    ZRK_NetShareInfo s;
    s.SetShareName(name);
    s.SetAutoConnect(autoConnect);
    s.SetUseCustomLogin(1);
    s.SetUserName("backup");
    s.SetPassword(password);
    s.SetDriveLetter("/mnt/vandra/public");
    s.SetTotalDiskSpace(6ull << 40);
    s.SetFreeDiskSpace(5ull << 32);
    return s;
}

// Every byte the tree would write, to look for a password in it.
std::string Image(const ZRK_ConfigObj& obj)
{
    std::vector<uint8_t> bytes;
    uint32_t err = 0;
    EXPECT_EQ(obj.SaveToBuffer(bytes, &err), 1);
    return std::string(bytes.begin(), bytes.end());
}

} // namespace

TEST(NetShareList, IdsLookupsAndCopies)
{
    ZRK_NetShareList list;
    uint32_t id = 0;
    ASSERT_EQ(list.AddShare(Share("//nas/public", 1, "pw1"), &id), 1);
    EXPECT_EQ(id, 1u);
    ASSERT_EQ(list.AddShare(Share("//nas/private", 0, "pw2"), &id), 1);
    EXPECT_EQ(id, 2u);
    EXPECT_EQ(list.AddShare(Share("//nas/public", 0, ""), &id), 0); // names are unique
    EXPECT_EQ(list.IsShareExists("//NAS/public"), 0);
    EXPECT_EQ(list.IsShareExists(nullptr), 0);
    ZRK_NetShareInfo* s = nullptr;
    ASSERT_EQ(list.GetShare(2u, &s), 1);
    EXPECT_STREQ(s->GetShareName(), "//nas/private");
    EXPECT_EQ(list.GetAutoConnectShareCount(), 1u);
    list.SetSharesStatus(7);
    EXPECT_EQ(s->GetStatus(), 7u);

    ZRK_NetShareList copy(list);
    list.ClearAll();
    ASSERT_EQ(copy.GetShare("//nas/public", &s), 1);
    EXPECT_STREQ(s->GetPassword(), "pw1");
    EXPECT_EQ(s->GetTotalDiskSpace(), 6ull << 40);
    EXPECT_EQ(s->GetFreeDiskSpace(), 5ull << 32);
    EXPECT_STREQ(s->GetDriveLetter(), "/mnt/vandra/public");
}

TEST(NetShareList, PasswordsTravelSealedOrNotAtAll)
{
    ZRK_NetShareList list;
    ASSERT_EQ(list.AddShare(Share("//nas/public", 1, "Secret-Pw-1"), nullptr), 1);
    ASSERT_EQ(list.AddShare(Share("//nas/scratch", 0, ""), nullptr), 1);

    ZRK_ConfigObj sealed("NetShares");
    ASSERT_EQ(list.Serialize(&sealed, 1), 1);
    EXPECT_EQ(Image(sealed).find("Secret-Pw-1"), std::string::npos);
    ZRK_NetShareList back;
    ASSERT_EQ(back.Deserialize(&sealed), 1);
    ZRK_NetShareInfo* s = nullptr;
    ASSERT_EQ(back.GetShare("//nas/public", &s), 1);
    EXPECT_STREQ(s->GetPassword(), "Secret-Pw-1");
    EXPECT_STREQ(s->GetUserName(), "backup");
    EXPECT_EQ(s->GetShareId(), 1u);
    uint32_t id = 0;
    ASSERT_EQ(back.AddShare(Share("//nas/new", 0, ""), &id), 1);
    EXPECT_EQ(id, 3u); // ids go on after the ones read back

    // A client gets only the mark; what it sends back keeps the stored password.
    ZRK_ConfigObj open("NetShares");
    ASSERT_EQ(list.Serialize(&open, 0), 1);
    EXPECT_EQ(Image(open).find("Secret-Pw-1"), std::string::npos);
    ZRK_NetShareList fromClient;
    ASSERT_EQ(fromClient.Deserialize(&open), 1);
    ASSERT_EQ(fromClient.GetShare("//nas/public", &s), 1);
    EXPECT_STREQ(s->GetPassword(), "");
    EXPECT_EQ(s->IsPasswordKept(), 1);
    // The client sends its copy back in the sealed form: still only the mark.
    ZRK_ConfigObj resent("NetShares");
    ASSERT_EQ(fromClient.Serialize(&resent, 1), 1);
    ZRK_NetShareList atServer;
    ASSERT_EQ(atServer.Deserialize(&resent), 1);
    ASSERT_EQ(atServer.GetShare("//nas/public", &s), 1);
    EXPECT_EQ(s->IsPasswordKept(), 1);
    atServer.KeepSecretsFrom(list);
    EXPECT_STREQ(s->GetPassword(), "Secret-Pw-1");
    ASSERT_EQ(fromClient.GetShare("//nas/public", &s), 1);
    fromClient.KeepSecretsFrom(list);
    EXPECT_STREQ(s->GetPassword(), "Secret-Pw-1");
    ASSERT_EQ(fromClient.GetShare("//nas/scratch", &s), 1);
    EXPECT_EQ(s->IsPasswordKept(), 0);

    // A changed sealed password is refused, never taken half-read.
    ZRK_ConfigObj* first = sealed.GetConfigObj("NetShare");
    ZRK_ConfigObj* secrets = first->GetConfigObj("Secrets");
    ZRK_Field* data = nullptr;
    ASSERT_EQ(secrets->GetFieldByIndex(0, &data), 1);
    std::string changed = data->GetValue();
    changed[changed.size() / 2] = changed[changed.size() / 2] == 'A' ? 'B' : 'A';
    data->SetValue(changed.c_str());
    EXPECT_EQ(back.Deserialize(&sealed), 0);
    EXPECT_EQ(back.Count(), 0u);
}
