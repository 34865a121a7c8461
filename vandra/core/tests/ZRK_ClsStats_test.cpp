// Report statistics over index records: grouping by host and input, the
// latest report of an input, the totals, the host orders and the failures.
#include "ZrkTestSupport.h"
#include "reports/ZRK_ClsStats.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

// The tests fill this by position, so the order of the fields matters: time, then files found and
// processed, then space found and processed.
struct StatsRecord {
    std::string host, signature;
    uint64_t absTime;
    uint32_t totalFiles, processedFiles;
    uint64_t totalSpace, processedSpace;
};

// Owns the records the statistics borrow.
class StatsRecords
{
  public:
    // Ids are the positions in the vector, starting at 0, so a test can name the expected report
    // by its index.
    explicit StatsRecords(const std::vector<StatsRecord>& records)
    {
        uint32_t id = 0;
        for (const StatsRecord& r : records) {
            auto* info = new ZRK_ClsReportInfo;
            info->SetReportId(id++);
            info->SetHostName(r.host.c_str());
            info->SetInputSignature(r.signature.c_str());
            info->SetInputDescription(("/data/" + r.signature).c_str());
            info->SetAbsTime(r.absTime);
            info->SetTotalFiles(r.totalFiles);
            info->SetProcessedFiles(r.processedFiles);
            info->SetTotalSpace(r.totalSpace);
            info->SetProcessedSpace(r.processedSpace);
            info->SetDate("2026/01/01");
            // The id has already moved on, so the first record reads 10:00:01. The text has two
            // digits for the seconds only up to nine records.
            info->SetTime(("10:00:0" + std::to_string(id)).c_str());
            list.AddItemToTail(info, info->GetReportId());
        }
    }
    // The list holds bare pointers, so the records are freed here. A StatsRecords has to be
    // declared before the statistics that use it, so that it is destroyed after them.
    ~StatsRecords()
    {
        for (auto* item = list.GetHead(); item; item = item->GetNext())
            delete item->GetValue();
    }
    ZRK_List<ZRK_ClsReportInfo*> list;
};

// Reads the names from the hosts in list order, which is what the sorting test compares.
std::vector<std::string> HostNames(ZRK_ClsStats& stats)
{
    std::vector<std::string> names;
    for (auto* item = stats.GetHostList()->GetHead(); item; item = item->GetNext())
        names.push_back(item->GetValue()->GetHostName());
    return names;
}

} // namespace

TEST(ClsStats, InputsCountTheirLatestReportAndHostsSumTheirInputs)
{
    struct Case {
        const char* what;
        std::vector<StatsRecord> records;
        uint32_t files;      // of the first host
        uint64_t space;      // of the first host
        uint32_t lastReport; // id of the first host's latest report
    };
    // The numbers tell the choices apart. In the fourth case 12 files were found and 5 processed,
    // so 5 and 40 count; with 0 processed it is 12 and 100. In the last case the inputs add up to
    // 3 + 4 files, and the report at time 9 is the latest of the host.
    const Case cases[] = {
        {"the later time wins", {{"h", "s", 100, 1, 0, 10, 0}, {"h", "s", 200, 2, 0, 20, 0}}, 2, 20, 1},
        {"on equal times the first of them", {{"h", "s", 200, 1, 0, 10, 0}, {"h", "s", 200, 2, 0, 20, 0}}, 1, 10, 0},
        {"times of 0: the last record", {{"h", "s", 0, 1, 0, 10, 0}, {"h", "s", 0, 2, 0, 20, 0}}, 2, 20, 1},
        {"processed counts first", {{"h", "s", 5, 12, 5, 100, 40}}, 5, 40, 0},
        {"nothing processed: the counts found", {{"h", "s", 5, 12, 0, 100, 0}}, 12, 100, 0},
        {"two inputs add up", {{"h", "a", 1, 3, 0, 30, 0}, {"h", "b", 9, 4, 0, 40, 0}}, 7, 70, 1},
    };
    for (const Case& c : cases) {
        StatsRecords records(c.records);
        ZRK_ClsStats stats;
        ASSERT_TRUE(stats.AddReportList(&records.list)) << c.what;
        // The totals and the latest reports exist only after this call; adding the list does no
        // more than group the records.
        ASSERT_TRUE(stats.UpdateStats()) << c.what;
        ZRK_ClsStatsHost* host = stats.GetHostList()->GetHead()->GetValue();
        EXPECT_EQ(host->GetTotalFiles(), c.files) << c.what;
        EXPECT_EQ(host->GetTotalSpace(), c.space) << c.what;
        ZRK_ClsReportInfo* last = nullptr;
        ASSERT_TRUE(host->GetLastReport(&last)) << c.what;
        EXPECT_EQ(last->GetReportId(), c.lastReport) << c.what;
        EXPECT_EQ(stats.GetReportCount(), c.records.size()) << c.what;
    }
}

