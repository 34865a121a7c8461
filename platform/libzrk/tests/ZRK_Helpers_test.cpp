// The helper functions the GUI programs and reports call: texts, tokens,
// dates, paths, the machine, and the programs they start.
#include "ZRK_Error.h"
#include "ZRK_FileLock.h"
#include "ZRK_FileSys.h"
#include "ZRK_Format.h"
#include "ZRK_ReportThrottle.h"
#include "ZRK_SharedLibrary.h"
#include "ZRK_Shell.h"
#include "ZRK_String.h"
#include "ZRK_System.h"
#include "ZRK_Time.h"
#include "ZrkTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace
{

// Runs the helpers against real files, environment variables and child processes in scratch
// folders, and compares results, error numbers and captured messages with tables of expected
// values. For started programs, MakeRecorder writes a script, ScopedEnv names it in the variable
// the helper reads, and WaitForFile polls through ReadFile until the script's output is complete.
// Environment changes last for the scope of their ScopedEnv, so the objects must be made before
// the helper is called. Some checks change owners or drop capabilities and therefore depend on
// running as root.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Waits up to 10 s for a started program to leave its file: a loaded 2-core
// machine took over two seconds to start one.
std::string WaitForFile(const std::string& path)
{
    for (int i = 0; i < 1000; ++i) {
        std::string text = ReadFile(path);
        // The recorder ends its last line with a newline, so an empty or unfinished text means
        // waiting on.
        if (!text.empty() && text.back() == '\n') return text;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // After the last try the text is returned as it is, so the caller's comparison fails and shows
    // what was there.
    return ReadFile(path);
}

// An executable script that writes its working folder and arguments, one a
// line, into out.
std::string MakeRecorder(const std::string& dir, const std::string& out)
{
    std::string script = dir + "/recorder";
    // The script writes to a .tmp name and moves it into place, so a reader never sees half the
    // output. "$@" in quotes keeps each argument whole, which is what the tests want to observe.
    // The temporary stream closes at the end of this statement; Linux refuses to execute a file
    // that is still open for writing.
    std::ofstream(script) << "#!/bin/sh\n{ pwd; for a in \"$@\"; do echo \"$a\"; done; } > '" << out << ".tmp' && mv '"
                          << out << ".tmp' '" << out << "'\n";
    chmod(script.c_str(), 0755);
    return script;
}

// Sets an environment variable for one scope and puts the earlier state back afterwards. Two
// objects for the same name may be nested, because destructors run in reverse order and the inner
// one restores the outer one's value first.
class ScopedEnv
{
  public:
    // Keeps the name pointer without copying it, so the name must outlive the object; string
    // literals do.
    ScopedEnv(const char* name, const std::string& value) : m_name(name)
    {
        // The old value is copied before setenv, which may invalidate the pointer getenv returned.
        const char* old = getenv(name);
        m_had = old != nullptr;
        if (old) m_old = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        if (m_had)
            setenv(m_name, m_old.c_str(), 1);
        else
            unsetenv(m_name);
    }

  private:
    const char* m_name;
    // Tells a variable that was unset from one that was set but empty: the first is removed again,
    // the second restored.
    bool m_had = false;
    std::string m_old;
};

} // namespace

TEST(Paths, OnlyTheOwnerMayChangeAnOwnFolder)
{
    zrktest::ScratchDir scratch;
    const std::string folder = scratch.Path() + "/own", file = scratch.Path() + "/file";
    mkdir(folder.c_str(), 0755);
    std::ofstream(file) << "x";
    // err is both the expected error and the verdict, 0 meaning accepted. 0775 lets the group
    // write and 0757 lets others write; the sticky bit in 01777 does not make a folder open to
    // everyone acceptable.
    struct Case {
        mode_t mode;
        uint32_t err;
    } cases[] = {{0755, 0}, {0700, 0}, {0775, EPERM}, {0757, EPERM}, {01777, EPERM}};
    for (const Case& c : cases) {
        // Set with chmod because the mode given to mkdir is reduced by the umask: 0775 under umask
        // 022 would arrive as 0755 and test nothing.
        chmod(folder.c_str(), c.mode);
        uint32_t err = 0;
        EXPECT_EQ(ZRK_CheckOwnFolder(folder.c_str(), &err), c.err ? 0 : 1) << std::oct << c.mode;
        EXPECT_EQ(err, c.err) << std::oct << c.mode;
    }
    // Back to an accepted mode, so that the owner is the only possible reason for the next
    // refusal.
    chmod(folder.c_str(), 0755);
    uint32_t err = 0;
    // Giving a folder away needs root or CAP_CHOWN, so this test fails for an ordinary user.
    EXPECT_EQ(chown(folder.c_str(), 65534, 65534), 0);
    EXPECT_EQ(ZRK_CheckOwnFolder(folder.c_str(), &err), 0) << "another account's folder";
    EXPECT_EQ(err, uint32_t(EPERM));
    EXPECT_EQ(ZRK_CheckOwnFolder(file.c_str(), &err), 0);
    EXPECT_EQ(err, uint32_t(ENOTDIR));
    EXPECT_EQ(ZRK_CheckOwnFolder((scratch.Path() + "/none").c_str(), &err), 0);
    EXPECT_EQ(err, uint32_t(ENOENT));
}

TEST(Paths, ALockFileIsNeverTakenThroughALink)
{
    zrktest::ScratchDir scratch;
    const std::string lock = scratch.Path() + "/file.lock", target = scratch.Path() + "/elsewhere";
    // The link dangles on purpose: an open that followed it with a create flag would make the
    // target, which the check below would find.
    ASSERT_EQ(symlink(target.c_str(), lock.c_str()), 0);
    uint32_t err = 0;
    {
        ZRK_FileLock planted(lock, &err);
        EXPECT_FALSE(planted.IsLocked());
        EXPECT_EQ(err, uint32_t(ELOOP));
    }
    EXPECT_FALSE(ZRK_IsFileExists(target.c_str())) << "nothing was made where the link points";
    // With the link gone the same path must lock normally, which shows that the link and not the
    // path caused the refusal.
    unlink(lock.c_str());
    ZRK_FileLock real(lock, &err);
    EXPECT_TRUE(real.IsLocked());
}

TEST(ReportThrottle, OneLineAMinutePerKeyWithTheCountSince)
{
    ZRK_ReportThrottle throttle(60000);
    uint64_t now = 1000000;
    // The throttle reads the test's own variable by reference, so adding to now moves its time
    // without any waiting.
    throttle.SetClock([&] { return now; });
    uint32_t count = 0;
    EXPECT_EQ(throttle.Note("10.0.0.1", &count), 1);
    EXPECT_EQ(count, 1u);
    for (int i = 0; i < 4591; ++i)
        EXPECT_EQ(throttle.Note("10.0.0.1", &count), 0);
    EXPECT_EQ(throttle.Note("10.0.0.2", &count), 1) << "another key is told at once";
    EXPECT_TRUE(throttle.TakeDue().empty()) << "nothing is due within the minute";
    now += 60000;
    auto due = throttle.TakeDue();
    ASSERT_EQ(due.size(), 1u) << "a burst that stopped is told when its minute ends";
    EXPECT_EQ(due[0].first, "10.0.0.1");
    EXPECT_EQ(due[0].second, 4591u);
    // Being handed out by TakeDue counts as a told line and starts a new minute at 1060000, so
    // this note is held back.
    EXPECT_EQ(throttle.Note("10.0.0.1", &count), 0) << "a line was just told";
    now += 60000;
    EXPECT_EQ(throttle.Note("10.0.0.1", &count), 1);
    // The note held back a minute ago plus this one.
    EXPECT_EQ(count, 2u);
    // Nothing was held back since the last line, so there is nothing to tell and the key starts
    // over with a count of 1.
    now += 120000;
    EXPECT_TRUE(throttle.TakeDue().empty()) << "quiet keys are forgotten";
    EXPECT_EQ(throttle.Note("10.0.0.1", &count), 1);
    EXPECT_EQ(count, 1u);
}

TEST(Tokens, EachScannerSplitsItsWay)
{
    // Blank words and separator sets treat a run of separators as one and yield no empty tokens.
    // The single separator keeps the empty token in "a;;b", yet one at the very end, as in
    // "/x;/y;", opens no further token.
    struct Case {
        int kind; // 1 blank words, 2 one separator, 3 separator set
        const char* text;
        std::vector<std::string> tokens;
    } cases[] = {
        {1, "2024/05/07 10:30:00", {"2024/05/07", "10:30:00"}},
        {1, "  a \t b  ", {"a", "b"}},
        {1, "", {}},
        {2, "a;;b", {"a", "", "b"}},
        {2, "/x;/y;", {"/x", "/y"}},
        {2, "", {}},
        {3, "host1, host2;host3  host4", {"host1", "host2", "host3", "host4"}},
        {3, ";;,", {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> got;
        uint32_t pos = 0;
        char token[260];
        // pos carries the scan from call to call. The guard ends the loop if a scanner stops
        // advancing; the longest case has only four tokens.
        for (int guard = 0; guard < 20; ++guard) {
            int ok = c.kind == 1   ? ZRK_GetToken1(c.text, &pos, token, sizeof token)
                     : c.kind == 2 ? ZRK_GetToken2(c.text, &pos, token, sizeof token, ';')
                                   : ZRK_GetToken3(c.text, &pos, token, sizeof token, ";, ");
            if (!ok) break;
            got.push_back(token);
        }
        EXPECT_EQ(got, c.tokens) << c.kind << " '" << c.text << "'";
    }
    // A token longer than its buffer is cut and its rest skipped.
    uint32_t pos = 0;
    char small[4];
    ASSERT_TRUE(ZRK_GetToken2("abcdef;g", &pos, small, sizeof small, ';'));
    // Three characters and the terminator fill the four bytes; "def" is dropped instead of coming
    // back as the next token.
    EXPECT_STREQ(small, "abc");
    ASSERT_TRUE(ZRK_GetToken2("abcdef;g", &pos, small, sizeof small, ';'));
    EXPECT_STREQ(small, "g");
}

TEST(Texts, UpperCaseCountsPercentsAndShortNames)
{
    char buffer[64];
    EXPECT_EQ(ZRK_StrCopyToUpper("zip\xc3\xa9.Ab", buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "ZIP\xc3\xa9.AB") << "only a-z change; other bytes stay";
    // Only 1 takes the singular, so 0 reads "0 Files". 999 and 1000 stand on either side of the
    // first comma.
    struct Count {
        uint64_t value;
        const char* count;
        const char* files;
    } counts[] = {{0, "0", "0 Files"},
                  {1, "1", "1 File"},
                  {999, "999", "999 Files"},
                  {1000, "1,000", "1,000 Files"},
                  {1234567, "1,234,567", "1,234,567 Files"}};
    for (const Count& c : counts) {
        ZRK_FormatCount(c.value, buffer, sizeof buffer);
        EXPECT_STREQ(buffer, c.count);
        ZRK_FormatFileCount(c.value, buffer, sizeof buffer);
        EXPECT_STREQ(buffer, c.files);
    }
    ZRK_FormatPercent(12.345, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "12.35 %");

    ZRK_BuildShortName("short", 10, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "short");
    ZRK_BuildShortName("/home/ann/Projects/reports/final.pdf", 20, buffer, sizeof buffer);
    EXPECT_EQ(strlen(buffer), 20u);
    // The limit counts bytes: 9 from the front, 3 dots and 8 from the end make 20.
    EXPECT_EQ(std::string(buffer), "/home/ann...inal.pdf");
    // Never splits a UTF-8 character: every byte sequence stays whole.
    ZRK_BuildShortName("\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", 9, buffer, sizeof buffer);
    // Seven two-byte characters are 14 bytes. A limit of 9 leaves 6 beside the dots, and an even
    // split of 3 and 3 would cut characters in half, so the result may be shorter than the limit.
    EXPECT_LE(strlen(buffer), 9u);
    for (const char* p = buffer; *p; ++p) {
        // Both top bits set mark the lead byte of a character, and the byte after it must be a
        // continuation byte (10xxxxxx). A character cut at the end is caught too, because the
        // terminator is not one.
        if ((*p & 0xC0) == 0xC0) {
            EXPECT_EQ(p[1] & 0xC0, 0x80) << buffer;
        }
    }

    // Each part takes three decimal digits: 11 * 1000000 + 9 * 1000 + 16. Versions then compare as
    // numbers, with 11.10.0 above 11.9.16, which a text comparison would get wrong. A missing
    // third part counts as 0.
    EXPECT_EQ(ZRK_GetAbsVersion("11.9.16"), 11009016u);
    EXPECT_LT(ZRK_GetAbsVersion("11.9.16"), ZRK_GetAbsVersion("11.10.0"));
    EXPECT_EQ(ZRK_GetAbsVersion("11.9"), 11009000u);
    // 0 stands for a text that is no version. 1000 is refused because it would spill into the
    // digits of the part before it.
    for (const char* bad : {"", "1.2.3.4", "1000.0.0", "1.x", "v1", "1..2"})
        EXPECT_EQ(ZRK_GetAbsVersion(bad), 0u) << bad;
}

TEST(Dates, ConvertAndFormatInLocalTime)
{
    // The conversion gives local time, so the zone is fixed for the expected hours to hold on any
    // machine; tzset makes the C library read the new value.
    ScopedEnv tz("TZ", "UTC0");
    tzset();
    // 2024-05-07 10:30:05 UTC, a Tuesday.
    uint64_t t = ZRK_UnixToAbsTime(1715077805);
    tagZRK_DATE date{};
    tagZRK_TIME time{};
    ASSERT_TRUE(ZRK_ConvertAbsTime(t, &date, &time));
    EXPECT_EQ(date.year, 2024);
    EXPECT_EQ(date.month, 5);
    EXPECT_EQ(date.day, 7);
    EXPECT_EQ(date.dayOfWeek, 2);
    EXPECT_EQ(time.hour, 10);
    EXPECT_EQ(time.minute, 30);
    EXPECT_EQ(time.second, 5);
    char text[64];
    ZRK_FormatDateString(&date, 3, "/", text, sizeof text);
    EXPECT_STREQ(text, "2024/05/07");
    ZRK_FormatDateString(&date, 0, "-", text, sizeof text);
    EXPECT_STREQ(text, "2024-05-07");
    ZRK_FormatTimeString(&time, text, sizeof text);
    EXPECT_STREQ(text, "10:30:05");
    ZRK_FormatAbsTime(t, text, sizeof text);
    EXPECT_STREQ(text, "2024/05/07 10:30:05");
    ZRK_FormatAbsTime(0, text, sizeof text);
    EXPECT_STREQ(text, "") << "an unknown time shows nothing";

    // "now" texts have the documented shapes; a file-name stamp has no ':'.
    ASSERT_TRUE(ZRK_GetDateTimeStringEx(text, sizeof text, "-", ""));
    // Ten characters of date, a blank and six digits of time; with colons the time takes eight and
    // the whole text 19.
    EXPECT_EQ(strlen(text), 17u) << text;
    EXPECT_EQ(strchr(text, ':'), nullptr);
    ASSERT_TRUE(ZRK_GetDateTimeStringEx(text, sizeof text, "-", ":"));
    EXPECT_EQ(strlen(text), 19u) << text;
    tagZRK_DATE today{};
    ASSERT_TRUE(ZRK_GetCurrentDate(&today));
    EXPECT_GE(today.year, 2024);
    tzset();
}

TEST(Paths, NamesFoldersAndExtensions)
{
    // Only the last suffix is the extension, a leading dot starts none, and a dot in a folder's
    // name does not count. A path without a slash lies in ".", and a trailing slash leaves an
    // empty name.
    struct Case {
        const char* path;
        const char* dir;
        const char* name;
        const char* ext;
    } cases[] = {
        {"/a/b/c.txt", "/a/b", "c.txt", "txt"}, {"/c.tar.gz", "/", "c.tar.gz", "gz"}, {"c", ".", "c", ""},
        {"/a/.profile", "/a", ".profile", ""},  {"/a.d/file", "/a.d", "file", ""},    {"/a//b/", "/a", "", ""},
    };
    for (const Case& c : cases) {
        char dir[4096];
        EXPECT_TRUE(ZRK_GetDirName(c.path, dir, sizeof dir)) << c.path;
        EXPECT_STREQ(dir, c.dir) << c.path;
        EXPECT_STREQ(ZRK_GetFileName(c.path), c.name) << c.path;
        EXPECT_STREQ(ZRK_GetExtension(c.path), c.ext) << c.path;
    }
    char tiny[3];
    // "/abc" needs five bytes with its terminator. The buffer is emptied because a cut path would
    // name some other folder.
    EXPECT_FALSE(ZRK_GetDirName("/abc/def", tiny, sizeof tiny)) << "a folder that does not fit is refused";
    EXPECT_STREQ(tiny, "");

    for (const char* good : {"Default Profile", "report (1).txt", "\xc3\xa9t\xc3\xa9"})
        EXPECT_TRUE(ZRK_ValidateFileName(good)) << good;
    // Linux itself bars only the slash and the zero byte from a name; the check also turns down
    // control characters and the characters Windows reserves.
    for (const char* bad : {"", ".", "..", "a/b", "a\\b", "a:b", "a*", "a?", "a\"b", "a<b", "a>b", "a|b", "a\nb"})
        EXPECT_FALSE(ZRK_ValidateFileName(bad)) << bad;
}

TEST(Paths, ExistenceRootsAndTheUsersFolders)
{
    zrktest::ScratchDir scratch;
    ASSERT_FALSE(scratch.Path().empty());
    std::string file = scratch.Path() + "/f";
    std::ofstream(file) << "x";
    EXPECT_TRUE(ZRK_IsFileExists(file.c_str()));
    // The two checks exclude each other: one accepts only files, the other only folders.
    EXPECT_FALSE(ZRK_IsPathExists(file.c_str()));
    EXPECT_TRUE(ZRK_IsPathExists(scratch.Path().c_str()));
    EXPECT_FALSE(ZRK_IsFileExists(scratch.Path().c_str()));
    EXPECT_TRUE(ZRK_IsDiskRoot("/"));
    EXPECT_FALSE(ZRK_IsDiskRoot(scratch.Path().c_str()));
    EXPECT_TRUE(ZRK_IsDiskRoot("/proc")) << "a mount point is a disk root";

    chmod(file.c_str(), 0444);
    uint32_t err = 0;
    // On Linux, removing a file depends on the rights to its folder, not on the file's own mode.
    EXPECT_TRUE(ZRK_DeleteFileEx(file.c_str(), 0xFFFFFFFF, &err)) << "a read-only file is deleted";
    EXPECT_FALSE(ZRK_IsFileExists(file.c_str()));
    EXPECT_FALSE(ZRK_DeleteFileEx(file.c_str(), 0xFFFFFFFF, &err));
    EXPECT_EQ(err, uint32_t(ENOENT));

    // The documents folder of user-dirs.dirs when it exists, else home.
    std::string home = scratch.Path() + "/home";
    mkdir(home.c_str(), 0755);
    mkdir((home + "/.config").c_str(), 0755);
    // Both variables point into the scratch folder, so the settings of the account running the
    // tests have no influence.
    ScopedEnv homeEnv("HOME", home);
    ScopedEnv configEnv("XDG_CONFIG_HOME", home + "/.config");
    char folder[4096];
    ASSERT_TRUE(ZRK_GetUserDir(folder, sizeof folder));
    EXPECT_EQ(std::string(folder), home);
    std::ofstream(home + "/.config/user-dirs.dirs") << "# comment\nXDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n";
    // The comma runs the call first and then compares the buffer it filled. Docs is named in the
    // file but not made yet, so home is still the answer.
    EXPECT_EQ((ZRK_GetUserDir(folder, sizeof folder), std::string(folder)), home) << "named folder missing";
    mkdir((home + "/Docs").c_str(), 0755);
    ASSERT_TRUE(ZRK_GetUserDir(folder, sizeof folder));
    EXPECT_EQ(std::string(folder), home + "/Docs");
    ASSERT_TRUE(ZRK_GetSystemDisk(folder, sizeof folder));
    EXPECT_STREQ(folder, "/");
}

TEST(Machine, CountsMemoryAndProgramPath)
{
    EXPECT_GE(ZRK_GetCpuCount(), 1u);
    uint64_t total = 0, available = 0;
    uint32_t err = 0;
    ASSERT_TRUE(ZRK_GetMemoryStatus(&total, &available, &err));
    EXPECT_GT(total, 0u);
    EXPECT_LE(available, total);
    // A block this process touched is resident.
    uint64_t before = 0, resident = 0, space = 0;
    // The second output may be null when the caller does not want it.
    ASSERT_TRUE(ZRK_GetMemoryUsage(&before, nullptr, &err));
    // Filling the vector writes to all 64 MiB, which makes its pages resident. Only 48 MiB of
    // growth is asked for, as other memory may leave the process in between.
    std::vector<char> block(64u << 20, 1);
    ASSERT_TRUE(ZRK_GetMemoryUsage(&resident, &space, &err));
    EXPECT_GE(resident, before + (48u << 20));
    EXPECT_GE(space, resident);
    // Reading the block after the measurement keeps it in use until then.
    EXPECT_EQ(block[block.size() / 2], 1);
    char exe[4096];
    ASSERT_TRUE(ZRK_GetExeFileName(exe, sizeof exe));
    // Ties the test to the program's file name: renaming the test binary breaks this line.
    EXPECT_STREQ(ZRK_GetFileName(exe), "zrk_tests");
    EXPECT_TRUE(ZRK_InitSystem(0xFFFFFFFF));
    auto start = std::chrono::steady_clock::now();
    ZRK_Sleep(20);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20));
}

// Freed heap is kept for the next large set of objects: making a command
// list's worth of 40 KB objects again takes no new pages from the system.
TEST(Machine, FreedHeapIsKeptForTheNextLargeSet)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers bring an allocator of their own";
#endif
    ASSERT_TRUE(ZRK_InitSystem(0xFFFFFFFF));
    // Makes 1000 blocks of 40 KiB, about 39 MiB, and writes to all of them so that their pages are
    // really mapped. They are held together and freed together when the vector goes.
    auto makeAndFree = [] {
        std::vector<std::unique_ptr<char[]>> set;
        for (int i = 0; i < 1000; ++i) {
            set.emplace_back(new char[40u << 10]);
            memset(set.back().get(), 1, 40u << 10);
        }
    };
    // The first round fills the heap and is not measured; only the second shows whether the pages
    // were kept.
    makeAndFree();
    rusage before{}, after{};
    // Counts this thread alone, so page faults of other threads do not disturb the result.
    getrusage(RUSAGE_THREAD, &before);
    makeAndFree();
    getrusage(RUSAGE_THREAD, &after);
    // With 4 KiB pages the set covers about 10000 of them, so a heap that had been given back
    // would fault far more than 1000 times.
    EXPECT_LT(after.ru_minflt - before.ru_minflt, 1000) << "the freed set was given back and faulted in again";
}

TEST(Machine, MissingCapabilitiesAreNamedNeverRaised)
{
    // Tests run as root, which holds every capability; the unprivileged case
    // runs in a child that dropped them (setpriv), reading the warning back.
    uint32_t err = 0;
    if (geteuid() == 0) {
        EXPECT_TRUE(ZRK_ElevatePermissions(0x2 | 0x8, &err));
    }
    if (geteuid() != 0 || system("command -v setpriv >/dev/null") != 0) GTEST_SKIP() << "needs root and setpriv";
    char exe[4096];
    ASSERT_TRUE(ZRK_GetExeFileName(exe, sizeof exe));
    // The child runs this same program as user 65534 with a filter for the one test below. Its
    // error output is merged in, so a failure here shows all it printed.
    std::string command = std::string("setpriv --reuid=65534 --regid=65534 --clear-groups --inh-caps=-all ") + exe +
                          " --gtest_filter=Machine.ElevateAsNobody 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char line[512];
    while (fgets(line, sizeof line, pipe))
        output += line;
    EXPECT_EQ(pclose(pipe), 0) << output;
    // The exit code is also 0 when the test was skipped or the filter matched nothing; this line
    // proves that it ran.
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

TEST(Machine, ElevateAsNobody)
{
    // In an ordinary run as root the test steps aside, since there would be no missing capability
    // to name.
    if (geteuid() == 0) GTEST_SKIP() << "runs in the unprivileged child of MissingCapabilitiesAreNamedNeverRaised";
    zrktest::CaptureSink sink;
    uint32_t err = 0;
    EXPECT_FALSE(ZRK_ElevatePermissions(0x2 | 0x8, &err));
    EXPECT_EQ(err, uint32_t(EPERM));
    EXPECT_TRUE(sink.Contains(ZRK_LEVEL_WARNING, "CAP_CHOWN"));
    EXPECT_TRUE(sink.Contains(ZRK_LEVEL_WARNING, "CAP_FOWNER"));
    EXPECT_TRUE(ZRK_ElevatePermissions(0x1 | 0x4 | 0x20, &err))
        << "permission bits, times and a file's own extended attributes need no extra rights";
}

// A library loaded on first use: bound when it and its functions exist, else
// unusable with one error that names the library and the loader's reason.
TEST(SharedLibrary, BindsOrNamesWhatIsMissing)
{
    // Three ways it can go: library and function found, library missing, function missing from a
    // library that loads.
    struct Case {
        const char* library;
        const char* symbol;
        bool usable;
        const char* reason; // part of the reported error
    };
    const Case cases[] = {
        {"libz.so.1", "zlibVersion", true, ""},
        {"libvandra-no-such-library.so.0", "zlibVersion", false, "libvandra-no-such-library.so.0"},
        {"libz.so.1", "vandra_no_such_function", false, "vandra_no_such_function"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.library) + " " + c.symbol);
        // Made before the library so that messages from its loading would be caught as well; the
        // count of one below then covers the whole sequence.
        zrktest::CaptureSink sink;
        ZRK_SharedLibrary library(c.library);
        // Starts as null so that a failed Bind can be seen to leave it alone.
        const char* (*version)() = nullptr;
        EXPECT_EQ(library.Bind(c.symbol, &version), c.usable);
        EXPECT_EQ(library.IsUsable(), c.usable);
        if (c.usable) {
            ASSERT_NE(version, nullptr);
            EXPECT_EQ(version()[0], '1') << "zlib 1.x answers through the bound function";
            continue;
        }
        EXPECT_EQ(version, nullptr);
        library.ReportFailure("Probe");
        std::string expected = std::string("Probe: ") + c.library + " cannot be used (";
        ASSERT_EQ(sink.Messages().size(), 1u);
        EXPECT_TRUE(sink.Contains(ZRK_LEVEL_ERROR, expected)) << sink.Texts()[0];
        EXPECT_TRUE(sink.Contains(ZRK_LEVEL_ERROR, c.reason)) << sink.Texts()[0];
    }
}

TEST(Shell, OpensWithAnArgumentVectorAndPlaysSounds)
{
    zrktest::ScratchDir scratch;
    ASSERT_FALSE(scratch.Path().empty());
    std::string out = scratch.Path() + "/args";
    std::string recorder = MakeRecorder(scratch.Path(), out);
    ScopedEnv opener("VANDRA_OPENER", recorder);
    // A hostile name reaches the program as one whole argument.
    std::string hostile = scratch.Path() + "/a b; $(touch pwned) 'q\".txt";
    ASSERT_TRUE(ZRK_ShellExecute(hostile.c_str(), scratch.Path().c_str()));
    // The first line is the working folder, taken from the second argument; the name follows on a
    // single line.
    EXPECT_EQ(WaitForFile(out), scratch.Path() + "\n" + hostile + "\n");
    EXPECT_FALSE(ZRK_IsFileExists((scratch.Path() + "/pwned").c_str()));
    // Without this the next WaitForFile would find the old text complete and return it at once.
    unlink(out.c_str());
    ASSERT_TRUE(ZRK_ShellExecuteEx(hostile.c_str(), nullptr));
    std::string asked = WaitForFile(out);
    // No folder was given, so the first line is left open; the leading newline in the pattern
    // makes --ask a whole argument right before the name.
    EXPECT_NE(asked.find("\n--ask\n" + hostile + "\n"), std::string::npos) << asked;
    unlink(out.c_str());

    ScopedEnv player("VANDRA_SOUND_PLAYER", recorder);
    ASSERT_TRUE(ZRK_PlayNotificationSound("/usr/share/sounds/done.wav"));
    EXPECT_NE(WaitForFile(out).find("\n/usr/share/sounds/done.wav\n"), std::string::npos);

    zrktest::CaptureSink sink;
    EXPECT_FALSE(ZRK_ShellExecute("", nullptr));
    // Hides the recorder behind a program that does not exist. The call must return failure itself
    // and also leave an error message.
    ScopedEnv missing("VANDRA_OPENER", scratch.Path() + "/no-such-opener");
    EXPECT_FALSE(ZRK_ShellExecute(hostile.c_str(), nullptr));
    EXPECT_TRUE(sink.Contains(ZRK_LEVEL_ERROR, "cannot start"));
}

TEST(Shell, DesktopShortcutsAreRenamedWithQuotedArguments)
{
    zrktest::ScratchDir scratch;
    ASSERT_FALSE(scratch.Path().empty());
    ScopedEnv home("HOME", scratch.Path());
    ScopedEnv config("XDG_CONFIG_HOME", scratch.Path() + "/.config");
    mkdir((scratch.Path() + "/Desktop").c_str(), 0755);
    mkdir((scratch.Path() + "/.config").c_str(), 0755);
    // The desktop folder is looked up through this file, with $HOME standing for the scratch
    // folder.
    std::ofstream(scratch.Path() + "/.config/user-dirs.dirs") << "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n";
    std::ofstream(scratch.Path() + "/Desktop/Old.desktop") << "[Desktop Entry]\n";
    EXPECT_TRUE(ZRK_IsDesktopShortcutExists("Old"));
    EXPECT_FALSE(ZRK_IsDesktopShortcutExists("New 100%"));
    ASSERT_TRUE(ZRK_RenameDesktopShortcut("Old", "New 100%", "/opt/my apps/vandrag", "-execute 5"));
    EXPECT_FALSE(ZRK_IsDesktopShortcutExists("Old"));
    std::string text = ReadFile(scratch.Path() + "/Desktop/New 100%.desktop");
    EXPECT_NE(text.find("Name=New 100%\n"), std::string::npos) << text;
    // The argument text is split at the blank, and each part is quoted by itself, as is the
    // program path with its own blank.
    EXPECT_NE(text.find("Exec=\"/opt/my apps/vandrag\" \"-execute\" \"5\"\n"), std::string::npos) << text;
    // Two layers of escaping: quoting puts a backslash before a quote or a backslash, then the
    // desktop file's string rules double every backslash. So a quote gets two backslashes in front
    // and a single backslash becomes four. A percent sign is doubled because it starts a field
    // code in Exec, while the Name line above keeps it single.
    EXPECT_EQ(ZRK_DesktopExecLine({"a\"b", "c\\d", "50%"}), "\"a\\\\\"b\" \"c\\\\\\\\d\" \"50%%\"");
    // A slash in the new name would lead into another folder, so the rename is refused.
    EXPECT_FALSE(ZRK_RenameDesktopShortcut("New 100%", "bad/name", "/bin/true", ""));
}
