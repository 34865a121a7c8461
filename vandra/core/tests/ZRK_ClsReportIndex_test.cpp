// The report index and its records on real files: the record's serialised
// form, the index file, ids that are never given twice, lookups, filters and
// filter values, and the database list through ODBC (SQLite).
#include "ReportStoreTestKit.h"
#include "ZRK_ConfigObj.h"
#include "ZRK_Dck.h"
#include "ZRK_ProcessStatus.h"
#include "reports/ZRK_ClsReportIndex.h"
#include "sql/WPQ_SqlReportStore.h"
#include "sql/ZRK_SqlManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// A record whose every field differs from the defaults and from the others.
ZRK_ClsReportInfo FullRecord()
{
    ZRK_ClsReportInfo r;
    r.SetReportId(41);
    r.SetCommandId(42);
    r.SetReportStatus(43);
    r.SetAbsTime(133000000000000044ull);
    r.SetFileName("/srv/reports/report_000041.qzr");
    r.SetDate("2026/12/14");
    r.SetTime("13:45:59");
    r.SetHostName("host");
    r.SetUserName("user");
    r.SetReportTitle("title");
    r.SetCommandName("command");
    r.SetLabel("label");
    r.SetInputSignature("sig");
    r.SetInputDescription("desc");
    r.SetTotalDirs(45);
    r.SetTotalFiles(46);
    // The three space totals are shifted past 32 bits: 47 << 33 is 403,726,925,824, whose low 32
    // bits are all zero. A step that cut the value to 32 bits would give 0, not a number that
    // looks right.
    r.SetTotalSpace(47ull << 33);
    r.SetProcessedDirs(48);
    r.SetProcessedFiles(49);
    r.SetProcessedSpace(50ull << 33);
    r.SetExcludedDirs(51);
    r.SetExcludedFiles(52);
    r.SetExcludedSpace(53ull << 33);
    r.SetReportLevels(54);
    r.SetFilesPerClass(55);
    return r;
}

// Walks the field list from head to tail, so the result keeps the list's order. Comparing it with
// an expected vector therefore checks order as well as content.
std::vector<std::string> Names(ZRK_ConfigObj& obj)
{
    std::vector<std::string> names;
    for (ZRK_Field* f = obj.GetFieldList()->GetHead(); f; f = f->GetNext())
        names.push_back(f->GetName());
    return names;
}

// Serialises the record into a new object and returns the saved bytes, so two records can be
// compared whole with one EXPECT_EQ. The object has the same name on each call, which leaves the
// fields as the only source of a difference. A field that Serialize does not write cannot show up
// here. EXPECT_TRUE is used because ASSERT_TRUE needs a function returning void.
std::string Image(const ZRK_ClsReportInfo& r)
{
    ZRK_ConfigObj obj("R");
    r.Serialize(&obj);
    std::vector<uint8_t> image;
    uint32_t err = 0;
    EXPECT_TRUE(obj.SaveToBuffer(image, &err));
    return std::string(image.begin(), image.end());
}

class ReportIndex : public ::testing::Test
{
  protected:
    ReportIndex() : dir(), configs(dir.Path()), index(&configs.config, &configs.user, nullptr)
    {
        // The reports folder is made here so that it exists before a test saves the index. The
        // single quotes keep a path with spaces together as one shell argument.
        system(("mkdir -p '" + configs.Reports() + "'").c_str());
    }
    // Appends records with the ids and labels given, other texts derived.
    void AddRecords(std::vector<std::pair<uint32_t, std::string>> records)
    {
        // Builds the same nested shape that the index reads from its file, one child object per
        // record named by the decimal id, and hands it to Deserialize. This lets a test choose ids
        // freely, where AddReport would assign them.
        ZRK_ConfigObj obj("ClsReportIndex");
        for (const auto& [id, label] : records) {
            ZRK_ClsReportInfo r;
            r.SetReportId(id);
            r.SetLabel(label.c_str());
            r.SetHostName(("host" + std::to_string(id)).c_str());
            r.SetDate("2026/01/01");
            obj.AddConfigObj(std::to_string(id).c_str());
            r.Serialize(obj.GetConfigObj(std::to_string(id).c_str()));
        }
        ASSERT_TRUE(index.Deserialize(&obj));
    }
    // The order of these members matters: index is built with pointers into configs, and configs
    // with the path of dir. Members are constructed top to bottom and destroyed in reverse, so
    // index is gone before what it points to.
    zrktest::ScratchDir dir;
    rptest::Configs configs;
    ZRK_ClsReportIndex index;
};

} // namespace

