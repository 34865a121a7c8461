/*
 * Checks three collecting classes: a debug log that drops its oldest messages, a process log that
 * keeps the first failures and counts the rest, and a string list that tracks its total length.
 * Messages enter the debug log directly or through the global report sink, get rising ids, and
 * leave as pages in a config object, which a second log reads back. Refused objects must leave the
 * reading log as it was. Threaded cases write and serialise at the same time and compare exact
 * totals after the join. A sink set by a test has to be put back before its log goes away.
 */
#include "WpqTestUtil.h"
#include "ZRK_Error.h"
#include "base/ZRK_StringList.h"
#include "jobs/ZRK_DebugLog.h"
#include "run/ZRK_ProcessLog.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace
{

// Builds a message with a fixed date and time, so report lines can be compared whole. The text is
// copied without a length check and has to fit its field.
tagZRK_ERROR_DESCR Message(uint32_t level, const char* text)
{
    tagZRK_ERROR_DESCR m = {};
    m.level = level;
    strcpy(m.date, "2026/12/14");
    strcpy(m.time, "10:11:12");
    strcpy(m.text, text);
    return m;
}

// Collects the kept texts from the oldest to the newest; the loop ends at the first position for
// which the log returns 0.
std::vector<std::string> Texts(ZRK_DebugLog& log)
{
    std::vector<std::string> texts;
    tagZRK_ERROR_DESCR* m = nullptr;
    for (uint32_t pos = 0; log.GetMessageByPos(pos, &m); ++pos)
        texts.push_back(m->text);
    return texts;
}

TEST(DebugLogTest, KeepsTheNewestMessagesWithStableIds)
{
    ZRK_DebugLog log(3);
    ASSERT_TRUE(ZRK_IsCreated(&log));
    tagZRK_ERROR_DESCR* m = nullptr;
    EXPECT_EQ(log.GetMessageByPos(0, &m), 0);
    EXPECT_EQ(m, nullptr);
    // 0xFFFFFFFF stands for no message yet, since 0 is a real id.
    EXPECT_EQ(log.GetLastMessageId(), 0xFFFFFFFFu);
    for (const char* text : {"one", "two", "three", "four", "five"}) {
        // The texts beginning with f, four and five, become errors. Both survive the limit of 3,
        // which gives the error count of 2 below.
        tagZRK_ERROR_DESCR msg = Message(text[0] == 'f' ? ZRK_LEVEL_ERROR : ZRK_LEVEL_INFO, text);
        // With 0xFFFFFFFF as the id the log numbers the message itself, so the five messages get
        // ids 0 to 4.
        ASSERT_EQ(log.AddMessage(&msg, 0xFFFFFFFF), 1);
    }
    EXPECT_EQ(Texts(log), (std::vector<std::string>{"three", "four", "five"}));
    EXPECT_EQ(log.GetLastMessageId(), 4u);
    EXPECT_EQ(log.GetErrorCount(), 2u);
    ASSERT_EQ(log.GetMessageByPos(2, &m), 1);
    EXPECT_STREQ(m->text, "five");
    tagZRK_ERROR_DESCR copy;
    uint32_t id = 0;
    ASSERT_EQ(log.CopyMessageByPos(0, &copy, &id), 1);
    // Positions shift when old messages drop out, but ids do not: one and two are gone, so
    // position 0 now holds id 2.
    EXPECT_EQ(id, 2u);
    EXPECT_STREQ(copy.text, "three");

    // Lowering the limit trims at once, again from the oldest end, without waiting for the next
    // message.
    log.SetMaxDebugMessage(1);
    EXPECT_EQ(Texts(log), std::vector<std::string>{"five"});

    uint32_t session = log.GetSessionId();
    EXPECT_EQ(log.Clear(), 1);
    EXPECT_EQ(log.GetMessageCount(), 0u);
    EXPECT_EQ(log.GetErrorCount(), 0u);
    // A new session id lets a reader notice the clear, which the ids cannot show because they
    // simply go on.
    EXPECT_NE(log.GetSessionId(), session);
    tagZRK_ERROR_DESCR msg = Message(ZRK_LEVEL_DEBUG, "after clear");
    log.AddMessage(&msg, 0xFFFFFFFF);
    EXPECT_EQ(log.GetLastMessageId(), 5u); // ids go on after a clear
    EXPECT_EQ(log.AddMessage(nullptr, 0xFFFFFFFF), 0);
}

TEST(DebugLogTest, SerializeHandsOutPagesAfterTheReadersLastId)
{
    ZRK_DebugLog server(500);
    for (int i = 0; i < 7; ++i) {
        tagZRK_ERROR_DESCR msg = Message(ZRK_LEVEL_WARNING, ("message " + std::to_string(i)).c_str());
        server.AddMessage(&msg, 0xFFFFFFFF);
    }
    // A row gives the last id a reader has and the most messages it wants. With lastId 1 and count
    // 3 the page holds ids 2, 3 and 4; a lastId of 0xFFFFFFFF starts at the oldest message, and
    // lastId 6 is up to date and gets an empty page.
    struct {
        uint32_t lastId, count;
        std::vector<std::string> expected;
    } rows[] = {
        {0xFFFFFFFF,
         0xFFFFFFFF,
         {"message 0", "message 1", "message 2", "message 3", "message 4", "message 5", "message 6"}},
        {0xFFFFFFFF, 2, {"message 0", "message 1"}},
        {1, 3, {"message 2", "message 3", "message 4"}},
        {5, 500, {"message 6"}},
        {6, 500, {}},
    };
    for (auto& row : rows) {
        SCOPED_TRACE(row.lastId);
        ZRK_ConfigObj obj("DebugLog");
        ASSERT_EQ(server.Serialize(&obj, row.count, row.lastId), 1);
        ZRK_ConfigObj back;
        ASSERT_TRUE(ThroughImage(obj, &back));
        ZRK_DebugLog client(1000);
        ASSERT_EQ(client.Deserialize(&back), 1);
        EXPECT_EQ(Texts(client), row.expected);
        EXPECT_EQ(client.GetSessionId(), server.GetSessionId());
        // The last id comes from the server, not from the page: even the row that fetches messages
        // 0 and 1 reports 6. It tells how far the server is, not where the page ended.
        EXPECT_EQ(client.GetLastMessageId(), 6u);
        tagZRK_ERROR_DESCR copy;
        uint32_t id = 0;
        if (!row.expected.empty()) {
            ASSERT_EQ(client.CopyMessageByPos(0, &copy, &id), 1);
            // Messages keep the server's ids in the client. After lastId 1 the first copied id is
            // 2, although its position is 0.
            EXPECT_EQ(id, row.lastId == 0xFFFFFFFF ? 0u : row.lastId + 1);
            EXPECT_EQ(copy.level, ZRK_LEVEL_WARNING);
            EXPECT_STREQ(copy.date, "2026/12/14");
            EXPECT_STREQ(copy.time, "10:11:12");
        }
    }
    ZRK_ConfigObj broken("DebugLog");
    broken.AddField("SessionId", uint32_t{1}, 0);
    // The message has a text but no id, which makes the object unreadable. The client must then
    // keep both its old message and nothing of the new session's content.
    broken.AddConfigObj("Message")->AddField("Text", "no id", 0);
    ZRK_DebugLog client(10);
    tagZRK_ERROR_DESCR kept = Message(ZRK_LEVEL_INFO, "kept");
    client.AddMessage(&kept, 0xFFFFFFFF);
    EXPECT_EQ(client.Deserialize(&broken), 0);
    EXPECT_EQ(Texts(client), std::vector<std::string>{"kept"});
}

TEST(DebugLogTest, SavesATextReportAndReportsWhyNot)
{
    ZRK_DebugLog log(10);
    tagZRK_ERROR_DESCR a = Message(ZRK_LEVEL_ERROR, "disk full");
    tagZRK_ERROR_DESCR b = Message(ZRK_LEVEL_DEBUG, "probe");
    log.AddMessage(&a, 0xFFFFFFFF);
    log.AddMessage(&b, 0xFFFFFFFF);
    std::string file = TestHome() + "/debug_log.txt";
    uint32_t err = 0;
    ASSERT_EQ(log.SaveTextReport(file.c_str(), &err), 1);
    std::ifstream in(file);
    std::string line1, line2;
    std::getline(in, line1);
    std::getline(in, line2);
    // The level mark is three characters wide, ERR or a D between blanks, so the dates line up.
    EXPECT_EQ(line1, "ERR 2026/12/14 10:11:12 disk full");
    EXPECT_EQ(line2, " D  2026/12/14 10:11:12 probe");

    // A text can neither add a line nor hide its bytes.
    tagZRK_ERROR_DESCR c = Message(ZRK_LEVEL_WARNING, "name\nERR forged\x1b[2J\\x\xff");
    log.AddMessage(&c, 0xFFFFFFFF);
    std::string text = log.GetTextReport();
    // Three messages give three line ends; the newline inside the third text must not add a
    // fourth.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3) << text;
    // Newline, escape and 0xFF are written as \x and two hex digits. The backslash itself becomes
    // \x5C, so a text that already contains such a sequence cannot be confused with an escaped
    // byte.
    EXPECT_NE(text.find("name\\x0AERR forged\\x1B[2J\\x5Cx\\xFF\n"), std::string::npos) << text;

    // The directory does not exist, so opening fails and the system error comes back through err.
    EXPECT_EQ(log.SaveTextReport((TestHome() + "/missing/dir/log.txt").c_str(), &err), 0);
    EXPECT_EQ(err, static_cast<uint32_t>(ENOENT));
}

TEST(DebugLogTest, TakesReportedMessagesAsAReportSink)
{
    ZRK_DebugLog log(500);
    // The sink is global. The previous one is put back before the checks, because an ASSERT that
    // leaves the test early would otherwise leave the sink pointing at a destroyed log.
    ZRK_ReportSink* previous = ZRK_SetReportSink(&log);
    // The first call binds file and line, and the function it returns takes the level and the
    // printf arguments.
    ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "Cannot open %s (ERR:%u)", "x.qzr", 2u);
    ZRK_SetReportSink(previous);
    ASSERT_EQ(log.GetMessageCount(), 1u);
    tagZRK_ERROR_DESCR copy;
    ASSERT_EQ(log.CopyMessageByPos(0, &copy, nullptr), 1);
    EXPECT_EQ(copy.level, ZRK_LEVEL_ERROR);
    EXPECT_STREQ(copy.text, "Cannot open x.qzr (ERR:2)");
    EXPECT_EQ(strlen(copy.date), 10u);
    EXPECT_EQ(strlen(copy.time), 8u);
    EXPECT_EQ(log.GetErrorCount(), 1u);
}

