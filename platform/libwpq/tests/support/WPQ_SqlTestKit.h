#pragma once
// Database backends of the report database tests: SQLite through its ODBC
// driver in a scratch file, and the throwaway PostgreSQL server whose
// connection string .ci/run (scripts/pg-test-server.sh) puts into
// VANDRA_TEST_PG. Without that variable the PostgreSQL cases skip.
#include "WPQ_ReportTestKit.h"
#include "sql/ZRK_SqlManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <strings.h>
#include <unistd.h>
#include <vector>

namespace WPQ_SqlTestKit
{
enum Backend { kSqlite, kPostgres };

inline const char* BackendName(const testing::TestParamInfo<Backend>& info)
{
    return info.param == kSqlite ? "SQLite" : "PostgreSQL";
}

// The connection string of a backend, or "" (with the test skipped) when the
// backend is not available.
inline std::string DataSource(Backend backend, const std::string& scratch)
{
    if (backend == kSqlite) {
        char text[4096];
        EXPECT_TRUE(ZRK_SqlManager::BuildDefaultDataSource(scratch.c_str(), text, sizeof text));
        return text;
    }
    const char* pg = getenv("VANDRA_TEST_PG");
    return pg ? pg : "";
}

// Test programs run side by side under CTest: each process gets a database
// of its own on the PostgreSQL server ("vt_<pid>"), made on first use.
inline std::string OwnPostgresDatabase(const std::string& source)
{
    std::string name = "vt_" + std::to_string(getpid());
    ZRK_SqlInterface admin;
    char err[1024];
    if (!admin.Connect(source.c_str(), nullptr, nullptr, err, sizeof err)) return source;
    std::string create = "CREATE DATABASE " + name;
    admin.ExecuteDirect(create.c_str()); // fails harmlessly when it exists
    admin.Disconnect();
    std::string out;
    size_t start = 0;
    while (start <= source.size()) {
        size_t end = source.find(';', start);
        if (end == std::string::npos) end = source.size();
        std::string part = source.substr(start, end - start);
        if (!part.empty() && strncasecmp(part.c_str(), "Database=", 9) != 0) out += part + ";";
        start = end + 1;
    }
    return out + "Database=" + name;
}

// Drops every report table (the users tables of both schemas and the
// schema version too) so that each test starts from an empty database.
inline void DropAll(ZRK_SqlManager& db)
{
    std::vector<std::string> tables, old;
    EXPECT_TRUE(db.ListTables("rp_", &tables)) << db.GetLastError();
    EXPECT_TRUE(db.ListTables(ZRK_SQL_TABLE_USERS "_", &old)) << db.GetLastError();
    tables.insert(tables.end(), old.begin(), old.end());
    for (const char* t :
         {ZRK_SQL_TABLE_FILES, ZRK_SQL_TABLE_NODES, ZRK_SQL_TABLE_PATHS, ZRK_SQL_TABLE_REPORTS, ZRK_SQL_TABLE_SCHEMA})
        tables.push_back(t);
    for (const std::string& t : tables) {
        if (db.IsTableExists(t.c_str())) {
            EXPECT_TRUE(db.ExecuteQuery("DROP TABLE %s", t.c_str())) << db.GetLastError();
        }
    }
}

// A connected manager on a fresh schema, or null with the test skipped.
inline std::unique_ptr<ZRK_SqlManager> Connect(Backend backend, const std::string& scratch)
{
    std::string source = DataSource(backend, scratch);
    if (source.empty()) return nullptr;
    if (backend == kPostgres) source = OwnPostgresDatabase(source);
    auto db = std::make_unique<ZRK_SqlManager>(nullptr, nullptr, nullptr);
    char err[4096];
    if (!db->Connect(source.c_str(), nullptr, nullptr, err, sizeof err)) {
        ADD_FAILURE() << "connect: " << err;
        return nullptr;
    }
    DropAll(*db);
    if (!db->CreateSchema()) {
        ADD_FAILURE() << db->GetLastError();
        return nullptr;
    }
    return db;
}
} // namespace WPQ_SqlTestKit

#define VANDRA_SKIP_WITHOUT_BACKEND(backend)                                                                           \
    do {                                                                                                               \
        if ((backend) == WPQ_SqlTestKit::kPostgres && !getenv("VANDRA_TEST_PG"))                                       \
            GTEST_SKIP() << "VANDRA_TEST_PG is not set: start scripts/pg-test-server.sh to run the PostgreSQL "        \
                            "cases";                                                                                   \
    } while (0)