TEST(ClsStats, GroupsByExactHostNameAndBySignatureWithinAHost)
{
    // The file counts are chosen so that a wrong grouping changes the totals below.
    StatsRecords records({{"", "s", 1, 1, 0, 1, 0},
                          {"", "s", 2, 1, 0, 1, 0},
                          {"web", "s", 3, 2, 0, 2, 0},
                          {"Web", "s", 4, 3, 0, 3, 0},
                          {"web", "", 5, 4, 0, 4, 0},
                          {"web", "", 6, 5, 0, 5, 0}});
    ZRK_ClsStats stats;
    ASSERT_TRUE(stats.AddReportList(&records.list));
    EXPECT_EQ(HostNames(stats), (std::vector<std::string>{"", "web", "Web"}))
        << "empty names are one host; names differ by case";
    ZRK_ClsStatsHost* web = stats.GetHostList()->GetHead()->GetNext()->GetValue();
    // The three web records have the signatures s, empty and empty. Empty signatures are grouped
    // like others, which makes two inputs.
    EXPECT_EQ(web->GetInputCount(), 2u) << "the same signature under two hosts makes one input each";
    EXPECT_EQ(web->GetReportCount(), 3u);
    ZRK_ClsStatsHost* empty = stats.GetHostList()->GetHead()->GetValue();
    EXPECT_EQ(empty->GetInputCount(), 1u);
    ZRK_ClsReportInfo* last = nullptr;
    // The records are already grouped at this point, but the latest one has not been chosen, so
    // the call fails and leaves the pointer null.
    EXPECT_FALSE(empty->GetLastReport(&last)) << "nothing before UpdateStats";
    EXPECT_EQ(last, nullptr);
    ASSERT_TRUE(stats.UpdateStats());
    // The host without a name counts 1 file, web counts 2 for s and 5 for the later report of its
    // empty signature, and Web counts 3. That is 11, and the space values are the same numbers.
    EXPECT_EQ(stats.GetTotalFiles(), 1u + 2u + 5u + 3u);
    EXPECT_EQ(stats.GetTotalSpace(), 11u);
}

TEST(ClsStats, SortsHostsByNameSpaceOrFilesAndRefusesOtherModes)
{
    // Files and space run in opposite directions, 5, 1, 3 against 10, 30, 20, so a sort by the
    // wrong one of them gives the reverse order.
    StatsRecords records(
        {{"beta", "s", 1, 5, 0, 10, 0}, {"Alpha", "s", 1, 1, 0, 30, 0}, {"alpha", "s", 1, 3, 0, 20, 0}});
    ZRK_ClsStats stats;
    ASSERT_TRUE(stats.AddReportList(&records.list));
    ASSERT_TRUE(stats.UpdateStats());
    const std::pair<uint32_t, std::vector<std::string>> orders[] = {
        {ZRK_STATS_NAME_UP, {"Alpha", "alpha", "beta"}},  {ZRK_STATS_NAME_DOWN, {"beta", "alpha", "Alpha"}},
        {ZRK_STATS_SPACE_UP, {"beta", "alpha", "Alpha"}}, {ZRK_STATS_SPACE_DOWN, {"Alpha", "alpha", "beta"}},
        {ZRK_STATS_FILES_UP, {"Alpha", "alpha", "beta"}}, {ZRK_STATS_FILES_DOWN, {"beta", "alpha", "Alpha"}},
    };
    // The same statistics are sorted again each time, so every mode starts from the order the
    // previous one left.
    for (const auto& [mode, names] : orders) {
        ASSERT_TRUE(stats.SortHosts(mode)) << mode;
        EXPECT_EQ(HostNames(stats), names) << mode;
        // The items keep their names: lookups by name still work.
        EXPECT_NE(stats.GetHostList()->GetListItem("beta"), nullptr);
    }
    zrktest::CaptureSink sink;
    EXPECT_FALSE(stats.SortHosts(6));
    EXPECT_TRUE(sink.Has(ZRK_LEVEL_ERROR, "ZRK_ClsStats::SortHosts: invalid sorting mode - 6"));
    // This is the order of the last valid mode, files downwards: 5, 3, 1.
    EXPECT_EQ(HostNames(stats), (std::vector<std::string>{"beta", "alpha", "Alpha"})) << "order unchanged";

    StatsRecords one({{"solo", "s", 1, 1, 0, 1, 0}});
    ZRK_ClsStats single;
    ASSERT_TRUE(single.AddReportList(&one.list));
    EXPECT_TRUE(single.SortHosts(6)) << "one host needs no order, whatever the mode";
    // Still the single message from the refused sort above: with one host the call succeeds before
    // the mode is looked at.
    EXPECT_EQ(sink.Texts().size(), 1u);
}
