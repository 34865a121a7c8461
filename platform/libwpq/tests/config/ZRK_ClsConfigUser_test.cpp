// Product and user configurations on real files: defaults, save and reload,
// the serialised form part by part, secrets, and the reset of a damaged file.
#include "WPQ_TestPaths.h"
#include "ZRK_Dck.h"
#include "ZRK_Error.h"
#include "ZRK_Report.h"
#include "ZRK_Time.h"
#include "commands/ZRK_ClsCommand.h"
#include "config/WPQ_Config.h"
#include "config/WPQ_MgmConfigUser.h"
#include "config/ZRK_ClsConfigUser.h"
#include "jobs/ZRK_SpaceMon.h"
#include "rules/ZRK_SearchRule.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{

// One flag for each part that EachPartFlagTakesThatPartOnly goes through. A part added to the
// configuration has to be listed here to be tested, and FillEveryList has to change something in
// it.
const uint32_t kParts[] = {WPQ_CFG_PART_GENERAL,  WPQ_CFG_PART_EMAIL,   WPQ_CFG_PART_ODBC,     WPQ_CFG_PART_SHORTCUTS,
                           WPQ_CFG_PART_ADVANCED, WPQ_CFG_PART_PLUGINS, WPQ_CFG_PART_RULES,    WPQ_CFG_PART_INPUT_STATS,
                           WPQ_CFG_PART_USERS,    WPQ_CFG_PART_SERVER,  WPQ_CFG_PART_COMMANDS, WPQ_CFG_PART_JOBS,
                           WPQ_CFG_PART_MONITORS, WPQ_CFG_PART_SHARES,  WPQ_CFG_PART_SOUNDS};

// A configuration name of its own per test: tests run in parallel processes
// that share VANDRA_HOME.
std::string ConfigName()
{
    // Inside FirstStartWritesDefaults this gives t_FirstStartWritesDefaults. It asks for the
    // running test, so it must be called from within one.
    return std::string("t_") + testing::UnitTest::GetInstance()->current_test_info()->name();
}

// The selected parts without secrets and without the save time: equal
// fingerprints mean equal settings.
std::string Fingerprint(WPQ_ConfigUser& user, uint32_t parts)
{
    // The save time is set to 0 for the image and put back afterwards, which is why user cannot be
    // const. Without this, two equal configurations saved at different moments would differ.
    uint64_t saveTime = user.GetSaveTime();
    user.SetSaveTime(0);
    ZRK_ConfigObj obj("UserConfig");
    // The last argument leaves the passwords out. A lost or changed password therefore does not
    // alter the fingerprint, and tests that care call ExpectSecrets as well.
    EXPECT_EQ(user.SerializeParts(&obj, parts, 0), 1);
    user.SetSaveTime(saveTime);
    std::vector<uint8_t> image;
    uint32_t err = 0;
    EXPECT_EQ(obj.SaveToBuffer(image, &err), 1);
    return std::string(image.begin(), image.end());
}

// Changes something in the parts of kParts except the plug-ins, so that each of those can be told
// from its default. It needs a configuration on which InitDefConfig has run: the shortcut, the
// advanced option and the sound it edits come from the defaults.
void FillEveryList(ZRK_ClsConfigUser& user)
{
    user.SetFirstStart(0);
    user.SetMaxActiveTasks(7);
    user.SetMinFreeMemory(512);
    user.SetProxyServer("proxy.example");
    // 5 << 40 is 5497558138880, far beyond 32 bits, so a total stored too narrowly would not come
    // back.
    user.SetTotalSpace(5ull << 40);
    user.SetErrorLogDirectory("/var/log/vandra errors");
    user.GetErrorLogOptions()->SetHistory(33);
    user.GetStatusReportsOptions()->SetSubject("Weekly status");
    user.SetGuiGeometry("800x600+10+20");
    user.SetReportsDir("/srv/reports");
    user.SetEnableEmail(1);
    user.SetEmailServer("smtp.example");
    // The six passwords in this function are all different. A failed search names the one that
    // leaked, and passwords swapped between two fields are noticed.
    user.SetEmailPassword("mail-Secret-1");
    user.SetEnableOdbc(1);
    user.SetOdbcDataSource("Driver=SQLite3;Database=/srv/v.db");
    user.SetOdbcPassword("odbc-Secret-2");
    user.SetServerUserName("admin");
    user.SetServerPassword("server-Secret-3");
    user.SetConnectHostName("files.example");
    user.SetConnectPassword("connect-Secret-4");
    user.SetWebAccessPort(8443);

    ZRK_KeyCommand* first = nullptr;
    ASSERT_EQ(user.GetKeyboardShortcuts()->GetHeadItem(&first), 1);
    first->SetKey("Ctrl+Alt+F5");
    // Turns the option from 0 to 1; the call's own result means success, not the new state. The
    // reload test expects to find the 1.
    ASSERT_EQ(user.ToggleAdvancedOption("StayOnFileSystem"), 1);
    user.GetExifTags()->AddField("Body Serial Number", 42033u, 0);
    user.GetExcludeDirs()->AddField("/srv/tmp", 0u, 0);

    ZRK_SearchRule* rule = nullptr;
    ASSERT_EQ(user.GetRules()->AddRule(nullptr, ZRK_RULE_FILE_NAME, &rule, 0xFFFFFFFF, 0xFFFFFFFF), 1);
    rule->SetOperator(ZRK_RULE_OP_EW);
    rule->SetValue(".iso");
    ZRK_SearchRuleList big(&user);
    ZRK_SearchRule* size = nullptr;
    ASSERT_EQ(big.AddRule(nullptr, ZRK_RULE_FILE_NAME, &size, 0xFFFFFFFF, 0xFFFFFFFF), 1);
    size->SetOperator(ZRK_RULE_OP_BW);
    size->SetValue("core");
    ASSERT_EQ(user.GetCustomRules()->AddRuleList("Core Dumps", &big), 1);

    ZRK_List<uint32_t> inputs;
    // One network path and one local path. The reload test counts one share, so the statistics
    // have to tell them apart by the two leading slashes.
    inputs.AddItemToTail(0u, "//nas/public");
    inputs.AddItemToTail(0u, "/home");
    ASSERT_EQ(user.GetInputStats()->UpdateAt(&inputs, 12, 3400, 777), 1);

    ZRK_WpqUser* account = nullptr;
    ASSERT_EQ(user.GetUserList()->AddUser("alice", "user-Secret-5", 0x1FFF, &account), 1);

    uint32_t id = 0;
    // The command has to exist before the job below, which refers to it by this id.
    ASSERT_EQ(user.GetCommandList()->AddCommand("Nightly", &id), 1);
    ZRK_ClsCommand* nightly = nullptr;
    ASSERT_EQ(user.GetCommand("Nightly", &nightly), 1);
    nightly->AddInputDir("/srv/data");
    nightly->SetPluginName("Extension-Based Classification Plugin");
    nightly->SetReportTitle("Nightly Files");

    ZRK_PeriodicJob* job = nullptr;
    ASSERT_EQ(user.GetPeriodicJobs()->AddJobA("Every night", &job), 1);
    job->SetTimeUnits(3);
    job->SetTimeValue(1);
    job->AddCommand(id);

    // The monitor enters the configuration in its serialised form: AddMonitorA takes the object it
    // was written to and not the monitor.
    ZRK_SpaceMon monitor;
    monitor.SetPath("/srv");
    monitor.SetFrequency(15);
    ZRK_ConfigObj monitorObj("SpaceMon");
    ASSERT_EQ(monitor.Serialize(&monitorObj, 0), 1);
    ASSERT_EQ(user.GetSpaceMonitors()->AddMonitorA(&monitorObj), 1);

    ZRK_NetShareInfo share;
    share.SetShareName("//nas/public");
    share.SetUseCustomLogin(1);
    share.SetUserName("backup");
    share.SetPassword("share-Secret-6");
    ASSERT_EQ(user.GetNetShares()->AddShare(share, nullptr), 1);

    ZRK_Sound* sound = nullptr;
    // Edits the first sound that the defaults provide instead of adding one; with an empty sound
    // list the function would stop here.
    ASSERT_EQ(user.GetSoundList()->GetHeadItem(&sound), 1);
    sound->SetEnabled(1);
    sound->SetFileName("/usr/share/sounds/done.oga");
}

