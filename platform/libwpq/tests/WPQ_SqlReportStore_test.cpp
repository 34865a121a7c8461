// The report database on real servers: save, load, duplicates, delete,
// rollback, on SQLite and PostgreSQL.
#include "WPQ_SqlReportStore.h"
#include "WPQ_SqlTestKit.h"
#include "WPQ_SqlText.h"
#include "ZRK_SqlStatement.h"

using namespace WPQ_ReportTestKit;
using namespace WPQ_SqlTestKit;

namespace
{
// Each TEST_P body below runs once per backend, with its own scratch folder and its own
// connection. The bodies count rows in whole tables, so they depend on starting with a database
// that holds no reports.
class SqlReportStore : public testing::TestWithParam<Backend>
{
  protected:
    void SetUp() override
    {
        VANDRA_SKIP_WITHOUT_BACKEND(GetParam());
        scratch = ScratchDir(GetParam() == kSqlite ? "sql-sqlite" : "sql-pg");
        db = Connect(GetParam(), scratch);
        // A fatal failure in SetUp keeps googletest from running the test body, which is why the
        // tests use db without checking it.
        ASSERT_NE(db, nullptr);
    }
    // A report of a real tree with hostile names and every field set.
    void MakeReport(ZRK_ClsReport& report, const char* host = "host-\xe4\xf6")
    {
        std::string tree = scratch + "/tree";
        // mkdir fails when the folder exists, so a test can call MakeReport once. A fatal failure
        // here returns from this helper but does not stop the calling test.
        ASSERT_EQ(mkdir(tree.c_str(), 0755), 0);
        MakeHostileTree(tree);
        WriteFile(tree + "/=cmd(),\"quoted\" & <script>", "x");
        FillReportFromTree(report, tree);
        FillReportFields(report);
        // Set after FillReportFields so that the argument decides the host. The default ends in
        // the bytes E4 F6, which are not valid UTF-8, so a database with a UTF-8 text type could
        // not take the name as it stands.
        report.SetHostName(host);
    }
    std::string scratch;
    std::unique_ptr<ZRK_SqlManager> db;
};

TEST_P(SqlReportStore, SavedReportLoadsBackEqual)
{
    ZRK_ClsReport report;
    MakeReport(report);
    WPQ_SqlReportStore store(db.get());
    uint32_t id = 0;
    // The two limits cut nothing here: level 0 and 0xFFFFFFFF files per class must give back the
    // full report. Compare the limits 1 and 2 in the last database test.
    ASSERT_TRUE(store.SaveReport(&report, 0, 0xFFFFFFFF, &id)) << db->GetLastError();

    ZRK_ClsReport loaded;
    ASSERT_TRUE(store.LoadReport(id, &loaded)) << db->GetLastError();
    EXPECT_EQ(DumpReport(loaded), DumpReport(report));
    EXPECT_EQ(loaded.GetTotalSpace(), report.GetTotalSpace());
}

TEST_P(SqlReportStore, DuplicateIsFoundAndDeleteRemovesEverything)
{
    ZRK_ClsReport report;
    MakeReport(report);
    WPQ_SqlReportStore store(db.get());
    uint32_t id = 0, found = 0;
    // The lookup key is type, date, time and host together. 203 is the type a saved ZRK_ClsReport
    // is found under, as the same call succeeds after the save.
    EXPECT_FALSE(db->IsReportExists(203, report.GetDate(), report.GetTime(), report.GetHostName(), &found));
    ASSERT_TRUE(store.SaveReport(&report, 0, 0xFFFFFFFF, &id)) << db->GetLastError();
    ASSERT_TRUE(db->IsReportExists(203, report.GetDate(), report.GetTime(), report.GetHostName(), &found));
    EXPECT_EQ(found, id);
    // Another host, or another type, is no duplicate.
    EXPECT_FALSE(db->IsReportExists(203, report.GetDate(), report.GetTime(), "other", &found));
    EXPECT_FALSE(db->IsReportExists(202, report.GetDate(), report.GetTime(), report.GetHostName(), &found));

    char users[64];
    // The users table belongs to one report and has the id in its name, so deleting must drop a
    // table here, while the shared tables below only lose rows.
    ZRK_SqlManager::BuildUsersTableName(id, users, sizeof users);
    EXPECT_TRUE(db->IsTableExists(users));
    ASSERT_TRUE(db->DeleteReport(id)) << db->GetLastError();
    EXPECT_FALSE(db->IsTableExists(users));
    EXPECT_FALSE(db->IsReportExists(203, report.GetDate(), report.GetTime(), report.GetHostName(), &found));
    for (const char* table : {ZRK_SQL_TABLE_FILES, ZRK_SQL_TABLE_NODES, ZRK_SQL_TABLE_PATHS}) {
        char sql[256];
        ASSERT_TRUE(db->FormatSqlString(sql, sizeof sql, "SELECT COUNT(*) FROM {0}", table));
        ZRK_SqlStatement st(db.get());
        // Starts at 99 so that a zero can only have come from the query.
        uint32_t rows = 99;
        ASSERT_TRUE(st.ExecuteSql(sql) && st.Fetch() && st.GetU32(1, &rows));
        EXPECT_EQ(rows, 0u) << table;
    }
    ZRK_ClsReport loaded;
    EXPECT_FALSE(store.LoadReport(id, &loaded));
    EXPECT_TRUE(db->DeleteReport(id)) << "deleting a report that is gone succeeds";
}

TEST_P(SqlReportStore, DeleteReportsMatchesHostLabelAndTitleWithWildcards)
{
    WPQ_SqlReportStore store(db.get());
    const char* hosts[] = {"alpha", "beta", "alpha"};
    // The rows are alpha/drop, beta/drop and alpha/keep. Two share a host, so the different times
    // keep them apart under the duplicate key, which does not include the label.
    for (int i = 0; i < 3; ++i) {
        ZRK_ClsReport r;
        r.SetHostName(hosts[i]);
        r.SetLabel(i == 2 ? "keep" : "drop");
        r.SetTime(i == 0 ? "10:00:00" : i == 1 ? "11:00:00" : "12:00:00");
        uint32_t id = 0;
        ASSERT_TRUE(store.SaveReport(&r, 0, 0xFFFFFFFF, &id)) << db->GetLastError();
    }
    uint32_t count = 0;
    // All given patterns must match together: beta/drop fails on the host and alpha/keep on the
    // label, which leaves one report.
    ASSERT_TRUE(db->DeleteReports(203, "alpha", "drop", "*", &count));
    EXPECT_EQ(count, 1u);
    // The count is set afresh by each call. The two remaining reports give 2, not 3 with the
    // earlier one added.
    ASSERT_TRUE(db->DeleteReports(203, "*", "*", "*", &count));
    EXPECT_EQ(count, 2u);
}

TEST_P(SqlReportStore, FailedSaveRollsBackAndLeavesNothing)
{
    ZRK_ClsReport report;
    MakeReport(report);
    WPQ_SqlReportStore store(db.get());
    uint32_t id = 0;
    // Stopping after the report row, its users table and its paths exist must undo all.
    auto stop = [&](uint32_t progress) { return progress < 6 ? 1 : 0; };
    // The callback returns 1 to go on and 0 to stop, so progress 0 to 5 passes and the first value
    // of 6 or more ends the save.
    EXPECT_FALSE(store.SaveReport(&report, 0, 0xFFFFFFFF, &id, stop));
    uint32_t found = 0;
    EXPECT_FALSE(db->IsReportExists(203, report.GetDate(), report.GetTime(), report.GetHostName(), &found));
    char sql[256];
    ASSERT_TRUE(db->FormatSqlString(sql, sizeof sql, "SELECT COUNT(*) FROM {0}", ZRK_SQL_TABLE_REPORTS));
    ZRK_SqlStatement st(db.get());
    uint32_t rows = 99;
    ASSERT_TRUE(st.ExecuteSql(sql) && st.Fetch() && st.GetU32(1, &rows));
    EXPECT_EQ(rows, 0u);
    char users[64];
    // Id 1 is tried directly because a failed save need not have filled in id. It is the first id
    // of a database whose numbering starts at 1.
    ZRK_SqlManager::BuildUsersTableName(1, users, sizeof users);
    EXPECT_FALSE(db->IsTableExists(users));
    // The connection is usable again afterwards.
    ASSERT_TRUE(store.SaveReport(&report, 0, 0xFFFFFFFF, &id)) << db->GetLastError();
}

TEST_P(SqlReportStore, LevelsAndFilesPerClassLimitWhatIsStored)
{
    ZRK_ClsReport report;
    MakeReport(report);
    WPQ_SqlReportStore store(db.get());
    uint32_t id = 0;
    ASSERT_TRUE(store.SaveReport(&report, 1, 2, &id)) << db->GetLastError();
    ZRK_ClsReport loaded;
    ASSERT_TRUE(store.LoadReport(id, &loaded)) << db->GetLastError();
    for (auto* g = loaded.GetResultsModule()->GetGroupList()->GetHead(); g; g = g->GetNext()) {
        EXPECT_EQ(g->GetValue()->GetGroupCount(), 0u) << "only the top level is stored";
        // Reaching the loop body at all is the failure: with one level stored, a top-level group
        // must come back with an empty class list.
        for (auto* c = g->GetValue()->GetClassList()->GetHead(); c; c = c->GetNext())
            ADD_FAILURE() << "a class below the top level was stored";
    }
    EXPECT_EQ(loaded.GetTotalFiles(), report.GetTotalFiles()) << "totals stay whole";
}

// BackendName supplies the suffix of each test name, so a failure shows which server it came from.
INSTANTIATE_TEST_SUITE_P(Backends, SqlReportStore, testing::Values(kSqlite, kPostgres), BackendName);

TEST(SqlText, EveryByteStringRoundTripsAndStaysAscii)
{
    std::string all;
    // Starts at 1 because Encode takes a C string, and a NUL byte would end the text there. The
    // other 255 values are all covered.
    for (int b = 1; b < 256; ++b)
        all += char(b);
    // The second text already looks like an escape: a backslash, x41 and two backslashes. It must
    // come back as those characters and not as the letter A, so the encoding has to escape its own
    // escape sign.
    for (const std::string& text : {all, std::string("\\x41\\\\"), std::string("plain"), std::string("\xff\xfe")}) {
        std::string encoded = WPQ_SqlText::Encode(text.c_str());
        for (unsigned char c : encoded)
            EXPECT_TRUE(c >= 0x20 && c < 0x7f);
        EXPECT_EQ(WPQ_SqlText::Decode(encoded), text);
    }
}
} // namespace
