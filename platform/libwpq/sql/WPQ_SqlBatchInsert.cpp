#include "sql/WPQ_SqlBatchInsert.h"

#include "ZRK_SqlInterface.h"
#include "ZRK_SqlStatement.h"

WPQ_SqlBatchInsert::WPQ_SqlBatchInsert(ZRK_SqlInterface* db, const std::string& quotedTable, const std::string& columns,
                                       uint32_t columnCount, uint32_t rowsPerBatch)
    : m_db(db), m_table(quotedTable), m_columns(columns), m_columnCount(columnCount),
      m_rowsPerBatch(rowsPerBatch ? rowsPerBatch : 1)
{
    m_values.reserve(size_t(m_columnCount) * m_rowsPerBatch);
}

WPQ_SqlBatchInsert::~WPQ_SqlBatchInsert() = default;

void WPQ_SqlBatchInsert::Text(const char* text)
{
    if (text)
        m_values.push_back(Value{1, text, 0, 0});
    else
        m_values.push_back(Value{4, std::string(), 0, 0});
}

void WPQ_SqlBatchInsert::Int(int64_t value)
{
    m_values.push_back(Value{2, std::string(), value, 0});
}

void WPQ_SqlBatchInsert::Real(double value)
{
    m_values.push_back(Value{3, std::string(), 0, value});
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

int WPQ_SqlBatchInsert::EndRow()
{
    if (m_failed) return 0;
    if (m_values.size() % m_columnCount != 0) {
        m_db->SetLastError("a row of a batch insert has the wrong number of values");
        m_failed = 1;
        return 0;
    }
    if (m_values.size() >= size_t(m_columnCount) * m_rowsPerBatch) return Flush();
    return 1;
}

int WPQ_SqlBatchInsert::Flush()
{
    if (m_failed) return 0;
    uint32_t rows = uint32_t(m_values.size() / m_columnCount);
    if (rows == 0) return 1;
    std::unique_ptr<ZRK_SqlStatement> tail;
    ZRK_SqlStatement* st = nullptr;
    if (rows == m_rowsPerBatch) {
        if (!m_full) {
            m_full = std::make_unique<ZRK_SqlStatement>(m_db);
            if (!m_full->Prepare(BuildSql(rows).c_str())) {
                m_failed = 1;
                return 0;
            }
        }
        st = m_full.get();
    } else {
        tail = std::make_unique<ZRK_SqlStatement>(m_db);
        if (!tail->Prepare(BuildSql(rows).c_str())) {
            m_failed = 1;
            return 0;
        }
        st = tail.get();
    }
    for (size_t i = 0; i < m_values.size(); ++i) {
        const Value& v = m_values[i];
        uint16_t n = uint16_t(i + 1);
        switch (v.kind) {
        case 1: st->BindText(n, v.text); break;
        case 2: st->BindI64(n, v.integer); break;
        case 3: st->BindDouble(n, v.real); break;
        default: st->BindText(n, nullptr); break;
        }
    }
    if (!st->Execute()) {
        m_failed = 1;
        return 0;
    }
    m_written += rows;
    m_values.clear();
    return 1;
}

int WPQ_SqlBatchInsert::Finish()
{
    return Flush();
}