// The texts must stay the same as those in FillEveryList. This is the counterpart to Fingerprint,
// which leaves passwords out: together they cover the whole configuration.
void ExpectSecrets(ZRK_ClsConfigUser& user)
{
    EXPECT_STREQ(user.GetEmailPassword(), "mail-Secret-1");
    EXPECT_STREQ(user.GetOdbcPassword(), "odbc-Secret-2");
    EXPECT_STREQ(user.GetServerPassword(), "server-Secret-3");
    EXPECT_STREQ(user.GetConnectPassword(), "connect-Secret-4");
    ZRK_WpqUser* alice = nullptr;
    ASSERT_EQ(user.GetUserList()->GetUser("alice", &alice), 1);
    EXPECT_STREQ(alice->GetPassword(), "user-Secret-5");
    ZRK_NetShareInfo* share = nullptr;
    ASSERT_EQ(user.GetNetShares()->GetShare("//nas/public", &share), 1);
    EXPECT_STREQ(share->GetPassword(), "share-Secret-6");
}

class CaptureSink : public ZRK_ReportSink
{
  public:
    void OnReport(const ZRK_ReportMessage& m) override
    {
        // The lock allows messages to arrive from several threads. The tests read the list without
        // it, after they have put the previous sink back.
        std::lock_guard<std::mutex> lock(mutex);
        messages.push_back({m.level, m.text});
    }
    std::mutex mutex;
    std::vector<std::pair<uint32_t, std::string>> messages;
};

// The configuration is declared before the user, so it is built first and destroyed last; the user
// is constructed with its address.
struct Fixture {
    WPQ_Config config;
    std::unique_ptr<ZRK_ClsConfigUser> user;
    // Both Init calls come first because the file name is asked for afterwards. Removing that file
    // and its backup gives the test the state of a first start, even when an earlier run left
    // files behind.
    explicit Fixture(const std::string& name) : user(new ZRK_ClsConfigUser(&config, nullptr))
    {
        EXPECT_EQ(config.Init(name.c_str()), 1);
        EXPECT_EQ(user->Init(&config, ""), 1);
        remove(user->GetConfigFileName());
        remove((std::string(user->GetConfigFileName()) + ".bak").c_str());
    }
};

} // namespace

