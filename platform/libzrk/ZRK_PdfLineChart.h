#pragma once
// A line chart drawn on a ZRK_PdfDocument: values in order along the X axis
// with their labels, a Y axis from the minimum to the maximum value (found
// from the values unless set), and a legend of name and text pairs.
#include "ZRK_ConfigObj.h"
#include "ZRK_Object.h"

#include <cstdint>
#include <string>
#include <vector>

class ZRK_PdfDocument;

class ZRK_PdfLineChart : public ZRK_Object
{
  public:
    // height of the plot in points.
    ZRK_PdfLineChart(ZRK_PdfDocument* document, const char* title, uint32_t height);
    ZRK_PdfLineChart(const ZRK_PdfLineChart&) = delete;
    ZRK_PdfLineChart& operator=(const ZRK_PdfLineChart&) = delete;

    int AddLegendField(const char* name, const char* text);
    int AddValue(double value, const char* label);
    int Close();

    uint32_t GetLegendWidth() const { return m_legendWidth; }
    void SetLegendWidth(uint32_t width) { m_legendWidth = width; }
    uint32_t GetMarginTop() const { return m_marginTop; }
    uint32_t GetMarginBottom() const { return m_marginBottom; }
    const char* GetYLabelsSuffix() const { return m_yLabelsSuffix; }
    void SetYLabelsSuffix(const char* text);
    double GetMinValue() const { return m_minValue; }
    void SetMinValue(double value)
    {
        m_minValue = value;
        m_minSet = true;
    }
    double GetMaxValue() const { return m_maxValue; }
    void SetMaxValue(double value)
    {
        m_maxValue = value;
        m_maxSet = true;
    }

  private:
    ZRK_PdfDocument* m_document;
    std::string m_title;
    uint32_t m_height;
    uint32_t m_legendWidth = 120;
    uint32_t m_marginTop = 10;
    uint32_t m_marginBottom = 10;
    ZRK_ConfigObj m_legend{"Legend"};
    std::vector<double> m_values;
    std::vector<std::string> m_labels;
    char m_yLabelsSuffix[260] = "";
    double m_minValue = 0;
    double m_maxValue = 0;
    bool m_minSet = false;
    bool m_maxSet = false;
};
