#pragma once
// A table drawn on a PDF document: its id, margins, title text, columns and
// rows. Data part only; the drawing operations belong to the PDF drawing layer.
// Copies take every field; list copies hold the same row pointers.
#include "ZRK_List.h"
#include "ZRK_Object.h"

#include <cstdint>

class ZRK_PdfDocument;
struct tagZRK_PDF_TABLE_DATA;

class ZRK_PdfTable : public ZRK_Object
{
  public:
    enum : uint32_t { kTextSize = 4096 };

    // document is not owned; title is cut to 4095 bytes.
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

  private:
    ZRK_PdfDocument* m_document;
    uint32_t m_tableId = 0;
    uint32_t m_marginTop = 0;
    uint32_t m_marginBottom = 0;
    int m_flag;
    char m_text[kTextSize] = "";
    ZRK_List<uint32_t> m_columns;
    ZRK_List<tagZRK_PDF_TABLE_DATA*> m_data;
};
