// Accounts, owner totals, shortcuts, sounds and the small option records.
#include "ZRK_ConfigObj.h"
#include "commands/ZRK_EmailOptions.h"
#include "commands/ZRK_LogOptions.h"
#include "config/ZRK_CrashLog.h"
#include "config/ZRK_KeyCommand.h"
#include "config/ZRK_SoundList.h"
#include "config/ZRK_WpqUserList.h"
#include "report/ZRK_UserList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// The helper returns a value, and gtest's ASSERT macros need a void function, so a failed save is
// recorded with EXPECT and the caller still gets whatever the buffer holds.
std::vector<uint8_t> ImageOf(const ZRK_ConfigObj& object)
{
    std::vector<uint8_t> image;
    uint32_t err = 0;
    EXPECT_TRUE(object.SaveToBuffer(image, &err));
    return image;
}

// Searches raw bytes, because an image may contain zeros that would end a C string search. The
// text's own terminator is left out of the match.
bool Contains(const std::vector<uint8_t>& bytes, const char* text)
{
    return std::search(bytes.begin(), bytes.end(), text, text + strlen(text)) != bytes.end();
}
} // namespace

TEST(UserPermissions, BitsAndNames)
{
    uint32_t all = 0;
    // Walks 14 single bits, 1 through 8192, which sum to 16383. Bit 8 has no name and is skipped,
    // leaving 16383 - 8 = 16375, the value ZRK_PERMISSION_ALL must equal. A new permission bit
    // means changing both the loop and this total.
    for (uint32_t bit = 1; bit <= 8192; bit <<= 1) {
        if (bit == 8) {
            EXPECT_EQ(WPQ_GetUserPermissionName(bit), nullptr);
            continue;
        }
        ASSERT_NE(WPQ_GetUserPermissionName(bit), nullptr) << bit;
        all |= bit;
    }
    EXPECT_EQ(all, 16375u);
    EXPECT_EQ(all, static_cast<uint32_t>(ZRK_PERMISSION_ALL));
    // 3 is bits 1 and 2 together; names exist for single bits, so a combined mask yields null.
    EXPECT_EQ(WPQ_GetUserPermissionName(3), nullptr);
    ZRK_WpqUser none("guest", nullptr, 0);
    EXPECT_EQ(none.HasPermission(ZRK_PERMISSION_VIEW_REPORTS), 0u);
}

TEST(UserAccounts, AddLookupAndRefuse)
{
    ZRK_WpqUserList users;
    ZRK_WpqUser* admin = nullptr;
    ASSERT_TRUE(users.AddUser("Admin", "s3cret&<pw>", ZRK_PERMISSION_ALL, &admin));
    ASSERT_TRUE(users.AddUser("ops", "", ZRK_PERMISSION_VIEW_REPORTS, nullptr));
    EXPECT_FALSE(users.AddUser("Admin", "x", 0, nullptr)) << "duplicate name";
    EXPECT_FALSE(users.AddUser("", "x", 0, nullptr));
    // A name of exactly ZRK_NAME_SIZE characters is already too long, so the longest accepted name
    // is shorter than that constant.
    EXPECT_FALSE(users.AddUser(std::string(ZRK_NAME_SIZE, 'u').c_str(), "x", 0, nullptr));
    EXPECT_FALSE(users.IsUserExists("admin")) << "names compare with their case";
    EXPECT_FALSE(users.IsUserExists(nullptr));
    ZRK_WpqUser* found = nullptr;
    ASSERT_TRUE(users.GetUser(admin->GetUserId(), &found));
    EXPECT_EQ(found, admin);
    // A failed lookup must leave the output pointer alone: found still holds admin from the
    // successful call before it.
    EXPECT_EQ(users.GetUser(99u, &found), 0);
    EXPECT_EQ(found, admin);
    // Taken before the deletion, so the comparison shows that removing an account changes the
    // list's stamp.
    uint32_t stamp = users.GetStamp();
    ASSERT_TRUE(users.DeleteUser("ops"));
    EXPECT_NE(users.GetStamp(), stamp);
    EXPECT_FALSE(users.DeleteUser("ops"));
}

