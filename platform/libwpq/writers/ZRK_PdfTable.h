#pragma once
// A table drawn on a PDF document: its id, margins, title text, columns and
// rows. The drawing operations draw through the document's canvas: a caption,
// a header row of column titles and data rows, broken over pages (the header
// row repeats on each new page); one column of width 0 takes the room the
// others leave. Use: OpenHeader, AddColumn..., CloseHeader, then per row
// OpenRow, one AddData... per column, CloseRow; Close. Every operation but
// the constructor gives 1 or 0.
// Copies take every field; list copies hold the same row pointers and the
// drawing state is shared.
#include "ZRK_List.h"
#include "ZRK_Object.h"

#include <cstdint>
#include <memory>

class ZRK_PdfDocument;
struct tagZRK_PDF_TABLE_DATA;
struct ZRK_PdfTableState;

class ZRK_PdfTable : public ZRK_Object
{
  public:
    enum : uint32_t { kTextSize = 4096 };

    // document is not owned; title is cut to 4095 bytes and drawn as the
    // table's caption when not empty (flag not 0: a main table's larger
    // caption; 0: a section table's).
    ZRK_PdfTable(ZRK_PdfDocument* document = nullptr, const char* title = nullptr, int flag = 0);
    ZRK_PdfTable(const ZRK_PdfTable&) = default;
    ZRK_PdfTable& operator=(const ZRK_PdfTable&) = default;

    ZRK_PdfDocument* GetDocument() const { return m_document; }
    uint32_t GetTableId() const { return m_tableId; }
    void SetTableId(uint32_t id) { m_tableId = id; }
    uint32_t GetMarginTop() const { return m_marginTop; }
    void SetMarginTop(uint32_t value) { m_marginTop = value; }
    uint32_t GetMarginBottom() const { return m_marginBottom; }
    void SetMarginBottom(uint32_t value) { m_marginBottom = value; }
    const char* GetText() const { return m_text; }
    int GetFlag() const { return m_flag; }
    // Column widths in order (0: the one column that takes the rest).
    ZRK_List<uint32_t>* GetColumns() { return &m_columns; }
    ZRK_List<tagZRK_PDF_TABLE_DATA*>* GetData() { return &m_data; }

    // rowHeight: the height of every row in points (callers pass 18).
    int OpenHeader(uint32_t rowHeight);
    // The text sizes (points) of the header row's titles and of the data
    // rows' cells at a row height: what a caller measures texts at to size
    // its columns.
    static float HeaderTextSize(float rowHeight) { return rowHeight * 0.5f; }
    static float DataTextSize(float rowHeight) { return rowHeight * 0.45f; }
    int AddColumn(uint32_t width, const char* title);
    int CloseHeader();
    int OpenRow();
    // Left-aligned text.
    int AddDataText(const char* text);
    // Right-aligned text (numbers, sizes).
    int AddDataString(const char* text);
    // A bar of percent (0 to 100) in a palette colour, with its value.
    int AddDataProgress(uint32_t color, double percent);
    int CloseRow();
    int Close();

  private:
    int DrawHeaderRow();
    std::shared_ptr<ZRK_PdfTableState> m_state;
    ZRK_PdfDocument* m_document;
    uint32_t m_tableId = 0;
    uint32_t m_marginTop = 0;
    uint32_t m_marginBottom = 0;
    int m_flag;
    char m_text[kTextSize] = "";
    ZRK_List<uint32_t> m_columns;
    ZRK_List<tagZRK_PDF_TABLE_DATA*> m_data;
};
