/*
 * Opens an ODBC connection, readies its session, and runs fixed statements, transactions and
 * catalogue lookups over it. Connect builds the connection string from checked parts, retries
 * while the server is full, fixes the rollback level for PostgreSQL, then applies the session
 * settings. The connection handle it leaves in m_dbc is what the other database calls work on, and
 * Disconnect gives both handles back. Failing ODBC calls leave their text in m_lastError, which a
 * later failure overwrites, so it should be read before the next call.
 */
#include "ZRK_SqlInterface.h"

#include "ZRK_Report.h"
#include "ZRK_String.h"
#include "ZRK_System.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <strings.h>
#include <unistd.h>

namespace
{
// A part of a connection string must not be able to open another key.
bool IsPlainPart(const char* text, bool allowEquals)
{
    // '=' is harmless in a user name or password, because a pair ends only at ';': a password
    // "a=b" becomes "PWD=a=b", still one pair.
    for (const char* p = text; *p; ++p) {
        if (*p == ';' || *p == '{' || *p == '}') return false;
        if (!allowEquals && *p == '=') return false;
    }
    return true;
}

// psqlodbc wraps every statement of a transaction in a savepoint of its own
// (one round trip more each) unless the connection asks it to roll back the
// whole transaction on an error instead.
const char* const kNoStatementSavepoints = "Protocol=7.4-1";

// The value of key in a connection string ("" when absent); keys match
// without regard to case, as drivers read them.
std::string KeyValue(const std::string& connect, const char* key)
{
    // Walks the ';'-separated entries and returns the value of the first match. For
    // "Driver=PostgreSQL;Protocol=7.4-1" and key "Protocol", the first entry has 'o' at offset 8
    // instead of '=', so start moves to 18. There the '=' is at offset 8 and the remaining five
    // characters, "7.4-1", are returned.
    size_t length = strlen(key);
    for (size_t start = 0; start < connect.size();) {
        size_t end = connect.find(';', start);
        if (end == std::string::npos) end = connect.size();
        // The length test comes first, so that the '=' looked for lies within this entry and not
        // in the next one.
        if (end - start > length && connect[start + length] == '=' &&
            strncasecmp(connect.c_str() + start, key, length) == 0)
            return connect.substr(start + length + 1, end - start - length - 1);
        start = end + 1;
    }
    return "";
}

void AppendPair(std::string& connect, const char* pair)
{
    // Adds the separator only where it is needed, so a configured string may end with ';' or not.
    if (!connect.empty() && connect.back() != ';') connect += ';';
    connect += pair;
}

bool ContainsNoCase(const char* text, const char* part)
{
    return text && strcasestr(text, part) != nullptr;
}

// The program's own name for the server's list of sessions: its plain
// characters only, so that it is a literal of one form on every server.
std::string ProgramName()
{
    std::string name;
    // Quotes and backslashes are dropped here, which lets PrepareSession put the name between
    // single quotes without escaping. The cast matters because isalnum is undefined for negative
    // char values.
    for (const char* c = program_invocation_short_name; c && *c && name.size() < 48; ++c)
        if (isalnum(static_cast<unsigned char>(*c)) || *c == '_' || *c == '-' || *c == '.') name += *c;
    return name.empty() ? "vandra" : name;
}
} // namespace

ZRK_SqlInterface::ZRK_SqlInterface() = default;

ZRK_SqlInterface::~ZRK_SqlInterface()
{
    Disconnect();
}

void ZRK_SqlInterface::SetDriverName(const char* text)
{
    ZRK_SetText(m_driverName, text);
}

void ZRK_SqlInterface::SetDbmsName(const char* text)
{
    ZRK_SetText(m_dbmsName, text);
}

void ZRK_SqlInterface::SetDbmsVersion(const char* text)
{
    ZRK_SetText(m_dbmsVersion, text);
}

// Looks for case-sensitive substrings in the DBMS name. MariaDB shares the MySQL kind and so gets
// its backtick quoting; a null or unknown name gives ZRK_SQL_SERVER_OTHER.
uint32_t ZRK_SqlInterface::ServerTypeOf(const char* dbmsName)
{
    if (!dbmsName) return ZRK_SQL_SERVER_OTHER;
    if (strstr(dbmsName, "Microsoft SQL Server")) return ZRK_SQL_SERVER_MSSQL;
    if (strstr(dbmsName, "MySQL") || strstr(dbmsName, "MariaDB")) return ZRK_SQL_SERVER_MYSQL;
    if (strstr(dbmsName, "PostgreSQL")) return ZRK_SQL_SERVER_POSTGRESQL;
    if (strstr(dbmsName, "SQLite")) return ZRK_SQL_SERVER_SQLITE;
    return ZRK_SQL_SERVER_OTHER;
}