TEST(DebugLogTest, ConcurrentWritersAndReadersThread)
{
    ZRK_DebugLog log(500);
    ZRK_ReportSink* previous = ZRK_SetReportSink(&log);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 300; ++i)
                ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_INFO, "writer %d message %d", t, i);
        });
    // Reads while the writers run. The result of the copy is not checked, because the log may
    // still be empty at that moment.
    threads.emplace_back([&log] {
        for (int i = 0; i < 50; ++i) {
            ZRK_ConfigObj obj("DebugLog");
            EXPECT_EQ(log.Serialize(&obj, 500, 0xFFFFFFFF), 1);
            tagZRK_ERROR_DESCR copy;
            log.CopyMessageByPos(0, &copy, nullptr);
        }
    });
    // Writers report through the sink, so they must be finished before it is changed and before
    // the log is destroyed.
    for (auto& thread : threads)
        thread.join();
    ZRK_SetReportSink(previous);
    EXPECT_EQ(log.GetMessageCount(), 500u);
    // Four writers with 300 messages use ids 0 to 1199. The limit of 500 leaves 700 to 1199, and
    // the set shows that no id was given twice.
    EXPECT_EQ(log.GetLastMessageId(), 1199u);
    std::set<uint32_t> ids;
    for (auto* item = log.GetMessageList()->GetHead(); item; item = item->GetNext())
        ids.insert(item->GetId());
    EXPECT_EQ(ids.size(), 500u);
    EXPECT_EQ(*ids.begin(), 700u);
}

