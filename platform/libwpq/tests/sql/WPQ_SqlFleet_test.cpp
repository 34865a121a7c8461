// The report database shared by many programs at once, on SQLite and
// PostgreSQL: one report is stored once whoever saves it, a database of the
// first schema is upgraded once by programs that open it together, and a
// report deleted by several programs is deleted (and counted) once.
#include "WPQ_SqlTestKit.h"
#include "ZRK_SqlStatement.h"
#include "sql/WPQ_SqlReportStore.h"

#include <atomic>
#include <thread>

using namespace WPQ_ReportTestKit;
using namespace WPQ_SqlTestKit;

namespace
{
class SqlFleet : public testing::TestWithParam<Backend>
{
  protected:
    void SetUp() override
    {
        VANDRA_SKIP_WITHOUT_BACKEND(GetParam());
        std::string name = std::string("fleet-") + testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : name)
            if (c == '/') c = '_';
        scratch = ScratchDir(name.c_str());
        db = Connect(GetParam(), scratch);
        ASSERT_NE(db, nullptr);
        source = DataSource(GetParam(), scratch);
        if (GetParam() == kPostgres) source = OwnPostgresDatabase(source);
        tree = scratch + "/tree";
        ASSERT_EQ(mkdir(tree.c_str(), 0755), 0);
        WriteFile(tree + "/a.txt", "abc");
        WriteFile(tree + "/b.doc", "defgh");
    }
    // Another program's connection to the same database.
    std::unique_ptr<ZRK_SqlManager> Open()
    {
        auto other = std::make_unique<ZRK_SqlManager>(nullptr, nullptr, nullptr);
        char err[4096] = "";
        EXPECT_TRUE(other->Connect(source.c_str(), nullptr, nullptr, err, sizeof err)) << err;
        return other;
    }
    void MakeReport(ZRK_ClsReport& report, const char* host, uint64_t absTime)
    {
        FillReportFromTree(report, tree);
        FillReportFields(report);
        report.SetHostName(host);
        report.SetAbsTime(absTime);
    }
    // Saves count reports of host, one run apart; their ids.
    std::vector<uint32_t> SaveSeries(const char* host, uint64_t count)
    {
        std::vector<uint32_t> ids;
        for (uint64_t t = 1; t <= count; ++t) {
            ZRK_ClsReport report;
            MakeReport(report, host, 133000000000000000ull + t);
            uint32_t id = 0;
            EXPECT_TRUE(WPQ_SqlReportStore(db.get()).SaveReport(&report, 0, 0xFFFFFFFF, &id)) << db->GetLastError();
            ids.push_back(id);
        }
        return ids;
    }
    uint32_t Count(const char* where)
    {
        char sql[512];
        std::string pattern = std::string("SELECT COUNT(*) FROM {0}") + where;
        EXPECT_TRUE(db->FormatSqlString(sql, sizeof sql, pattern.c_str(), ZRK_SQL_TABLE_REPORTS));
        ZRK_SqlStatement st(db.get());
        uint32_t rows = 0;
        EXPECT_TRUE(st.ExecuteSql(sql) && st.Fetch() && st.GetU32(1, &rows)) << db->GetLastError();
        return rows;
    }
    // Runs body on count threads that start together.
    static void Together(int count, const std::function<void(int)>& body)
    {
        std::atomic<int> ready{0};
        std::vector<std::thread> threads;
        for (int i = 0; i < count; ++i)
            threads.emplace_back([&, i] {
                ready.fetch_add(1);
                while (ready.load() < count)
                    std::this_thread::yield();
                body(i);
            });
        for (std::thread& t : threads)
            t.join();
    }
    std::string scratch, source, tree;
    std::unique_ptr<ZRK_SqlManager> db;
};

