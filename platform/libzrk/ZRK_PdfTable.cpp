/*
 * Draws a table row by row at the document's cursor. The calls must follow an order: OpenHeader,
 * AddColumn for each column, CloseHeader, then OpenRow, the AddData methods and CloseRow for each
 * row, and Close at the end. Cells are only gathered in m_row until CloseRow draws them, and
 * m_lastPage tells CloseRow when a page change calls for the header row again.
 */
#include "ZRK_PdfTable.h"

#include "ZRK_PdfDocument.h"

#include <cstdio>

ZRK_PdfTable::ZRK_PdfTable(ZRK_PdfDocument* document, const char* title, int flag)
    : m_document(document), m_title(title ? title : ""), m_showTitle(flag)
{
    m_valid = document ? 1 : 0;
}

int ZRK_PdfTable::OpenHeader(uint32_t rowHeight)
{
    // Kept between 10 and 60 points; font sizes and baselines are fractions of this height.
    m_rowHeight = rowHeight < 10 ? 10 : rowHeight > 60 ? 60 : float(rowHeight);
    m_widths.clear();
    m_titles.clear();
    m_headerClosed = 0;
    return 1;
}

int ZRK_PdfTable::AddColumn(uint32_t width, const char* title)
{
    // Refused once the header is closed, so that m_titles stays as long as m_columnWidths, which
    // DrawHeaderRow walks with the same index.
    if (m_headerClosed) return 0;
    m_widths.push_back(width);
    m_titles.push_back(title ? title : "");
    return 1;
}

int ZRK_PdfTable::CloseHeader()
{
    if (m_widths.empty() || !m_document) return 0;
    float total = m_document->GetRight() - m_document->GetLeft();
    float fixed = 0;
    uint32_t flexible = 0;
    for (uint32_t w : m_widths) {
        fixed += float(w);
        if (w == 0) ++flexible;
    }
    // A width of 0 marks a column that shares what the fixed ones leave: with 515 points and
    // widths 100, 0, 0 and 115, each zero column gets 150. If nothing is left it gets 40. The
    // inner test avoids dividing by zero when no column is flexible.
    float rest = total > fixed ? (total - fixed) / float(flexible ? flexible : 1) : 40;
    m_columnWidths.clear();
    for (uint32_t w : m_widths)
        m_columnWidths.push_back(w ? float(w) : rest);
    // Two row heights, so that the header row is not left at the foot of a page without a data
    // row. The 20 points for the title match the 14 and 6 taken off the cursor below.
    float need = float(m_marginTop) + (m_showTitle ? 20 : 0) + 2 * m_rowHeight;
    if (!m_document->EnsureSpace(need)) return 0;
    m_document->SetCursorY(m_document->GetCursorY() - float(m_marginTop));
    if (m_showTitle && !m_title.empty()) {
        float y = m_document->GetCursorY() - 14;
        m_document->DrawText(m_document->GetLeft(), y, m_document->GetCaptionFont(), 12, m_title.c_str(), total);
        m_document->SetCursorY(y - 6);
    }
    m_headerClosed = 1;
    return DrawHeaderRow();
}

int ZRK_PdfTable::DrawHeaderRow()
{
    // The cursor is the top of the row and y its bottom edge, as PDF y grows upwards.
    float y = m_document->GetCursorY() - m_rowHeight;
    float x = m_document->GetLeft();
    m_document->FillRect(x, y, m_document->GetRight() - x, m_rowHeight, 0.23f, 0.37f, 0.56f);
    float size = m_rowHeight * 0.5f;
    for (size_t i = 0; i < m_columnWidths.size(); ++i) {
        // White on the band, then back to black for the data.
        m_document->SetTextColor(1, 1, 1);
        m_document->DrawText(x + 3, y + m_rowHeight * 0.3f, m_document->GetHeaderFont(), size, m_titles[i].c_str(),
                             m_columnWidths[i] - 6);
        x += m_columnWidths[i];
    }
    m_document->SetTextColor(0, 0, 0);
    m_document->SetCursorY(y);
    // Remembered so that CloseRow can tell whether the header has been drawn on the page in use.
    m_lastPage = m_document->GetCurrentPage();
    return 1;
}

