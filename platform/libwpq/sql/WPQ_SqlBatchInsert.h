#pragma once
// Inserts many rows into one table in batches of bound values: one round
// trip per batch instead of one per row, which is what makes a save of a
// large report fast on a server reached over the network.
//
// Two forms, by server. PostgreSQL: each column of a batch is one bound
// array and the statement inserts their rows (INSERT ... SELECT * FROM
// unnest(...)), so that the server reads the values as COPY does instead of
// planning one expression per value, and one prepared statement serves every
// batch. Other servers: multi-row INSERT ... VALUES (?, ...), (?, ...).
//
// Use: Bind every column of a row in order (Text, Int, Real), EndRow; Finish
// writes what is left. Any failure is sticky: the first one ends the insert
// with 0.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ZRK_SqlInterface;
class ZRK_SqlStatement;

class WPQ_SqlBatchInsert
{
  public:
    // quotedTable and columns ("a, b, c") are fixed texts of the caller;
    // rowsPerBatch is the batch of the VALUES form (the array form takes
    // kArrayRows).
    WPQ_SqlBatchInsert(ZRK_SqlInterface* db, const std::string& quotedTable, const std::string& columns,
                       uint32_t columnCount, uint32_t rowsPerBatch);
    ~WPQ_SqlBatchInsert();

    enum : uint32_t { kArrayRows = 2000 };

    void Text(const char* text); // null binds NULL
    void Text(const std::string& text) { Text(text.c_str()); }
    void Int(int64_t value);
    void Real(double value);
    // Ends a row; writes a full batch. 0 after a failure.
    int EndRow();
    // Writes the rows not yet written. 0 after a failure.
    int Finish();
    uint64_t GetRowsWritten() const { return m_written; }

  private:
    struct Value {
        int kind; // 1 text, 2 integer, 3 double, 4 null
        std::string text;
        int64_t integer;
        double real;
    };
    // One column of the array form: its elements so far, and its kind (that
    // of its first value that is not NULL; 0 while there is none).
    struct Column {
        std::string elements;
        int kind = 0;
    };
    void Add(int kind, const char* text, int64_t integer, double real);
    int Flush();
    int FlushValues(uint32_t rows);
    int FlushArrays(uint32_t rows);
    std::string BuildSql(uint32_t rows) const;
    std::string BuildArraySql() const;

    ZRK_SqlInterface* m_db;
    std::string m_table;
    std::string m_columns;
    uint32_t m_columnCount;
    uint32_t m_rowsPerBatch;
    bool m_arrays;
    std::vector<Value> m_values; // the VALUES form
    std::vector<Column> m_arrayColumns;
    uint32_t m_next = 0; // the column the next value goes to
    uint32_t m_rows = 0; // rows of the batch
    std::unique_ptr<ZRK_SqlStatement> m_full;
    std::string m_fullKinds; // the array form's column kinds m_full was made for
    uint64_t m_written = 0;
    int m_failed = 0;
};