TEST_P(SqlFleet, ConcurrentSavesOfOneReportStoreItOnce)
{
    ZRK_ClsReport report;
    MakeReport(report, "files-01", 133000000000000042ull);
    const int writers = 4;
    std::vector<std::unique_ptr<ZRK_SqlManager>> connections;
    for (int i = 0; i < writers; ++i)
        connections.push_back(Open());
    std::vector<int> saved(writers), already(writers);
    std::vector<uint32_t> ids(writers);
    std::vector<std::string> why(writers);
    // Each thread saves its own copy: a report is read while it is saved.
    std::vector<std::unique_ptr<ZRK_ClsReport>> copies;
    for (int i = 0; i < writers; ++i) {
        copies.push_back(std::make_unique<ZRK_ClsReport>());
        MakeReport(*copies.back(), "files-01", 133000000000000042ull);
    }
    Together(writers, [&](int i) {
        WPQ_SqlReportStore store(connections[size_t(i)].get());
        saved[size_t(i)] = store.SaveReport(copies[size_t(i)].get(), 0, 0xFFFFFFFF, &ids[size_t(i)]);
        already[size_t(i)] = store.IsAlreadyStored();
        if (already[size_t(i)]) ids[size_t(i)] = store.GetStoredId();
        why[size_t(i)] = connections[size_t(i)]->GetLastError();
    });
    int winners = 0;
    uint32_t stored = 0;
    for (int i = 0; i < writers; ++i)
        if (saved[size_t(i)]) {
            ++winners;
            stored = ids[size_t(i)];
        }
    ASSERT_EQ(winners, 1);
    for (int i = 0; i < writers; ++i) {
        if (saved[size_t(i)]) continue;
        EXPECT_TRUE(already[size_t(i)]) << why[size_t(i)];
        EXPECT_EQ(why[size_t(i)], "This report is already in the database.");
        EXPECT_EQ(ids[size_t(i)], stored);
    }
    EXPECT_EQ(Count(""), 1u);
    std::vector<std::string> users;
    ASSERT_TRUE(db->ListTables("rp_", &users));
    EXPECT_EQ(users, std::vector<std::string>{"rp_" + std::to_string(stored) + "_users"});
    // The stored one is whole.
    ZRK_ClsReport loaded;
    ASSERT_TRUE(WPQ_SqlReportStore(db.get()).LoadReport(stored, &loaded)) << db->GetLastError();
    EXPECT_EQ(DumpReport(loaded), DumpReport(report));
    // Another moment, host, label or input is another report.
    for (int change = 0; change < 4; ++change) {
        ZRK_ClsReport other;
        MakeReport(other, change == 1 ? "files-02" : "files-01", 133000000000000042ull + (change == 0 ? 1 : 0));
        if (change == 2) other.SetLabel("weekly");
        if (change == 3) other.SetInputSignature("other inputs");
        uint32_t id = 0;
        EXPECT_TRUE(WPQ_SqlReportStore(db.get()).SaveReport(&other, 0, 0xFFFFFFFF, &id)) << change;
    }
    EXPECT_EQ(Count(""), 5u);
}

