/*
 * Collects slices through AddValue and draws them all in Close: values past the legend limit are
 * merged, the circle is divided by each slice's share of the sum, and the legend is written to its
 * right. The slice index picks the colour in both the circle and the legend, which keeps the two
 * matched. Close needs a document that is not null.
 */
#include "ZRK_PdfPieChart.h"

#include "ZRK_PdfDocument.h"
#include "ZRK_String.h"

#include <hpdf.h>

#include <cmath>
#include <cstdio>

ZRK_PdfPieChart::ZRK_PdfPieChart(ZRK_PdfDocument* document, const char* title, uint32_t width, uint32_t height,
                                 uint32_t flags)
    : m_document(document), m_title(title ? title : ""), m_width(width ? width : 515), m_height(height ? height : 200),
      m_flags(flags)
{
    m_valid = document ? 1 : 0;
}

void ZRK_PdfPieChart::SetValueLabel(const char* text)
{
    ZRK_SetText(m_valueLabel, text);
}

int ZRK_PdfPieChart::AddValue(const char* label, double value, double percent)
{
    // Written as a negation so that NaN is refused along with negative values; zero is accepted.
    if (!(value >= 0)) return 0;
    m_values.push_back({label ? label : "", value, percent});
    return 1;
}

int ZRK_PdfPieChart::Close()
{
    ZRK_PdfDocument* doc = m_document;
    float height = float(m_height);
    if (!doc->EnsureSpace(height + float(m_marginTop + m_marginBottom) + 20)) return 0;
    float top = doc->GetCursorY() - float(m_marginTop);
    if (!m_title.empty()) {
        doc->DrawText(doc->GetLeft(), top - 14, doc->GetCaptionFont(), 12, m_title.c_str(), float(m_width));
        top -= 22;
    }
    std::vector<Value> slices;
    for (size_t i = 0; i < m_values.size(); ++i) {
        // With a limit of 3 and five values, the first two keep their own slices and the other
        // three are added up in "Others"; exactly three values all stay separate. Values are taken
        // in the order added, not by size. The limit must be at least 1, which SetMaxLegendItems
        // ensures, or back() would be called on an empty vector.
        if (slices.size() + 1 < m_maxLegendItems || m_values.size() <= m_maxLegendItems) {
            slices.push_back(m_values[i]);
        } else {
            if (slices.size() < m_maxLegendItems) slices.push_back({"Others", 0, 0});
            slices.back().value += m_values[i].value;
            slices.back().percent += m_values[i].percent;
        }
    }
    double sum = 0;
    for (const Value& v : slices)
        sum += v.value;
    float radius = height / 2 - 4;
    float cx = doc->GetLeft() + radius + 4;
    float cy = top - height / 2;
    HPDF_Page page = doc->GetPageHandle();
    double start = 0;
    for (size_t i = 0; i < slices.size() && sum > 0; ++i) {
        // Values 1 and 3 give sweeps of 90 and 270 degrees, the second starting at three o'clock.
        // The loop's test of sum keeps this division from being by zero.
        double sweep = 360.0 * slices[i].value / sum;
        // libharu draws arcs of a tiny sweep with broken numbers: such a
        // slice cannot be seen anyway.
        if (sweep < 0.5) {
            // The angle still advances, so the slices after it keep their true positions.
            start += sweep;
            continue;
        }
        float r, g, b;
        ZRK_PdfDocument::PaletteColor(uint32_t(i), &r, &g, &b);
        HPDF_Page_SetRGBFill(page, r, g, b);
        if (sweep >= 359.999) {
            HPDF_Page_Circle(page, cx, cy, radius);
        } else {
            // libharu measures arcs clockwise from twelve o'clock.
            double a = start * M_PI / 180.0;
            HPDF_Page_MoveTo(page, cx, cy);
            HPDF_Page_LineTo(page, float(cx + radius * std::sin(a)), float(cy + radius * std::cos(a)));
            HPDF_Page_Arc(page, cx, cy, radius, float(start), float(start + sweep));
            HPDF_Page_LineTo(page, cx, cy);
        }
        HPDF_Page_Fill(page);
        start += sweep;
    }
    HPDF_Page_SetRGBFill(page, 0, 0, 0);
    // With nothing to share out, a grey square outline marks where the circle would be.
    if (sum <= 0) doc->StrokeRect(cx - radius, cy - radius, 2 * radius, 2 * radius, 0.6f, 0.6f, 0.6f);
    float lx = cx + radius + 24;
    float ly = top - 12;
    for (size_t i = 0; i < slices.size(); ++i) {
        float r, g, b;
        ZRK_PdfDocument::PaletteColor(uint32_t(i), &r, &g, &b);
        doc->FillRect(lx, ly - 1, 9, 9, r, g, b);
        char text[64];
        snprintf(text, sizeof text, "%.1f%%", slices[i].percent);
        // The label starts 14 points in, after the colour box, so 56 points stay free at the right
        // for the percentage.
        float room = doc->GetRight() - lx - 70;
        doc->DrawText(lx + 14, ly, doc->GetDefaultFont(), 8, slices[i].label.c_str(), room);
        if (m_flags & 1) doc->DrawTextRight(doc->GetRight(), ly, doc->GetDefaultFont(), 8, text);
        ly -= 13;
        // The legend ends at the bottom of the chart: a height of 200 has room for 15 entries, and
        // later slices appear only in the circle.
        if (ly < top - height) break;
    }
    doc->SetCursorY(top - height - float(m_marginBottom));
    return doc->GetLastError() == 0;
}
