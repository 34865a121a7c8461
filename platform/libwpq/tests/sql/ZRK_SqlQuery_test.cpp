// The printf-like statements of the SQL manager on real servers: every value
// travels as a bound parameter (quotes, percent signs and SQL text come back
// as they went in), names are checked and quoted, and what could change the
// statement is refused.
#include "WPQ_SqlTestKit.h"
#include "ZRK_SqlStatement.h"
#include "sql/WPQ_SqlFormat.h"

#include <cinttypes>
#include <cstring>
#include <set>

using namespace WPQ_SqlTestKit;
using WPQ_ReportTestKit::ScratchDir;

namespace
{

// Sends statements to real SQLite and PostgreSQL databases and reads the rows back to see that
// values survive, then checks the formatter by itself. For the TEST_P cases, SetUp opens db with
// the test's own scratch folder and drops a leftover CatExport; rows go in through ExecuteQuery or
// hand-escaped SQL and come out through a ZRK_SqlStatement on the same manager. The SqlFormat
// cases use managers made from null pointers with only the server type set, and look at the text
// and parameters that come out.
class SqlQuery : public testing::TestWithParam<Backend>
{
  protected:
    void SetUp() override
    {
        VANDRA_SKIP_WITHOUT_BACKEND(GetParam());
        std::string name = std::string("sqlq-") + testing::UnitTest::GetInstance()->current_test_info()->name();
        // A parameterized test is named "Test/Param"; with the slash replaced, the name stays one
        // folder instead of two nested ones.
        for (char& c : name)
            if (c == '/') c = '_';
        db = Connect(GetParam(), ScratchDir(name.c_str()));
        ASSERT_NE(db, nullptr);
        // The tests either create CatExport or expect it to be absent, so a table left by an
        // earlier run would fail both kinds.
        if (db->IsTableExists("CatExport")) db->ExecuteQuery("DROP TABLE %s", "CatExport");
    }
    std::unique_ptr<ZRK_SqlManager> db;
};

// What the program's own statements look like: a table made from a column
// list, rows inserted with a name, counts and a share.
TEST_P(SqlQuery, ValuesAreBoundAndComeBackAsTheyWent)
{
    char id[128];
    ASSERT_TRUE(db->BuildIdColumn(id, sizeof id));
    std::string columns = std::string(id) + ", category VARCHAR(256), fcount INT, dspace BIGINT, spercent FLOAT";
    ASSERT_TRUE(db->ExecuteQuery("CREATE TABLE %s ( %s );", "CatExport", columns.c_str())) << db->GetLastError();
    ASSERT_TRUE(db->IsTableExists("CatExport"));
    // Spliced in as text, the third name would close the literal and drop the table; the fourth
    // holds markers that a second formatting pass would try to fill.
    const char* names[] = {"O'Brien's files", "100% done", "x'); DROP TABLE CatExport; --", "caf\xc3\xa9 %s %d"};
    // The counts run 7, 8, 9, 10 in the order of names, so ORDER BY fcount returns the rows in
    // that order.
    uint32_t files = 7;
    for (const char* name : names) {
        ASSERT_TRUE(db->ExecuteQuery("INSERT INTO %s ( category, fcount, dspace, spercent ) VALUES ( '%s', %" PRIu32
                                     ", %" PRIu64 ", %.2f );",
                                     "CatExport", name, files, uint64_t(1) << 40, 12.345))
            << db->GetLastError();
        ++files;
    }
    // The count of -3 sorts this row ahead of the others, which is why it is back[0] and names[i]
    // is found at back[i + 1].
    ASSERT_TRUE(db->ExecuteQuery("INSERT INTO %s ( category, fcount ) VALUES ( 'dated %s at %s', %d );", "CatExport",
                                 "2026-12-14", "10:00", -3))
        << "a literal holding several values is one bound text";
    ZRK_SqlStatement select(db.get());
    char quoted[300];
    // ExecuteSql gets finished text, so the name is quoted here. Unquoted, PostgreSQL would fold
    // it to catexport and miss the table.
    ASSERT_TRUE(db->QuoteName("CatExport", quoted, sizeof quoted));
    ASSERT_TRUE(select.ExecuteSql(
        (std::string("SELECT category, fcount, dspace, spercent FROM ") + quoted + " ORDER BY fcount").c_str()));
    std::vector<std::string> back;
    std::vector<int64_t> counts;
    while (select.Fetch()) {
        std::string text;
        int64_t count = 0;
        ASSERT_TRUE(select.GetText(1, text));
        ASSERT_TRUE(select.GetI64(2, &count));
        back.push_back(text);
        counts.push_back(count);
    }
    ASSERT_EQ(back.size(), 5u) << "the table is still there after the hostile name";
    EXPECT_EQ(back[0], "dated 2026-12-14 at 10:00");
    EXPECT_EQ(counts[0], -3);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(back[i + 1], names[i]);
}

TEST_P(SqlQuery, WhatCouldChangeTheStatementIsRefused)
{
    struct Case {
        const char* words;
        const char* why;
    } cases[] = {
        {"CatExport; DROP TABLE x", "a semicolon"},
        {"a INT -- comment", "a comment"},
        {"a VARCHAR(10) DEFAULT 'x'", "a literal"},
        {"a\"b", "a quote"},
    };
    for (const Case& c : cases) {
        // The words stand in a bare %s, where a column list with commas and parentheses is
        // accepted but these four are not.
        EXPECT_EQ(db->ExecuteQuery("CREATE TABLE %s ( %s );", "CatExport", c.words), 0) << c.why;
        // Looking for "refused" tells the formatter's own refusal from a syntax error reported by
        // the server.
        EXPECT_NE(std::string(db->GetLastError()).find("refused"), std::string::npos) << c.why;
    }
    EXPECT_FALSE(db->IsTableExists("CatExport"));
    EXPECT_EQ(db->ExecuteQuery("SELECT '%s", "unclosed"), 0);
}

// Statements that callers build themselves: a text escaped into the quotes
// comes back as it went in.
TEST_P(SqlQuery, EscapedTextsComeBackAsTheyWent)
{
    ASSERT_TRUE(db->ExecuteQuery("CREATE TABLE %s ( %s );", "CatExport", "category VARCHAR(256)"));
    char quoted[300];
    ASSERT_TRUE(db->QuoteName("CatExport", quoted, sizeof quoted));
    const char* names[] = {"O'Brien's files", "x'); DROP TABLE CatExport; --", "back\\slash\\' and 100%"};
    for (const char* name : names) {
        char sql[1024];
        int n = snprintf(sql, sizeof sql, "INSERT INTO %s ( category ) VALUES ( '", quoted);
        // None of the names is empty, so 0 can only mean that the escaped text did not fit.
        ASSERT_GT(db->FormatSqlString(name, sql + n, sizeof sql - n), 0u);
        strcat(sql, "' );");
        ZRK_SqlStatement insert(db.get());
        ASSERT_TRUE(insert.ExecuteSql(sql)) << sql;
    }
    ZRK_SqlStatement select(db.get());
    ASSERT_TRUE(select.ExecuteSql((std::string("SELECT category FROM ") + quoted).c_str()));
    // There is no column to order by, and SQL promises no row order without one, so the texts are
    // compared as a set.
    std::set<std::string> back;
    while (select.Fetch()) {
        std::string text;
        ASSERT_TRUE(select.GetText(1, text));
        back.insert(text);
    }
    EXPECT_EQ(back, std::set<std::string>(std::begin(names), std::end(names)));
}

INSTANTIATE_TEST_SUITE_P(Backends, SqlQuery, testing::Values(kSqlite, kPostgres), BackendName);

// The statement text and parameters, without a server.
std::string Built(std::vector<WPQ_SqlFormat::Param>* params, int* ok, const char* format, ...)
{
    ZRK_SqlManager db(nullptr, nullptr, nullptr);
    db.SetServerType(ZRK_SQL_SERVER_POSTGRESQL);
    std::string sql, why;
    va_list args;
    va_start(args, format);
    *ok = WPQ_SqlFormat::Build(&db, format, args, &sql, params, &why);
    va_end(args);
    // On failure the reason takes the place of the statement, so a failed comparison prints why
    // Build refused.
    return *ok ? sql : why;
}

TEST(SqlFormat, EscapedTextsAreWholeOrNothing)
{
    ZRK_SqlManager db(nullptr, nullptr, nullptr);
    db.SetServerType(ZRK_SQL_SERVER_POSTGRESQL);
    char out[16];
    EXPECT_EQ(db.FormatSqlString("it's a\\b", out, sizeof out), 9u);
    EXPECT_STREQ(out, "it''s a\\b");
    db.SetServerType(ZRK_SQL_SERVER_MYSQL);
    // The text has 8 characters: the doubled quote makes 9, and on MySQL the doubled backslash
    // makes 10.
    EXPECT_EQ(db.FormatSqlString("it's a\\b", out, sizeof out), 10u);
    EXPECT_STREQ(out, "it''s a\\\\b") << "MySQL strings take backslash escapes";
    // 15 characters and the terminator fill the 16 bytes exactly. In the next call the doubled
    // quote needs 17, so the result is 0 and out is left empty.
    EXPECT_EQ(db.FormatSqlString("0123456789abcde", out, sizeof out), 15u);
    EXPECT_EQ(db.FormatSqlString("0123456789abcd'", out, sizeof out), 0u) << "never cut";
    EXPECT_STREQ(out, "");
    EXPECT_EQ(db.FormatSqlString(nullptr, out, sizeof out), 0u);
}

TEST(SqlFormat, MarkersParametersAndNames)
{
    std::vector<WPQ_SqlFormat::Param> p;
    int ok = 0;
    // A bare %s becomes a quoted name, while '%s' loses its quotes and becomes a placeholder. A
    // literal without markers stays in the text, with %% reduced to one percent sign.
    EXPECT_EQ(Built(&p, &ok, "UPDATE %s SET a = '%s', b = %lu, c = %5.1f WHERE d = 'fixed' AND e LIKE '50%%'", "T",
                    "it's", 42ul, 2.25),
              "UPDATE \"T\" SET a = ?, b = ?, c = ? WHERE d = 'fixed' AND e LIKE '50%'");
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[0].text, "it's");
    EXPECT_EQ(p[1].integer, 42);
    // A number bound on its own keeps its full value: the 5.1 in the marker does not round 2.25.
    EXPECT_DOUBLE_EQ(p[2].real, 2.25);
    EXPECT_EQ(Built(&p, &ok, "SELECT '%08.3f|%-4d|%s'", 3.14159, 7, "x"), "SELECT ?");
    // Inside a literal with several markers, width and precision do apply. That p[0] is the new
    // text also shows that Build does not append to the old list.
    EXPECT_EQ(p[0].text, "0003.142|7   |x");
    EXPECT_EQ(Built(&p, &ok, "SELECT 100 %% 7"), "SELECT 100 % 7");
    EXPECT_TRUE(ok);
    Built(&p, &ok, "SELECT %c", 'x');
    EXPECT_FALSE(ok);
    // The star would take the width from the arguments, so one marker would use up two of them.
    Built(&p, &ok, "SELECT %*d", 3, 4);
    EXPECT_FALSE(ok);
    Built(&p, &ok, "SELECT %n", nullptr);
    EXPECT_FALSE(ok);
}

} // namespace