TEST(ClsConfigUser, EveryListSurvivesSaveAndReload)
{
    Fixture f(ConfigName());
    ASSERT_EQ(f.user->InitDefConfig(&f.config), 1);
    FillEveryList(*f.user);
    std::string before = Fingerprint(*f.user, WPQ_CFG_PART_ALL);
    ASSERT_EQ(f.user->SaveConfig(), 1);

    struct stat st;
    ASSERT_EQ(stat(f.user->GetConfigFileName(), &st), 0);
    // The file holds passwords, so its owner alone may read or write it.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Searches the raw bytes of the file. "Nightly" is no password but an ordinary command name:
    // it shows that the rest of the contents is not readable either.
    std::string file = WPQ_TestReadFile(f.user->GetConfigFileName());
    for (const char* secret : {"mail-Secret-1", "odbc-Secret-2", "server-Secret-3", "share-Secret-6", "Nightly"})
        EXPECT_EQ(file.find(secret), std::string::npos) << secret;

    // A new object and not f.user, so what is compared has come from the file and not from memory.
    ZRK_ClsConfigUser reloaded(&f.config, nullptr);
    ASSERT_EQ(reloaded.Init(&f.config, ""), 1);
    ASSERT_EQ(reloaded.LoadConfig(&f.config), 1);
    EXPECT_EQ(Fingerprint(reloaded, WPQ_CFG_PART_ALL), before);
    ExpectSecrets(reloaded);
    EXPECT_EQ(reloaded.GetFirstStart(), 0);
    ZRK_ClsCommand* nightly = nullptr;
    ASSERT_EQ(reloaded.GetCommand("Nightly", &nightly), 1);
    EXPECT_STREQ(nightly->GetPluginName(), "Extension-Based Classification Plugin");
    EXPECT_EQ(reloaded.GetInputStats()->GetTotalShares(), 1u);
    EXPECT_EQ(reloaded.GetAdvancedOption("StayOnFileSystem"), 1);
    EXPECT_STREQ(reloaded.GetExifTagDescription(42033), "Body Serial Number");

    // The clone is taken from the reloaded configuration, so a setting that is present but tied to
    // the original object would show up here.
    std::unique_ptr<ZRK_ClsConfigUser> clone(reloaded.Clone(&f.config));
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(Fingerprint(*clone, WPQ_CFG_PART_ALL), before);
    ExpectSecrets(*clone);
}

TEST(ClsConfigUser, EachPartFlagTakesThatPartOnly)
{
    Fixture f(ConfigName());
    ASSERT_EQ(f.user->InitDefConfig(&f.config), 1);
    FillEveryList(*f.user);
    ZRK_ConfigObj full("UserConfig");
    ASSERT_EQ(f.user->Serialize(&full), 1);

    ZRK_ClsConfigUser defaults(&f.config, nullptr);
    ASSERT_EQ(defaults.InitDefConfig(&f.config), 1);
    // Each round checks two things: the chosen part now equals the source, and everything else
    // still equals the defaults. The second catches a part that writes into its neighbour.
    for (uint32_t part : kParts) {
        ZRK_ClsConfigUser target(&f.config, nullptr);
        ASSERT_EQ(target.InitDefConfig(&f.config), 1);
        ASSERT_EQ(target.Deserialize(&f.config, &full, part), 1) << part;
        EXPECT_EQ(Fingerprint(target, part), Fingerprint(*f.user, part)) << "part " << part;
        // ~part selects the bits of the other parts, so the comparison covers what this round must
        // not have touched.
        EXPECT_EQ(Fingerprint(target, ~part), Fingerprint(defaults, ~part)) << "others of part " << part;
        // FillEveryList does not change the plug-in list, so for this part source and defaults are
        // equal and the check below could not hold.
        if (part == WPQ_CFG_PART_PLUGINS) continue;
        EXPECT_NE(Fingerprint(target, part), Fingerprint(defaults, part)) << "part " << part << " was not filled";
    }
    // SetConfig takes parts from a live configuration the same way.
    ZRK_ClsConfigUser target(&f.config, nullptr);
    ASSERT_EQ(target.InitDefConfig(&f.config), 1);
    ASSERT_EQ(target.SetConfig(&f.config, f.user.get(), WPQ_CFG_PART_ALL), 1);
    EXPECT_EQ(Fingerprint(target, WPQ_CFG_PART_ALL), Fingerprint(*f.user, WPQ_CFG_PART_ALL));
    ExpectSecrets(target);
}

TEST(ClsConfigUser, SecretsStaySealedAndClientFormsKeepThem)
{
    Fixture f(ConfigName());
    ASSERT_EQ(f.user->InitDefConfig(&f.config), 1);
    FillEveryList(*f.user);
    // Even when passwords are asked for, they may not stand in the image as plain text. The image
    // is made by SaveToBuffer without a key, so the protection has to come from the password
    // fields themselves.
    for (int withSecrets : {0, 1}) {
        ZRK_ConfigObj obj("UserConfig");
        ASSERT_EQ(f.user->SerializeParts(&obj, WPQ_CFG_PART_ALL, withSecrets), 1);
        std::vector<uint8_t> image;
        uint32_t err = 0;
        ASSERT_EQ(obj.SaveToBuffer(image, &err), 1);
        std::string text(image.begin(), image.end());
        for (const char* s : {"mail-Secret-1", "odbc-Secret-2", "server-Secret-3", "connect-Secret-4", "user-Secret-5",
                              "share-Secret-6"})
            EXPECT_EQ(text.find(s), std::string::npos) << s << " with secrets " << withSecrets;
    }
    // What a client sends back without passwords leaves the stored ones alone.
    ZRK_ConfigObj open("UserConfig");
    ASSERT_EQ(f.user->SerializeParts(&open, WPQ_CFG_PART_ALL, 0), 1);
    // Loaded back into the configuration it came from. A password that is absent from the object
    // must mean "unchanged" and not "empty".
    ASSERT_EQ(f.user->Deserialize(&f.config, &open, WPQ_CFG_PART_ALL), 1);
    ExpectSecrets(*f.user);
    // A client's copy holds no stored password: sent back with the given
    // ones only, it changes the password typed into it and no other.
    std::unique_ptr<ZRK_ClsConfigUser> copy(new ZRK_ClsConfigUser(&f.config, nullptr));
    ASSERT_EQ(copy->Deserialize(&f.config, &open, WPQ_CFG_PART_ALL), 1);
    // A new configuration has nothing stored to fall back on, so a password that is absent from
    // the object stays empty.
    EXPECT_STREQ(copy->GetServerPassword(), "");
    copy->SetServerPassword("server-Secret-new");
    ZRK_ConfigObj given("UserConfig");
    ASSERT_EQ(copy->SerializeParts(&given, WPQ_CFG_PART_ALL, WPQ_SECRETS_GIVEN), 1);
    ASSERT_EQ(f.user->Deserialize(&f.config, &given, WPQ_CFG_PART_ALL), 1);
    EXPECT_STREQ(f.user->GetServerPassword(), "server-Secret-new");
    // Puts the old password back so that ExpectSecrets can be used as it is; it then shows that
    // the other five were not cleared by the copy's empty ones.
    f.user->SetServerPassword("server-Secret-3");
    ExpectSecrets(*f.user);

    // A malformed part is refused whole: nothing changes.
    std::string before = Fingerprint(*f.user, WPQ_CFG_PART_ALL);
    // The valid fields are bait on both sides of the bad one: MaxActiveTasks would go from 7 to 1
    // before the failure, the server user name from admin to mallory after it. Either change would
    // alter the fingerprint.
    ZRK_ConfigObj bad("UserConfig");
    ZRK_ConfigObj* general = bad.AddConfigObj("General");
    general->AddField("MaxActiveTasks", 1u, 0);
    general->AddField("ErrorLogDirectory", std::string(5000, 'x').c_str(), 0);
    ZRK_ConfigObj* server = bad.AddConfigObj("Server");
    server->AddField("ServerUserName", "mallory", 0);
    EXPECT_EQ(f.user->Deserialize(&f.config, &bad, WPQ_CFG_PART_ALL), 0);
    EXPECT_EQ(Fingerprint(*f.user, WPQ_CFG_PART_ALL), before);
}

