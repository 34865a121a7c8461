// The reports dialog's list over a real server holding reports of three
// hosts, two labels and five days: the rows and every filter equal what the
// server's index gives for the same filter (and what the samples say), the
// filter values and their reset, and the analyses cover exactly the
// reports the list shows.
#include "ReportsKit.h"
#include "base/WPQ_DialogKit.h"
#include "dialogs/ZRK_ListDlg.h"
#include "reports/ZRK_ClsHostsDlg.h"
#include "reports/ZRK_ClsReportView.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QtTest/QTest>

#include <algorithm>
#include <cctype>

using reportskit::Sample;

namespace
{

// Drives the reports dialog through its own widgets and compares the rows it ends up with against
// two independent answers. Each test starts a server with the same sample history, and a sample's
// index serves as its report's id. ServerFiltered asks the server for the ids through a temporary
// view, while SamplesFiltered works them out in plain C++, so a mistake shared by dialog and
// server would still show. Handlers for the dialogs that open on the way are armed before the call
// that opens them, and what they collect is checked once that call returns.
class ClnReportsListTest : public reportskit::ReportsTest
{
  protected:
    void SetUp() override { Start(reportskit::History()); }

    // Puts a filter into the boxes and presses Enter in the text.
    static void ApplyFilter(ZRK_ClsReportsDlg* dialog, uint32_t field, uint32_t op, const QString& text)
    {
        // The text has to come last: choosing another field or operator empties the edit, so a
        // text set earlier would be lost before Enter applies it.
        WPQ_DialogKit::SelectCode(dialog->GetFieldBox(), field);
        WPQ_DialogKit::SelectCode(dialog->GetOperatorBox(), op);
        dialog->GetFilterEdit()->setText(text);
        QTest::keyClick(dialog->GetFilterEdit(), Qt::Key_Return);
    }

    // The ids the server's own filter gives (a view of its store).
    std::vector<uint32_t> ServerFiltered(uint32_t field, uint32_t op, const std::string& text)
    {
        // Made from the server and not from the window, so the answer does not pass through the
        // dialog under test.
        auto admin = clntest::Admin(*m_server);
        uint32_t viewId = 0;
        std::vector<uint32_t> ids;
        // An empty text passes 0 in place of 1 here. If the view cannot be added the result is an
        // empty list, which reads the same as a filter that matches nothing.
        if (!admin->AddReportView(0, text.empty() ? 0 : 1, field, op, text.c_str(), &viewId)) return ids;
        ZRK_ClsReportView view;
        if (admin->GetReportView(viewId, &view))
            for (auto* item = view.GetReports()->GetHead(); item; item = item->GetNext())
                ids.push_back(item->GetValue()->GetReportId());
        // Runs even when fetching the view failed, so repeated calls in a loop do not pile up
        // views on the server.
        admin->DeleteReportView(viewId);
        return ids;
    }

