/*
 * Collects labelled values for a pie chart and draws the finished chart on the document's canvas
 * in one pass. AddValue appends to a list held behind a shared pointer, so a value added through a
 * copy of the chart also shows in the original. Close does the rest: it asks the document for
 * room, draws the title, folds surplus values into one slice, fills in missing percentages, draws
 * slices and legend, and moves the cursor below the chart. Set the margins and add the values
 * before Close, which reads them at that moment.
 */
#include "writers/ZRK_PdfPieChart.h"

#include "ZRK_Format.h"
#include "ZRK_PdfCanvas.h"
#include "ZRK_String.h"
#include "writers/ZRK_PdfDocument.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

struct ZRK_PdfPieState {
    struct Value {
        std::string label;
        double value;
        double percent;
    };
    std::vector<Value> values;
};

namespace
{
// The legend text of a value in the chart's value kind.
std::string ValueText(uint32_t kind, double value)
{
    char text[ZRK_NAME_SIZE];
    switch (kind) {
    // Adding 0.5 before the cast rounds to the nearest whole number: 1536.7 gives 1537, where the
    // cast alone would cut it to 1536.
    case ZRK_PdfPieChart::kValueCount: ZRK_FormatCount(uint64_t(value + 0.5), text, sizeof text); break;
    case ZRK_PdfPieChart::kValueBytes: ZRK_FormatSize(uint64_t(value + 0.5), text, sizeof text); break;
    default: snprintf(text, sizeof text, "%.2f", value); break;
    }
    return text;
}
} // namespace

ZRK_PdfPieChart::ZRK_PdfPieChart(ZRK_PdfDocument* document, const char* title, uint32_t valueKind, uint32_t height,
                                 uint32_t maxLegendItems)
    : m_document(document), m_valueKind(valueKind), m_height(height), m_maxLegendItems(maxLegendItems)
{
    ZRK_SetText(m_text, title);
    m_state = std::make_shared<ZRK_PdfPieState>();
}

void ZRK_PdfPieChart::SetValueLabel(const char* text)
{
    ZRK_SetText(m_valueLabel, text);
}

int ZRK_PdfPieChart::AddValue(const char* label, double value, double percent)
{
    // The test is negated because a comparison with NaN is false: NaN is refused here, while value
    // < 0 would let it in.
    if (!m_state || !(value >= 0)) return 0;
    m_state->values.push_back({label ? label : "", value, percent});
    return 1;
}

int ZRK_PdfPieChart::Close()
{
    if (!m_document || !m_document->GetCanvas() || !m_state) return 0;
    ZRK_PdfCanvas* doc = m_document->GetCanvas();
    uint32_t maxLegend = m_maxLegendItems ? m_maxLegendItems : 10;
    const std::vector<ZRK_PdfPieState::Value>& values = m_state->values;
    float height = float(m_height ? m_height : 200);
    float chartWidth = doc->GetRight() - doc->GetLeft();
    // Room is secured before the cursor is read, since the document may go on to another page to
    // find it.
    if (!m_document->EnsureSpace(height + float(m_marginTop + m_marginBottom) + 20)) return 0;
    float top = doc->GetCursorY() - float(m_marginTop);
    if (m_text[0]) {
        doc->DrawText(doc->GetLeft(), top - 14, doc->GetCaptionFont(), 12, m_text, chartWidth);
        top -= 22;
    }
    std::vector<ZRK_PdfPieState::Value> slices;
    for (size_t i = 0; i < values.size(); ++i) {
        // Keeps one legend place free when there are too many values. With a maximum of 10 and 12
        // values, the first 9 stay and the last 3 share the tenth slice; with exactly 10 values
        // each keeps its own.
        if (slices.size() + 1 < maxLegend || values.size() <= maxLegend) {
            slices.push_back(values[i]);
        } else {
            // Runs once: the push brings the list to maxLegend, and later values are added to that
            // last slice.
            if (slices.size() < maxLegend) slices.push_back({"Others", 0, 0});
            slices.back().value += values[i].value;
            slices.back().percent += values[i].percent;
        }
    }
    // The sum is taken after folding and still covers every value, so 30 and 10 give shares of 75
    // and 25 percent.
    double sum = 0;
    for (const ZRK_PdfPieState::Value& v : slices)
        sum += v.value;
    // A slice given no percentage shows its share of the whole.
    for (ZRK_PdfPieState::Value& v : slices)
        if (v.percent == 0 && sum > 0) v.percent = v.value / sum * 100;
    // A height of 200 gives a radius of 96, which leaves 4 points free above and below the circle.
    float radius = height / 2 - 4;
    float cx = doc->GetLeft() + radius + 4;
    float cy = top - height / 2;
    double start = 0;
    // The sum > 0 test guards the division. A value of 10 in a sum of 40 sweeps 90 degrees, and
    // each slice starts where the one before it ended.
    for (size_t i = 0; i < slices.size() && sum > 0; ++i) {
        double sweep = 360.0 * slices[i].value / sum;
        float r, g, b;
        ZRK_PdfCanvas::PaletteColor(uint32_t(i), &r, &g, &b);
        doc->FillSlice(cx, cy, radius, start, sweep, r, g, b);
        start += sweep;
    }
    // With nothing to share out, a grey square marks the place of the circle.
    if (sum <= 0) doc->StrokeRect(cx - radius, cy - radius, 2 * radius, 2 * radius, 0.6f, 0.6f, 0.6f);
    float lx = cx + radius + 24;
    float ly = top - 12;
    for (size_t i = 0; i < slices.size(); ++i) {
        float r, g, b;
        // The same index as in the slice loop, so each legend square has its slice's colour.
        ZRK_PdfCanvas::PaletteColor(uint32_t(i), &r, &g, &b);
        doc->FillRect(lx, ly - 1, 9, 9, r, g, b);
        char text[ZRK_NAME_SIZE + 32];
        snprintf(text, sizeof text, "%s  %.1f%%", ValueText(m_valueKind, slices[i].value).c_str(), slices[i].percent);
        // Keeps 130 points at the right edge for the value and percentage, so a long label does
        // not run into them.
        float room = doc->GetRight() - lx - 130;
        doc->DrawText(lx + 14, ly, doc->GetDefaultFont(), 8, slices[i].label.c_str(), room);
        doc->DrawTextRight(doc->GetRight(), ly, doc->GetDefaultFont(), 8, text);
        ly -= 13;
        // Ends the legend at the chart's lower edge: at a height of 200, 15 rows of 13 points are
        // drawn and further ones are left out.
        if (ly < top - height) break;
    }
    doc->SetCursorY(top - height - float(m_marginBottom));
    return doc->GetLastError() == 0;
}