TEST(ReportInfo, SerialisesTheTwentyFiveKeysInFileOrderAndReadsThemBack)
{
    ZRK_ClsReportInfo r = FullRecord();
    ZRK_ConfigObj obj("R");
    ASSERT_TRUE(r.Serialize(&obj));
    EXPECT_EQ(Names(obj), (std::vector<std::string>{
                              "ReportId",      "CommandId",      "FileName",         "ReportStatus", "AbsTime",
                              "Date",          "Time",           "TotalDirs",        "TotalFiles",   "TotalSpace",
                              "ProcessedDirs", "ProcessedFiles", "ProcessedSpace",   "ExcludedDirs", "ExcludedFiles",
                              "ExcludedSpace", "ReportLevels",   "FilesPerClass",    "ReportTitle",  "CommandName",
                              "Label",         "InputSignature", "InputDescription", "HostName",     "UserName"}));
    ZRK_ClsReportInfo back;
    ASSERT_TRUE(back.Deserialize(&obj));
    // Both images come from Serialize, so a key that Deserialize misses appears as its default and
    // a mixed-up pair as swapped values. FullRecord's distinct values make either one visible.
    EXPECT_EQ(Image(back), Image(r));
    // Clone returns a new record that the caller owns; the unique_ptr deletes it.
    std::unique_ptr<ZRK_ClsReportInfo> clone(r.Clone());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(Image(*clone), Image(r));
    // The getters of the totals prefer the processed counts.
    EXPECT_EQ(back.GetTotalFiles(), 49u);
    // A processed count of zero is what switches the getter over: with 49 processed files it
    // returns 49, and once that is zero it returns the 46 found.
    back.SetProcessedFiles(0);
    EXPECT_EQ(back.GetTotalFiles(), 46u);
}

TEST(ReportInfo, MissingKeysKeepDefaultsAndAnOverlongPathIsDroppedNotCut)
{
    ZRK_ConfigObj obj("R");
    obj.AddField("ReportId", uint32_t(9), 0);
    // 300 characters are more than the record takes for a path. The name ends up empty, since the
    // first part alone would name some other file.
    obj.AddField("FileName", std::string(300, 'p').c_str(), 0);
    ZRK_ClsReportInfo r;
    ASSERT_TRUE(r.Deserialize(&obj));
    EXPECT_EQ(r.GetReportId(), 9u);
    EXPECT_EQ(r.GetCommandId(), 0u);
    EXPECT_EQ(r.GetReportLevels(), 1000000u);
    EXPECT_EQ(r.GetFilesPerClass(), 1000000u);
    EXPECT_STREQ(r.GetFileName(), "");
}

TEST_F(ReportIndex, NoFileIsAnEmptyIndexAndRecordsRoundTripThroughTheFile)
{
    ASSERT_TRUE(index.Load());
    EXPECT_EQ(index.Count(), 0u);
    ZRK_ClsReport report;
    rptest::Spec spec;
    rptest::Fill(report, spec);
    report.SetExcludedFiles(7);
    // Starts at 99 because the first id given is 0; a start value of 0 could not show that
    // AddReport wrote it.
    uint32_t id = 99;
    ASSERT_TRUE(index.AddReport(nullptr, &report, "/x/report_000000.qzr", &id));
    EXPECT_EQ(id, 0u);
    ZRK_ClsReportInfo* info = nullptr;
    ASSERT_TRUE(index.GetReportInfo(0, 0, &info));
    // AddReport was given null as its first argument, and the record then carries 0xFFFFFFFF as
    // its command id, not the 0 of a default record.
    EXPECT_EQ(info->GetCommandId(), 0xFFFFFFFFu);
    EXPECT_EQ(info->GetReportStatus(), ZRK_STATUS_COMPLETED);
    EXPECT_EQ(info->GetTotalFiles(), 3u); // no processed files: the files found
    EXPECT_EQ(info->GetExcludedFiles(), 7u);
    EXPECT_STREQ(info->GetLabel(), "daily");
    ASSERT_TRUE(index.Save());

    // A second index on the same configuration has nothing in memory, so what it returns must come
    // from the file. The first index stays alive because info still points to its record.
    ZRK_ClsReportIndex again(&configs.config, &configs.user, nullptr);
    ASSERT_TRUE(again.Load());
    ASSERT_EQ(again.Count(), 1u);
    ZRK_ClsReportInfo* loaded = nullptr;
    ASSERT_TRUE(again.GetReportInfo(0, 0, &loaded));
    EXPECT_EQ(Image(*loaded), Image(*info));
    EXPECT_EQ(again.GetNextReportId(), 1u);
}

