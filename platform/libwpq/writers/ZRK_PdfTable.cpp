/*
 * Draws a table downwards from the document's cursor, one finished row at a time. Header calls
 * gather widths and titles, and CloseHeader turns them into final column widths, draws the caption
 * and draws the header row. Cells are then buffered between OpenRow and CloseRow, and CloseRow
 * draws them once it knows which page the row falls on. The flags headerClosed and rowOpen enforce
 * this order: a call made out of turn returns 0 and draws nothing. All of this state sits behind a
 * shared pointer, so copies of a table continue the same drawing.
 */
#include "writers/ZRK_PdfTable.h"

#include "ZRK_PdfCanvas.h"
#include "ZRK_String.h"
#include "writers/ZRK_PdfDocument.h"

#include <cstdio>
#include <string>
#include <vector>

// What a table keeps while it is drawn.
struct ZRK_PdfTableState {
    // One buffered cell. Kinds 0 and 1 use text; kind 2 uses color and percent and makes its own
    // text when drawn.
    struct Cell {
        int kind; // 0 left text, 1 right text, 2 progress
        std::string text;
        uint32_t color;
        double percent;
    };
    float rowHeight = 18;
    std::vector<std::string> titles;
    // Final widths in points, worked out by CloseHeader; m_columns keeps the widths as requested,
    // with 0 for a flexible column.
    std::vector<float> columnWidths;
    std::vector<Cell> row;
    int headerClosed = 0;
    int rowOpen = 0;
    uint32_t rowCount = 0;
    // The page that last received a header row. It is compared with the current page and not
    // dereferenced.
    void* lastPage = nullptr;
};

ZRK_PdfTable::ZRK_PdfTable(ZRK_PdfDocument* document, const char* title, int flag) : m_document(document), m_flag(flag)
{
    ZRK_SetText(m_text, title);
    m_state = std::make_shared<ZRK_PdfTableState>();
}

int ZRK_PdfTable::OpenHeader(uint32_t rowHeight)
{
    if (!m_document || !m_document->GetCanvas() || !m_state) return 0;
    ZRK_PdfTableState& st = *m_state;
    // Keeps the row height between 10 and 60 points, so 0 becomes 10. Text sizes, bars and space
    // checks all derive from it.
    st.rowHeight = rowHeight < 10 ? 10 : rowHeight > 60 ? 60 : float(rowHeight);
    m_columns.Clear();
    st.titles.clear();
    st.headerClosed = 0;
    return 1;
}

int ZRK_PdfTable::AddColumn(uint32_t width, const char* title)
{
    if (!m_document || !m_document->GetCanvas() || !m_state) return 0;
    ZRK_PdfTableState& st = *m_state;
    if (st.headerClosed) return 0;
    // The title is stored after the list has taken the width, which keeps both the same length;
    // DrawHeaderRow looks titles up by column index.
    if (!m_columns.AddItemToTail(width)) return 0;
    st.titles.push_back(title ? title : "");
    return 1;
}

int ZRK_PdfTable::CloseHeader()
{
    if (!m_document || !m_document->GetCanvas() || !m_state) return 0;
    ZRK_PdfCanvas* canvas = m_document->GetCanvas();
    ZRK_PdfTableState& st = *m_state;
    if (m_columns.Count() == 0) return 0;
    float total = canvas->GetRight() - canvas->GetLeft();
    float fixed = 0;
    uint32_t flexible = 0;
    for (auto* item = m_columns.GetHead(); item; item = item->GetNext()) {
        uint32_t w = item->GetValue();
        fixed += float(w);
        if (w == 0) ++flexible;
    }
    // Shares the room left by the fixed columns among those of width 0. With 500 points in total
    // and widths 100, 0 and 120, the flexible column gets 280; two flexible ones would get 140
    // each. If nothing is left, each gets 40. The inner test avoids dividing by zero when no
    // column is flexible.
    float rest = total > fixed ? (total - fixed) / float(flexible ? flexible : 1) : 40;
    st.columnWidths.clear();
    for (auto* item = m_columns.GetHead(); item; item = item->GetNext())
        st.columnWidths.push_back(item->GetValue() ? float(item->GetValue()) : rest);
    // The caption: a main table's (flag not 0) large, a section table's smaller.
    const float captionSize = m_flag ? 12 : 10;
    // Counts two row heights, the header and one data row, so that a header is not left alone at
    // the foot of a page. The 8 points beside the caption size are the 2 and the 6 taken off when
    // it is drawn.
    float need = float(m_marginTop) + (m_text[0] ? captionSize + 8 : 0) + 2 * st.rowHeight;
    if (!m_document->EnsureSpace(need)) return 0;
    canvas->SetCursorY(canvas->GetCursorY() - float(m_marginTop));
    if (m_text[0]) {
        float y = canvas->GetCursorY() - captionSize - 2;
        canvas->DrawText(canvas->GetLeft(), y, canvas->GetCaptionFont(), captionSize, m_text, total);
        canvas->SetCursorY(y - 6);
    }
    // Set after the space check, so a header that found no room leaves OpenRow refusing rows.
    st.headerClosed = 1;
    return DrawHeaderRow();
}