    // The ids the samples give: their field matched without case.
    std::vector<uint32_t> SamplesFiltered(uint32_t field, uint32_t op, std::string text)
    {
        // Both sides go through this, which makes the match ignore case. The cast matters because
        // toupper is undefined for negative values, which a plain char can hold.
        auto upper = [](std::string s) {
            for (char& c : s)
                c = char(toupper(static_cast<unsigned char>(c)));
            return s;
        };
        text = upper(text);
        std::vector<uint32_t> ids;
        for (uint32_t i = 0; i < m_samples.size(); ++i) {
            const Sample& s = m_samples[i];
            char date[16];
            // The day is padded to two digits, so day 3 gives "2026/01/03" and an "ends with /03"
            // filter finds it.
            snprintf(date, sizeof date, "2026/01/%02u", s.day);
            // The title is the same for all samples, so a title filter takes either all of them or
            // none. A field not named here, such as the input one, falls through to the
            // description.
            const std::string value = upper(field == ZRK_REPORT_FILTER_LABEL   ? s.label
                                            : field == ZRK_REPORT_FILTER_TITLE ? "File Classification Report"
                                            : field == ZRK_REPORT_FILTER_HOST  ? s.host
                                            : field == ZRK_REPORT_FILTER_DATE  ? std::string(date)
                                                                               : s.description);
            // rfind with position 0 can match at the start and nowhere else. For "ends", the size
            // test comes first because the subtraction would wrap for a text longer than the
            // value; with "2026/01/03" and "/03" the comparison starts at 10 - 3 = 7. Any other
            // operator counts as "contains".
            const bool match =
                op == ZRK_REPORT_MATCH_BEGINS ? value.rfind(text, 0) == 0
                : op == ZRK_REPORT_MATCH_ENDS
                    ? value.size() >= text.size() && value.compare(value.size() - text.size(), text.size(), text) == 0
                : op == ZRK_REPORT_MATCH_EQUALS ? value == text
                                                : value.find(text) != std::string::npos;
            // An empty text lets each sample through, whatever the operator.
            if (text.empty() || match) ids.push_back(i);
        }
        return ids;
    }
};

} // namespace

TEST_F(ClnReportsListTest, RowsAndEveryFilterAreTheServersIndex)
{
    {
        // Before it is filled the labels read as built ("Displayed:"; the
        // count the fill writes keeps the design's own "Dispalyed: ").
        ZRK_ClsReportsDlg empty(m_window->GetSession(), m_window->GetSession()->GetServerConfig(),
                                m_window->GetSession()->GetServerUserConfig(), &m_window->commandLine);
        EXPECT_EQ(empty.GetReportsLabel()->text(), "Reports:");
        EXPECT_EQ(empty.GetDisplayedLabel()->text(), "Displayed:");
    }
    auto dialog = Dialog();
    QTreeWidget* list = dialog->GetList();
    const std::vector<uint32_t> all = ServerIds();
    // Fatal, because the checks below pair row 16 with sample 16 and rely on one report per
    // sample.
    ASSERT_EQ(all.size(), m_samples.size());
    EXPECT_EQ(reportskit::RowIds(list), all) << "every report, in the store's order";
    EXPECT_EQ(dialog->GetReportsLabel()->text(), "Reports: 18");
    EXPECT_EQ(dialog->GetDisplayedLabel()->text(), "Dispalyed: 18");
    // A row as the user reads it: the sample it was made from.
    QTreeWidgetItem* row = list->topLevelItem(16);
    const Sample& weekly = m_samples[16];
    uint64_t bytes = 0;
    // The expected size is added up from the sample's single files, so the row's total is checked
    // against the generator and not against the report's own sum.
    for (uint32_t i = 0; i < weekly.files; ++i)
        bytes += reportskit::FileSize(weekly, i);
    char size[64];
    ZRK_FormatSize(bytes, size, sizeof size);
    EXPECT_EQ(row->text(1), "2026/01/05");
    EXPECT_EQ(row->text(3), "Weekly Audit");
    EXPECT_EQ(row->text(4), "alpha");
    EXPECT_EQ(row->text(5), "/srv/data");
    EXPECT_EQ(row->text(6), QString("%1 Files, %2").arg(weekly.files).arg(size));
    EXPECT_EQ(row->text(7), "File Classification Report");

    // The row counts are fixed numbers for this history, a third check beside the two helpers.
    // "ALPHA" shows that case is ignored, and "classification" gives 0 rows as a whole title but
    // 18 as a part of one.
    const struct {
        uint32_t field, op;
        const char* text;
        size_t rows;
    } cases[] = {
        {ZRK_REPORT_FILTER_LABEL, ZRK_REPORT_MATCH_CONTAINS, "weekly", 2},
        {ZRK_REPORT_FILTER_LABEL, ZRK_REPORT_MATCH_BEGINS, "Daily", 16},
        {ZRK_REPORT_FILTER_HOST, ZRK_REPORT_MATCH_EQUALS, "ALPHA", 9},
        {ZRK_REPORT_FILTER_HOST, ZRK_REPORT_MATCH_BEGINS, "ga", 4},
        {ZRK_REPORT_FILTER_DATE, ZRK_REPORT_MATCH_ENDS, "/03", 4},
        {ZRK_REPORT_FILTER_INPUT, ZRK_REPORT_MATCH_CONTAINS, "srv", 10},
        {ZRK_REPORT_FILTER_TITLE, ZRK_REPORT_MATCH_EQUALS, "classification", 0},
        {ZRK_REPORT_FILTER_TITLE, ZRK_REPORT_MATCH_CONTAINS, "classification", 18},
    };
    // The cases run one after another without a reset, so each filter also has to replace the one
    // before it.
    for (const auto& c : cases) {
        ApplyFilter(dialog.get(), c.field, c.op, c.text);
        const std::vector<uint32_t> shown = reportskit::RowIds(list);
        EXPECT_EQ(shown.size(), c.rows) << c.text;
        EXPECT_EQ(shown, ServerFiltered(c.field, c.op, c.text)) << c.text;
        EXPECT_EQ(shown, SamplesFiltered(c.field, c.op, c.text)) << c.text;
        // The first label keeps the store's total under a filter; the second follows the rows.
        EXPECT_EQ(dialog->GetReportsLabel()->text(), "Reports: 18");
        EXPECT_EQ(dialog->GetDisplayedLabel()->text(), QString("Dispalyed: %1").arg(c.rows));
    }

    // Text typed without Enter changes nothing; another field or operator
    // empties the text and shows every report again.
    ApplyFilter(dialog.get(), ZRK_REPORT_FILTER_HOST, ZRK_REPORT_MATCH_EQUALS, "beta");
    // setText sends no Enter, so the list and GetShownFilter must both stay with "beta", the last
    // filter applied.
    dialog->GetFilterEdit()->setText("gamma");
    EXPECT_EQ(reportskit::RowIds(list), SamplesFiltered(ZRK_REPORT_FILTER_HOST, ZRK_REPORT_MATCH_EQUALS, "beta"));
    EXPECT_STREQ(dialog->GetShownFilter().text, "beta");
    WPQ_DialogKit::SelectCode(dialog->GetOperatorBox(), ZRK_REPORT_MATCH_CONTAINS);
    EXPECT_TRUE(dialog->GetFilterEdit()->text().isEmpty());
    EXPECT_EQ(reportskit::RowIds(list), all);
}

