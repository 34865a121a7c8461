// The report database on real servers: save, load, duplicates, delete,
// rollback, on SQLite and PostgreSQL.
#include "WPQ_SqlTestKit.h"
#include "ZRK_SqlStatement.h"
#include "sql/WPQ_SqlReportStore.h"
#include "sql/WPQ_SqlText.h"
#include "sql/ZRK_ClsReporterSql.h"
#include "sql/ZRK_SqlReportList.h"

using namespace WPQ_ReportTestKit;
using namespace WPQ_SqlTestKit;

namespace
{
// Runs the report store against each backend, with a scratch folder and a connection of its own
// for every test. The tests save a report through the store, then read it back or query the
// manager on the same connection, so the checks see the rows and tables the save left. Plain tests
// at the end cover type descriptions and text encoding without a database.
class SqlReportStore : public testing::TestWithParam<Backend>
{
  protected:
    void SetUp() override
    {
        VANDRA_SKIP_WITHOUT_BACKEND(GetParam());
        // One folder per test: CTest runs the tests side by side.
        std::string name = std::string("sql-") + testing::UnitTest::GetInstance()->current_test_info()->name();
        // The name of a parameterized test holds a slash before its parameter, which the file
        // system would take for a folder separator.
        for (char& c : name)
            if (c == '/') c = '_';
        scratch = ScratchDir(name.c_str());
        db = Connect(GetParam(), scratch);
        // A fatal failure here keeps the test body from running, so the bodies use db without
        // checking it.
        ASSERT_NE(db, nullptr);
    }
    // A report of a real tree with hostile names and every field set.
    void MakeReport(ZRK_ClsReport& report, const char* host = "host-\xe4\xf6")
    {
        std::string tree = scratch + "/tree";
        // mkdir fails on a folder that exists, so a test can call this helper once. A failed
        // ASSERT leaves only the helper, and the test would go on with an unfilled report.
        ASSERT_EQ(mkdir(tree.c_str(), 0755), 0);
        MakeHostileTree(tree);
        WriteFile(tree + "/=cmd(),\"quoted\" & <script>", "x");
        FillReportFromTree(report, tree);
        FillReportFields(report);
        // Set after the other fields so that the argument decides the host. The default ends in
        // bytes e4 f6, which are not valid UTF-8, so saving it also tests how such text is stored.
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
    // The two middle arguments limit the levels and the files per class. With 0 and 0xFFFFFFFF the
    // whole report is stored, which the comparison below depends on.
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
    // Asked before the save too, so that the match found afterwards can only come from the saved
    // row.
    EXPECT_FALSE(db->IsReportExists(203, report.GetDate(), report.GetTime(), report.GetHostName(), &found));
    ASSERT_TRUE(store.SaveReport(&report, 0, 0xFFFFFFFF, &id)) << db->GetLastError();
    ASSERT_TRUE(db->IsReportExists(203, report.GetDate(), report.GetTime(), report.GetHostName(), &found));
    EXPECT_EQ(found, id);
    // Another host, or another type, is no duplicate.
    EXPECT_FALSE(db->IsReportExists(203, report.GetDate(), report.GetTime(), "other", &found));
    EXPECT_FALSE(db->IsReportExists(202, report.GetDate(), report.GetTime(), report.GetHostName(), &found));
    // A run's report is known by its moment to the 100 ns, host, label and
    // inputs: the same report again is found; another run of the same second
    // (or with another label or inputs) is not.
    auto runExists = [&](uint64_t absTime, const char* label, const char* inputs) {
        // This overload looks a run up by its exact moment, label and inputs, where the one above
        // goes by date and time text. Each call below changes one part of the key.
        return db->IsReportExists(203, absTime, report.GetHostName(), label, inputs, &found);
    };
    EXPECT_TRUE(runExists(report.GetAbsTime(), report.GetLabel(), report.GetInputSignature()));
    EXPECT_EQ(found, id);
    EXPECT_FALSE(runExists(report.GetAbsTime() + 1, report.GetLabel(), report.GetInputSignature()));
    EXPECT_FALSE(runExists(report.GetAbsTime(), "another label", report.GetInputSignature()));
    EXPECT_FALSE(runExists(report.GetAbsTime(), report.GetLabel(), "other inputs"));

    char users[64];
    // A report's users live in a table of their own, named from its id: id 1 gives "rp_1_users".
    // Deleting a report therefore has to drop a table as well as remove rows.
    ZRK_SqlManager::BuildUsersTableName(id, users, sizeof users);
    EXPECT_TRUE(db->IsTableExists(users));
    ASSERT_TRUE(db->DeleteReport(id)) << db->GetLastError();
    EXPECT_FALSE(db->IsTableExists(users));
    EXPECT_FALSE(db->IsReportExists(203, report.GetDate(), report.GetTime(), report.GetHostName(), &found));
    // These tables are shared by all reports. As this test stored just one, they must be empty
    // after the delete.
    for (const char* table : {ZRK_SQL_TABLE_FILES, ZRK_SQL_TABLE_NODES, ZRK_SQL_TABLE_PATHS}) {
        char sql[256];
        ASSERT_TRUE(db->FormatSqlString(sql, sizeof sql, "SELECT COUNT(*) FROM {0}", table));
        ZRK_SqlStatement st(db.get());
        // Starts at a value the check rejects, so a count that was never read cannot pass for 0.
        uint32_t rows = 99;
        ASSERT_TRUE(st.ExecuteSql(sql) && st.Fetch() && st.GetU32(1, &rows));
        EXPECT_EQ(rows, 0u) << table;
    }
    ZRK_ClsReport loaded;
    EXPECT_FALSE(store.LoadReport(id, &loaded));
    EXPECT_TRUE(db->DeleteReport(id)) << "deleting a report that is gone succeeds";
}

// The last report of the same inputs: the newest run of that host and input
// signature, not a newer one of another host or other inputs, with the
// folders and the files its walk found (those its rules left out too).
TEST_P(SqlReportStore, ProgressFromTheLastReportFindsTheNewestOfTheSameInputs)
{
    WPQ_SqlReportStore store(db.get());
    struct Stored {
        const char* host;
        const char* inputs;
        uint64_t absTime;
        uint32_t dirs, processed, excluded;
    };
    // The expected row, alpha with sig-1 at 3000, is neither the first nor the last saved, so
    // picking by id would fail. The two rows at 9000 are newer but differ in host or inputs.
    const Stored stored[] = {{"alpha", "sig-1", 1000, 5, 50, 0},
                             {"alpha", "sig-1", 3000, 7, 40, 30},
                             {"alpha", "sig-1", 2000, 6, 60, 0},
                             {"beta", "sig-1", 9000, 1, 1, 0},
                             {"alpha", "sig-2", 9000, 2, 2, 0}};
    for (const Stored& r : stored) {
        ZRK_ClsReport report;
        report.SetHostName(r.host);
        report.SetInputSignature(r.inputs);
        report.SetAbsTime(r.absTime);
        report.SetTotalDirs(r.dirs);
        // The total covers excluded files as well: the expected row has 40 processed and 30
        // excluded, 70 in all.
        report.SetTotalFiles(r.processed + r.excluded);
        report.SetProcessedFiles(r.processed);
        report.SetExcludedFiles(r.excluded);
        uint32_t id = 0;
        ASSERT_TRUE(store.SaveReport(&report, 0, 0xFFFFFFFF, &id)) << db->GetLastError();
    }
    WPQ_ReportTotals found;
    ASSERT_TRUE(store.FindLastReport("alpha", "sig-1", &found)) << db->GetLastError();
    EXPECT_EQ(found.GetTotalDirs(), 7u);
    EXPECT_EQ(found.GetProcessedFiles(), 40u);
    EXPECT_EQ(found.GetExcludedFiles(), 30u);
    EXPECT_FALSE(store.FindLastReport("gamma", "sig-1", &found));
    EXPECT_FALSE(store.FindLastReport("alpha", "sig-3", &found));
}

TEST_P(SqlReportStore, DeleteReportsMatchesHostLabelAndTitleWithWildcards)
{
    WPQ_SqlReportStore store(db.get());
    const char* hosts[] = {"alpha", "beta", "alpha"};
    // Reports 0 and 2 share the host alpha and differ in label, while reports 0 and 1 share the
    // label and differ in host. A delete must match both to single one out.
    for (int i = 0; i < 3; ++i) {
        ZRK_ClsReport r;
        r.SetHostName(hosts[i]);
        r.SetLabel(i == 2 ? "keep" : "drop");
        r.SetTime(i == 0 ? "10:00:00" : i == 1 ? "11:00:00" : "12:00:00");
        uint32_t id = 0;
        ASSERT_TRUE(store.SaveReport(&r, 0, 0xFFFFFFFF, &id)) << db->GetLastError();
    }
    uint32_t count = 0;
    // Only report 0 is both alpha and "drop". The title was never set, and "*" matches that too.
    ASSERT_TRUE(db->DeleteReports(203, "alpha", "drop", "*", &count));
    EXPECT_EQ(count, 1u);
    // Takes the two that remain. The count is set anew by each call and not added up, hence 2 and
    // not 3.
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
    // The callback returns 0 to go on and 1 to stop. It lets the save run while progress is 6 or
    // more and ends it at 5 or less, and a stopped save reports failure.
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
    // The failed save leaves no id to rely on, so the name is built from 1, the first id in a
    // fresh database. Both backends undo CREATE TABLE with the transaction, so the table must be
    // gone.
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
    // Stores one level and at most two files per class, unlike the unlimited saves in the other
    // tests.
    ASSERT_TRUE(store.SaveReport(&report, 1, 2, &id)) << db->GetLastError();
    ZRK_ClsReport loaded;
    ASSERT_TRUE(store.LoadReport(id, &loaded)) << db->GetLastError();
    for (auto* g = loaded.GetResultsModule()->GetGroupList()->GetHead(); g; g = g->GetNext()) {
        EXPECT_EQ(g->GetValue()->GetGroupCount(), 0u) << "only the top level is stored";
        for (auto* c = g->GetValue()->GetClassList()->GetHead(); c; c = c->GetNext())
            ADD_FAILURE() << "a class below the top level was stored";
    }
    // The totals are stored with the report itself and not summed from the stored groups, so the
    // limits must not lower them.
    EXPECT_EQ(loaded.GetTotalFiles(), report.GetTotalFiles()) << "totals stay whole";
}

TEST_P(SqlReportStore, ReportsDialogWorkerListsExportsImportsAndDeletes)
{
    ZRK_ClsReport report;
    MakeReport(report);
    // Fixed values, set before the export, let the list's parsed fields be checked: "2026/12/14"
    // must give year 2026 and "13:45:59" second 59.
    report.SetDate("2026/12/14");
    report.SetTime("13:45:59");
    // Starts one operation and polls every 2 ms until it is no longer running, so the report
    // passed in outlives its use. The result is 1 for success and 0 for failure.
    auto run = [&](ZRK_SqlReporter& worker, uint32_t op, ZRK_ClsReport* r, uint32_t id) {
        EXPECT_TRUE(worker.StartProcess(op, r, id));
        while (worker.GetProcessStatus() == ZRK_STATUS_RUNNING)
            usleep(2000);
        // Read before StopAll, so that it is the outcome of the operation itself.
        uint32_t status = worker.GetProcessStatus();
        worker.StopAll();
        return status;
    };
    ZRK_ClsReporterSql worker(nullptr, nullptr, nullptr, db.get());
    // The report has no id before the export. The worker holds the new one afterwards, and the
    // import and delete below need it.
    ASSERT_EQ(run(worker, ZRK_SQL_OPERATION_EXPORT, &report, 0xFFFFFFFF), 1u) << db->GetLastError();
    uint32_t id = worker.GetReportId();

    ZRK_SqlReportList list;
    ASSERT_TRUE(list.Load(db.get(), 203, 0, 0)) << db->GetLastError();
    ASSERT_EQ(list.Count(), 1u);
    // Belongs to the list, so it is used only before the next Load, which replaces the list's
    // content.
    ZRK_SqlReportInfo* info = list.GetHead()->GetValue();
    EXPECT_EQ(info->GetReportId(), id);
    EXPECT_STREQ(info->GetTypeDescription(), "File Classification");
    EXPECT_STREQ(info->GetHostName(), report.GetHostName());
    EXPECT_EQ(info->GetTotalFiles(), report.GetTotalFiles());
    EXPECT_EQ(info->GetTotalSpace(), report.GetTotalSpace()) << "more than 4 GiB stays exact";
    EXPECT_EQ(info->GetDate()->year, 2026);
    EXPECT_EQ(info->GetTime()->second, 59);
    // The second argument filters by report type: the stored report is a 203, so asking for 202
    // must empty the list that held one entry.
    ASSERT_TRUE(list.Load(db.get(), 202, 0, 0));
    EXPECT_EQ(list.Count(), 0u);

    ZRK_ClsReport imported;
    ASSERT_EQ(run(worker, ZRK_SQL_OPERATION_IMPORT, &imported, id), 1u);
    EXPECT_EQ(DumpReport(imported), DumpReport(report));
    // An operation the worker does not support still starts and can be named, but ends with status
    // 0.
    EXPECT_EQ(run(worker, ZRK_SQL_OPERATION_BACKUP, &imported, id), 0u) << "not supported";
    EXPECT_STREQ(worker.GetOperationName(), "Backup");
    ASSERT_EQ(run(worker, ZRK_SQL_OPERATION_DELETE, nullptr, id), 1u);
    ASSERT_TRUE(list.Load(db.get(), 0, 0, 1));
    EXPECT_EQ(list.Count(), 0u);
}

TEST(SqlReportInfo, TypeDescriptions)
{
    struct Case {
        uint32_t type;
        const char* text;
    } cases[] = {{201, "Duplicate Files"},     {202, "Disk Space Analysis"}, {203, "File Classification"},
                 {204, "Disk Change Monitor"}, {205, "Invalid Report Type"}, {207, "Invalid Report Type"},
                 {208, "File Search"},         {0, "Invalid Report Type"}};
    // One object serves all cases, so the description must follow the type set last.
    ZRK_SqlReportInfo info;
    for (const Case& c : cases) {
        info.SetReportType(c.type);
        EXPECT_STREQ(info.GetTypeDescription(), c.text) << c.type;
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, SqlReportStore, testing::Values(kSqlite, kPostgres), BackendName);

TEST(SqlText, EveryByteStringRoundTripsAndStaysAscii)
{
    std::string all;
    // Starts at 1 because Encode takes a C string, which a zero byte would end. The counter is an
    // int, as a char could never reach 256.
    for (int b = 1; b < 256; ++b)
        all += char(b);
    // The second text already looks like an escape: it must come back as the characters \x41 and
    // two backslashes, not as "A". The last is not valid UTF-8.
    for (const std::string& text : {all, std::string("\\x41\\\\"), std::string("plain"), std::string("\xff\xfe")}) {
        std::string encoded = WPQ_SqlText::Encode(text.c_str());
        // Only 0x20 to 0x7e may appear, so tabs and line breaks must be encoded as well as bytes
        // from 0x7f up.
        for (unsigned char c : encoded)
            EXPECT_TRUE(c >= 0x20 && c < 0x7f);
        EXPECT_EQ(WPQ_SqlText::Decode(encoded), text);
    }
}
} // namespace
