/*
 * Keeps the data of a pie chart: its texts are copied through ZRK_SetText, while the document is
 * held as a plain pointer.
 */
#include "ZRK_PdfPieChart.h"

#include "ZRK_String.h"

ZRK_PdfPieChart::ZRK_PdfPieChart(ZRK_PdfDocument* document, const char* title, uint32_t width, uint32_t height,
                                 uint32_t maxLegendItems)
    : m_document(document), m_width(width), m_height(height), m_maxLegendItems(maxLegendItems)
{
    ZRK_SetText(m_text, title);
}

void ZRK_PdfPieChart::SetValueLabel(const char* text)
{
    ZRK_SetText(m_valueLabel, text);
}