// A file that cannot be read is not a damaged one: nothing is reset, kept
// aside or overwritten, and the error says why.
TEST(ClsConfigUser, UnreadableFileIsNotReset)
{
    Fixture f(ConfigName());
    ASSERT_EQ(f.user->InitDefConfig(&f.config), 1);
    std::string path = f.user->GetConfigFileName();
    std::remove(path.c_str());
    // A directory in place of the file makes reading fail with EISDIR. Taking away the read
    // permission would not do for a test run as root, whom permission bits do not stop.
    ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
    ZRK_ClsConfigUser user(&f.config, nullptr);
    ASSERT_EQ(user.Init(&f.config, ""), 1);
    uint32_t err = 0;
    EXPECT_EQ(user.LoadConfig(&f.config, &err), 0);
    EXPECT_EQ(err, uint32_t(EISDIR));
    // This distinction decides whether LoadOrReset may replace the file: a damage error leads to a
    // reset, any other error has to leave the file where it is.
    EXPECT_EQ(ZRK_IsDamageError(err), 0);
    // Starts at 1 so that the call has to write the 0 itself, even though it fails.
    int wasReset = 1;
    EXPECT_EQ(user.LoadOrReset(&f.config, &wasReset), 0);
    EXPECT_EQ(wasReset, 0);
    struct stat st;
    EXPECT_NE(stat((path + ".bak").c_str(), &st), 0);
    EXPECT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    rmdir(path.c_str());
}

TEST(ClsConfigUser, DamagedFileIsKeptAndResetToDefaults)
{
    Fixture f(ConfigName());
    ASSERT_EQ(f.user->InitDefConfig(&f.config), 1);
    FillEveryList(*f.user);
    ASSERT_EQ(f.user->SaveConfig(), 1);
    std::string path = f.user->GetConfigFileName();
    std::string damaged = WPQ_TestReadFile(path);
    // XOR with a number other than zero is certain to change the byte; 0x5A flips four of its
    // bits. The middle is hit so that the damage lies in the contents and not at either end.
    damaged[damaged.size() / 2] ^= 0x5A;
    WPQ_TestWriteFile(path, damaged);

    CaptureSink sink;
    ZRK_ReportSink* previous = ZRK_SetReportSink(&sink);
    ZRK_ClsConfigUser user(&f.config, nullptr);
    ASSERT_EQ(user.Init(&f.config, ""), 1);
    int wasReset = 0;
    // The result is kept and checked after the previous sink is back. An ASSERT at this point
    // would leave the function with the global sink still pointing at the local one.
    int loaded = user.LoadOrReset(&f.config, &wasReset);
    ZRK_SetReportSink(previous);
    ASSERT_EQ(loaded, 1);
    EXPECT_EQ(wasReset, 1);
    bool said = false;
    // Level and wording are compared in full, line break included, so a change of the message has
    // to be made here as well.
    for (const auto& m : sink.messages)
        if (m.first == ZRK_LEVEL_WARNING &&
            m.second == "User configuration file is corrupted.\nReseting the current user profile to the default "
                        "configuration.")
            said = true;
    EXPECT_TRUE(said);
    // The message about the damage must not quote passwords from the file it could not load.
    for (const auto& m : sink.messages)
        for (const char* s : {"mail-Secret-1", "server-Secret-3"})
            EXPECT_EQ(m.second.find(s), std::string::npos);

    // The backup has to be the damaged file byte for byte, not a version that was read and written
    // again.
    EXPECT_EQ(WPQ_TestReadFile(path + ".bak"), damaged);
    ZRK_ClsConfigUser defaults(&f.config, nullptr);
    ASSERT_EQ(defaults.InitDefConfig(&f.config), 1);
    // ~WPQ_CFG_PART_GENERAL leaves the General part out of the comparison; the remaining parts
    // must equal fresh defaults.
    EXPECT_EQ(Fingerprint(user, ~WPQ_CFG_PART_GENERAL), Fingerprint(defaults, ~WPQ_CFG_PART_GENERAL));
    EXPECT_EQ(user.IsCommandExists("Default Profile"), 1);

    // The file written by the reset loads again without a reset.
    ZRK_ClsConfigUser again(&f.config, nullptr);
    ASSERT_EQ(again.Init(&f.config, ""), 1);
    // wasReset still holds the 1 from above, so the 0 expected next has been written by this call.
    ASSERT_EQ(again.LoadOrReset(&f.config, &wasReset), 1);
    EXPECT_EQ(wasReset, 0);

    // Other kinds of damage: an empty file, another product's file, a plain image.
    for (int kind = 0; kind < 3; ++kind) {
        // Kind 0 has no bytes at all. Kind 1 is saved with the same key that the sealed files use
        // but carries a FileType of 7. Kind 2 carries 1011 and is saved without a key. A loader
        // that checked just one of these things would let another kind through.
        if (kind == 0) WPQ_TestWriteFile(path, "");
        if (kind == 1) {
            ZRK_ConfigObj other("UserConfig");
            other.AddField("FileType", 7u, 0);
            ASSERT_EQ(other.Save(path.c_str(), ZRK_GetDck()), 1);
        }
        if (kind == 2) {
            ZRK_ConfigObj plain("UserConfig");
            plain.AddField("FileType", 1011u, 0);
            ASSERT_EQ(plain.Save(path.c_str(), nullptr), 1);
        }
        ZRK_ClsConfigUser u(&f.config, nullptr);
        ASSERT_EQ(u.Init(&f.config, ""), 1);
        uint32_t err = 0;
        EXPECT_EQ(u.LoadConfig(&f.config, &err), 0) << kind;
        EXPECT_NE(err, 0u);
    }
}

