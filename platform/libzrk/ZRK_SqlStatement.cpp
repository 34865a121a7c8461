/*
 * Runs SQL through one ODBC statement handle and keeps the bound values on its own side until they
 * are needed. The order of calls is Prepare, one Bind* per parameter marker, Execute, then Fetch
 * until it returns 0, with column reads after each row. Bind* only records a value in m_params;
 * Execute hands them all to the driver. m_cursorOpen notes that a run may have left a result set,
 * which the next Prepare or run closes first.
 */
#include "ZRK_SqlStatement.h"

#include "ZRK_SqlInterface.h"

#include <sql.h>
#include <sqlext.h>

// Reports nothing itself: without a connection, or when the allocation fails, m_stmt stays null
// and the next Prepare or Execute fails instead.
ZRK_SqlStatement::ZRK_SqlStatement(ZRK_SqlInterface* db) : m_db(db)
{
    if (db && db->GetDbcHandle()) {
        SQLHSTMT stmt = SQL_NULL_HSTMT;
        if (SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, db->GetDbcHandle(), &stmt))) m_stmt = stmt;
    }
}

ZRK_SqlStatement::~ZRK_SqlStatement()
{
    if (m_stmt) SQLFreeHandle(SQL_HANDLE_STMT, m_stmt);
}

// Returns 0 so that a caller can fail and return in one step. It has to follow the failing ODBC
// call directly, because the next call on the handle discards its diagnostics.
int ZRK_SqlStatement::Fail(const char* operation)
{
    m_failed = 1;
    if (m_db) {
        if (m_stmt)
            m_db->CollectDiagnostics(SQL_HANDLE_STMT, m_stmt);
        else
            m_db->SetLastError("no statement handle (not connected)");
    }
    return 0;
}

int ZRK_SqlStatement::Prepare(const char* sql)
{
    m_failed = 0;
    if (!m_stmt || !sql) return Fail("Prepare");
    if (m_cursorOpen) SQLFreeStmt(m_stmt, SQL_CLOSE);
    m_cursorOpen = 0;
    // The driver may still hold pointers into m_params from the last Execute, so they are dropped
    // before the vector is cleared.
    SQLFreeStmt(m_stmt, SQL_RESET_PARAMS);
    m_params.clear();
    if (!SQL_SUCCEEDED(SQLPrepare(m_stmt, (SQLCHAR*)sql, SQL_NTS))) return Fail("Prepare");
    return 1;
}

ZRK_SqlStatement::Param* ZRK_SqlStatement::ParamAt(uint16_t index)
{
    // Grows the list on demand: binding 3 first creates entries 1 and 2 with kind 0, which Execute
    // refuses until they are bound too. The pointer returned holds only until the next growth.
    if (index == 0 || index > 1000) return nullptr;
    if (m_params.size() < index) m_params.resize(index);
    return &m_params[index - 1];
}

int ZRK_SqlStatement::BindText(uint16_t index, const char* text)
{
    Param* p = ParamAt(index);
    if (!p) return 0;
    if (!text) {
        p->kind = 4;
        return 1;
    }
    p->kind = 1;
    p->text.assign(text);
    return 1;
}

int ZRK_SqlStatement::BindI64(uint16_t index, int64_t value)
{
    Param* p = ParamAt(index);
    if (!p) return 0;
    p->kind = 2;
    p->integer = value;
    return 1;
}

int ZRK_SqlStatement::BindDouble(uint16_t index, double value)
{
    Param* p = ParamAt(index);
    if (!p) return 0;
    p->kind = 3;
    p->real = value;
    return 1;
}

int ZRK_SqlStatement::Execute()
{
    m_failed = 0;
    if (!m_stmt) return Fail("Execute");
    if (m_cursorOpen) SQLFreeStmt(m_stmt, SQL_CLOSE);
    m_cursorOpen = 0;
    // Binding is repeated on each run because the driver keeps addresses, and a Bind* since the
    // last run may have moved the entries or their text.
    for (size_t i = 0; i < m_params.size(); ++i) {
        Param& p = m_params[i];
        SQLUSMALLINT n = SQLUSMALLINT(i + 1);
        SQLRETURN rc = SQL_ERROR;
        switch (p.kind) {
        case 1:
            p.indicator = SQLLEN(p.text.size());
            rc = SQLBindParameter(m_stmt, n, SQL_PARAM_INPUT, SQL_C_CHAR,
                                  p.text.size() > 4000 ? SQL_LONGVARCHAR : SQL_VARCHAR,
                                  p.text.empty() ? 1 : p.text.size(), 0, (SQLPOINTER)p.text.data(),
                                  SQLLEN(p.text.size()), (SQLLEN*)&p.indicator);
            break;
        case 2:
            p.indicator = 0;
            rc = SQLBindParameter(m_stmt, n, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, &p.integer, 0,
                                  (SQLLEN*)&p.indicator);
            break;
        case 3:
            p.indicator = 0;
            rc = SQLBindParameter(m_stmt, n, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, &p.real, 0,
                                  (SQLLEN*)&p.indicator);
            break;
        case 4:
            p.indicator = SQL_NULL_DATA;
            rc = SQLBindParameter(m_stmt, n, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 1, 0, nullptr, 0,
                                  (SQLLEN*)&p.indicator);
            break;
        default:
            if (m_db) m_db->SetLastError("a statement parameter was not bound");
            m_failed = 1;
            return 0;
        }
        if (!SQL_SUCCEEDED(rc)) return Fail("Bind");
    }
    SQLRETURN rc = SQLExecute(m_stmt);
    // SQL_NO_DATA is what an UPDATE or DELETE that matched no row returns, so it counts as
    // success.
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) return Fail("Execute");
    m_cursorOpen = 1;
    return 1;
}