int ZRK_SqlInterface::BuildConnectString(const char* dataSource, const char* user, const char* password,
                                         std::string& out, std::string& why)
{
    out.clear();
    if (!dataSource || !*dataSource) {
        why = "no ODBC data source given";
        return 0;
    }
    // A '=' tells the two forms apart: "Reports" becomes "DSN=Reports", while
    // "Driver=SQLite3;Database=/x.db" is taken as it stands.
    bool isConnectString = strchr(dataSource, '=') != nullptr;
    if (isConnectString) {
        // Settings of the administrator: every "key=value" pair must stay one pair.
        if (strchr(dataSource, '{') || strchr(dataSource, '}')) {
            why = "the ODBC connection string holds a brace";
            return 0;
        }
        out = dataSource;
    } else {
        if (!IsPlainPart(dataSource, false)) {
            why = "the ODBC data source name holds ';', '=', '{' or '}'";
            return 0;
        }
        out = std::string("DSN=") + dataSource;
    }
    // An empty user or password adds no pair at all, so values already in the data source's own
    // settings are not overridden by empty ones.
    if (user && *user) {
        if (!IsPlainPart(user, true)) {
            why = "the ODBC user name holds ';', '{' or '}'";
            return 0;
        }
        AppendPair(out, (std::string("UID=") + user).c_str());
    }
    if (password && *password) {
        if (!IsPlainPart(password, true)) {
            why = "the ODBC password holds ';', '{' or '}'";
            return 0;
        }
        std::string pair = std::string("PWD=") + password;
        AppendPair(out, pair.c_str());
        std::fill(pair.begin(), pair.end(), '\0');
    }
    return 1;
}

// Joins up to four diagnostic records as "state: text; state: text". It must run before the handle
// is freed or used for another ODBC call, since either discards the records. A text too long for
// the buffer is kept in its shortened form, because SQL_SUCCESS_WITH_INFO counts as success.
void ZRK_SqlInterface::CollectDiagnostics(int16_t handleType, void* handle)
{
    m_lastError.clear();
    SQLCHAR state[8];
    SQLCHAR text[1024];
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    for (SQLSMALLINT rec = 1; rec <= 4; ++rec) {
        SQLRETURN rc = SQLGetDiagRec(handleType, handle, rec, state, &native, text, sizeof text, &length);
        if (!SQL_SUCCEEDED(rc)) break;
        if (!m_lastError.empty()) m_lastError += "; ";
        m_lastError += reinterpret_cast<const char*>(state);
        m_lastError += ": ";
        m_lastError += reinterpret_cast<const char*>(text);
    }
    // Guarantees a non-empty reason, even when the driver supplies no record.
    if (m_lastError.empty()) m_lastError = "ODBC call failed without diagnostics";
}

void ZRK_SqlInterface::ReportError(const char* operation)
{
    if (m_reportErrors)
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "%s: %s", operation, m_lastError.c_str());
}

int ZRK_SqlInterface::IsConnectionLimit(const char* error)
{
    // PostgreSQL's words for SQLSTATE 53300, which psqlodbc hands on as 08001.
    return ContainsNoCase(error, "too many clients") || ContainsNoCase(error, "remaining connection slots") ||
           ContainsNoCase(error, "too many connections");
}

// An unset, empty, malformed or out-of-range value gives 30. "10s" is refused because of the
// trailing letter, and more than 86400 (one day) is refused too; "0" is valid and means a single
// attempt.
uint32_t ZRK_SqlInterface::GetConnectWait()
{
    const char* text = getenv("VANDRA_DB_CONNECT_WAIT");
    if (!text || !*text) return 30;
    char* end = nullptr;
    errno = 0;
    unsigned long value = strtoul(text, &end, 10);
    // strtoul accepts a minus sign and wraps the value around, so the sign is checked separately.
    if (errno || *end || text[0] == '-' || value > 86400) return 30;
    return uint32_t(value);
}

