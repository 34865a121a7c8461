// Drawing of PDF documents, tables and charts through the libharu canvas,
// read back with pdftotext.
#include "WPQ_ReportTestKit.h"
#include "ZRK_PdfCanvas.h"
#include "writers/ZRK_PdfDocument.h"
#include "writers/ZRK_PdfLineChart.h"
#include "writers/ZRK_PdfPieChart.h"
#include "writers/ZRK_PdfTable.h"

#include <gtest/gtest.h>

namespace
{
// Returns the text pdftotext extracts. The pipe carries its standard output only, so its messages
// go to a side file, path + ".err", and are appended to *errors afterwards. If the pipe cannot be
// opened the result is empty and the caller's text searches fail.
std::string PdfText(const std::string& path, std::string* errors)
{
    std::string cmd = "pdftotext -layout '" + path + "' - 2>'" + path + ".err'";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    char buf[4096];
    while (p && fgets(buf, sizeof buf, p))
        out += buf;
    if (p) pclose(p);
    FILE* e = fopen((path + ".err").c_str(), "r");
    while (e && fgets(buf, sizeof buf, e))
        *errors += buf;
    if (e) fclose(e);
    return out;
}

TEST(PdfDrawing, TablesBreakOverPagesAndChartsDrawReadableText)
{
    std::string dir = WPQ_ReportTestKit::ScratchDir("pdf-drawing");
    ZRK_PdfDocument doc;
    ASSERT_TRUE(doc.Init(1, "Drawing test", "Vandra", "Test"));
    // The bytes after "left" are not valid UTF-8. The text search below expects the last one
    // spelled out as the four characters \xFF.
    doc.SetHeaderLeft("Header left \xe4\xf6\xfc bad \xff");
    doc.SetFooterLeft("Footer left");
    ASSERT_TRUE(doc.AddPage(nullptr));

    ZRK_PdfTable table(&doc, "Many rows", 1);
    ASSERT_TRUE(table.OpenHeader(18));
    ASSERT_TRUE(table.AddColumn(0, "Name"));
    ASSERT_TRUE(table.AddColumn(80, "Size"));
    ASSERT_TRUE(table.AddColumn(110, "Share"));
    ASSERT_TRUE(table.CloseHeader());
    for (int i = 0; i < 120; ++i) {
        ASSERT_TRUE(table.OpenRow());
        // Row 7 gets a name of 305 characters, "row 7" plus 300 times w, as the over-long cell.
        std::string name = "row " + std::to_string(i) + (i == 7 ? std::string(300, 'w') : std::string());
        table.AddDataText(name.c_str());
        table.AddDataString(std::to_string(i * 1000).c_str());
        // The remainder keeps the percentage within 0 to 100: row 100 gives 100, row 101 starts
        // again at 0.
        table.AddDataProgress(i, i % 101);
        ASSERT_TRUE(table.CloseRow());
    }
    ASSERT_TRUE(table.Close());
    EXPECT_GT(doc.GetPageList()->Count(), 2u) << "the table went over pages";
    // The table adds pages by itself, so document and canvas must still agree on the page the
    // charts go to.
    EXPECT_EQ(doc.GetCurrentPage(), doc.GetCanvas()->GetCurrentPage());

    ZRK_PdfPieChart pie(&doc, "Pie of many", ZRK_PdfPieChart::kValueCount, 160, 4);
    // With a legend maximum of 4, grouping goes by order of adding and not by size: slice 0 (value
    // 10) must keep its name, slice 8 (value 18) must not.
    for (int i = 0; i < 9; ++i)
        pie.AddValue(("slice " + std::to_string(i)).c_str(), 10.0 + i, 11.1);
    // Against the 126 of the other nine values this is a share below 1e-11, a slice of practically
    // no angle.
    pie.AddValue("tiny", 1e-9, 0);
    ASSERT_TRUE(pie.Close());
    ZRK_PdfLineChart line(&doc, "History", 120);
    line.SetYLabelsSuffix(" GB");
    line.AddLegendField("Used", "blue");
    for (int i = 0; i < 30; ++i)
        line.AddValue(i * 1.5, ("d" + std::to_string(i)).c_str());
    ASSERT_TRUE(line.Close());

    // A copy shares the drawing layer: both can go away in any order.
    auto* copy = new ZRK_PdfDocument(doc);
    // The copy goes first here, so Save works on a layer that has already lost one of its two
    // users.
    delete copy;
    std::string path = dir + "/drawing.pdf";
    ASSERT_TRUE(doc.Save(path.c_str()));
    std::string errors;
    std::string text = PdfText(path, &errors);
    EXPECT_EQ(errors.find("Syntax Error"), std::string::npos) << errors;
    for (const char* want : {"row 0", "row 119", "Page 1", "Page 3", "Header left", "\\xFF", "Others", "slice 0",
                             "History", "GB", "Used: blue", "Many rows", "..."})
        EXPECT_NE(text.find(want), std::string::npos) << want;
    EXPECT_EQ(text.find("slice 8"), std::string::npos) << "slices past the legend maximum are grouped";
}

TEST(PdfDrawing, DrawingBeforeInitFailsAndSavingToAMissingFolderFails)
{
    ZRK_PdfDocument doc;
    EXPECT_FALSE(doc.AddPage(nullptr));
    ZRK_PdfTable table(&doc, "t", 0);
    // Only CloseHeader has to report the missing Init; what this call and AddColumn return is left
    // open.
    table.OpenHeader(18);
    table.AddColumn(0, "Name");
    EXPECT_FALSE(table.CloseHeader());
    // The same document must still start after the refused calls, with null accepted for all three
    // texts.
    ASSERT_TRUE(doc.Init(0, nullptr, nullptr, nullptr));
    EXPECT_FALSE(doc.Save("/nonexistent-folder/x.pdf"));
}
} // namespace