int ZRK_SqlStatement::ExecuteSql(const char* sql)
{
    // Prepare forgets earlier values, so this suits only statements without parameter markers.
    return Prepare(sql) && Execute();
}

int ZRK_SqlStatement::ExecuteDirect(const char* sql)
{
    m_failed = 0;
    if (!m_stmt || !sql) return Fail("Execute");
    if (m_cursorOpen) SQLFreeStmt(m_stmt, SQL_CLOSE);
    m_cursorOpen = 0;
    SQLFreeStmt(m_stmt, SQL_RESET_PARAMS);
    m_params.clear();
    SQLRETURN rc = SQLExecDirect(m_stmt, (SQLCHAR*)sql, SQL_NTS);
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) return Fail("Execute");
    m_cursorOpen = 1;
    return 1;
}

int ZRK_SqlStatement::Fetch()
{
    if (!m_stmt || !m_cursorOpen) return 0;
    SQLRETURN rc = SQLFetch(m_stmt);
    // The end of the rows leaves m_failed untouched, which is how HasFailed tells it from an
    // error.
    if (rc == SQL_NO_DATA) return 0;
    if (!SQL_SUCCEEDED(rc)) return Fail("Fetch");
    return 1;
}

int ZRK_SqlStatement::GetText(uint16_t column, std::string& out, int* isNull)
{
    out.clear();
    if (isNull) *isNull = 0;
    char chunk[4096];
    for (;;) {
        SQLLEN ind = 0;
        SQLRETURN rc = SQLGetData(m_stmt, column, SQL_C_CHAR, chunk, sizeof chunk, &ind);
        if (rc == SQL_NO_DATA) return 1;
        if (!SQL_SUCCEEDED(rc)) return Fail("GetData");
        if (ind == SQL_NULL_DATA) {
            if (isNull) *isNull = 1;
            return 1;
        }
        // A full chunk carries 4095 bytes and a terminator. A text of 5000 bytes reports 5000 at
        // first, so 4095 are taken; the second call reports the remaining 905 and returns
        // SQL_SUCCESS, which ends the loop.
        size_t got = (ind == SQL_NO_TOTAL || ind >= SQLLEN(sizeof chunk)) ? sizeof chunk - 1 : size_t(ind);
        out.append(chunk, got);
        if (rc == SQL_SUCCESS) return 1;
    }
}

int ZRK_SqlStatement::GetI64(uint16_t column, int64_t* value, int* isNull)
{
    SQLBIGINT v = 0;
    SQLLEN ind = 0;
    if (isNull) *isNull = 0;
    if (!SQL_SUCCEEDED(SQLGetData(m_stmt, column, SQL_C_SBIGINT, &v, 0, &ind))) return Fail("GetData");
    if (ind == SQL_NULL_DATA) {
        v = 0;
        if (isNull) *isNull = 1;
    }
    *value = v;
    return 1;
}

int ZRK_SqlStatement::GetU64(uint16_t column, uint64_t* value)
{
    int64_t v = 0;
    if (!GetI64(column, &v)) return 0;
    *value = uint64_t(v);
    return 1;
}

int ZRK_SqlStatement::GetU32(uint16_t column, uint32_t* value)
{
    int64_t v = 0;
    if (!GetI64(column, &v)) return 0;
    *value = uint32_t(v);
    return 1;
}

int ZRK_SqlStatement::GetDouble(uint16_t column, double* value)
{
    SQLDOUBLE v = 0;
    SQLLEN ind = 0;
    if (!SQL_SUCCEEDED(SQLGetData(m_stmt, column, SQL_C_DOUBLE, &v, 0, &ind))) return Fail("GetData");
    *value = ind == SQL_NULL_DATA ? 0 : v;
    return 1;
}

int64_t ZRK_SqlStatement::GetRowCount()
{
    SQLLEN n = 0;
    if (!m_stmt || !SQL_SUCCEEDED(SQLRowCount(m_stmt, &n))) return -1;
    return n;
}