// Draws the titles just below the cursor and moves the cursor to the lower edge of the band.
// CloseHeader calls it for the first header, CloseRow for each repeat on a new page.
int ZRK_PdfTable::DrawHeaderRow()
{
    if (!m_document || !m_document->GetCanvas() || !m_state) return 0;
    ZRK_PdfCanvas* canvas = m_document->GetCanvas();
    ZRK_PdfTableState& st = *m_state;
    // Heights grow upwards on the canvas, so subtracting the row height gives the row's lower
    // edge.
    float y = canvas->GetCursorY() - st.rowHeight;
    float x = canvas->GetLeft();
    canvas->FillRect(x, y, canvas->GetRight() - x, st.rowHeight, 0.23f, 0.37f, 0.56f);
    float size = HeaderTextSize(st.rowHeight);
    for (size_t i = 0; i < st.columnWidths.size(); ++i) {
        // White on the band, then back to black for the data.
        canvas->SetTextColor(1, 1, 1);
        canvas->DrawText(x + 3, y + st.rowHeight * 0.3f, canvas->GetHeaderFont(), size, st.titles[i].c_str(),
                         st.columnWidths[i] - 6);
        x += st.columnWidths[i];
    }
    canvas->SetTextColor(0, 0, 0);
    canvas->SetCursorY(y);
    // Without this, CloseRow would take the page for a new one and repeat the header before the
    // next row.
    st.lastPage = canvas->GetCurrentPage();
    return 1;
}

int ZRK_PdfTable::OpenRow()
{
    if (!m_document || !m_document->GetCanvas() || !m_state) return 0;
    ZRK_PdfTableState& st = *m_state;
    // Refusing a second open protects the cells already gathered, which the clear below would
    // drop.
    if (!st.headerClosed || st.rowOpen) return 0;
    st.row.clear();
    st.rowOpen = 1;
    return 1;
}

int ZRK_PdfTable::AddDataText(const char* text)
{
    if (!m_document || !m_document->GetCanvas() || !m_state) return 0;
    ZRK_PdfTableState& st = *m_state;
    if (!st.rowOpen) return 0;
    // A null text still takes up a cell, so the cells after it stay under their own titles.
    st.row.push_back({0, text ? text : "", 0, 0});
    return 1;
}

int ZRK_PdfTable::AddDataString(const char* text)
{
    if (!m_document || !m_document->GetCanvas() || !m_state) return 0;
    ZRK_PdfTableState& st = *m_state;
    if (!st.rowOpen) return 0;
    st.row.push_back({1, text ? text : "", 0, 0});
    return 1;
}

int ZRK_PdfTable::AddDataProgress(uint32_t color, double percent)
{
    if (!m_document || !m_document->GetCanvas() || !m_state) return 0;
    ZRK_PdfTableState& st = *m_state;
    if (!st.rowOpen) return 0;
    // Limits the value to 0 to 100, so the coloured bar stays within its grey track: 130 is drawn
    // and written as 100.
    st.row.push_back({2, "", color, percent < 0 ? 0 : percent > 100 ? 100 : percent});
    return 1;
}

int ZRK_PdfTable::CloseRow()
{
    if (!m_document || !m_document->GetCanvas() || !m_state) return 0;
    ZRK_PdfCanvas* canvas = m_document->GetCanvas();
    ZRK_PdfTableState& st = *m_state;
    if (!st.rowOpen) return 0;
    // Cleared before anything can fail, so that a row that could not be drawn does not block the
    // next OpenRow.
    st.rowOpen = 0;
    if (!m_document->EnsureSpace(st.rowHeight)) return 0;
    // EnsureSpace may have moved to another page; the header is then drawn first and the row goes
    // below it.
    if (canvas->GetCurrentPage() != st.lastPage && !DrawHeaderRow()) return 0;
    float y = canvas->GetCursorY() - st.rowHeight;
    float x = canvas->GetLeft();
    // The count goes up for drawn rows, and every second one, starting with the second, gets a
    // light band. The band must come before the cells, or it would cover them.
    if (st.rowCount++ % 2) canvas->FillRect(x, y, canvas->GetRight() - x, st.rowHeight, 0.94f, 0.96f, 0.97f);
    float size = DataTextSize(st.rowHeight);
    float base = y + st.rowHeight * 0.32f;
    // Stops at the shorter list: missing cells stay blank and surplus cells are not drawn.
    for (size_t i = 0; i < st.columnWidths.size() && i < st.row.size(); ++i) {
        const ZRK_PdfTableState::Cell& cell = st.row[i];
        float w = st.columnWidths[i];
        switch (cell.kind) {
        case 0: canvas->DrawText(x + 3, base, canvas->GetDefaultFont(), size, cell.text.c_str(), w - 6); break;
        case 1: canvas->DrawTextRight(x + w - 3, base, canvas->GetDefaultFont(), size, cell.text.c_str()); break;
        case 2: {
            float r, g, b;
            ZRK_PdfCanvas::PaletteColor(cell.color, &r, &g, &b);
            // Leaves 44 points for the paddings and the percentage text. In a column 144 wide the
            // track is 100 wide, and 25 percent fills 25 of it.
            float barWidth = w - 44;
            float barHeight = st.rowHeight * 0.45f;
            float barY = y + (st.rowHeight - barHeight) / 2;
            canvas->FillRect(x + 3, barY, barWidth, barHeight, 0.88f, 0.88f, 0.88f);
            canvas->FillRect(x + 3, barY, float(barWidth * cell.percent / 100.0), barHeight, r, g, b);
            char text[32];
            snprintf(text, sizeof text, "%.1f%%", cell.percent);
            canvas->DrawTextRight(x + w - 3, base, canvas->GetDefaultFont(), size, text);
            break;
        }
        }
        x += w;
    }
    canvas->SetCursorY(y);
    return canvas->GetLastError() == 0;
}

int ZRK_PdfTable::Close()
{
    if (!m_document || !m_document->GetCanvas() || !m_state) return 0;
    ZRK_PdfCanvas* canvas = m_document->GetCanvas();
    ZRK_PdfTableState& st = *m_state;
    // A row left open is drawn now, before the bottom margin moves the cursor.
    if (st.rowOpen) CloseRow();
    canvas->SetCursorY(canvas->GetCursorY() - float(m_marginBottom));
    return canvas->GetLastError() == 0;
}