TEST(ClsConfigUser, EachDamageIsKeptBesideTheLastTwoAndAnOversizedFileIsLeftAlone)
{
    Fixture f(ConfigName());
    ASSERT_EQ(f.user->InitDefConfig(&f.config), 1);
    const std::string path = f.user->GetConfigFileName();
    // Yields true when the file was loaded and had to be reset for it; a load without a reset
    // counts as false. A new configuration object each time makes sure that nothing is carried
    // over in memory.
    auto reset = [&]() {
        ZRK_ClsConfigUser user(&f.config, nullptr);
        int wasReset = 0;
        return user.Init(&f.config, "") && user.LoadOrReset(&f.config, &wasReset) && wasReset;
    };
    // Four damaged files one after the other: the last three are kept.
    for (int i = 1; i <= 4; ++i) {
        WPQ_TestWriteFile(path, "damaged " + std::to_string(i));
        ASSERT_TRUE(reset()) << i;
    }
    // The newest damage is in .bak and older ones move up a number: after the fourth reset .bak.1
    // holds the third and .bak.2 the second. The first has dropped out, and no .bak.3 is made.
    EXPECT_EQ(WPQ_TestReadFile(path + ".bak"), "damaged 4");
    EXPECT_EQ(WPQ_TestReadFile(path + ".bak.1"), "damaged 3");
    EXPECT_EQ(WPQ_TestReadFile(path + ".bak.2"), "damaged 2");
    struct stat st;
    EXPECT_NE(stat((path + ".bak.3").c_str(), &st), 0);

    // A file far larger than a configuration may be (sparse, 2 GiB): refused
    // with the reason, neither copied nor reset.
    ASSERT_EQ(truncate(path.c_str(), 2ll << 30), 0);
    CaptureSink sink;
    ZRK_ReportSink* previous = ZRK_SetReportSink(&sink);
    ZRK_ClsConfigUser user(&f.config, nullptr);
    ASSERT_EQ(user.Init(&f.config, ""), 1);
    uint32_t err = 0;
    // LoadConfig is called for its error code, which LoadOrReset does not give back; the second
    // call then shows that this error does not trigger a reset.
    EXPECT_EQ(user.LoadConfig(&f.config, &err), 0);
    int wasReset = 1;
    EXPECT_EQ(user.LoadOrReset(&f.config, &wasReset), 0);
    ZRK_SetReportSink(previous);
    EXPECT_EQ(err, uint32_t(EFBIG));
    EXPECT_EQ(ZRK_IsDamageError(err), 0);
    EXPECT_EQ(wasReset, 0);
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 2ll << 30) << "left as it is";
    // The backup of the last damage must not be pushed out by a file that is refused without being
    // treated as damaged.
    EXPECT_EQ(WPQ_TestReadFile(path + ".bak"), "damaged 4") << "no backup made of it";
    bool said = false;
    for (const auto& m : sink.messages)
        said =
            said || m.second.find("is larger than a configuration may be (256 MiB): it is refused and left as it is") !=
                        std::string::npos;
    EXPECT_TRUE(said);
}