TEST_F(ReportIndex, IdsAreNeverGivenTwiceAfterDeletingTheNewestOrClearing)
{
    // The highest id is neither first nor last, so the next id has to come from the maximum: 7 + 1
    // = 8. Counting on from the last record would give 6.
    AddRecords({{3, "a"}, {7, "b"}, {5, "c"}});
    EXPECT_EQ(index.GetNextReportId(), 8u);
    ASSERT_TRUE(index.DeleteReport(7));
    EXPECT_EQ(index.DeleteReport(7), 0); // gone: nothing changes
    ASSERT_TRUE(index.Save());
    ZRK_ClsReportIndex again(&configs.config, &configs.user, nullptr);
    ASSERT_TRUE(again.Load());
    // The file now holds only records 3 and 5, from which the next id would be 6. Getting 8 shows
    // that the next id is stored by itself and does not depend on the records left.
    EXPECT_EQ(again.GetNextReportId(), 8u);
    again.ClearAll();
    EXPECT_EQ(again.Count(), 0u);
    // ClearAll drops the records but keeps the next id, so the report added below gets 8, not 0.
    EXPECT_EQ(again.GetNextReportId(), 8u);
    ZRK_ClsReport report;
    rptest::Fill(report, rptest::Spec());
    uint32_t id = 0;
    ASSERT_TRUE(again.AddReport(nullptr, &report, "/x/r.qzr", &id));
    EXPECT_EQ(id, 8u);
}

TEST_F(ReportIndex, ADamagedFileFailsToLoad)
{
    char path[4096];
    ASSERT_TRUE(index.BuildIndexFileName(path, sizeof path));
    AddRecords({{1, "a"}});
    ASSERT_TRUE(index.Save());
    // Cutting the saved file to 40 bytes leaves one that exists but is incomplete. That must be an
    // error, unlike a missing file, which loads as an empty index.
    ASSERT_EQ(truncate(path, 40), 0);
    // The sink has to exist before the call whose message it is to catch.
    zrktest::CaptureSink sink;
    EXPECT_EQ(index.Load(), 0);
    EXPECT_TRUE(sink.Contains(ZRK_LEVEL_ERROR, "ZRK_ClsReportIndex::Load: cannot load report index"));
}

TEST_F(ReportIndex, DuplicateIdsBothLoadAndLookupsFindTheOneNearerTheHead)
{
    AddRecords({{4, "first"}, {4, "second"}});
    EXPECT_EQ(index.Count(), 2u);
    ZRK_ClsReportInfo* info = nullptr;
    // The first argument is the reports mode: 0 asks the index's own records, 1 the report
    // database.
    ASSERT_TRUE(index.GetReportInfo(0, 4, &info));
    EXPECT_STREQ(info->GetLabel(), "first");
}

TEST(ReportIndexFilter, MatchModes)
{
    // The rows show the modes: 0 finds the pattern anywhere, 1 at the beginning, 2 at the end, and
    // 3 wants the whole value; 7, which is none of these, behaves like 0. Case is ignored. An
    // empty pattern matches in modes 0 to 2, but in mode 3 it matches just an empty value.
    struct Case {
        uint32_t mode;
        const char* pattern;
        const char* value;
        int match;
    } cases[] = {
        {0, "bc", "ABCD", 1},    {0, "x", "ABCD", 0},    {1, "abc", "ABCdef", 1}, {1, "abc", "xabc", 0},
        {2, "ABC", "xyzabc", 1}, {2, "ABC", "abcx", 0},  {3, "abc", "ABC", 1},    {3, "abc", "abcd", 0},
        {7, "abc", "xabcx", 1},  {0, "", "anything", 1}, {1, "", "", 1},          {2, "", "v", 1},
        {3, "", "", 1},          {3, "", "v", 0},
    };
    // The using declaration makes FilterReport callable from the test. It is called through the
    // class name, so no index object is needed.
    struct Probe : ZRK_ClsReportIndex {
        using ZRK_ClsReportIndex::FilterReport;
    };
    for (const Case& c : cases)
        EXPECT_EQ(Probe::FilterReport(c.mode, c.pattern, c.value), c.match)
            << c.mode << " [" << c.pattern << "] [" << c.value << "]";
}