// Works on local handles and stores them in m_env and m_dbc only after success, so a failed
// attempt frees its own and leaves nothing to disconnect. Both members must be null on entry, or
// their old handles would be lost. On failure m_lastError holds the text that ConnectWaiting
// examines.
int ZRK_SqlInterface::ConnectOnce(const std::string& connect)
{
    SQLHENV env = SQL_NULL_HENV;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env))) {
        m_lastError = "cannot allocate ODBC environment";
        return 0;
    }
    // ODBC requires the version to be set before a connection handle can be allocated from the
    // environment.
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLHDBC dbc = SQL_NULL_HDBC;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc))) {
        SQLFreeHandle(SQL_HANDLE_ENV, env);
        m_lastError = "cannot allocate ODBC connection";
        return 0;
    }
    SQLCHAR outText[1024];
    SQLSMALLINT outLength = 0;
    SQLRETURN rc;
    {
        // The PostgreSQL driver changes the process's locale with setlocale()
        // while it connects, which is not safe with another connect at the same
        // time (two threads free and copy the same locale name): one connect at
        // a time in this process. Waits for a full server sleep outside.
        static std::mutex connectLock;
        std::lock_guard<std::mutex> hold(connectLock);
        // SQL_DRIVER_NOPROMPT makes an incomplete string fail instead of opening a dialog.
        rc = SQLDriverConnect(dbc, nullptr, (SQLCHAR*)connect.c_str(), SQL_NTS, outText, sizeof outText, &outLength,
                              SQL_DRIVER_NOPROMPT);
    }
    // The completed connection string holds the password.
    explicit_bzero(outText, sizeof outText);
    if (!SQL_SUCCEEDED(rc)) {
        CollectDiagnostics(SQL_HANDLE_DBC, dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        SQLFreeHandle(SQL_HANDLE_ENV, env);
        return 0;
    }
    m_env = env;
    m_dbc = dbc;
    char info[260] = "";
    SQLSMALLINT len = 0;
    if (SQL_SUCCEEDED(SQLGetInfo(dbc, SQL_DBMS_NAME, info, sizeof info, &len))) SetDbmsName(info);
    if (SQL_SUCCEEDED(SQLGetInfo(dbc, SQL_DBMS_VER, info, sizeof info, &len))) SetDbmsVersion(info);
    if (SQL_SUCCEEDED(SQLGetInfo(dbc, SQL_DRIVER_NAME, info, sizeof info, &len))) SetDriverName(info);
    // This choice steers PrepareSession and the quote character in QuoteName.
    m_serverType = ServerTypeOf(m_dbmsName);
    m_lastError.clear();
    return 1;
}

// Repeats ConnectOnce only while the failure text passes IsConnectionLimit; a wrong password or
// unknown host returns at once. The first attempt comes before the clock is checked, so a wait of
// 0 still tries once.
int ZRK_SqlInterface::ConnectWaiting(const std::string& connect)
{
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const auto limit = std::chrono::seconds(GetConnectWait());
    // Process id and start time seed the jitter, so that programs started together draw different
    // pauses.
    std::minstd_rand jitter(uint32_t(getpid()) ^ uint32_t(start.time_since_epoch().count()));
    uint32_t pause = 100;
    for (bool told = false;; told = true) {
        if (ConnectOnce(connect)) return 1;
        if (!IsConnectionLimit(m_lastError.c_str())) return 0;
        auto waited = Clock::now() - start;
        if (waited >= limit) {
            m_lastError = "the database server has no free connection (" + m_lastError + "); gave up after " +
                          std::to_string(GetConnectWait()) + " s";
            return 0;
        }
        if (!told)
            ZRK_GetReportFunction(__FILE__, __LINE__)(
                ZRK_LEVEL_WARNING, "The database server has no free connection: trying again for up to %u s",
                static_cast<unsigned>(GetConnectWait()));
        // Writers that all found the server full come back spread out, not together.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(limit - waited).count();
        // The first sleep is 100 to 150 ms, the second 200 to 300 ms, and once the base reaches
        // its cap of 2000, 2 to 3 s. The remaining time bounds it: with 40 ms left it sleeps at
        // most 41 ms. The extra millisecond makes up for the rounding down, so the loop wakes past
        // the limit, makes a last attempt and then gives up.
        uint32_t sleep = std::min<uint32_t>(pause + jitter() % (pause / 2 + 1), uint32_t(left) + 1);
        ZRK_Sleep(sleep);
        pause = std::min<uint32_t>(pause * 2, 2000);
    }
}