TEST(UserAccounts, PasswordsNeverLeaveInTheClear)
{
    const char* password = "s3cret&<pw>";
    ZRK_WpqUserList users;
    // The name carries a two-byte UTF-8 character and the password carries markup characters, so
    // both must survive the round trip. The mask 0x1F is 1+2+4+8+16 and includes the unnamed bit
    // 8, which must also come back unchanged.
    ASSERT_TRUE(users.AddUser("Admin \xc3\xa9", password, 0x1F, nullptr));
    ASSERT_TRUE(users.AddUser("nopass", nullptr, 1, nullptr));

    ZRK_ConfigObj stored("Users");
    ASSERT_TRUE(users.Serialize(&stored));
    std::vector<uint8_t> image = ImageOf(stored);
    EXPECT_FALSE(Contains(image, password)) << "the stored form must not hold the password";
    ZRK_ConfigObj shown("Users");
    ASSERT_TRUE(users.SerializePublic(&shown));
    EXPECT_FALSE(Contains(ImageOf(shown), password));
    EXPECT_FALSE(shown.GetConfigObj("User")->IsFieldExists("Secret"));

    // Through the image and back: the password comes back for the login check.
    ZRK_ConfigObj loaded;
    uint32_t err = 0;
    ASSERT_TRUE(loaded.LoadFromBuffer(image.data(), image.size(), &err));
    ZRK_WpqUserList read;
    ASSERT_TRUE(read.Deserialize(&loaded));
    ZRK_WpqUser* admin = nullptr;
    ASSERT_TRUE(read.GetUser("Admin \xc3\xa9", &admin));
    EXPECT_STREQ(admin->GetPassword(), password);
    EXPECT_EQ(admin->GetPermissions(), 0x1Fu);

    // An update without a secret (from a client) keeps the password.
    ZRK_ConfigObj update("User");
    // Works on a copy, so admin still holds 0x1F until the update is deserialized into it; the
    // later value of 1 can only have come from the update.
    ZRK_WpqUser changed(*admin);
    changed.SetPermissions(1);
    ASSERT_TRUE(changed.SerializePublic(&update));
    ASSERT_TRUE(admin->Deserialize(&update));
    EXPECT_STREQ(admin->GetPassword(), password);
    EXPECT_EQ(admin->GetPermissions(), 1u);

    // A damaged secret is refused; the account stays as it was.
    ZRK_ConfigObj damaged("User");
    ASSERT_TRUE(admin->Serialize(&damaged));
    ZRK_ConfigObj* secret = damaged.GetConfigObj("Secret");
    ASSERT_NE(secret, nullptr);
    const char* data = nullptr;
    uint32_t length = 0;
    ASSERT_TRUE(secret->GetFieldData("EncryptedData", &data, &length));
    // Copied out before the field is deleted, since data may point into that field's storage. The
    // explicit length keeps any zero bytes.
    std::string flipped(data, length);
    // Flips the lowest bit of the middle byte and leaves the length unchanged, so the refusal must
    // come from the content and not from a size check.
    flipped[flipped.size() / 2] ^= 1;
    // RemoveField detaches the field and hands it to the caller, who has to delete it.
    delete secret->RemoveField("EncryptedData");
    secret->AddFieldData("EncryptedData", flipped.data(), static_cast<uint32_t>(flipped.size()), 0);
    // Starts with a name and password unlike those in the damaged record, so a Deserialize that
    // wrote anything before refusing would show up in the checks below.
    ZRK_WpqUser victim("victim", "old", 4);
    EXPECT_FALSE(victim.Deserialize(&damaged));
    EXPECT_STREQ(victim.GetUserName(), "victim");
    EXPECT_STREQ(victim.GetPassword(), "old");
}

TEST(OwnerTotals, AddFileCloneAndRoundTrip)
{
    ZRK_UserInfo info;
    info.AddFile(1000);
    info.AddFile(1000);
    EXPECT_EQ(info.GetTotalFiles(), 2u);
    EXPECT_EQ(info.GetTotalSpace(), 2000u);
    ZRK_UserList totals;
    totals.SetReportId(7);
    // FindOrAdd returns the existing record for a known name, so the two calls for alice add up to
    // 2 files and 5 + 5 = 10 bytes, while the list counts only 2 owners.
    totals.FindOrAdd("alice")->AddFile(5);
    totals.FindOrAdd("Bob & <co>")->AddFile(6);
    totals.FindOrAdd("alice")->AddFile(5);
    EXPECT_EQ(totals.Count(), 2u);
    ZRK_UserList* clone = totals.Clone();
    ASSERT_NE(clone, nullptr);
    ZRK_ConfigObj object("Users");
    ASSERT_TRUE(clone->Serialize(&object));
    // Destroyed before the object is read back, so the serialized form must not depend on the
    // clone's records.
    clone->Destroy(); // owns its own records
    ZRK_UserList read;
    ASSERT_TRUE(read.Deserialize(&object));
    EXPECT_EQ(read.GetReportId(), 7u);
    ZRK_UserInfo* alice = nullptr;
    ASSERT_TRUE(read.GetUserInfo("alice", &alice));
    EXPECT_EQ(alice->GetTotalFiles(), 2u);
    EXPECT_EQ(alice->GetTotalSpace(), 10u);
    EXPECT_FALSE(read.IsUserExists("Alice"));
    ZRK_UserInfo* byId = nullptr;
    ASSERT_TRUE(read.GetUserInfo(alice->GetUserId(), &byId));
    EXPECT_EQ(byId, alice);
}

