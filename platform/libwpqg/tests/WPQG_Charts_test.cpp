// The pie and bar chart dialogs over a real classification, a real
// disk-space analysis and a category table: the slices hold the values and
// shares of what they show, the rest goes into "Others"; copy, save, print
// and the chart options; a screenshot of each kind.
#include "GuiEngineKit.h"
#include "GuiTestKit.h"
#include "analysis/WPQ_CategoryTable.h"
#include "analysis/ZRK_ChartData.h"
#include "base/WPQ_Prompter.h"
#include "dialogs/ZRK_BarsChartDlg.h"
#include "dialogs/ZRK_ChartDlg.h"
#include "dialogs/ZRK_ChartOptionsDlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest/QTest>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace
{

// The tests feed chart dialogs from a category table's hash, a classification report or a folder
// tree, and compare what the charts would draw with numbers worked out from the input. Shown turns
// a chart's display list into plain Slice values for that. The list depends on the painted size,
// so a dialog is filled, resized and painted by a screenshot or a grab before Shown is called. Pie
// charts are checked for largest first and for a complete sum, bar charts for the order of their
// years.
struct Slice {
    std::string name;
    uint64_t value;
    double percent;
};

// Walks the chart's linked list from its head and copies each entry, so the result stays usable
// when the chart is painted again. It does not paint by itself: a chart that was not painted yet
// has no current list to read.
std::vector<Slice> Shown(ZRK_ChartData* chart)
{
    std::vector<Slice> out;
    for (auto* item = chart->GetDisplayList()->GetHead(); item; item = item->GetNext())
        out.push_back({item->GetValue()->name, item->GetValue()->value, item->GetValue()->percent});
    return out;
}

// Runs the command through popen and collects its standard output in blocks of up to 4096 bytes
// until fread gives 0. A command that cannot be started gives an empty text, which then fails the
// searches made in it.
std::string Shell(const std::string& command)
{
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    char buf[4096];
    size_t n;
    while (p && (n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    // pclose also waits for the command to end. It must not be given the null pointer of a failed
    // popen.
    if (p) pclose(p);
    return out;
}

} // namespace

// Thirty categories do not fit the legend: the chart shows the largest and
// sums the rest into "Others", whose value and share are those of the rest.
TEST(ScreensConcurrency, PieChartSlicesAndTheOthersRest)
{
    WPQ_CategoryTable table;
    bool created = false;
    uint64_t total = 0;
    // The sizes run from 1000 to 30000 in steps of 1000, so no two are equal and the expected
    // order is unambiguous. The total is 465 times 1000, which is 465000.
    for (int i = 1; i <= 30; ++i) {
        char name[32];
        snprintf(name, sizeof name, "EXT%02d", i);
        ASSERT_TRUE(table.Add(name, name, uint64_t(i) * 1000, "test", &created));
        total += uint64_t(i) * 1000;
    }
    ZRK_ChartDlg dialog(nullptr, nullptr);
    // Both charts read the same hash. The last argument picks what they measure: 0 gives
    // kModeBytes and 1 gives kModeFiles, as checked below.
    ASSERT_TRUE(
        dialog.AddChart("Disk Space Usage Per Extension", nullptr, nullptr, table.GetHash(), "File Extension", 0));
    ASSERT_TRUE(
        dialog.AddChart("Number Of Files Per Extension", nullptr, nullptr, table.GetHash(), "File Extension", 1));
    ASSERT_TRUE(dialog.FillDialog());
    // The size decides how many legend rows fit, so it is set before the screenshot paints the
    // chart.
    dialog.resize(820, 560);
    guitest::Shoot(&dialog, "pie_chart_dialog");
    ZRK_ChartData* space = dialog.GetChart(0);
    std::vector<Slice> slices = Shown(space);
    // A range is tested and not an exact number, because the number of rows depends on the room
    // the legend gets.
    ASSERT_GT(slices.size(), 5u);
    ASSERT_LT(slices.size(), 30u) << "the legend has no room for thirty rows";
    // The last slice is "Others", so the slices before it are the ones that show a category of
    // their own.
    const size_t kept = slices.size() - 1;
    for (size_t i = 0; i < kept; ++i) {
        // Slice 0 has to be 30000, with a share of 30000 / 465000, about 6.45 percent, slice 1 has
        // to be 29000, and so on down.
        EXPECT_EQ(slices[i].value, uint64_t(30 - i) * 1000) << "largest first";
        EXPECT_NEAR(slices[i].percent, 100.0 * double(slices[i].value) / double(total), 1e-9);
    }
    // Adds up the categories that got no slice. With ten slices kept, for example, these are 20000
    // down to 1000, together 210000, or about 45.16 percent of the total.
    uint64_t rest = 0;
    for (size_t i = kept; i < 30; ++i)
        rest += uint64_t(30 - i) * 1000;
    EXPECT_EQ(slices.back().name, "Others");
    EXPECT_EQ(slices.back().value, rest);
    EXPECT_NEAR(slices.back().percent, 100.0 * double(rest) / double(total), 1e-9);
    double sum = 0;
    for (const Slice& s : slices)
        sum += s.percent;
    // The shares are of the whole table and not of the visible part, so they reach 100 only with
    // "Others" included.
    EXPECT_NEAR(sum, 100.0, 1e-9);
    EXPECT_EQ(space->GetChartMode(), uint32_t(ZRK_ChartData::kModeBytes));
    EXPECT_EQ(dialog.GetChart(1)->GetChartMode(), uint32_t(ZRK_ChartData::kModeFiles));

    // Copy, save and print the chart shown; its options change its texts.
    QApplication::clipboard()->clear();
    dialog.CopyChart();
    EXPECT_FALSE(QApplication::clipboard()->pixmap().isNull());
    const QString home = QString::fromUtf8(getenv("VANDRA_HOME"));
    ASSERT_TRUE(dialog.SaveChart(home + "/chart.png"));
    EXPECT_GT(QFileInfo(home + "/chart.png").size(), 1000);
    // Saved as the user names it: a name without a suffix gets ".png".
    for (const auto& [typed, written] : std::vector<std::pair<QString, QString>>{
             {"chart1", "chart1.png"}, {"chart2.png", "chart2.png"}, {"v1.0/chart3", "v1.0/chart3.png"}}) {
        // The dot in the folder name v1.0 must not be taken for the suffix of the file, so chart3
        // still gets its ".png". mkpath also succeeds when the folder exists, so it can run in
        // each round.
        QDir(home).mkpath("v1.0");
        // Answers the file chooser with the typed name. It lives for one round only, so its count
        // of prompts starts afresh and has to be 1 each time.
        guitest::PathAnswer answer(home + "/" + typed);
        // The button is found by its caption without the mnemonic, so the test does not depend on
        // which letter is underlined.
        for (QPushButton* b : dialog.findChildren<QPushButton*>())
            if (WPQ_Mnemonics::Plain(b->text()) == "Save ...") b->click();
        EXPECT_GT(QFileInfo(home + "/" + written).size(), 1000) << typed.toStdString();
        EXPECT_EQ(answer.prompts.size(), 1u);
    }
    EXPECT_EQ(WPQ_Prompter::WithDefaultSuffix("/a/name", "All Files (*)"), "/a/name") << "no suffix to give";
    EXPECT_EQ(WPQ_Prompter::WithDefaultSuffix("/a/name.old", "PNG Pictures (*.png)"), "/a/name.old")
        << "a suffix of its own stays";
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(home + "/chart.pdf");
    ASSERT_TRUE(dialog.PrintChart(&printer));
    // Reading the PDF back as text shows that the title and legend are printed as text and not as
    // a picture. EXT30 is the largest category, so it has a row of its own however few fit.
    const std::string printed = Shell("pdftotext -raw '" + (home + "/chart.pdf").toStdString() + "' -");
    EXPECT_NE(printed.find("Disk Space Usage Per Extension"), std::string::npos) << printed;
    EXPECT_NE(printed.find("EXT30"), std::string::npos);
    ZRK_ChartOptionsDlg options(nullptr);
    ASSERT_TRUE(options.FillDialog(space));
    EXPECT_EQ(options.GetTitleEdit()->text(), "Disk Space Usage Per Extension");
    options.GetTitleEdit()->setText("Space of the Share");
    // The first letter takes two bytes in UTF-8, so the text has 2 + 1 + 300 = 303 bytes. strlen
    // counts bytes: 259 of them stay, the letter, the space and 256 times f, and the closing zero
    // makes 260.
    options.GetFooterEdit()->setText("\xc3\xbc " + QString(300, 'f'));
    ASSERT_TRUE(options.UpdateChartData(space));
    EXPECT_STREQ(space->GetTitle(), "Space of the Share");
    EXPECT_EQ(strlen(space->GetFooter()), 259u) << "cut to its buffer";
    guitest::Shoot(&options, "chart_options_dialog");
}

TEST(ScreensConcurrency, ChartsOfAClassificationAndOfAnAnalysis)
{
    // Five files in three folders, 8202000 bytes in all. The counts per folder are 2, 2 and 1,
    // which the shares further down rely on.
    const std::string tree = guitest::MakeFiles("charts", {{"docs/a.pdf", 300000},
                                                           {"docs/b.txt", 2000},
                                                           {"music/c.mp3", 4000000},
                                                           {"music/d.mp3", 3000000},
                                                           {"pics/e.jpg", 900000}});
    ZRK_ClsManager classification(nullptr, nullptr, nullptr);
    ASSERT_EQ(guitest::Classify(classification, tree), 1u);
    ZRK_ChartDlg classes(nullptr, nullptr);
    // This chart takes its values from the report, so the hash is given as 0 and no folder tree is
    // needed.
    ASSERT_TRUE(classes.AddChart("Disk Space Usage Per Class", classification.GetClsReport(), nullptr, 0, 0));
    ASSERT_TRUE(classes.FillDialog());
    uint64_t sum = 0;
    std::vector<Slice> slices;
    classes.resize(820, 560);
    guitest::Shoot(&classes, "pie_chart_classes");
    slices = Shown(classes.GetChart(0));
    for (const Slice& s : slices)
        sum += s.value;
    EXPECT_EQ(sum, classification.GetClsReport()->GetTotalSpace()) << "every byte of the report in one slice";

    ZRK_SizeManager analysis(nullptr, nullptr, nullptr);
    ASSERT_EQ(guitest::Analyse(analysis, tree), 1u);
    // The first item of the tree is the analysed folder itself. Its subtree holds docs, music and
    // pics, which become the three slices.
    ZRK_SizeTree* top = analysis.GetSizeTree()->GetItemList()->first->subtree;
    ZRK_ChartDlg folders(nullptr, nullptr);
    ASSERT_TRUE(folders.AddChart("Disk Space Usage Per Directory", analysis.GetSizeReport(), top, 0, 0));
    ASSERT_TRUE(folders.AddChart("Number of Files Per Directory", analysis.GetSizeReport(), top, 0, 1));
    ASSERT_TRUE(folders.FillDialog());
    folders.resize(820, 560);
    // A tab widget paints only its current page. The second tab has to be in front when the
    // screenshot is taken, or the display list of chart 1 would not be built.
    folders.GetTabs()->setCurrentIndex(1);
    guitest::Shoot(&folders, "pie_chart_directories");
    slices = Shown(folders.GetChart(1));
    ASSERT_EQ(slices.size(), 3u);
    // docs also holds two files, so by count the two folders are equal. The chart is expected to
    // put music first all the same.
    EXPECT_EQ(slices[0].name, "music");
    EXPECT_EQ(slices[0].value, 2u);
    // Two of the five files make 40 percent.
    EXPECT_NEAR(slices[0].percent, 40.0, 1e-9);
    folders.GetTabs()->setCurrentIndex(0);
    folders.grab(); // the display list is built when a chart is painted
    slices = Shown(folders.GetChart(0));
    ASSERT_EQ(slices.size(), 3u);
    EXPECT_EQ(slices[0].name, "music");
    // The value is compared with the size the analysis holds for the folder. This also expects the
    // tree to list its largest folder first.
    EXPECT_EQ(slices[0].value, top->GetItemList()->first->size);
}

TEST(ScreensConcurrency, BarChartsFollowTheScaleOfTheirMode)
{
    WPQ_CategoryTable table;
    bool created = false;
    // The years are given in neither the order of time nor that of size, so a chart that kept the
    // order of input or sorted by space would fail.
    const std::pair<const char*, uint64_t> years[] = {{"Last Modified 2021", 500},
                                                      {"Last Modified 2019", 100},
                                                      {"Last Modified 2024", 50},
                                                      {"Last Modified Before 1990", 5},
                                                      {"Last Modified 2020", 900}};
    for (const auto& [name, space] : years)
        ASSERT_TRUE(table.Add(name, nullptr, space, "test", &created));
    ZRK_BarsChartDlg dialog(nullptr, nullptr);
    // The texts passed here come back in the two lines checked at the end: the first and the last
    // one form the title, while the category name, the server, the date and the time form the
    // footer.
    ASSERT_TRUE(dialog.AddChart("Modification Year", nullptr, "2026/12/14", "10:00:00", "fileserver", "Years",
                                table.GetHash(), "Modification Year", 0, "Disk Space Usage"));
    ASSERT_TRUE(dialog.FillDialog());
    dialog.resize(820, 560);
    guitest::Shoot(&dialog, "bar_chart_dialog");
    std::vector<Slice> bars = Shown(dialog.GetChart(0));
    ASSERT_EQ(bars.size(), 5u);
    const char* order[] = {"Last Modified Before 1990", "Last Modified 2019", "Last Modified 2020",
                           "Last Modified 2021", "Last Modified 2024"};
    // Sorting the names as plain text would not do: "Before 1990" would come last, since a letter
    // sorts after the digits. By space, 2020 with 900 would be first and "Before 1990" with 5
    // last.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(bars[size_t(i)].name, order[i]) << "oldest first, not largest first";
    EXPECT_STREQ(dialog.GetChart(0)->GetTitle(), "Modification Year - Disk Space Usage");
    EXPECT_STREQ(dialog.GetChart(0)->GetFooter(), "Modification Year  fileserver  2026/12/14  10:00:00");
}