// Runs on each new connection, as these settings last only for the session. A failure here makes
// the whole Connect fail.
int ZRK_SqlInterface::PrepareSession()
{
    switch (m_serverType) {
    case ZRK_SQL_SERVER_POSTGRESQL: {
        std::string sql = "SET application_name = '" + ProgramName() + "'";
        return ExecuteDirect(sql.c_str());
    }
    case ZRK_SQL_SERVER_SQLITE:
        // One writer at a time: a save waits for another's transaction.
        return ExecuteDirect("PRAGMA busy_timeout = 60000");
    default: return 1;
    }
}

int ZRK_SqlInterface::Connect(const char* dataSource, const char* user, const char* password, char* errText,
                              uint32_t errSize)
{
    // Any earlier connection is dropped first, with its open transaction rolled back, even if the
    // new settings are then refused.
    Disconnect();
    if (errText && errSize) errText[0] = '\0';
    std::string connect;
    std::string why;
    // Shared exit for failures: overwrites the string that may hold the password, keeps the reason
    // in m_lastError, copies it to the caller's buffer if there is one, and releases any open
    // handles.
    auto fail = [&](const std::string& text) {
        std::fill(connect.begin(), connect.end(), '\0');
        m_lastError = text;
        if (errText && errSize) ZRK_StrnCpy(errText, text.c_str(), errSize);
        Disconnect();
        return 0;
    };
    if (!BuildConnectString(dataSource, user, password, connect, why)) return fail(why);
    // The administrator's own choice of rollback level stands.
    bool rollbackChosen = !KeyValue(connect, "Protocol").empty();
    // With the driver named in the string, the setting can be added before the first connect,
    // which saves the reconnect below.
    if (!rollbackChosen && ContainsNoCase(KeyValue(connect, "Driver").c_str(), "PostgreSQL")) {
        AppendPair(connect, kNoStatementSavepoints);
        rollbackChosen = true;
    }
    if (!ConnectWaiting(connect)) return fail(m_lastError);
    // A data source name reveals its driver only once connected.
    if (!rollbackChosen && ContainsNoCase(m_driverName, "psqlodbc")) {
        // The driver reads Protocol while connecting, so the setting needs a new connection. The
        // old one is closed first, which also frees its place on the server. The second connect
        // has the full waiting time again.
        Disconnect();
        AppendPair(connect, kNoStatementSavepoints);
        if (!ConnectWaiting(connect)) return fail(m_lastError);
    }
    std::fill(connect.begin(), connect.end(), '\0');
    if (!PrepareSession()) return fail(m_lastError);
    return 1;
}

// Can be called repeatedly, as both handles are nulled once freed. The order is fixed by ODBC: an
// open transaction must end before SQLDisconnect, and the connection handle must go before its
// environment.
void ZRK_SqlInterface::Disconnect()
{
    if (m_dbc) {
        if (m_inTransaction) Rollback();
        SQLDisconnect(m_dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
        m_dbc = nullptr;
    }
    if (m_env) {
        SQLFreeHandle(SQL_HANDLE_ENV, m_env);
        m_env = nullptr;
    }
    m_inTransaction = 0;
}

int ZRK_SqlInterface::ExecuteDirect(const char* sql)
{
    if (!m_dbc || !sql) {
        m_lastError = "not connected";
        return 0;
    }
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &stmt))) {
        CollectDiagnostics(SQL_HANDLE_DBC, m_dbc);
        return 0;
    }
    SQLRETURN rc = SQLExecDirect(stmt, (SQLCHAR*)sql, SQL_NTS);
    // SQL_NO_DATA is how ODBC 3 reports an UPDATE or DELETE that touched no rows, so it counts as
    // success.
    int ok = SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA;
    if (!ok) CollectDiagnostics(SQL_HANDLE_STMT, stmt);
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    return ok;
}

int ZRK_SqlInterface::BeginTransaction()
{
    if (!m_dbc) return 0;
    if (m_inTransaction) {
        m_lastError = "a transaction is already open";
        return 0;
    }
    // No BEGIN is sent: with autocommit off, the next statement opens the transaction implicitly.
    SQLRETURN rc = SQLSetConnectAttr(m_dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
    if (!SQL_SUCCEEDED(rc)) {
        CollectDiagnostics(SQL_HANDLE_DBC, m_dbc);
        return 0;
    }
    m_inTransaction = 1;
    return 1;
}

static int EndTransaction(ZRK_SqlInterface* db, SQLSMALLINT how)
{
    SQLHDBC dbc = db->GetDbcHandle();
    if (!dbc) return 0;
    SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, dbc, how);
    int ok = SQL_SUCCEEDED(rc);
    // Collected before the attribute call below, which would replace the diagnostics of
    // SQLEndTran.
    if (!ok) db->CollectDiagnostics(SQL_HANDLE_DBC, dbc);
    SQLSetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
    return ok;
}