TEST_F(ReportIndex, FiltersHandOutTheIndexRecordsOrOwnedClones)
{
    AddRecords({{0, "Daily"}, {1, "weekly"}, {2, "daily-extra"}});
    ZRK_List<ZRK_ClsReportInfo*> all, daily, copies;
    ASSERT_TRUE(index.FilterReports(0, 0, 99, 0, nullptr, &all)); // filter off: any field code
    EXPECT_EQ(all.Count(), 3u);
    // The second argument switches the filter on. "daily" matches "Daily" and "daily-extra"
    // without regard to case, and leaves out "weekly".
    ASSERT_TRUE(index.FilterReports(0, 1, ZRK_REPORT_FILTER_LABEL, ZRK_REPORT_MATCH_BEGINS, "daily", &daily));
    ASSERT_EQ(daily.Count(), 2u);
    ZRK_ClsReportInfo* own = nullptr;
    index.GetReportInfo(0, 2, &own);
    // The list holds the index's own pointers, so the caller must not delete them. Record 2 at the
    // tail shows that index order is kept.
    EXPECT_EQ(daily.GetTail()->GetValue(), own);

    ASSERT_TRUE(index.CopyReports(0, 1, ZRK_REPORT_FILTER_HOST, ZRK_REPORT_MATCH_EQUALS, "HOST1", &copies));
    ASSERT_EQ(copies.Count(), 1u);
    EXPECT_EQ(copies.GetHead()->GetId(), 1u);
    // The second item of the unfiltered list is the index's record 1; the copy has the same id but
    // another address.
    EXPECT_NE(copies.GetHead()->GetValue(), all.GetHead()->GetNext()->GetValue());
    // Records from CopyReports belong to the caller, who deletes them one by one.
    delete copies.GetHead()->GetValue();

    zrktest::CaptureSink sink;
    ZRK_List<ZRK_ClsReportInfo*> none;
    EXPECT_EQ(index.FilterReports(0, 1, 9, 0, "x", &none), 0);
    EXPECT_TRUE(sink.Has(ZRK_LEVEL_ERROR, "ZRK_ClsReportIndex::FilterReports: unsupported filter mode - 9"));
}

TEST_F(ReportIndex, FilterValuesCountEachValueNewestFirst)
{
    AddRecords({{0, "A"}, {1, "B"}, {2, "A"}, {3, ""}});
    ZRK_ConfigObj values("V");
    ASSERT_TRUE(index.FillFilterValues(0, ZRK_REPORT_FILTER_LABEL, &values, 1));
    // Walking from the newest record: 3 has an empty label and adds no value, 2 gives A, 1 gives
    // B, and 0 raises A to two. The empty label still counts in "Show All", hence 4 there against
    // 2 + 1 for the values.
    EXPECT_EQ(Names(values), (std::vector<std::string>{"Show All", "A", "B"}));
    uint32_t n = 0;
    values.GetField("Show All", &n);
    EXPECT_EQ(n, 4u);
    values.GetField("A", &n);
    EXPECT_EQ(n, 2u);
    values.GetField("B", &n);
    EXPECT_EQ(n, 1u);
    EXPECT_EQ(index.FillFilterValues(0, 5, &values, 0), 0);
}

TEST_F(ReportIndex, DuplicateTestComparesFiveTextsExactly)
{
    ZRK_ClsReport report;
    rptest::Fill(report, rptest::Spec());
    uint32_t id = 0;
    ASSERT_TRUE(index.AddReport(nullptr, &report, "/x/a.qzr", &id));
    uint32_t found = 77;
    EXPECT_TRUE(index.IsReportExists(0, "2026/01/01", "10:00:00", "host-a", "daily", "sig-1", &found));
    EXPECT_EQ(found, id);
    found = 77;
    // The host differs only in case and is not found, whereas the filters ignore case. A miss
    // leaves the caller's id untouched, so callers must go by the return value.
    EXPECT_FALSE(index.IsReportExists(0, "2026/01/01", "10:00:00", "HOST-A", "daily", "sig-1", &found));
    EXPECT_EQ(found, 77u);
}

