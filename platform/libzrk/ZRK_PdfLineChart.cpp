/*
 * Collects values, labels and legend pairs, and draws nothing until Close. Close then reserves
 * room on the document, settles the range of the Y axis, and draws the axes, the curve, the labels
 * and the legend from the cursor down. Bounds and legend width therefore have to be set before
 * Close, which also needs a document that is not null.
 */
#include "ZRK_PdfLineChart.h"

#include "ZRK_Field.h"
#include "ZRK_PdfDocument.h"
#include "ZRK_String.h"

#include <hpdf.h>

#include <algorithm>
#include <cstdio>

ZRK_PdfLineChart::ZRK_PdfLineChart(ZRK_PdfDocument* document, const char* title, uint32_t height)
    : m_document(document), m_title(title ? title : ""), m_height(height ? height : 160)
{
    m_valid = document ? 1 : 0;
}

void ZRK_PdfLineChart::SetYLabelsSuffix(const char* text)
{
    ZRK_SetText(m_yLabelsSuffix, text);
}

int ZRK_PdfLineChart::AddLegendField(const char* name, const char* text)
{
    return m_legend.AddField(name ? name : "", text ? text : "", 0);
}

int ZRK_PdfLineChart::AddValue(double value, const char* label)
{
    m_values.push_back(value);
    // Both vectors grow together, since Close uses one index for a value and its label.
    m_labels.push_back(label ? label : "");
    return 1;
}

int ZRK_PdfLineChart::Close()
{
    ZRK_PdfDocument* doc = m_document;
    float height = float(m_height);
    // The extra 40 points hold the title (22) and the labels under the axis (12). The cursor is
    // read only afterwards, as making room may change it.
    if (!doc->EnsureSpace(height + float(m_marginTop + m_marginBottom) + 40)) return 0;
    float top = doc->GetCursorY() - float(m_marginTop);
    if (!m_title.empty()) {
        doc->DrawText(doc->GetLeft(), top - 14, doc->GetCaptionFont(), 12, m_title.c_str());
        top -= 22;
    }
    double lo = m_minSet ? m_minValue : 0, hi = m_maxSet ? m_maxValue : 0;
    if (!m_minSet && !m_values.empty()) lo = *std::min_element(m_values.begin(), m_values.end());
    if (!m_maxSet && !m_values.empty()) hi = *std::max_element(m_values.begin(), m_values.end());
    // Keeps hi - lo above zero for the divisions below: if all values are 7 the axis runs from 7
    // to 8, and without values or bounds from 0 to 1.
    if (hi <= lo) hi = lo + 1;
    float left = doc->GetLeft() + 50;
    float right = doc->GetRight() - float(m_legendWidth);
    float bottom = top - height;
    HPDF_Page page = doc->GetPageHandle();
    HPDF_Page_SetLineWidth(page, 0.5f);
    HPDF_Page_MoveTo(page, left, top);
    HPDF_Page_LineTo(page, left, bottom);
    HPDF_Page_LineTo(page, right, bottom);
    HPDF_Page_Stroke(page);
    // Five labels at quarters of the range: 0 to 200 gives 0, 50, 100, 150 and 200. The
    // multiplication comes first and is floating point, so i / 4 is never an integer division.
    for (int i = 0; i <= 4; ++i) {
        double v = lo + (hi - lo) * i / 4;
        char text[320];
        snprintf(text, sizeof text, "%.4g%s", v, m_yLabelsSuffix);
        doc->DrawTextRight(left - 4, bottom + height * float(i) / 4 - 3, doc->GetDefaultFont(), 7, text);
    }
    size_t n = m_values.size();
    if (n) {
        float step = n > 1 ? (right - left - 10) / float(n - 1) : 0;
        // Colour and width are set before the first MoveTo, because libharu refuses such changes
        // once a path has begun.
        HPDF_Page_SetRGBStroke(page, 0.29f, 0.50f, 0.76f);
        HPDF_Page_SetLineWidth(page, 1.5f);
        for (size_t i = 0; i < n; ++i) {
            float x = left + 5 + step * float(i);
            float y = bottom + float((m_values[i] - lo) / (hi - lo)) * height;
            // Values outside bounds set by the caller are drawn on the edge of the plot.
            y = std::clamp(y, bottom, top);
            if (i == 0)
                HPDF_Page_MoveTo(page, x, y);
            else
                HPDF_Page_LineTo(page, x, y);
        }
        HPDF_Page_Stroke(page);
        HPDF_Page_SetRGBStroke(page, 0, 0, 0);
        // Shows at most eight labels: 7 values label every point, 20 values every third one.
        size_t every = n / 8 + 1;
        for (size_t i = 0; i < n; i += every)
            doc->DrawText(left + 5 + step * float(i) - 10, bottom - 12, doc->GetDefaultFont(), 7, m_labels[i].c_str(),
                          60);
    }
    float ly = top - 10;
    for (uint32_t i = 0; i < m_legend.GetFieldCount(); ++i) {
        ZRK_Field* field = nullptr;
        if (!m_legend.GetFieldByIndex(i, &field)) continue;
        std::string line =
            std::string(field->GetName() ? field->GetName() : "") + ": " + (field->GetValue() ? field->GetValue() : "");
        doc->DrawText(right + 8, ly, doc->GetDefaultFont(), 8, line.c_str(), float(m_legendWidth) - 10);
        ly -= 12;
    }
    // The next block starts below the X labels, which sit 12 points under the axis.
    doc->SetCursorY(bottom - 20 - float(m_marginBottom));
    return doc->GetLastError() == 0;
}
