/*
 * Sets up a line chart, copying its title and label suffix but keeping only a pointer to the
 * document.
 */
#include "ZRK_PdfLineChart.h"

#include "ZRK_String.h"

ZRK_PdfLineChart::ZRK_PdfLineChart(ZRK_PdfDocument* document, const char* title, uint32_t height)
    : m_document(document), m_height(height)
{
    ZRK_SetText(m_text, title);
}

void ZRK_PdfLineChart::SetYLabelsSuffix(const char* text)
{
    ZRK_SetText(m_yLabelsSuffix, text);
}
