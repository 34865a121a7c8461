/*
 * Collects values, labels and legend entries, then draws them in one go when Close is called.
 * Close reserves the space first, adding a page if needed, and works downwards from the cursor:
 * title, plot area, X labels, with the legend to the right. It leaves the cursor below the chart
 * for whatever is drawn next.
 */
#include "writers/ZRK_PdfLineChart.h"

#include "ZRK_Field.h"
#include "ZRK_PdfCanvas.h"
#include "ZRK_String.h"
#include "writers/ZRK_PdfDocument.h"

#include <algorithm>
#include <cstdio>

ZRK_PdfLineChart::ZRK_PdfLineChart(ZRK_PdfDocument* document, const char* title, uint32_t height)
    : m_document(document), m_height(height)
{
    ZRK_SetText(m_text, title);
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
    if (!m_values.AddItemToTail(value)) return 0;
    // Added only after the value was accepted, so label i belongs to value i.
    m_labels.push_back(label ? label : "");
    return 1;
}

int ZRK_PdfLineChart::Close()
{
    if (!m_document || !m_document->GetCanvas()) return 0;
    ZRK_PdfCanvas* doc = m_document->GetCanvas();
    std::vector<double> values;
    for (auto* item = m_values.GetHead(); item; item = item->GetNext())
        values.push_back(item->GetValue());
    bool autoRange = m_minValue == 0 && m_maxValue == 0;
    float height = float(m_height ? m_height : 160);
    uint32_t legendWidth = m_legendWidth ? m_legendWidth : 120;
    if (!m_document->EnsureSpace(height + float(m_marginTop + m_marginBottom) + 40)) return 0;
    float top = doc->GetCursorY() - float(m_marginTop);
    if (m_text[0]) {
        doc->DrawText(doc->GetLeft(), top - 14, doc->GetCaptionFont(), 12, m_text);
        top -= 22;
    }
    double lo = m_minValue, hi = m_maxValue;
    if (autoRange && !values.empty()) {
        lo = *std::min_element(values.begin(), values.end());
        hi = *std::max_element(values.begin(), values.end());
    }
    // An empty or reversed range would make the scaling divide by zero or turn over; equal values
    // of 5 give the range 5 to 6.
    if (hi <= lo) hi = lo + 1;
    float left = doc->GetLeft() + 50;
    float right = doc->GetRight() - float(legendWidth);
    float bottom = top - height;
    const float axes[] = {left, top, left, bottom, right, bottom};
    doc->StrokePolyline(axes, 3, 0.5f, 0, 0, 0);
    for (int i = 0; i <= 4; ++i) {
        // Five labels at even steps: a range of 0 to 100 gives 0, 25, 50, 75 and 100.
        double v = lo + (hi - lo) * i / 4;
        char text[320];
        snprintf(text, sizeof text, "%.4g%s", v, m_yLabelsSuffix);
        doc->DrawTextRight(left - 4, bottom + height * float(i) / 4 - 3, doc->GetDefaultFont(), 7, text);
    }
    size_t n = values.size();
    if (n) {
        // The points keep 5 units clear of both ends of the axis. A single value has no step,
        // which avoids dividing by n - 1 = 0.
        float step = n > 1 ? (right - left - 10) / float(n - 1) : 0;
        std::vector<float> points;
        for (size_t i = 0; i < n; ++i) {
            float y = bottom + float((values[i] - lo) / (hi - lo)) * height;
            points.push_back(left + 5 + step * float(i));
            // With a fixed range, values outside it are drawn on the edge of the plot.
            points.push_back(std::clamp(y, bottom, top));
        }
        doc->StrokePolyline(points.data(), n, 1.5f, 0.29f, 0.50f, 0.76f);
        // Thins the X labels to at most eight: 20 values give every third label, seven in all.
        size_t every = n / 8 + 1;
        for (size_t i = 0; i < n; i += every)
            doc->DrawText(left + 5 + step * float(i) - 10, bottom - 12, doc->GetDefaultFont(), 7,
                          i < m_labels.size() ? m_labels[i].c_str() : "", 60);
    }
    float ly = top - 10;
    for (uint32_t i = 0; i < m_legend.GetFieldCount(); ++i) {
        ZRK_Field* field = nullptr;
        if (!m_legend.GetFieldByIndex(i, &field)) continue;
        // A legend name that ends in ':' ("Minimum:") brings its own colon.
        std::string name = field->GetName() ? field->GetName() : "";
        std::string line =
            name + (!name.empty() && name.back() == ':' ? " " : ": ") + (field->GetValue() ? field->GetValue() : "");
        doc->DrawText(right + 8, ly, doc->GetDefaultFont(), 8, line.c_str(), float(legendWidth) - 10);
        ly -= 12;
    }
    doc->SetCursorY(bottom - 20 - float(m_marginBottom));
    return doc->GetLastError() == 0;
}
