// Text copies, error texts, time conversion and the report sink.
#include "ZRK_Error.h"
#include "ZRK_Report.h"
#include "ZRK_String.h"
#include "ZRK_Time.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

// The size includes the terminating NUL, so size 4 holds three characters: "abc" fits and returns
// 1, "abcd" is cut to "abc" and returns 0. A null source counts as an empty text and is a success.
TEST(StrnCpy, CutsAndAlwaysTerminates)
{
    struct Case {
        const char* src;
        size_t size;
        const char* expect;
        int result;
    } cases[] = {
        {"abc", 4, "abc", 1}, {"abcd", 4, "abc", 0}, {"", 1, "", 1}, {nullptr, 4, "", 1}, {"abcdef", 1, "", 0},
    };
    for (const Case& c : cases) {
        // Must stay larger than the largest size in the table, because the byte at index c.size is
        // checked below.
        char buffer[8];
        memset(buffer, 'x', sizeof buffer);
        // The message substitutes "null" because a null char pointer must not be streamed.
        EXPECT_EQ(ZRK_StrnCpy(buffer, c.src, c.size), c.result) << (c.src ? c.src : "null");
        EXPECT_STREQ(buffer, c.expect);
        // The byte just behind the permitted size must still hold the fill character.
        EXPECT_EQ(buffer[c.size], 'x') << "wrote past the buffer";
    }
}

// The first path has 8 characters and needs 9 bytes, one too many; the second has 7 and fills the
// array exactly.
TEST(StrCpyWhole, RefusesWhatDoesNotFit)
{
    // Starts with old content so that the test sees a refused copy clear the target and not leave
    // the former path in it.
    char path[8] = "old";
    EXPECT_EQ(ZRK_StrCpyWhole(path, "/a/b/c/d", sizeof path), 0);
    EXPECT_STREQ(path, "") << "a cut path could name another file";
    EXPECT_EQ(ZRK_StrCpyWhole(path, "/a/b/cd", sizeof path), 1);
    EXPECT_STREQ(path, "/a/b/cd");
    char field[4];
    // Both calls report that the text did not fit, but ZRK_SetText keeps the part that does.
    EXPECT_EQ(ZRK_SetPath(field, "abcd"), 0);
    EXPECT_EQ(ZRK_SetText(field, "abcd"), 0);
    EXPECT_STREQ(field, "abc");
}

TEST(ErrorDescr, OwnCodesAndErrno)
{
    char text[64];
    EXPECT_EQ(ZRK_GetErrorDescr(ZRK_ERR_CHECKSUM, text, sizeof text), 1);
    EXPECT_NE(strstr(text, "checksum"), nullptr);
    EXPECT_EQ(ZRK_GetErrorDescr(ENOENT, text, sizeof text), 1);
    EXPECT_STREQ(text, strerror(ENOENT));
    // A code beyond the last known one returns 0, which tells the caller that it has no
    // description.
    EXPECT_EQ(ZRK_GetErrorDescr(ZRK_ERR_LAST + 7, text, sizeof text), 0);
    EXPECT_EQ(ZRK_ErrorFromErrno(EACCES), static_cast<uint32_t>(EACCES));
    // An errno of 0 still maps to an error code, so a failure path cannot hand on 0, which would
    // read as no error.
    EXPECT_EQ(ZRK_ErrorFromErrno(0), ZRK_ERR_INTERNAL);
}

// Absolute time counts units of 100 ns from 1601-01-01; the Unix epoch lies 11,644,473,600 seconds
// later, hence the first constant. Going back to Unix seconds drops the fraction.
TEST(Time, UnixAndAbsoluteTimeAgree)
{
    EXPECT_EQ(ZRK_UnixToAbsTime(0), 116444736000000000ULL);
    EXPECT_EQ(ZRK_AbsTimeToUnix(ZRK_UnixToAbsTime(1700000000, 123456700)), 1700000000);
    // 999,999,900 ns is 9,999,999 units, the largest fraction below a full second, so it must come
    // back exactly and not carry into the seconds.
    struct timespec ts = ZRK_AbsTimeToTimespec(ZRK_UnixToAbsTime(5, 999999900));
    EXPECT_EQ(ts.tv_sec, 5);
    EXPECT_EQ(ts.tv_nsec, 999999900);
    // The formatters give local time, so the zone is fixed before they run; tzset makes the C
    // library take up the new value. The setting stays for the rest of the process.
    setenv("TZ", "UTC", 1);
    tzset();
    char date[64], time[64];
    // One day plus 1 h, 1 min and 1 s after the epoch.
    ZRK_FormatLocalDate(ZRK_UnixToAbsTime(86400 + 3661), date, sizeof date);
    ZRK_FormatLocalTime(ZRK_UnixToAbsTime(86400 + 3661), time, sizeof time);
    EXPECT_STREQ(date, "1970/01/02");
    EXPECT_STREQ(time, "01:01:01");
}

namespace
{
// Keeps a copy of each message. The mutex covers reports from several threads; the tests read
// messages without it, so they do that after the reporting threads have been joined.
class CollectingSink : public ZRK_ReportSink
{
  public:
    void OnReport(const ZRK_ReportMessage& message) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        messages.push_back(message);
    }
    std::mutex mutex;
    std::vector<ZRK_ReportMessage> messages;
};
} // namespace