// The plug-in list of a loaded configuration is the installed modules' (read
// when first asked for), the stored one when no folder gives any, and a list
// read from a configuration object replaces the one the defaults put off.
TEST(ClsConfigUser, PluginListIsTheInstalledOneUnlessNoneIsInstalled)
{
    const std::string dir = WPQ_TestScratchDir();
    const std::string team = dir + "/team", empty = dir + "/empty", installed = WPQ_TestBuildModulesDir();
    ASSERT_EQ(mkdir(team.c_str(), 0700), 0);
    ASSERT_EQ(mkdir(empty.c_str(), 0700), 0);
    std::string text = WPQ_TestReadFile(std::string(VANDRA_TEST_SOURCE_DIR) + "/platform/libwpq/modules/data/user.vcm");
    // 32 is the length of the name being replaced, so the whole name goes. If the module file no
    // longer contains it, find returns npos and replace throws instead of silently testing an
    // unchanged module.
    text.replace(text.find("User-Based Classification Plugin"), 32, "Team Owners Plugin");
    // Gives the team module an id of its own as well as a name of its own, so it is not taken for
    // the user-based module it was made from.
    text.replace(text.find("id 3\n"), 5, "id 40\n");
    WPQ_TestWriteFile(team + "/team.vcm", text);
    const char* kTeam = "Team Owners Plugin";
    const char* kDefault = "Default File Classification Plugin";

    Fixture f(ConfigName());
    // Has to come before the first LoadConfig: that call finds no file and saves a list made from
    // the folder set at this moment.
    f.config.SetPluginsDir(team.c_str());
    ASSERT_EQ(f.user->LoadConfig(&f.config), 1) << "a first start saves the list of the team folder";
    // Asking now also makes f.user read its list while the folder is still the team's. The last
    // part of the test depends on that, since the folder is changed in between.
    ASSERT_EQ(f.user->GetPluginList()->IsModuleExists(kTeam), 1);

    struct Case {
        std::string folder;
        const char* present;
        const char* absent;
    };
    // The saved list names the team plug-in in both rounds. With the installed folder it must give
    // way to the modules found there; with the empty folder it is the one source left and has to
    // be used.
    for (const Case& c : {Case{installed, kDefault, kTeam}, Case{empty, kTeam, kDefault}}) {
        SCOPED_TRACE(c.folder);
        f.config.SetPluginsDir(c.folder.c_str());
        ZRK_ClsConfigUser loaded(&f.config, nullptr);
        ASSERT_EQ(loaded.Init(&f.config, ""), 1);
        uint32_t err = 0;
        ASSERT_EQ(loaded.LoadConfig(&f.config, &err), 1) << err;
        EXPECT_EQ(loaded.GetPluginList()->IsModuleExists(c.present), 1);
        EXPECT_EQ(loaded.GetPluginList()->IsModuleExists(c.absent), 0);
    }

    f.config.SetPluginsDir(installed.c_str());
    ZRK_ClsConfigUser fresh(&f.config, nullptr);
    // The suffix gives this configuration a file name of its own, apart from the one f.user saved
    // to.
    ASSERT_EQ(fresh.Init(&f.config, "_fresh"), 1);
    ASSERT_EQ(fresh.InitDefConfig(&f.config), 1);
    ZRK_ConfigObj sent("UserConfig");
    ASSERT_EQ(f.user->SerializeParts(&sent, WPQ_CFG_PART_PLUGINS, 0), 1);
    // fresh has not been asked for its plug-ins yet, so its defaults are still waiting to be read.
    // The list taken from the object has to cancel that, or the installed modules would replace it
    // at the next question.
    ASSERT_EQ(fresh.Deserialize(&f.config, &sent, WPQ_CFG_PART_PLUGINS), 1);
    EXPECT_EQ(fresh.GetPluginList()->IsModuleExists(kTeam), 1);
    EXPECT_EQ(fresh.GetPluginList()->IsModuleExists(kDefault), 0);
}

TEST(ClsConfigUser, FirstStartWritesDefaults)
{
    Fixture f(ConfigName());
    // The fixture has removed the file, and its absence is no error: the call succeeds with the
    // defaults and writes them, as the stat below confirms.
    ASSERT_EQ(f.user->LoadConfig(&f.config), 1);
    EXPECT_EQ(f.user->GetFirstStart(), 1);
    EXPECT_EQ(f.user->IsCommandExists("Default Profile"), 1);
    EXPECT_EQ(f.user->GetPluginList()->IsModuleExists("Default File Classification Plugin"), 1);
    EXPECT_EQ(f.user->GetPluginList()->GetListItem("Extension-Based Classification Plugin")->GetId(), 2u);
    struct stat st;
    EXPECT_EQ(stat(f.user->GetConfigFileName(), &st), 0);
    EXPECT_NE(std::string(f.user->GetConfigFileName()).find("_user.qzc"), std::string::npos);
    ZRK_ClsConfigUser client(&f.config, nullptr);
    ASSERT_EQ(client.Init(&f.config, "_client"), 1);
    // The suffix stands between the configuration's name and "_user.qzc", so a client and a server
    // with the same name use different files.
    EXPECT_NE(std::string(client.GetConfigFileName()).find("_client_user.qzc"), std::string::npos);
    // The suffix becomes part of a file name, so one that contains slashes and would lead out of
    // the folder is refused.
    EXPECT_EQ(client.Init(&f.config, "/../x"), 0);
}

