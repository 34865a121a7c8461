#pragma once
// A line chart drawn on a PDF document: legend width, margins, title text, the
// legend fields, two value series, the Y label suffix and the value range.
// AddValue appends to the first series with its X label; Close draws the
// chart at the document's cursor through its canvas (a range of 0 to 0 is
// taken from the values).
//
// Copies are deep: the legend object and both value lists are copied (doubles
// by value). Text setters cut to the buffer. No lock.
#include "ZRK_ConfigObj.h"
#include "ZRK_List.h"
#include "ZRK_Object.h"

#include <cstdint>
#include <string>
#include <vector>

class ZRK_PdfDocument;

class ZRK_PdfLineChart : public ZRK_Object
{
  public:
    enum : uint32_t { kSuffixSize = 260, kTextSize = 4096 };

    // document is not owned; title is cut to 4095 bytes.
    ZRK_PdfLineChart(ZRK_PdfDocument* document = nullptr, const char* title = nullptr, uint32_t height = 0);
    ZRK_PdfLineChart(const ZRK_PdfLineChart&) = default;
    ZRK_PdfLineChart& operator=(const ZRK_PdfLineChart&) = default;

    ZRK_PdfDocument* GetDocument() const { return m_document; }
    uint32_t GetHeight() const { return m_height; }
    uint32_t GetLegendWidth() const { return m_legendWidth; }
    void SetLegendWidth(uint32_t value) { m_legendWidth = value; }
    uint32_t GetMarginTop() const { return m_marginTop; }
    void SetMarginTop(uint32_t value) { m_marginTop = value; }
    uint32_t GetMarginBottom() const { return m_marginBottom; }
    void SetMarginBottom(uint32_t value) { m_marginBottom = value; }
    const char* GetText() const { return m_text; }
    // One field per legend entry: name = the series' label, value = its colour text.
    ZRK_ConfigObj* GetLegend() { return &m_legend; }
    ZRK_List<double>* GetValues() { return &m_values; }
    ZRK_List<double>* GetSecondValues() { return &m_secondValues; }
    const char* GetYLabelsSuffix() const { return m_yLabelsSuffix; }
    void SetYLabelsSuffix(const char* text);
    double GetMinValue() const { return m_minValue; }
    void SetMinValue(double value) { m_minValue = value; }
    double GetMaxValue() const { return m_maxValue; }
    void SetMaxValue(double value) { m_maxValue = value; }

    int AddLegendField(const char* name, const char* text);
    int AddValue(double value, const char* label);
    int Close();

  private:
    std::vector<std::string> m_labels;
    ZRK_PdfDocument* m_document;
    uint32_t m_height;
    uint32_t m_legendWidth = 0;
    uint32_t m_marginTop = 0;
    uint32_t m_marginBottom = 0;
    char m_text[kTextSize] = "";
    ZRK_ConfigObj m_legend{"Legend"};
    ZRK_List<double> m_values;
    ZRK_List<double> m_secondValues;
    char m_yLabelsSuffix[kSuffixSize] = "";
    double m_minValue = 0;
    double m_maxValue = 0;
};
