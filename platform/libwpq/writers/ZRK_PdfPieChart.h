#pragma once
// A pie chart drawn on a PDF document: margins, value label, title text,
// legend size and values. AddValue collects the slices and Close draws the
// chart at the document's cursor through its canvas; values beyond the
// maximum number of legend items are drawn together as "Others". The legend
// shows each slice's label, its value in the chart's value kind and its
// share.
// Copies take every field; the value list copy holds the same pointers and the
// drawing state is shared.
#include "ZRK_List.h"
#include "ZRK_Object.h"

#include <cstdint>
#include <memory>

class ZRK_PdfDocument;
struct tagZRK_PDF_CHART_VALUE;
struct ZRK_PdfPieState;

class ZRK_PdfPieChart : public ZRK_Object
{
  public:
    enum : uint32_t { kLabelSize = 260, kTextSize = 4096 };

    // Value kinds: how the legend writes a slice's value.
    enum : uint32_t {
        kValuePlain = 0, // the number with two decimals
        kValueCount = 1, // a count with grouped thousands
        kValueBytes = 3, // a size in the largest fitting unit
    };

    // document is not owned; title is cut to 4095 bytes. valueKind is one of
    // the kinds above (another value writes the plain number); height in
    // points (0: 200); maxLegendItems 0 means 10.
    ZRK_PdfPieChart(ZRK_PdfDocument* document = nullptr, const char* title = nullptr, uint32_t valueKind = 0,
                    uint32_t height = 0, uint32_t maxLegendItems = 0);
    ZRK_PdfPieChart(const ZRK_PdfPieChart&) = default;
    ZRK_PdfPieChart& operator=(const ZRK_PdfPieChart&) = default;

    ZRK_PdfDocument* GetDocument() const { return m_document; }
    const char* GetValueLabel() const { return m_valueLabel; }
    void SetValueLabel(const char* text);
    uint32_t GetValueKind() const { return m_valueKind; }
    uint32_t GetHeight() const { return m_height; }
    uint32_t GetMarginTop() const { return m_marginTop; }
    void SetMarginTop(uint32_t value) { m_marginTop = value; }
    uint32_t GetMarginBottom() const { return m_marginBottom; }
    void SetMarginBottom(uint32_t value) { m_marginBottom = value; }
    const char* GetText() const { return m_text; }
    uint32_t GetMaxLegendItems() const { return m_maxLegendItems; }
    void SetMaxLegendItems(uint32_t value) { m_maxLegendItems = value; }
    ZRK_List<tagZRK_PDF_CHART_VALUE*>* GetValues() { return &m_values; }

    // A slice: its label, its value (slices are drawn by share of the sum)
    // and the percentage shown in the legend; 0 shows the slice's share of
    // the sum of all values. 0 for a negative or not-a-number value.
    int AddValue(const char* label, double value, double percent);
    int Close();

  private:
    std::shared_ptr<ZRK_PdfPieState> m_state;
    ZRK_PdfDocument* m_document;
    uint32_t m_valueKind;
    uint32_t m_height;
    char m_valueLabel[kLabelSize] = "";
    uint32_t m_marginTop = 0;
    uint32_t m_marginBottom = 0;
    char m_text[kTextSize] = "";
    uint32_t m_maxLegendItems;
    ZRK_List<tagZRK_PDF_CHART_VALUE*> m_values;
};