TEST(ClsConfigUser, InlineLookups)
{
    WPQ_Config config;
    ZRK_ClsConfigUser user(&config, nullptr);
    ASSERT_EQ(user.InitDefConfig(&config), 1);
    ZRK_ConfigObj* options = user.GetAdvancedOptions();
    // Options may be stored as text. Reading one gives 1 for any number other than zero, so "2"
    // and "5" both read as 1.
    options->AddField("Two", "2", 0);
    options->AddField("Zero", "0", 0);
    options->AddField("Five", "5", 0);
    EXPECT_EQ(user.GetAdvancedOption("Two"), 1);
    EXPECT_EQ(user.GetAdvancedOption("Zero"), 0);
    EXPECT_EQ(user.GetAdvancedOption("Missing"), 0);
    EXPECT_EQ(user.GetAdvancedOption(nullptr), 0);
    // Setting an option that is not stored fails and does not create it; new options have to be
    // added to the list itself.
    EXPECT_EQ(user.SetAdvancedOption("Missing", 1), 0);
    EXPECT_EQ(options->IsFieldExists("Missing"), 0);
    // The return value says that the toggle worked. The new state is read separately: "Five" goes
    // from 5 to 0, and "Zero" goes to 1 and with the second call back to 0.
    EXPECT_EQ(user.ToggleAdvancedOption("Five"), 1);
    EXPECT_EQ(user.GetAdvancedOption("Five"), 0);
    EXPECT_EQ(user.ToggleAdvancedOption("Zero"), 1);
    EXPECT_EQ(user.ToggleAdvancedOption("Zero"), 1);
    EXPECT_EQ(user.GetAdvancedOption("Zero"), 0);

    EXPECT_STREQ(user.GetExifTagDescription(271), "Camera Make");
    EXPECT_STREQ(user.GetExifTagDescription(1), "Unknown");
    EXPECT_STREQ(user.GetKeyDescription(1), "Start Classification");
    // The key numbers have gaps: 7 has no description although 23 does. An unknown number gives an
    // empty text and not a null pointer.
    EXPECT_STREQ(user.GetKeyDescription(7), "");
    EXPECT_STREQ(user.GetKeyDescription(23), "Schedule Periodic Classification Jobs");
    EXPECT_STREQ(user.GetKeyDescription(24), "");
    user.SetTotalFiles(0xFFFFFFFD);
    // 0xFFFFFFFD + 3 is 4294967296, which does not fit 32 bits, so the counter wraps round to 0
    // instead of stopping at its largest value.
    user.AddTotalFiles(3);
    EXPECT_EQ(user.GetTotalFiles(), 0u);

    EXPECT_EQ(user.IsKeyboardShortcutExists(ZRK_KEY_START), 1);
    EXPECT_EQ(user.ValidateShortcuts(ZRK_KEY_ACTION_COUNT, 0), 1);
    ZRK_KeyCommand* first = nullptr;
    ASSERT_EQ(user.GetKeyboardShortcuts()->GetHeadItem(&first), 1);
    ZRK_KeyCommand* second = nullptr;
    ASSERT_EQ(user.GetKeyboardShortcuts()->GetItemByPos(1, &second), 1);
    // Two actions now share a key. With 0 as its last argument ValidateShortcuts reports the clash
    // and leaves it; with 1 it resolves it and reports success, after which the plain check passes
    // too.
    second->SetKey(first->GetKey());
    EXPECT_EQ(user.ValidateShortcuts(ZRK_KEY_ACTION_COUNT, 0), 0);
    EXPECT_EQ(user.ValidateShortcuts(ZRK_KEY_ACTION_COUNT, 1), 1);
    EXPECT_EQ(user.ValidateShortcuts(ZRK_KEY_ACTION_COUNT, 0), 1);

    ZRK_ClsCommand* profile = nullptr;
    ASSERT_EQ(user.GetCommand("Default Profile", &profile), 1);
    profile->SetShortcut("Ctrl+1");
    WPQ_Command* byKey = nullptr;
    // Returns the command through a pointer to the base class. It must be the very object changed
    // above and not a copy of it.
    EXPECT_EQ(user.GetCommandByKey("Ctrl+1", &byKey), 1);
    EXPECT_EQ(byKey, profile);
    EXPECT_EQ(user.GetCommandCount(), 1u);

    // The other kind of user configuration has no commands and no descriptions for its keys. The
    // shared calls must still answer on it, the command count even before InitDefConfig.
    WPQ_MgmConfigUser mgm(&config, nullptr);
    EXPECT_EQ(mgm.GetCommandCount(), 0u);
    EXPECT_EQ(mgm.InitDefConfig(&config), 1);
    EXPECT_STREQ(mgm.GetKeyDescription(1), "");
    EXPECT_EQ(mgm.GetMaxActiveTasks(), 2u);
}

TEST(ProductConfig, DefaultsSaveLoadAndDamage)
{
    WPQ_Config config;
    std::string name = ConfigName();
    ASSERT_EQ(config.Init(name.c_str()), 1);
    // A name that would lead out of the folder is refused, and the accepted one stays in force:
    // the file saved below is found again under name.
    EXPECT_EQ(config.Init("../evil"), 0);
    remove(config.GetConfigFileName());
    EXPECT_EQ(config.GetControlPort(), WPQ_DEFAULT_CONTROL_PORT);
    EXPECT_NE(std::string(config.GetPluginsDir()).find("/share/vandra/modules"), std::string::npos);
    ASSERT_EQ(config.LoadConfig(), 1); // first start: defaults written, with today as the installation date
    char today[64];
    ZRK_GetDateStringEx(today, sizeof today, "-");
    EXPECT_STREQ(config.GetInstallDate(), today);
    EXPECT_EQ(config.GetOemFlag(), 0);
    config.SetOemFlag(1);
    config.SetOemVendorName("Example Corp");
    config.SetControlPort(7001);
    // 259 characters starting with a slash; the path has to come back uncut, both from the setter
    // and from the file.
    std::string root(259, 'r');
    root[0] = '/';
    config.SetRootDir(root.c_str());
    EXPECT_EQ(std::string(config.GetRootDir()), root);
    // Despite its name this call stores something: the text passed in becomes the saved version,
    // and the reloaded configuration returns it when asked without an argument.
    config.GetSavedProductVersion("11.9.16");
    ASSERT_EQ(config.SaveConfig(), 1);

    WPQ_Config reloaded;
    ASSERT_EQ(reloaded.Init(name.c_str()), 1);
    ASSERT_EQ(reloaded.LoadConfig(), 1);
    EXPECT_STREQ(reloaded.GetOemVendorName(), "Example Corp");
    // With the OEM flag set, the vendor line of the reports is the OEM vendor's name.
    EXPECT_STREQ(reloaded.GetReportVendorInfo(), "Example Corp");
    EXPECT_EQ(reloaded.GetControlPort(), 7001);
    EXPECT_EQ(std::string(reloaded.GetRootDir()), root);
    EXPECT_STREQ(reloaded.GetSavedProductVersion(), "11.9.16");
    EXPECT_EQ(reloaded.GetOemFlag(), 1);
    EXPECT_STREQ(reloaded.GetInstallDate(), today);

    // The copy is changed and the original read, which would reveal texts shared between the two.
    WPQ_Config copy(reloaded);
    copy.SetWebDirectory("/changed");
    EXPECT_STRNE(reloaded.GetWebDirectory(), "/changed");

    WPQ_TestWriteFile(reloaded.GetConfigFileName(), "garbage");
    uint32_t err = 0;
    // The file has to be checked before any setting is taken over, so a failed load leaves the
    // port at 7001 and does not fall back to the default.
    EXPECT_EQ(reloaded.LoadConfig(&err), 0);
    EXPECT_EQ(reloaded.GetControlPort(), 7001); // unchanged on failure
}

