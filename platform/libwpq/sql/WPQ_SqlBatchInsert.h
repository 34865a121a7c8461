#pragma once
// Inserts many rows into one table with multi-row INSERT statements of bound
// values: one round trip per batch instead of one per row, which is what
// makes a save of a large report fast on a server reached over the network.
//
// Use: Begin a row, Bind every column in order, EndRow; Finish writes what is
// left. Any failure is sticky: the first one ends the insert with 0.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ZRK_SqlInterface;
class ZRK_SqlStatement;

class WPQ_SqlBatchInsert
{
  public:
    // quotedTable and columns ("a, b, c") are fixed texts of the caller.
    WPQ_SqlBatchInsert(ZRK_SqlInterface* db, const std::string& quotedTable, const std::string& columns,
                       uint32_t columnCount, uint32_t rowsPerBatch);
    ~WPQ_SqlBatchInsert();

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
    int Flush();
    std::string BuildSql(uint32_t rows) const;

    ZRK_SqlInterface* m_db;
    std::string m_table;
    std::string m_columns;
    uint32_t m_columnCount;
    uint32_t m_rowsPerBatch;
    std::vector<Value> m_values;
    std::unique_ptr<ZRK_SqlStatement> m_full;
    uint64_t m_written = 0;
    int m_failed = 0;
};