TEST(Shortcuts, NamesTablesAndOptions)
{
    struct Case {
        uint32_t command;
        const char* name;
    } cases[] = {{0, "ABOUT"}, {13, "COPY"}, {14, "INV"}, {15, "RENAME"}, {22, "EXIT"}, {23, "INV"}};
    for (const Case& c : cases)
        EXPECT_STREQ(ZRK_KeyCommand::GetCmdName(c.command), c.name);
    ZRK_KeyCommand key(ZRK_KEY_START, "Ctrl+R");
    EXPECT_STREQ(key.GetName(), "START");
    // An oversized key text is refused and the earlier one stays in place.
    EXPECT_FALSE(key.SetKey(std::string(ZRK_NAME_SIZE, 'k').c_str()));
    EXPECT_STREQ(key.GetKey(), "Ctrl+R");
    ZRK_ConfigObj object("Key");
    ASSERT_TRUE(key.Serialize(&object));
    ZRK_KeyCommand read;
    ASSERT_TRUE(read.Deserialize(&object));
    EXPECT_EQ(read.GetCmdId(), static_cast<uint32_t>(ZRK_KEY_START));
    EXPECT_STREQ(read.GetKey(), "Ctrl+R");

    struct Ext {
        uint32_t format;
        const char* ext;
    } exts[] = {{0, "html"}, {1, "txt"}, {2, "csv"}, {3, "txt"}, {5, "xml"}, {6, "pdf"}, {99, "txt"}};
    ZRK_LogOptions log;
    for (const Ext& e : exts) {
        log.SetFormat(e.format);
        EXPECT_STREQ(log.GetFileExtension(), e.ext) << e.format;
    }
    log.SetMode(2);
    log.SetHistory(30);
    ZRK_ConfigObj logObject("Log");
    ASSERT_TRUE(log.Serialize(&logObject));
    ZRK_LogOptions readLog;
    ASSERT_TRUE(readLog.Deserialize(&logObject));
    EXPECT_EQ(readLog.GetMode(), 2u);
    EXPECT_EQ(readLog.GetHistory(), 30u);
    EXPECT_EQ(readLog.GetFormat(), 99u);
    ZRK_EmailOptions mail(0, 0, 0x6);
    // The result is the masked bit, not 0 or 1: with mask 0x6, format 2 gives 4. Format 33 wraps
    // to 33 - 32 = 1 and gives 2, and format 0 gives 0. Test for nonzero, never for equality with
    // 1.
    EXPECT_EQ(mail.IsFormatSupported(2), 4);
    EXPECT_EQ(mail.IsFormatSupported(33), 2) << "format 33 tests bit 1";
    EXPECT_EQ(mail.IsFormatSupported(0), 0);
    ZRK_EmailOptions other;
    ASSERT_TRUE(mail.SetSubject("Weekly <report> & more"));
    ASSERT_TRUE(other.SetContent(&mail));
    EXPECT_STREQ(other.GetSubject(), "Weekly <report> & more");
    EXPECT_EQ(other.GetSupportedFormats(), 0x6u);
}

TEST(Sounds, InitCopyAndRoundTrip)
{
    ZRK_SoundList sounds;
    ASSERT_TRUE(sounds.Init(nullptr));
    ASSERT_EQ(sounds.Count(), 3u);
    ZRK_Sound* done = sounds.FindByType(ZRK_SOUND_TASK_COMPLETED);
    ASSERT_NE(done, nullptr);
    ASSERT_TRUE(done->SetFileName("/usr/share/sounds/done \xc3\xa9.oga"));
    done->SetEnabled(1);
    EXPECT_FALSE(done->SetFileName(std::string(ZRK_PATH_SIZE, 'f').c_str()));
    // The second Init must neither add to the three sounds nor replace them, because done is used
    // again afterwards.
    ASSERT_TRUE(sounds.Init(nullptr));
    EXPECT_EQ(sounds.Count(), 3u) << "Init keeps the sounds already there";
    ZRK_SoundList* clone = sounds.Clone();
    ASSERT_NE(clone, nullptr);
    // Changed after cloning, so the clone's old path proves that it holds its own copy.
    ASSERT_TRUE(done->SetFileName("/changed"));
    ZRK_Sound* cloned = clone->FindByType(ZRK_SOUND_TASK_COMPLETED);
    EXPECT_STREQ(cloned->GetFileName(), "/usr/share/sounds/done \xc3\xa9.oga");
    ZRK_ConfigObj object("Sounds");
    ASSERT_TRUE(clone->Serialize(&object));
    // The cloned pointer belongs to the clone and must not be used after this call.
    clone->Destroy();
    ZRK_SoundList read;
    ASSERT_TRUE(read.Deserialize(&object));
    ASSERT_EQ(read.Count(), 3u);
    EXPECT_EQ(read.FindByType(ZRK_SOUND_TASK_COMPLETED)->IsEnabled(), 1);
    ZRK_Sound* byId = nullptr;
    EXPECT_TRUE(read.GetSound(read.GetHead()->GetId(), &byId));
}

TEST(CrashLog, NamesItsFileInTheDataFolder)
{
    ZRK_CrashLog log;
    ASSERT_TRUE(log.IsValidObject());
    ASSERT_TRUE(log.Init(nullptr, nullptr));
    const char* home = getenv("VANDRA_HOME");
    // The path is compared only when the environment variable is set and not empty; otherwise the
    // test checks only that Init succeeds and leaves the event set.
    if (home && *home) {
        EXPECT_EQ(std::string(log.GetText()), std::string(home) + "/crash.log");
    }
    EXPECT_EQ(log.GetEvent()->IsSet(), 1);
}