// The walk's settings as a run reads them: each one's default where the file
// lacks it, else what the file says.
TEST(ClsConfigUser, WalkOptionsFromTheAdvancedSettings)
{
    WPQ_Config config;
    ZRK_ClsConfigUser bare(&config, nullptr); // no option stored at all
    // An option that is not stored takes the default of its own setting, 1 for hidden files and
    // for hard links counted once. That differs from GetAdvancedOption, which answers 0 for a
    // missing option.
    WPQ_WalkOptions missing = bare.GetWalkOptions();
    EXPECT_EQ(missing.scanHidden, 1);
    EXPECT_EQ(missing.stayOnFileSystem, 0);
    EXPECT_EQ(missing.followLinks, 0);
    EXPECT_EQ(missing.hardLinksOnce, 1);

    ZRK_ClsConfigUser user(&config, nullptr);
    ASSERT_EQ(user.InitDefConfig(&config), 1);
    // InitDefConfig has to run first, as an option that is not stored cannot be set. The four
    // values are the reverse of the defaults above, so a setting that is ignored keeps its old
    // value and is noticed.
    ASSERT_TRUE(user.SetAdvancedOption("ScanHiddenFiles", 0));
    ASSERT_TRUE(user.SetAdvancedOption("StayOnFileSystem", 1));
    ASSERT_TRUE(user.SetAdvancedOption("FollowSymbolicLinks", 1));
    ASSERT_TRUE(user.SetAdvancedOption("CountHardLinksOnce", 0));
    WPQ_WalkOptions set = user.GetWalkOptions();
    EXPECT_EQ(set.scanHidden, 0);
    EXPECT_EQ(set.stayOnFileSystem, 1);
    EXPECT_EQ(set.followLinks, 1);
    EXPECT_EQ(set.hardLinksOnce, 0);
}

// A program's own advanced options (the desktop window's) join the common
// ones: in the defaults, in the list a dialog offers and as defaults of
// options a file does not hold; a configuration without them knows none.
TEST(ClsConfigUser, ProgramOptionsJoinTheCommonOnes)
{
    // Static because the configurations keep the address of this array: the clone below returns
    // the same pointer. The array has to outlive each configuration it is given to.
    static const tagWPQ_ADVANCED_OPTION kWindow[] = {{"Show Main Toolbar", 1, "toolbar"}, {"Quiet Window", 0, "quiet"}};
    WPQ_Config config;
    ZRK_ClsConfigUser user(&config, nullptr);
    // Comes before InitDefConfig, which adds the program's options to the stored defaults as it
    // builds them.
    user.SetProgramOptions(kWindow, 2);
    ASSERT_EQ(user.InitDefConfig(&config), 1);
    EXPECT_EQ(user.GetAdvancedOption("Show Main Toolbar"), 1);
    EXPECT_TRUE(user.GetAdvancedOptions()->IsFieldExists("Quiet Window"));
    tagWPQ_ADVANCED_OPTION listed[64];
    uint32_t count = 0;
    ASSERT_EQ(user.GetDefaultAdvancedOptions(0, listed, 64, &count), 1);
    ASSERT_GE(count, 2u);
    // The program's options follow the common ones in the order of the array, so the last two
    // entries are the window's.
    EXPECT_STREQ(listed[count - 2].name, "Show Main Toolbar");
    EXPECT_STREQ(listed[count - 1].name, "Quiet Window");
    std::unique_ptr<ZRK_ClsConfigUser> clone(user.Clone(&config));
    ASSERT_NE(clone, nullptr);
    uint32_t cloned = 0;
    EXPECT_EQ(clone->GetProgramOptions(&cloned), kWindow);
    EXPECT_EQ(cloned, 2u);

    ZRK_ClsConfigUser bare(&config, nullptr); // nothing stored
    bare.SetProgramOptions(kWindow, 2);
    // Nothing is stored, so the plain getter answers 0 although the default is 1. Code that wants
    // the default in that case has to call GetAdvancedOptionOrDefault.
    EXPECT_EQ(bare.GetAdvancedOption("Show Main Toolbar"), 0);
    EXPECT_EQ(bare.GetAdvancedOptionOrDefault("Show Main Toolbar"), 1);
    ZRK_ClsConfigUser other(&config, nullptr);
    ASSERT_EQ(other.InitDefConfig(&config), 1);
    EXPECT_FALSE(other.GetAdvancedOptions()->IsFieldExists("Show Main Toolbar"));
    uint32_t common = 0;
    other.GetDefaultAdvancedOptions(0, listed, 64, &common);
    // other was given no program options, so its list is shorter by exactly the two of kWindow.
    // Setting them on one configuration must not affect another.
    EXPECT_EQ(common + 2, count);
}