TEST(Report, SinkGetsLevelFileLineAndFormattedText)
{
    CollectingSink sink;
    // The former sink is put back before the local one is destroyed; otherwise later reports would
    // go to a dead object.
    ZRK_ReportSink* previous = ZRK_SetReportSink(&sink);
    ZRK_GetReportFunction("ZRK_Test.cpp", 42)(ZRK_LEVEL_ERROR, "Cannot create %s (ERR:%u)", "thing", 5u);
    // Long enough to show a formatter that cuts at a small fixed buffer: all 2000 characters must
    // arrive.
    std::string longText(2000, 'y');
    ZRK_GetReportFunction("ZRK_Test.cpp", 43)(ZRK_LEVEL_INFO, "%s", longText.c_str());
    ZRK_SetReportSink(previous);
    // ASSERT and not EXPECT, because the lines below index the vector and must not run when
    // messages are missing.
    ASSERT_EQ(sink.messages.size(), 2u);
    EXPECT_EQ(sink.messages[0].level, ZRK_LEVEL_ERROR);
    EXPECT_STREQ(sink.messages[0].sourceFile, "ZRK_Test.cpp");
    EXPECT_EQ(sink.messages[0].line, 42);
    EXPECT_EQ(sink.messages[0].text, "Cannot create thing (ERR:5)");
    EXPECT_EQ(sink.messages[1].text, longText);
}

// What a user reads of a message: the code names a message begins with go,
// one after the other; a name elsewhere, or without its ": ", stays.
TEST(Report, UserTextHasNoCodeNames)
{
    // The table includes a destructor name, two names in a row, a bare prefix with no name after
    // it, and a third colon; the last two are not code names and stay whole.
    const struct {
        const char* reported;
        const char* shown;
    } cases[] = {
        {"ZRK_VandraCln::ClassifyNetwork: cannot init progress dialog.", "cannot init progress dialog."},
        {"ZRK_ClsWebSrv: the command acts as the server's account", "the command acts as the server's account"},
        {"WPQ_PathHash::AddPath: duplicate path ID - 3", "duplicate path ID - 3"},
        {"ZRK_ClsProc::~ZRK_ClsProc: worker thread did not stop", "worker thread did not stop"},
        {"ZRK_VandraCln::DoClassifyFiles: ZRK_VandraAgent: refused", "refused"},
        {"Cannot load the file: ZRK_Thing stays", "Cannot load the file: ZRK_Thing stays"},
        {"ZRK_NoColon stays", "ZRK_NoColon stays"},
        {"ZRK_: stays", "ZRK_: stays"},
        {"ZRK_Class::: stays", "ZRK_Class::: stays"},
        {"", ""},
    };
    for (const auto& c : cases) {
        // The std::string and the C string overloads must give the same text for each case.
        EXPECT_EQ(ZRK_UserText(std::string(c.reported)), c.shown) << c.reported;
        EXPECT_STREQ(ZRK_UserText(c.reported), c.shown) << c.reported;
    }
    // A sink gets the message as reported (with its source file and line):
    // each sink that shows it takes the user's text.
    CollectingSink sink;
    ZRK_ReportSink* previous = ZRK_SetReportSink(&sink);
    ZRK_GetReportFunction("ZRK_Test.cpp", 7)(ZRK_LEVEL_ERROR, "ZRK_Test::Run: the disk is full");
    ZRK_SetReportSink(previous);
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].text, "ZRK_Test::Run: the disk is full");
}

// The tag of console and log lines: " D ", " I ", " W " for 2 to 4, "ERR"
// for every other level (an unknown one is still shown as an error).
TEST(Report, LevelTags)
{
    // The largest value would reach far outside a tag table if the level were used as an index
    // without a range check.
    const struct {
        uint32_t level;
        const char* tag;
    } cases[] = {{ZRK_LEVEL_DEBUG, " D "},
                 {ZRK_LEVEL_INFO, " I "},
                 {ZRK_LEVEL_WARNING, " W "},
                 {ZRK_LEVEL_ERROR, "ERR"},
                 {0, "ERR"},
                 {1, "ERR"},
                 {6, "ERR"},
                 {0xFFFFFFFF, "ERR"}};
    for (const auto& c : cases)
        EXPECT_STREQ(ZRK_GetLevelTag(c.level), c.tag) << c.level;
}

// Four threads send 500 messages each while the sink is swapped. How many land in a or b depends
// on timing, so just the sum is checked: 2000 means that no message was lost or delivered twice.
TEST(Report, ManyThreadsReportWhileTheSinkChanges)
{
    CollectingSink a, b;
    ZRK_ReportSink* previous = ZRK_SetReportSink(&a);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 500; ++i)
                ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_DEBUG, "m%d", i);
        });
    ZRK_SetReportSink(&b);
    // Joined before the sink is restored and the sizes are read: after this no thread can still be
    // adding to a or b.
    for (auto& t : threads)
        t.join();
    ZRK_SetReportSink(previous);
    EXPECT_EQ(a.messages.size() + b.messages.size(), 2000u);
}