// The last report of the same inputs in the store: the newest run of that
// host and input signature (listed order breaks a tie), never one of
// another host or other inputs.
TEST_F(ReportIndex, ProgressFromTheLastReportIsTheNewestOfTheSameInputs)
{
    struct Stored {
        uint32_t id;
        const char* host;
        const char* inputs;
        uint64_t absTime;
    };
    ZRK_ConfigObj obj("ClsReportIndex");
    for (const Stored& r :
         {Stored{1, "alpha", "sig-1", 3000}, Stored{2, "alpha", "sig-1", 5000}, Stored{3, "alpha", "sig-1", 4000},
          Stored{4, "alpha", "sig-1", 5000}, Stored{5, "beta", "sig-1", 9000}, Stored{6, "alpha", "sig-2", 9000}}) {
        ZRK_ClsReportInfo record;
        record.SetReportId(r.id);
        record.SetHostName(r.host);
        record.SetInputSignature(r.inputs);
        record.SetAbsTime(r.absTime);
        record.SetTotalDirs(r.id);
        record.Serialize(obj.AddConfigObj(std::to_string(r.id).c_str()));
    }
    ASSERT_TRUE(index.Deserialize(&obj));
    ZRK_ClsReportInfo* found = nullptr;
    ASSERT_TRUE(index.FindLastReport("alpha", "sig-1", &found));
    // Alpha with sig-1 has the times 3000, 5000, 4000 and 5000. Records 2 and 4 tie at 5000 and
    // the later one in the list wins. Records 5 and 6 have 9000, but another host or signature.
    EXPECT_EQ(found->GetReportId(), 4u);
    EXPECT_FALSE(index.FindLastReport("gamma", "sig-1", &found));
    EXPECT_FALSE(index.FindLastReport("alpha", "sig-3", &found));
    // found still held record 4 from the first lookup, so null here shows that a miss clears the
    // pointer.
    EXPECT_EQ(found, nullptr);
}

TEST_F(ReportIndex, DatabaseModeFailsWhileTheDatabaseIsSwitchedOff)
{
    // With a local record present, an unfiltered call that fell back to the index would return it,
    // and the empty list at the end would fail.
    AddRecords({{0, "A"}});
    configs.user.SetEnableOdbc(0);
    ZRK_ConfigObj obj("O");
    ZRK_List<ZRK_ClsReportInfo*> out;
    uint32_t id = 77;
    EXPECT_EQ(index.Serialize(1, &obj), 0);
    EXPECT_EQ(index.FilterReports(1, 0, 0, 0, "", &out), 0);
    EXPECT_EQ(index.CopyReports(1, 0, 0, 0, "", &out), 0);
    EXPECT_EQ(index.IsReportExists(1, "", "", "", "", "", &id), 0);
    EXPECT_EQ(index.FillFilterValues(1, 0, &obj, 1), 0);
    EXPECT_EQ(id, 77u);
    EXPECT_EQ(out.Count(), 0u);
}

TEST_F(ReportIndex, DatabaseListComesFromTheReportDatabase)
{
    char source[4096];
    ASSERT_TRUE(ZRK_SqlManager::BuildDefaultDataSource(dir.Path().c_str(), source, sizeof source));
    configs.user.SetEnableOdbc(1);
    configs.user.SetOdbcDataSource(source);
    uint32_t ids[2];
    {
        // db lives only in this block, so it is destroyed before the index reads the same data
        // source. The index then has to find the reports in the database itself.
        ZRK_SqlManager db(&configs.config, &configs.user, nullptr);
        char err[1024];
        ASSERT_TRUE(db.Connect(source, nullptr, nullptr, err, sizeof err)) << err;
        for (int i = 0; i < 2; ++i) {
            ZRK_ClsReport report;
            rptest::Spec spec;
            spec.label = i ? "weekly" : "daily";
            spec.time = i ? "11:00:00" : "10:00:00";
            rptest::Fill(report, spec);
            ASSERT_TRUE(WPQ_SqlReportStore(&db).SaveReport(&report, 0, 0xFFFFFFFF, &ids[i])) << db.GetLastError();
        }
    }
    ZRK_ConfigObj obj("O");
    ASSERT_TRUE(index.Serialize(1, &obj));
    ASSERT_EQ(obj.GetFieldCount(), 2u);
    ZRK_ClsReportInfo first;
    first.Deserialize(obj.GetFieldList()->GetHead()->AsConfigObj());
    // The database chooses the ids, so the test compares with those SaveReport returned and not
    // with fixed numbers.
    EXPECT_EQ(first.GetReportId(), ids[0]); // oldest first, as the local list
    EXPECT_STREQ(first.GetDate(), "2026/01/01");
    EXPECT_STREQ(first.GetTime(), "10:00:00");
    EXPECT_STREQ(first.GetLabel(), "daily");
    EXPECT_EQ(first.GetTotalFiles(), 3u);
    EXPECT_EQ(first.GetCommandId(), 0u);
    uint32_t found = 0;
    // Both reports share date, host and signature; the time and label pick out the second one.
    EXPECT_TRUE(index.IsReportExists(1, "2026/01/01", "11:00:00", "host-a", "weekly", "sig-1", &found));
    EXPECT_EQ(found, ids[1]);
}