int ZRK_PdfTable::OpenRow()
{
    if (!m_headerClosed || m_rowOpen) return 0;
    m_row.clear();
    m_rowOpen = 1;
    return 1;
}

int ZRK_PdfTable::AddDataText(const char* text)
{
    if (!m_rowOpen) return 0;
    m_row.push_back({0, text ? text : "", 0, 0});
    return 1;
}

int ZRK_PdfTable::AddDataString(const char* text)
{
    if (!m_rowOpen) return 0;
    m_row.push_back({1, text ? text : "", 0, 0});
    return 1;
}

int ZRK_PdfTable::AddDataProgress(uint32_t color, double percent)
{
    if (!m_rowOpen) return 0;
    // color is an index into the chart palette, not an RGB value. The limits of 0 and 100 keep the
    // filled part within its bar.
    m_row.push_back({2, "", color, percent < 0 ? 0 : percent > 100 ? 100 : percent});
    return 1;
}

int ZRK_PdfTable::CloseRow()
{
    if (!m_rowOpen) return 0;
    // Cleared before anything can fail, so a row that finds no space is dropped and OpenRow works
    // again.
    m_rowOpen = 0;
    if (!m_document->EnsureSpace(m_rowHeight)) return 0;
    if (m_document->GetCurrentPage() != m_lastPage && !DrawHeaderRow()) return 0;
    float y = m_document->GetCursorY() - m_rowHeight;
    float x = m_document->GetLeft();
    // Shades the second, fourth and further even rows; the count runs on across pages.
    if (m_rowCount++ % 2) m_document->FillRect(x, y, m_document->GetRight() - x, m_rowHeight, 0.94f, 0.96f, 0.97f);
    float size = m_rowHeight * 0.45f;
    float base = y + m_rowHeight * 0.32f;
    // Missing cells leave their columns blank, and cells beyond the last column are not drawn.
    for (size_t i = 0; i < m_columnWidths.size() && i < m_row.size(); ++i) {
        const Cell& cell = m_row[i];
        float w = m_columnWidths[i];
        switch (cell.kind) {
        case 0: m_document->DrawText(x + 3, base, m_document->GetDefaultFont(), size, cell.text.c_str(), w - 6); break;
        case 1:
            // No width is passed here, so unlike kind 0 this text is not given a limit to be cut
            // to.
            m_document->DrawTextRight(x + w - 3, base, m_document->GetDefaultFont(), size, cell.text.c_str());
            break;
        case 2: {
            float r, g, b;
            ZRK_PdfDocument::PaletteColor(cell.color, &r, &g, &b);
            // Leaves 3 points on the left and 41 on the right for the percentage: a column of 144
            // has a bar of 100 points, of which 25 percent fills 25.
            float barWidth = w - 44;
            float barHeight = m_rowHeight * 0.45f;
            float barY = y + (m_rowHeight - barHeight) / 2;
            m_document->FillRect(x + 3, barY, barWidth, barHeight, 0.88f, 0.88f, 0.88f);
            m_document->FillRect(x + 3, barY, float(barWidth * cell.percent / 100.0), barHeight, r, g, b);
            char text[32];
            snprintf(text, sizeof text, "%.1f%%", cell.percent);
            m_document->DrawTextRight(x + w - 3, base, m_document->GetDefaultFont(), size, text);
            break;
        }
        }
        x += w;
    }
    m_document->SetCursorY(y);
    return m_document->GetLastError() == 0;
}

int ZRK_PdfTable::Close()
{
    // A row still open is drawn first, so its cells are not lost.
    if (m_rowOpen) CloseRow();
    m_document->SetCursorY(m_document->GetCursorY() - float(m_marginBottom));
    return m_document->GetLastError() == 0;
}
