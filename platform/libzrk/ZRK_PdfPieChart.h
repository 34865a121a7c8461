#pragma once
// A pie chart with a legend drawn on a ZRK_PdfDocument. Values beyond the
// maximum number of legend items are drawn together as one "Others" slice.
//
// Use: AddValue per slice, then Close draws the chart at the cursor.
#include "ZRK_Object.h"

#include <cstdint>
#include <string>
#include <vector>

class ZRK_PdfDocument;

class ZRK_PdfPieChart : public ZRK_Object
{
  public:
    // width and height of the chart area in points; flags bit 0 shows the
    // values' percentages in the legend.
    ZRK_PdfPieChart(ZRK_PdfDocument* document, const char* title, uint32_t width, uint32_t height, uint32_t flags);
    ZRK_PdfPieChart(const ZRK_PdfPieChart&) = delete;
    ZRK_PdfPieChart& operator=(const ZRK_PdfPieChart&) = delete;

    // label of the slice, its value (any unit; slices are drawn by share of
    // the sum) and the percentage shown in the legend.
    int AddValue(const char* label, double value, double percent);
    int Close();

    const char* GetValueLabel() const { return m_valueLabel; }
    void SetValueLabel(const char* text);
    uint32_t GetMarginTop() const { return m_marginTop; }
    uint32_t GetMarginBottom() const { return m_marginBottom; }
    uint32_t GetMaxLegendItems() const { return m_maxLegendItems; }
    void SetMaxLegendItems(uint32_t count) { m_maxLegendItems = count ? count : 1; }

  private:
    struct Value {
        std::string label;
        double value;
        double percent;
    };
    ZRK_PdfDocument* m_document;
    std::string m_title;
    uint32_t m_width;
    uint32_t m_height;
    uint32_t m_flags;
    char m_valueLabel[260] = "";
    uint32_t m_marginTop = 10;
    uint32_t m_marginBottom = 10;
    uint32_t m_maxLegendItems = 10;
    std::vector<Value> m_values;
};