int ZRK_SqlInterface::Commit()
{
    if (!m_inTransaction) return 0;
    // Cleared before the call, so whatever its result, a second Commit or Rollback returns 0
    // without reaching the driver.
    m_inTransaction = 0;
    return EndTransaction(this, SQL_COMMIT);
}

int ZRK_SqlInterface::Rollback()
{
    if (!m_inTransaction) return 0;
    m_inTransaction = 0;
    return EndTransaction(this, SQL_ROLLBACK);
}

// Compares plain character ranges, so the locale has no influence. "t1" and "_x" pass; "1t", an
// empty name and one of 129 characters fail. QuoteName depends on this: a name that passes holds
// no quote character and needs no escaping.
int ZRK_SqlInterface::IsValidName(const char* name)
{
    if (!name) return 0;
    size_t n = 0;
    for (const char* p = name; *p; ++p, ++n) {
        char c = *p;
        bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        bool digit = c >= '0' && c <= '9';
        if (!(letter || (digit && n > 0))) return 0;
    }
    return n >= 1 && n <= 128 ? 1 : 0;
}

int ZRK_SqlInterface::QuoteName(const char* name, char* out, uint32_t size) const
{
    if (!IsValidName(name)) return 0;
    char quote = m_serverType == ZRK_SQL_SERVER_MYSQL ? '`' : '"';
    return ZRK_Format(out, size, "%c%s%c", quote, name, quote);
}

// The name serves as a search pattern, in which '_' matches any character: "a_b" may also bring
// back "axb". Hence the comparison of each result, which ignores case. 0 can also mean that the
// catalogue call failed.
int ZRK_SqlInterface::IsTableExists(const char* name)
{
    std::vector<std::string> names;
    if (!IsValidName(name) || !WalkTables(name, &names)) return 0;
    for (const std::string& table : names)
        if (strcasecmp(table.c_str(), name) == 0) return 1;
    return 0;
}

// The caller's list is emptied first and must not be null. No matching table is a success with an
// empty list; after a failed fetch the list may hold the names read so far.
int ZRK_SqlInterface::WalkTables(const char* pattern, std::vector<std::string>* names)
{
    names->clear();
    if (!m_dbc) {
        m_lastError = "not connected";
        return 0;
    }
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &stmt))) {
        CollectDiagnostics(SQL_HANDLE_DBC, m_dbc);
        return 0;
    }
    // The catalogue function takes the pattern as data, not as SQL text.
    SQLRETURN rc = SQLTables(stmt, nullptr, 0, nullptr, 0, (SQLCHAR*)pattern, SQL_NTS, (SQLCHAR*)"TABLE", SQL_NTS);
    int ok = SQL_SUCCEEDED(rc);
    while (ok) {
        rc = SQLFetch(stmt);
        if (rc == SQL_NO_DATA) break;
        char table[260] = "";
        SQLLEN ind = 0;
        // Column 3 of the SQLTables result is the table name.
        ok = SQL_SUCCEEDED(rc) && SQL_SUCCEEDED(SQLGetData(stmt, 3, SQL_C_CHAR, table, sizeof table, &ind));
        if (ok && ind != SQL_NULL_DATA) names->push_back(table);
    }
    if (!ok) CollectDiagnostics(SQL_HANDLE_STMT, stmt);
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    return ok;
}

int ZRK_SqlInterface::ListTables(const char* prefix, std::vector<std::string>* names)
{
    if (!IsValidName(prefix)) {
        names->clear();
        m_lastError = "invalid table name";
        return 0;
    }
    // '_' is a wildcard of the pattern too: the exact prefix is checked here.
    std::vector<std::string> found;
    // For the prefix "log_" the pattern "log_%" also finds "logs1", which the comparison below
    // drops. That comparison respects case, unlike the one in IsTableExists.
    if (!WalkTables((std::string(prefix) + "%").c_str(), &found)) return 0;
    size_t length = strlen(prefix);
    names->clear();
    for (std::string& table : found)
        if (strncmp(table.c_str(), prefix, length) == 0) names->push_back(std::move(table));
    return 1;
}