// A database the first schema made (users tables "VandraUsers_<id>", no
// version, copies of one report) opened by four programs at once: each
// connects, the tables are renamed once, the copies go, the identity is an
// index, and every report loads with its users.
TEST_P(SqlFleet, AnOldDatabaseIsUpgradedOnceByProgramsOpeningItTogether)
{
    std::vector<uint32_t> ids = SaveSeries("old-host", 3);
    ASSERT_EQ(ids.size(), 3u);
    // Back to the first schema: old table names, no indexes, no version.
    for (uint32_t id : ids) {
        char from[64], to[64];
        ZRK_SqlManager::BuildUsersTableName(id, from, sizeof from);
        ZRK_SqlManager::BuildOldUsersTableName(id, to, sizeof to);
        char sql[256];
        ASSERT_TRUE(db->FormatSqlString(sql, sizeof sql, "ALTER TABLE {0} RENAME TO {1}", from, to));
        ASSERT_TRUE(db->ExecuteDirect(sql)) << db->GetLastError();
    }
    ASSERT_TRUE(db->ExecuteDirect("DROP INDEX \"" ZRK_SQL_INDEX_IDENTITY "\"")) << db->GetLastError();
    ASSERT_TRUE(db->ExecuteDirect("DROP INDEX \"" ZRK_SQL_INDEX_LATEST "\"")) << db->GetLastError();
    ASSERT_TRUE(db->ExecuteQuery("DROP TABLE %s", ZRK_SQL_TABLE_SCHEMA)) << db->GetLastError();
    // Two copies of the second report, as two saves at once left them.
    const char* columns = "report_type, report_status, abs_time, report_date, report_time, host_name, user_name, "
                          "report_title, label, input_signature, input_description, extras";
    for (int copy = 0; copy < 2; ++copy) {
        char sql[1024];
        std::string pattern = std::string("INSERT INTO {0} (") + columns + ") SELECT " + columns +
                              " FROM {0} WHERE id = " + std::to_string(ids[1]);
        ASSERT_TRUE(db->FormatSqlString(sql, sizeof sql, pattern.c_str(), ZRK_SQL_TABLE_REPORTS));
        ASSERT_TRUE(db->ExecuteDirect(sql)) << db->GetLastError();
    }
    EXPECT_EQ(Count(""), 5u);
    uint32_t version = 9;
    EXPECT_FALSE(db->GetSchemaVersion(&version));

    const int programs = 4;
    std::vector<std::unique_ptr<ZRK_SqlManager>> managers(programs);
    std::vector<std::string> errors(programs);
    Together(programs, [&](int i) {
        auto manager = std::make_unique<ZRK_SqlManager>(nullptr, nullptr, nullptr);
        char err[4096] = "";
        if (manager->Connect(source.c_str(), nullptr, nullptr, err, sizeof err))
            managers[size_t(i)] = std::move(manager);
        else
            errors[size_t(i)] = err;
    });
    for (int i = 0; i < programs; ++i)
        EXPECT_NE(managers[size_t(i)], nullptr) << errors[size_t(i)];

    ASSERT_TRUE(db->GetSchemaVersion(&version));
    EXPECT_EQ(version, uint32_t(ZRK_SQL_SCHEMA_VERSION));
    EXPECT_EQ(Count(""), 3u);
    std::vector<std::string> old, renamed;
    ASSERT_TRUE(db->ListTables(ZRK_SQL_TABLE_USERS "_", &old));
    ASSERT_TRUE(db->ListTables("rp_", &renamed));
    EXPECT_TRUE(old.empty());
    EXPECT_EQ(renamed.size(), 3u);
    for (uint32_t id : ids) {
        ZRK_ClsReport loaded;
        ASSERT_TRUE(WPQ_SqlReportStore(db.get()).LoadReport(id, &loaded)) << id << " " << db->GetLastError();
        EXPECT_GT(loaded.GetUserList()->Count(), 0u);
    }
    // The identity is an index now: a copy is refused by the database.
    ZRK_ClsReport again;
    MakeReport(again, "old-host", 133000000000000002ull);
    WPQ_SqlReportStore store(db.get());
    uint32_t id = 0;
    EXPECT_FALSE(store.SaveReport(&again, 0, 0xFFFFFFFF, &id));
    EXPECT_TRUE(store.IsAlreadyStored());
    EXPECT_EQ(store.GetStoredId(), ids[1]);
}

// Programs that delete (prune) the same reports at once: each report goes
// once, and only one of them is told it took it.
TEST_P(SqlFleet, AReportDeletedByManyIsCountedOnce)
{
    std::vector<uint32_t> ids = SaveSeries("busy", 6);
    ASSERT_EQ(ids.size(), 6u);
    const int programs = 4;
    std::vector<std::unique_ptr<ZRK_SqlManager>> connections;
    for (int i = 0; i < programs; ++i)
        connections.push_back(Open());
    std::atomic<uint32_t> removed{0};
    std::atomic<int> failures{0};
    Together(programs, [&](int i) {
        // Each keeps the newest and deletes the others.
        uint32_t deleted = 0;
        if (!connections[size_t(i)]->PruneReports(203, "busy", "Label", 1, ids.back(), &deleted)) failures++;
        removed.fetch_add(deleted);
    });
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(removed.load(), 5u);
    EXPECT_EQ(Count(""), 1u);
    std::vector<std::string> users;
    ASSERT_TRUE(db->ListTables("rp_", &users));
    EXPECT_EQ(users.size(), 1u);
}

// The server's list of sessions names the program of each connection.
TEST_P(SqlFleet, ConnectionsNameTheirProgram)
{
    if (GetParam() != kPostgres) GTEST_SKIP() << "a PostgreSQL setting";
    ZRK_SqlStatement st(db.get());
    std::string name;
    ASSERT_TRUE(st.ExecuteSql("SELECT application_name FROM pg_stat_activity WHERE pid = pg_backend_pid()") &&
                st.Fetch() && st.GetText(1, name))
        << db->GetLastError();
    EXPECT_EQ(name, program_invocation_short_name);
}

INSTANTIATE_TEST_SUITE_P(Backends, SqlFleet, testing::Values(kSqlite, kPostgres), BackendName);
} // namespace
