#pragma once
// A table drawn on a ZRK_PdfDocument: a caption, a header row of column
// titles and data rows, broken over pages (the header row is repeated on
// each new page). Columns have fixed widths in points; one column of width 0
// (the one with names) takes the room the others leave.
//
// Use: OpenHeader, AddColumn..., CloseHeader, then per row OpenRow, one
// AddData... per column, CloseRow; Close. The document must outlive the table.
#include "ZRK_List.h"
#include "ZRK_Object.h"

#include <cstdint>
#include <string>
#include <vector>

class ZRK_PdfDocument;

class ZRK_PdfTable : public ZRK_Object
{
  public:
    // flag non-zero draws the caption title above the table.
    ZRK_PdfTable(ZRK_PdfDocument* document, const char* title, int flag);
    ZRK_PdfTable(const ZRK_PdfTable&) = delete;
    ZRK_PdfTable& operator=(const ZRK_PdfTable&) = delete;

    // rowHeight: the height of every row in points (callers pass 18).
    int OpenHeader(uint32_t rowHeight);
    int AddColumn(uint32_t width, const char* title);
    int CloseHeader();
    int OpenRow();
    // Left-aligned text.
    int AddDataText(const char* text);
    // Right-aligned text (numbers, sizes).
    int AddDataString(const char* text);
    // A percentage bar with its value; color picks a palette colour.
    int AddDataProgress(uint32_t color, double percent);
    int CloseRow();
    int Close();

    uint32_t GetTableId() const { return m_tableId; }
    void SetTableId(uint32_t id) { m_tableId = id; }
    uint32_t GetMarginTop() const { return m_marginTop; }
    uint32_t GetMarginBottom() const { return m_marginBottom; }

  private:
    struct Cell {
        int kind; // 0 left text, 1 right text, 2 progress
        std::string text;
        uint32_t color;
        double percent;
    };
    int DrawHeaderRow();

    ZRK_PdfDocument* m_document;
    std::string m_title;
    int m_showTitle;
    uint32_t m_tableId = 0;
    uint32_t m_marginTop = 10;
    uint32_t m_marginBottom = 10;
    float m_rowHeight = 18;
    std::vector<uint32_t> m_widths;
    std::vector<float> m_columnWidths;
    std::vector<std::string> m_titles;
    std::vector<Cell> m_row;
    int m_headerClosed = 0;
    int m_rowOpen = 0;
    uint32_t m_rowCount = 0;
    void* m_lastPage = nullptr;
};