TEST(StringListTest, CountsTheDataLengthAndCopiesDeeply)
{
    auto* list = new ZRK_StringList();
    EXPECT_EQ(list->AddString("<jobs>"), 1);
    EXPECT_EQ(list->AddStringEx("<job id='%u'>%s</job>", 3u, "Nightly"), 1);
    // A null string is stored as an empty item: it counts as the third entry but adds nothing to
    // the length.
    EXPECT_EQ(list->AddString(nullptr), 1);
    EXPECT_EQ(list->GetDataLength(), 6u + strlen("<job id='3'>Nightly</job>"));
    ZRK_StringList copy(*list);
    // The source goes first, so the checks below read strings that the copy has to own.
    delete list;
    ASSERT_EQ(copy.Count(), 3u);
    EXPECT_STREQ(copy.GetListItemByPos(1)->GetValue(), "<job id='3'>Nightly</job>");
    EXPECT_STREQ(copy.GetTail()->GetValue(), "");
    // The length is copied with the items: 6 characters for the first string and 25 for the
    // formatted one.
    EXPECT_EQ(copy.GetDataLength(), 31u);
    EXPECT_EQ(copy.ClearAll(), 1);
    EXPECT_EQ(copy.GetDataLength(), 0u);
}

TEST(ProcessLogTest, KeepsTheFirstFailuresRoundTripsAndSavesText)
{
    ZRK_ProcessLog log(2);
    ASSERT_TRUE(ZRK_IsCreated(&log));
    EXPECT_EQ(log.AddOperation("/data/a.doc", "Permission denied"), 1);
    EXPECT_EQ(log.AddOperation("/data/b.doc", "No such file or directory"), 1);
    // Unlike the debug log, a full process log turns the new entry away; it returns 0 and counts
    // the entry as dropped.
    EXPECT_EQ(log.AddOperation("/data/c.doc", "I/O error"), 0);
    EXPECT_EQ(log.GetErrorCount(), 2u);
    EXPECT_EQ(log.GetErrorCount(), log.GetOperationList()->Count());
    EXPECT_EQ(log.GetDroppedCount(), 1u);

    ZRK_ConfigObj obj("ProcessLog");
    ASSERT_EQ(log.Serialize(&obj), 1);
    ZRK_ConfigObj back;
    ASSERT_TRUE(ThroughImage(obj, &back));
    ZRK_ProcessLog read(100);
    ASSERT_EQ(read.Deserialize(&back), 1);
    EXPECT_EQ(read.GetErrorCount(), 2u);
    // The limit and the dropped count travel with the entries, so the 100 given to the constructor
    // is replaced by 2.
    EXPECT_EQ(read.GetMaxOperation(), 2u);
    EXPECT_EQ(read.GetDroppedCount(), 1u);
    ZRK_ProcessOp* first = read.GetOperationList()->GetHead()->GetValue();
    EXPECT_STREQ(first->GetName(), "/data/a.doc");
    EXPECT_STREQ(first->GetDescription(), "Permission denied");
    EXPECT_STREQ(first->GetDate(), log.GetOperationList()->GetHead()->GetValue()->GetDate());
    EXPECT_EQ(strlen(first->GetTime()), 8u);

    ZRK_ConfigObj broken("ProcessLog");
    broken.AddField("MaxOperations", uint32_t{5}, 0);
    // An operation has to be a nested object. As a plain text field it makes the object
    // unreadable, and the limit of 5 read before it must not take effect either.
    broken.AddField("Operation", "not an object", 0);
    EXPECT_EQ(read.Deserialize(&broken), 0);
    EXPECT_EQ(read.GetErrorCount(), 2u);
    EXPECT_STREQ(read.GetOperationList()->GetHead()->GetValue()->GetName(), "/data/a.doc");

    std::string file = TestHome() + "/process_log.txt";
    ASSERT_EQ(log.SaveTextReport(file.c_str()), 1);
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // Two kept entries and one closing line for the dropped one.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find(" /data/a.doc - Permission denied"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[2], "... 1 more failed operations not kept");
    EXPECT_EQ(log.Clear(), 1);
    EXPECT_EQ(log.GetErrorCount(), 0u);
    EXPECT_EQ(log.GetDroppedCount(), 0u);
}

TEST(ProcessLogTest, ThreadsAddWhileAReaderSerializes)
{
    // The limit lies far above the 800 entries written, so a lower count at the end would mean a
    // lost update and not a dropped entry.
    ZRK_ProcessLog log(10000);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&log, t] {
            for (int i = 0; i < 200; ++i)
                log.AddOperation(("file " + std::to_string(t * 1000 + i)).c_str(), "failed");
        });
    threads.emplace_back([&log] {
        for (int i = 0; i < 20; ++i) {
            ZRK_ConfigObj obj("ProcessLog");
            EXPECT_EQ(log.Serialize(&obj), 1);
        }
    });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(log.GetErrorCount(), 800u);
}

} // namespace