TEST_F(ClnReportsListTest, FilterValuesArePickedFromTheListAndReset)
{
    // The field is chosen first because it decides which values SelectFilter offers and the title
    // of its dialog.
    auto dialog = Dialog();
    WPQ_DialogKit::SelectCode(dialog->GetFieldBox(), ZRK_REPORT_FILTER_HOST);
    QStringList shown;
    guitest::WhenOpened([&](QWidget* window) {
        auto* values = qobject_cast<ZRK_ListDlg*>(window);
        ASSERT_NE(values, nullptr);
        EXPECT_EQ(values->windowTitle(), "Select Host Name");
        for (int i = 0; i < values->GetList()->topLevelItemCount(); ++i)
            shown << values->GetList()->topLevelItem(i)->text(0) + "=" + values->GetList()->topLevelItem(i)->text(1);
        // Item 2 is "gamma" in the order expected below, and accepting it must both fill the edit
        // and apply the filter, hence the 4 rows afterwards.
        values->GetList()->setCurrentItem(values->GetList()->topLevelItem(2));
        values->accept();
    });
    dialog->SelectFilter();
    // The counts add up to the whole store: 5 + 9 + 4 = 18.
    EXPECT_EQ(shown, QStringList({"beta=5", "alpha=9", "gamma=4"})) << "newest report's value first, with counts";
    EXPECT_EQ(dialog->GetFilterEdit()->text(), "gamma");
    EXPECT_EQ(dialog->GetList()->topLevelItemCount(), 4);

    // A cancelled choice leaves the filter; the reset shows everything.
    guitest::WhenOpened([](QWidget* window) { static_cast<QDialog*>(window)->reject(); });
    dialog->SelectFilter();
    EXPECT_EQ(dialog->GetFilterEdit()->text(), "gamma");
    EXPECT_EQ(dialog->GetList()->topLevelItemCount(), 4);
    dialog->ResetFilter();
    EXPECT_TRUE(dialog->GetFilterEdit()->text().isEmpty());
    EXPECT_EQ(dialog->GetList()->topLevelItemCount(), 18);
}

