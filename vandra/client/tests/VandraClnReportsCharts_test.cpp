// The disk-usage charts of selected server reports: each of the nine modes
// opens its chart dialog (bars for the years and hours, pies otherwise)
// with the values of the reports: every category's bytes and files as the
// generated files give them, worked out here from the samples.
#include "ReportsKit.h"
#include "dialogs/ZRK_BarsChartDlg.h"

#include <ctime>

using reportskit::Sample;

namespace
{

class ClnReportsChartsTest : public reportskit::ReportsTest
{
  protected:
    void SetUp() override
    {
        std::vector<Sample> samples = reportskit::History();
        samples.push_back({"gamma", "Daily Scan", "gamma:/empty", "/empty", 6, 0, 1});
        Start(samples);
    }

    // The category of file i of a sample in a mode, as the charts name it.
    static std::string CategoryOf(uint32_t mode, uint32_t i)
    {
        const uint64_t t = reportskit::AbsTimeOf(2012 + int(i % 15), 6, 15, int(i * 5 % 24));
        const time_t unix = time_t(ZRK_AbsTimeToUnix(t));
        struct tm local;
        localtime_r(&unix, &local);
        char text[64];
        switch (mode) {
        case 0: return "DAT";
        case 15: return i % 2 ? "Executable" : "";
        case 1: return "Text";
        case 17:
        case 18:
        case 19: {
            const char* kind[] = {"Created", "Last Modified", "Last Accessed"};
            snprintf(text, sizeof text, "%s %d", kind[mode - 17], local.tm_year + 1900);
            return text;
        }
        default: {
            const char* kind[] = {"Created At", "Last Modified At", "Last Accessed At"};
            snprintf(text, sizeof text, "%s %02d:00 - %02d:59", kind[mode - 21], local.tm_hour, local.tm_hour);
            return text;
        }
        }
    }

    // What the charts of the samples must show: bytes (files 0) or files per category.
    static std::map<std::string, uint64_t> Expected(const std::vector<const Sample*>& chosen, uint32_t mode, int files)
    {
        std::map<std::string, uint64_t> values;
        for (const Sample* s : chosen)
            for (uint32_t i = 0; i < s->files; ++i) {
                // A plain file has no attribute category.
                const std::string category = CategoryOf(mode, i);
                if (!category.empty()) values[category] += files ? 1 : reportskit::FileSize(*s, i);
            }
        return values;
    }

    // The chart's values other than 0.
    static std::map<std::string, uint64_t> Shown(ZRK_ChartData* chart)
    {
        std::map<std::string, uint64_t> values = reportskit::ChartValues(chart);
        std::erase_if(values, [](const auto& entry) { return entry.second == 0; });
        return values;
    }
};

} // namespace

TEST_F(ClnReportsChartsTest, EveryModeChartsTheValuesOfTheSelectedReports)
{
    auto dialog = Dialog();
    const std::vector<uint32_t> ids = reportskit::RowIds(dialog->GetList());
    Select(dialog.get(), {ids[0], ids[3], ids[16]});
    const std::vector<const Sample*> chosen = {&m_samples[0], &m_samples[3], &m_samples[16]};
    const struct {
        uint32_t mode;
        bool bars;
        const char* what;
    } modes[] = {{0, false, "File Extension"}, {15, false, "File Attribute"},   {1, false, "Category"},
                 {17, true, "Creation Year"},  {18, true, "Modification Year"}, {19, true, "Last Access Year"},
                 {21, true, "Creation Hour"},  {22, true, "Modification Hour"}, {23, true, "Last Access Hour"}};
    for (const auto& m : modes) {
        bool shown = false;
        reportskit::WhenShown<ZRK_ChartDlg>([&](ZRK_ChartDlg* chart) {
            shown = true;
            EXPECT_EQ(qobject_cast<ZRK_BarsChartDlg*>(chart) != nullptr, m.bars) << m.what;
            ASSERT_EQ(chart->GetChartCount(), 2u);
            EXPECT_EQ(std::string(chart->GetChart(0)->GetTitle()), std::string("Disk Space Usage Per ") + m.what);
            EXPECT_EQ(
                std::string(chart->GetChart(1)->GetTitle()).rfind(std::string("Number of Files Per ") + m.what, 0), 0u);
            EXPECT_EQ(Shown(chart->GetChart(0)), Expected(chosen, m.mode, 0)) << m.what;
            EXPECT_EQ(Shown(chart->GetChart(1)), Expected(chosen, m.mode, 1)) << m.what;
            chart->reject();
        });
        EXPECT_EQ(dialog->ViewDiskUsageChart(m.mode), 1) << m.what;
        EXPECT_TRUE(shown) << m.what;
    }

    // Reports without files: a message instead of a chart; no selection: a box.
    Select(dialog.get(), {ids.back()});
    guitest::PromptRecorder prompts;
    EXPECT_EQ(dialog->ViewDiskUsageChart(0), 1);
    dialog->GetList()->clearSelection();
    EXPECT_EQ(dialog->ViewDiskUsageChart(17), 0);
    EXPECT_EQ(prompts.Texts(), QStringList({"No data to display.", "Select one or more file classification reports."}));
}
