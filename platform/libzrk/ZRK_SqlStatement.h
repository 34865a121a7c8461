#pragma once
// A prepared ODBC statement with bound values and column reads.
//
// Every outside value goes in through Bind*: the statement text is fixed by
// the caller and never holds one. Parameters are numbered from 1, columns from
// 1. Values bound stay in the statement, so a prepared statement is executed
// again and again with new values (one Bind* per parameter before Execute).
// Failures leave their diagnostics in the connection's GetLastError.
#include <cstdint>
#include <string>
#include <vector>

class ZRK_SqlInterface;

class ZRK_SqlStatement
{
  public:
    explicit ZRK_SqlStatement(ZRK_SqlInterface* db);
    ~ZRK_SqlStatement();
    ZRK_SqlStatement(const ZRK_SqlStatement&) = delete;
    ZRK_SqlStatement& operator=(const ZRK_SqlStatement&) = delete;

    int Prepare(const char* sql);
    // A null text binds SQL NULL.
    int BindText(uint16_t index, const char* text);
    int BindText(uint16_t index, const std::string& text) { return BindText(index, text.c_str()); }
    int BindU32(uint16_t index, uint32_t value) { return BindI64(index, int64_t(value)); }
    // 64-bit values travel as BIGINT; those above 2^63 keep their bits.
    int BindU64(uint16_t index, uint64_t value) { return BindI64(index, int64_t(value)); }
    int BindI64(uint16_t index, int64_t value);
    int BindDouble(uint16_t index, double value);
    // Runs the prepared statement; a previous result set is closed first.
    int Execute();
    // Prepare and Execute in one.
    int ExecuteSql(const char* sql);
    // Runs a statement without values unprepared (its rows are fetched as
    // after Execute): for a query that may fail, such as one of a table that
    // is not there yet, since psqlodbc keeps memory of a prepared statement
    // whose table is missing.
    int ExecuteDirect(const char* sql);

    // 1 for a row, 0 at the end or on failure (HasFailed tells them apart).
    int Fetch();
    int HasFailed() const { return m_failed; }
    // Column reads of the current row; 0 on failure. isNull (may be null) says
    // whether the column was NULL (the value is then empty or 0).
    int GetText(uint16_t column, std::string& out, int* isNull = nullptr);
    int GetI64(uint16_t column, int64_t* value, int* isNull = nullptr);
    int GetU64(uint16_t column, uint64_t* value);
    int GetU32(uint16_t column, uint32_t* value);
    int GetDouble(uint16_t column, double* value);
    // Rows changed by the last INSERT, UPDATE or DELETE.
    int64_t GetRowCount();

  private:
    struct Param {
        int kind = 0; // 0 unset, 1 text, 2 integer, 3 double, 4 null
        std::string text;
        int64_t integer = 0;
        double real = 0;
        long indicator = 0;
    };
    int Fail(const char* operation);
    Param* ParamAt(uint16_t index);

    ZRK_SqlInterface* m_db;
    void* m_stmt = nullptr;
    std::vector<Param> m_params;
    int m_failed = 0;
    int m_cursorOpen = 0;
};