TEST_F(ClnReportsListTest, AnalysesCoverExactlyTheReportsTheListShows)
{
    auto dialog = Dialog();
    ApplyFilter(dialog.get(), ZRK_REPORT_FILTER_LABEL, ZRK_REPORT_MATCH_CONTAINS, "weekly");
    // Typed, not applied: the list still shows the weekly reports.
    dialog->GetFilterEdit()->setText("daily");
    // Picked by the exact label, so the expected chart rests on the samples and not on the
    // dialog's filter.
    std::vector<Sample> weekly;
    for (const Sample& s : m_samples)
        if (s.label == "Weekly Audit") weekly.push_back(s);
    std::map<std::string, uint64_t> charted;
    std::vector<uint32_t> covered;
    guitest::WhenOpened([&](QWidget* window) {
        auto* hosts = qobject_cast<ZRK_ClsHostsDlg*>(window);
        ASSERT_NE(hosts, nullptr);
        charted = reportskit::ChartValues(hosts->GetChartData());
        // The ids are copied out while the dialog is open, since its view is reached through the
        // dialog.
        for (auto* item = hosts->GetView()->GetReports()->GetHead(); item; item = item->GetNext())
            covered.push_back(item->GetValue()->GetReportId());
        hosts->accept();
    });
    dialog->AnalyzeHosts();
    // An analysis that read the edit box would have covered the "daily" reports, and both the ids
    // and the chart would differ.
    EXPECT_EQ(covered, reportskit::RowIds(dialog->GetList()));
    EXPECT_EQ(charted, reportskit::ValuesOf(reportskit::ExpectedHosts(weekly, {}), 0));

    // A report the server filed after the list was filled: the analysis
    // counts it, and the list then shows it too.
    dialog->ResetFilter();
    Sample late{"beta", "Daily Scan", "beta:/srv/data", "/srv/data", 6, 9, 77};
    {
        ZRK_ClsReport report;
        reportskit::Fill(report, late);
        // Filed behind the dialog's back, so the list still holds 18 rows until the next analysis.
        auto admin = clntest::Admin(*m_server);
        uint32_t status = 0, id = 0;
        ASSERT_TRUE(admin->AddReport(0, &report, &status, &id));
    }
    // A copy, so the fixture's samples keep describing the store as it was started.
    std::vector<Sample> now = m_samples;
    now.push_back(late);
    guitest::WhenOpened([&](QWidget* window) {
        auto* hosts = qobject_cast<ZRK_ClsHostsDlg*>(window);
        ASSERT_NE(hosts, nullptr);
        charted = reportskit::ChartValues(hosts->GetChartData());
        hosts->accept();
    });
    // No refresh is asked for in between: the analysis itself has to bring in the new report, and
    // the list goes from 18 to 19 rows.
    dialog->AnalyzeHosts();
    EXPECT_EQ(charted, reportskit::ValuesOf(reportskit::ExpectedHosts(now, {}), 0));
    EXPECT_EQ(reportskit::RowIds(dialog->GetList()), ServerIds());
    EXPECT_EQ(dialog->GetList()->topLevelItemCount(), 19);
}
