// The batch reporter on a stored report: one file per rule list in every
// report format, each holding only the files its list selects, file-safe
// names, and the worker's states.
#include "ReportStoreTestKit.h"
#include "report/ZRK_ClsReport.h"
#include "reports/ZRK_ClsBatchReporter.h"
#include "rules/ZRK_SearchRuleSet.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace
{

// A missing file reads as an empty string, so one check for emptiness covers both a file that was
// not written and one without content. Binary mode keeps the first bytes of PDF and workbook files
// intact.
std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

// Lists named as users name them: one selects alice's files, one bob's.
void AddLists(ZRK_SearchRuleSet& set)
{
    // The rules test the file name, not the owner. They still split by owner because the stored
    // report names its files after them: "alice_0.txt" and "alice_1.txt" match the first list,
    // "bob_0.txt" the second.
    for (const char* owner : {"alice", "bob"}) {
        ZRK_SearchRuleList list;
        ZRK_SearchRule* rule = nullptr;
        ASSERT_TRUE(list.AddRule(nullptr, ZRK_RULE_FILE_NAME, &rule, 0xFFFFFFFF, 0xFFFFFFFF));
        rule->SetOperator(ZRK_RULE_OP_BW);
        rule->SetValue(owner);
        // The list name deliberately holds characters that the output file's name has to replace.
        std::string name = std::string(owner) + "/files: *?";
        ASSERT_TRUE(set.AddRuleList(name.c_str(), &list));
    }
}

// Waits up to 3000 times 10 ms, about 30 seconds. True means only that the worker has stopped
// running, which includes a failure, so callers check the status afterwards.
bool WaitIdle(ZRK_ClsBatchReporter& batch)
{
    for (int i = 0; i < 3000 && batch.GetProcessStatus() == ZRK_STATUS_RUNNING; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return batch.GetProcessStatus() != ZRK_STATUS_RUNNING;
}

// Gives each test a report that went through the store, two rule lists and an empty output folder.
class BatchReporter : public ::testing::Test
{
  protected:
    BatchReporter() : configs(dir.Path()), store(&configs.config, &configs.user, nullptr) {}
    void SetUp() override
    {
        ASSERT_TRUE(store.Init());
        // The report is built in a local object and fetched back by the id it was given, so the
        // tests work on the stored one.
        ZRK_ClsReport made;
        rptest::Fill(made, rptest::Spec());
        uint32_t id = 0;
        ASSERT_TRUE(store.AddReport(nullptr, &made, &id));
        ASSERT_TRUE(store.GetReport(0, id, &report));
        AddLists(rules);
        out = dir.Path() + "/out";
        // The batch does not get a folder made for it here by chance: a folder that is absent
        // makes it fail, as the last test shows.
        ASSERT_EQ(mkdir(out.c_str(), 0755), 0);
    }
    // Declaration order matters: configs needs the scratch path and store takes pointers into
    // configs, so destruction in reverse order ends the store before the configurations it points
    // to.
    zrktest::ScratchDir dir;
    rptest::Configs configs;
    ZRK_ClsReportManager store;
    ZRK_ClsReportManager::Holder hold{&store};
    ZRK_ClsReport* report = nullptr;
    ZRK_SearchRuleSet rules;
    std::string out;
};

} // namespace

TEST_F(BatchReporter, WritesOneFilteredFilePerRuleListInEveryFormat)
{
    struct Format {
        uint32_t code;
        const char* ext;
        const char* magic; // the file's first bytes, or null for a text report
    } formats[] = {
        {0, "html", nullptr}, {1, "txt", nullptr}, {2, "csv", nullptr},   {3, "qzr", "VQZR"},   {5, "xml", nullptr},
        {6, "pdf", "%PDF"},   {10, "pdf", "%PDF"}, {11, "html", nullptr}, {12, "txt", nullptr}, {13, "csv", nullptr},
        {14, "xml", nullptr}, {15, "xlsx", "PK"},  {16, "xlsx", "PK"},
    };
    // Formats with the same extension write to the same paths, for example codes 0 and 11 both to
    // .html, so the content is checked before the next format runs.
    for (const Format& f : formats) {
        ZRK_ClsBatchReporter batch(&configs.config, &configs.user, nullptr);
        ASSERT_TRUE(batch.SaveReports(report, f.code, ZRK_BATCH_EXPORT_ALL, &rules, out.c_str())) << f.code;
        ASSERT_TRUE(WaitIdle(batch));
        ASSERT_EQ(batch.GetProcessStatus(), ZRK_STATUS_COMPLETED) << f.code;
        EXPECT_STREQ(batch.GetStatusString(), "Operation Successfully Completed");
        EXPECT_EQ(batch.GetProgress(), 100u);
        for (const char* owner : {"alice", "bob"}) {
            // '/', ':', '*' and '?' are not file-name bytes.
            std::string path = out + "/Vandra Report " + owner + "_files_ __." + f.ext;
            // For alice the name "alice/files: *?" becomes "alice_files_ __": four characters turn
            // into underscores and the space stays.
            std::string content = Read(path);
            ASSERT_FALSE(content.empty()) << path;
            if (f.magic) {
                // Binary formats are checked by their first bytes only; the text checks below do
                // not apply to them.
                EXPECT_EQ(content.compare(0, strlen(f.magic), f.magic), 0) << path;
                continue;
            }
            // A file that belongs to the other list, whose presence would show that the filter was
            // not applied.
            std::string other = strcmp(owner, "alice") ? "alice_0.txt" : "bob_0.txt";
            // The title names the list as it is; reports (not summaries) list
            // only the files of their list.
            EXPECT_NE(content.find(std::string("File Classification Report - ") + owner + "/files: *?"),
                      std::string::npos)
                << path;
            if (f.code < 10) {
                EXPECT_NE(content.find(std::string(owner) + "_0.txt"), std::string::npos) << path;
                EXPECT_EQ(content.find(other), std::string::npos) << path;
            }
        }
        // A finished batch stays in the completed state until it is stopped.
        batch.StopAll();
        EXPECT_EQ(batch.GetProcessStatus(), ZRK_STATUS_IDLE);
    }
    // The batch sets the title on the report it was given and leaves it there, so the last list's
    // title remains.
    EXPECT_STREQ(report->GetReportTitle(), "File Classification Report - bob/files: *?");
}

TEST_F(BatchReporter, AnEmptySetSucceedsAtOnceAndAFinishedBatchStartsOnlyAfterAStop)
{
    ZRK_SearchRuleSet none;
    ZRK_ClsBatchReporter batch(&configs.config, &configs.user, nullptr);
    EXPECT_EQ(batch.GetRepStatus(), 3u);
    // With no lists there is nothing to write, yet the worker still runs through to the completed
    // state.
    ASSERT_TRUE(batch.SaveReports(report, 0, ZRK_BATCH_EXPORT_SUMMARY, &none, out.c_str()));
    ASSERT_TRUE(WaitIdle(batch));
    EXPECT_EQ(batch.GetProcessStatus(), ZRK_STATUS_COMPLETED);
    EXPECT_EQ(batch.GetRepStatus(), 1u);
    EXPECT_EQ(rptest::List(out).size(), 0u);
    zrktest::CaptureSink sink;
    // Refused although the worker is done: completed is not idle, and only StopAll makes the
    // reporter ready again.
    EXPECT_FALSE(batch.SaveReports(report, 0, ZRK_BATCH_EXPORT_SUMMARY, &rules, out.c_str()));
    EXPECT_TRUE(sink.Has(ZRK_LEVEL_ERROR, "ZRK_ClsBatchReporter::StartProcess: already running."));
    batch.StopAll();
    ASSERT_TRUE(batch.SaveReports(report, 2, ZRK_BATCH_EXPORT_TOP_FILES, &rules, out.c_str()));
    ASSERT_TRUE(WaitIdle(batch));
    // Two CSV files, one per list. Had the refused call above written its HTML files, the count
    // would be four.
    EXPECT_EQ(rptest::List(out).size(), 2u);
}

TEST_F(BatchReporter, AFolderThatCannotBeWrittenFailsTheBatch)
{
    ZRK_ClsBatchReporter batch(&configs.config, &configs.user, nullptr);
    std::string missing = out + "/missing";
    // The start itself succeeds; the missing folder is only met by the worker, so the failure
    // appears in the status and not in this return value.
    ASSERT_TRUE(batch.SaveReports(report, 1, ZRK_BATCH_EXPORT_ALL, &rules, missing.c_str()));
    ASSERT_TRUE(WaitIdle(batch));
    EXPECT_EQ(batch.GetProcessStatus(), ZRK_STATUS_FAILED);
    EXPECT_STREQ(batch.GetStatusString(), "Operation Failed");
    EXPECT_EQ(batch.GetRepStatus(), 5u);
    EXPECT_EQ(batch.GetProgress(), 0u);
}
