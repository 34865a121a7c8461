// Data part of the PDF objects: copies keep page texts and colours, charts keep
// their values exactly.
#include "writers/ZRK_PdfDocument.h"
#include "writers/ZRK_PdfLineChart.h"
#include "writers/ZRK_PdfPieChart.h"
#include "writers/ZRK_PdfTable.h"

#include <gtest/gtest.h>

#include <string>

TEST(PdfObjects, CopiesKeepTextsColoursAndValues)
{
    // Init is not called in this test, so setters and copies have to work on the data alone.
    ZRK_PdfDocument document;
    document.SetHeaderLeft("Vandra");
    document.SetHeaderRight("2026/12/14");
    document.SetFooterLeft("left");
    document.SetFooterRight(std::string(400, 'r').c_str());
    // These three fractions are exact in binary, which allows the plain equality checks on the
    // floats below.
    document.SetHeaderBackground(0.25f, 0.5f, 0.75f);
    ZRK_PdfDocument copy(document);
    EXPECT_STREQ(copy.GetHeaderLeft(), "Vandra");
    EXPECT_STREQ(copy.GetHeaderRight(), "2026/12/14");
    EXPECT_STREQ(copy.GetFooterLeft(), "left");
    EXPECT_EQ(strlen(copy.GetFooterRight()), 259u) << "a long text is cut to its buffer";
    float r, g, b;
    copy.GetHeaderBackground(&r, &g, &b);
    EXPECT_EQ(r, 0.25f);
    EXPECT_EQ(g, 0.5f);
    EXPECT_EQ(b, 0.75f);

    ZRK_PdfLineChart chart(&document, "History", 200);
    // Passing through a float would show here: 0.1 would come back slightly changed and 1e300
    // would become infinity.
    chart.SetMinValue(0.1);
    chart.SetMaxValue(1e300);
    chart.SetYLabelsSuffix(" GB");
    chart.GetLegend()->AddField("Used", "red", 0);
    chart.GetValues()->AddItemToTail(1.5);
    ZRK_PdfLineChart chartCopy(chart);
    // Cleared after the copy was made: a shared legend would now count 0 fields in chartCopy.
    chart.GetLegend()->Clear();
    EXPECT_EQ(chartCopy.GetMinValue(), 0.1);
    EXPECT_EQ(chartCopy.GetMaxValue(), 1e300);
    EXPECT_STREQ(chartCopy.GetYLabelsSuffix(), " GB");
    EXPECT_EQ(chartCopy.GetLegend()->GetFieldCount(), 1u) << "the legend is copied, not shared";
    EXPECT_EQ(chartCopy.GetValues()->Count(), 1u);

    ZRK_PdfTable table(&document, "Top Files", 1);
    table.SetTableId(4);
    // The temporary copy lives until the end of the full expression, so the text it returns is
    // still there when it is compared.
    EXPECT_STREQ(ZRK_PdfTable(table).GetText(), "Top Files");
    ZRK_PdfPieChart pie(&document, "Space", 300, 200, 12);
    pie.SetValueLabel("Space");
    EXPECT_EQ(ZRK_PdfPieChart(pie).GetMaxLegendItems(), 12u);
}
