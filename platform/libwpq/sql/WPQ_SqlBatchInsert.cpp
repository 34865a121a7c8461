/*
 * Collects rows value by value and writes them to one table many at a time. The caller gives each
 * row's values in column order through Text, Int and Real, closes the row with EndRow, and calls
 * Finish after the last one. On PostgreSQL the values are gathered as one array literal per
 * column; on other servers they are kept row by row and bound one by one to a multi-row VALUES
 * list. The first failure is remembered, and from then on EndRow, Flush and Finish return 0.
 */
#include "sql/WPQ_SqlBatchInsert.h"

#include "ZRK_SqlInterface.h"
#include "ZRK_SqlStatement.h"

#include <cinttypes>
#include <cstdio>

// db is used while the members are set up, so it must not be null. Zero columns or zero rows per
// batch count as 1, and the array form replaces the caller's batch size with its own.
WPQ_SqlBatchInsert::WPQ_SqlBatchInsert(ZRK_SqlInterface* db, const std::string& quotedTable, const std::string& columns,
                                       uint32_t columnCount, uint32_t rowsPerBatch)
    : m_db(db), m_table(quotedTable), m_columns(columns), m_columnCount(columnCount ? columnCount : 1),
      m_rowsPerBatch(rowsPerBatch ? rowsPerBatch : 1), m_arrays(db->GetServerType() == ZRK_SQL_SERVER_POSTGRESQL)
{
    if (m_arrays) {
        m_rowsPerBatch = kArrayRows;
        m_arrayColumns.resize(m_columnCount);
    } else {
        m_values.reserve(size_t(m_columnCount) * m_rowsPerBatch);
    }
}

// Writes nothing: rows still waiting are lost unless Finish was called before.
WPQ_SqlBatchInsert::~WPQ_SqlBatchInsert() = default;

// kind says which argument counts: 1 text, 2 integer, 3 real, 4 NULL.
void WPQ_SqlBatchInsert::Add(int kind, const char* text, int64_t integer, double real)
{
    if (!m_arrays) {
        m_values.push_back(Value{kind, kind == 1 ? text : std::string(), integer, real});
        ++m_next;
        return;
    }
    if (m_next >= m_columnCount) {
        ++m_next; // EndRow reports the wrong count
        return;
    }
    Column& column = m_arrayColumns[m_next++];
    // Every element adds at least one character, even an empty text as two quotes, so an empty
    // string here means the first row of the batch.
    if (!column.elements.empty()) column.elements += ',';
    // The first value that is not NULL settles the column's type, and it stays settled for later
    // batches.
    if (kind != 4 && !column.kind) column.kind = kind;
    char number[40];
    switch (kind) {
    case 1:
        // An element of an array literal: quoted, its quotes and backslashes escaped.
        column.elements += '"';
        for (const char* c = text; *c; ++c) {
            // The text a"b is written as "a\"b". Because of the quotes, a text that reads NULL
            // stays a text, while the bare word below is a real NULL.
            if (*c == '"' || *c == '\\') column.elements += '\\';
            column.elements += *c;
        }
        column.elements += '"';
        break;
    case 2:
        snprintf(number, sizeof number, "%" PRId64, integer);
        column.elements += number;
        break;
    case 3:
        // 17 significant digits are enough to get the same double back.
        snprintf(number, sizeof number, "%.17g", real);
        column.elements += number;
        break;
    default: column.elements += "NULL"; break;
    }
}

void WPQ_SqlBatchInsert::Text(const char* text)
{
    if (text)
        Add(1, text, 0, 0);
    else
        Add(4, nullptr, 0, 0);
}

void WPQ_SqlBatchInsert::Int(int64_t value)
{
    Add(2, nullptr, value, 0);
}

void WPQ_SqlBatchInsert::Real(double value)
{
    Add(3, nullptr, 0, value);
}

std::string WPQ_SqlBatchInsert::BuildSql(uint32_t rows) const
{
    std::string row = "(";
    for (uint32_t c = 0; c < m_columnCount; ++c)
        row += c ? ", ?" : "?";
    row += ")";
    std::string sql = "INSERT INTO " + m_table + " (" + m_columns + ") VALUES ";
    for (uint32_t r = 0; r < rows; ++r) {
        if (r) sql += ", ";
        sql += row;
    }
    return sql;
}

// With an integer and a text column the source is unnest(?::bigint[], ?::text[]). The row count
// does not appear in it, so one statement serves full and partial batches alike.
std::string WPQ_SqlBatchInsert::BuildArraySql() const
{
    std::string sql = "INSERT INTO " + m_table + " (" + m_columns + ") SELECT * FROM unnest(";
    for (uint32_t c = 0; c < m_columnCount; ++c) {
        int kind = m_arrayColumns[c].kind;
        sql += c ? ", " : "";
        sql += kind == 2 ? "?::bigint[]" : kind == 3 ? "?::float8[]" : "?::text[]";
    }
    return sql + ")";
}

int WPQ_SqlBatchInsert::EndRow()
{
    if (m_failed) return 0;
    // Catches rows with too few values as well as too many. A short row would otherwise shift
    // every later value into the wrong column.
    if (m_next != m_columnCount) {
        m_db->SetLastError("a row of a batch insert has the wrong number of values");
        m_failed = 1;
        return 0;
    }
    m_next = 0;
    if (++m_rows >= m_rowsPerBatch) return Flush();
    return 1;
}

int WPQ_SqlBatchInsert::Flush()
{
    // To be called between rows only: values of a row not yet closed are already in the buffers
    // but not in m_rows.
    if (m_failed) return 0;
    uint32_t rows = m_rows;
    if (rows == 0) return 1;
    if (!(m_arrays ? FlushArrays(rows) : FlushValues(rows))) {
        m_failed = 1;
        return 0;
    }
    m_written += rows;
    m_rows = 0;
    return 1;
}

int WPQ_SqlBatchInsert::FlushArrays(uint32_t rows)
{
    // A column whose values were all NULL so far binds as text; one kind
    // of statement per column kinds, made once.
    std::string kinds;
    for (const Column& column : m_arrayColumns)
        kinds += char('0' + column.kind);
    // An integer, a text and an all-NULL column give "210". A kind changes only once, from 0 to
    // its type, so the statement is rebuilt at most once per column after the first batch.
    if (!m_full || kinds != m_fullKinds) {
        m_full = std::make_unique<ZRK_SqlStatement>(m_db);
        m_fullKinds = kinds;
        if (!m_full->Prepare(BuildArraySql().c_str())) {
            m_full.reset();
            return 0;
        }
    }
    for (uint32_t c = 0; c < m_columnCount; ++c) {
        Column& column = m_arrayColumns[c];
        // The elements 1,NULL,3 become the literal {1,NULL,3}.
        column.elements.insert(column.elements.begin(), '{');
        column.elements += '}';
        if (!m_full->BindText(uint16_t(c + 1), column.elements)) return 0;
        column.elements.clear();
    }
    return m_full->Execute();
}

int WPQ_SqlBatchInsert::FlushValues(uint32_t rows)
{
    std::unique_ptr<ZRK_SqlStatement> tail;
    ZRK_SqlStatement* st = nullptr;
    // Full batches share one prepared statement, and a shorter one gets its own: 250 rows at 100
    // per batch run the kept statement twice and a 50-row one once.
    if (rows == m_rowsPerBatch) {
        if (!m_full) {
            m_full = std::make_unique<ZRK_SqlStatement>(m_db);
            if (!m_full->Prepare(BuildSql(rows).c_str())) {
                m_full.reset();
                return 0;
            }
        }
        st = m_full.get();
    } else {
        tail = std::make_unique<ZRK_SqlStatement>(m_db);
        if (!tail->Prepare(BuildSql(rows).c_str())) return 0;
        st = tail.get();
    }
    for (size_t i = 0; i < m_values.size(); ++i) {
        const Value& v = m_values[i];
        // Parameters count from 1 through all rows: with 3 columns, the second row starts at i =
        // 3, parameter 4. The number has 16 bits, so columns times rows must not exceed 65535.
        uint16_t n = uint16_t(i + 1);
        switch (v.kind) {
        case 1: st->BindText(n, v.text); break;
        case 2: st->BindI64(n, v.integer); break;
        case 3: st->BindDouble(n, v.real); break;
        default: st->BindText(n, nullptr); break;
        }
    }
    if (!st->Execute()) return 0;
    m_values.clear();
    return 1;
}

int WPQ_SqlBatchInsert::Finish()
{
    return Flush();
}
