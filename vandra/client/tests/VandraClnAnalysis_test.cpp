// The hosts and users analyses over views a real server analysed: every
// value of the chart equals the sum over the counted reports of that host
// or user, worked out from the generated reports alone, under the host,
// user, input and label choices; the chart printed to a PDF file and the
// PDF report read back by pdftotext; the clipboard; all-zero data and
// pages too small for a chart painted as the empty chart, never outside.
#include "ReportEngineTestKit.h"
#include "ReportsKit.h"
#include "dialogs/ZRK_EntryDlg.h"
#include "reports/ZRK_ClsHostsDlg.h"
#include "reports/ZRK_ClsInputsDlg.h"
#include "reports/ZRK_ClsLabelsDlg.h"
#include "reports/ZRK_ClsReportView.h"
#include "reports/ZRK_ClsUsersDlg.h"

#include <QClipboard>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QtTest/QTest>

#include <filesystem>

using reportskit::Choice;
using reportskit::Sample;

namespace
{

class ClnAnalysisTest : public reportskit::ReportsTest
{
  protected:
    void SetUp() override { Start(reportskit::History()); }

    // The server's view of every report, analysed by hosts (0) or users (1).
    std::unique_ptr<ZRK_ClsReportView> View(uint32_t mode)
    {
        auto admin = clntest::Admin(*m_server);
        auto view = std::make_unique<ZRK_ClsReportView>();
        uint32_t viewId = 0;
        EXPECT_TRUE(admin->AddReportView(0, 0, 0, 0, "", &viewId));
        EXPECT_TRUE(admin->AnalyzeReports(viewId, mode));
        EXPECT_TRUE(admin->GetReportView(viewId, view.get()));
        admin->DeleteReportView(viewId);
        return view;
    }

    // Every host of the view with its expected value (0 when nothing of it counts).
    static std::map<std::string, uint64_t> HostValues(ZRK_ClsReportView* view, const std::vector<Sample>& samples,
                                                      const Choice& choice, int files)
    {
        std::map<std::string, uint64_t> values =
            reportskit::ValuesOf(reportskit::ExpectedHosts(samples, choice), files);
        for (auto* h = view->GetHosts()->GetHead(); h; h = h->GetNext()) {
            const std::string name = h->GetValue()->GetHostName();
            if (choice.hosts.empty() || choice.hosts.count(name)) values.emplace(name, 0);
        }
        return values;
    }

    // Checks the entry of the selection dialog's list named name (text of
    // column 2), by a click on its check box column.
    template <class Dialog> static void ClickEntry(Dialog* dialog, const QString& name)
    {
        QTreeWidget* list = dialog->GetView();
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(2) == name) {
                list->setCurrentItem(list->topLevelItem(i));
                dialog->EntrySelected(list->topLevelItem(i), 0);
                return;
            }
        ADD_FAILURE() << "no entry " << name.toStdString();
    }

    // Clicks the row of a hosts or users list named name.
    static QTreeWidgetItem* Row(QTreeWidget* list, const QString& name)
    {
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(1) == name) return list->topLevelItem(i);
        ADD_FAILURE() << "no row " << name.toStdString();
        return nullptr;
    }

    std::string Path(const std::string& name) { return m_scratch.Path() + "/" + name; }
};

// Shows a dialog at its size so that its chart label is large enough to paint.
template <class Dialog> void Show(Dialog* dialog)
{
    dialog->FillDialog();
    dialog->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
    dialog->RedrawChart(0);
}

} // namespace

TEST_F(ClnAnalysisTest, HostsChartIsTheSumOverEachHostsCountedReports)
{
    auto view = View(ZRK_ANALYSIS_HOSTS);
    ZRK_ClsHostsDlg dialog(m_window.get(), m_window->GetSession()->GetServerConfig(),
                           m_window->GetSession()->GetServerUserConfig(), view.get());
    Show(&dialog);
    EXPECT_FALSE(dialog.GetChartLabel()->pixmap().isNull()) << "painted at the dialog's size";
    EXPECT_EQ(dialog.windowTitle(), "Disk Space Usage Per Host");
    EXPECT_EQ(dialog.GetHostsView()->topLevelItemCount(), 3);
    Choice choice;
    EXPECT_EQ(reportskit::ChartValues(dialog.GetChartData()), HostValues(view.get(), m_samples, choice, 0));
    dialog.GetModeBox()->setCurrentIndex(1);
    EXPECT_EQ(dialog.windowTitle(), "Number of Files Per Host");
    EXPECT_EQ(reportskit::ChartValues(dialog.GetChartData()), HostValues(view.get(), m_samples, choice, 1));
    dialog.GetModeBox()->setCurrentIndex(0);

    // Only the daily label: alpha's /srv/data counts nothing (its newest
    // report is weekly), beta nothing at all (charted with 0).
    reportskit::WhenShown<ZRK_ClsLabelsDlg>([&](ZRK_ClsLabelsDlg* labels) {
        ClickEntry(labels, "Weekly Audit");
        labels->CloseDialog();
    });
    dialog.SelectLabels();
    choice.labels = {"Daily Scan"};
    EXPECT_EQ(dialog.GetLabelsFilter()->text(), "1 Label Selected");
    EXPECT_EQ(reportskit::ChartValues(dialog.GetChartData()), HostValues(view.get(), m_samples, choice, 0));
    EXPECT_EQ(reportskit::ChartValues(dialog.GetChartData())["beta"], 0u);

    // Without alpha's home folder.
    reportskit::WhenShown<ZRK_ClsInputsDlg>([&](ZRK_ClsInputsDlg* inputs) {
        EXPECT_EQ(inputs->GetView()->topLevelItemCount(), 4);
        ClickEntry(inputs, "/home");
        inputs->CloseDialog();
    });
    dialog.SelectInputs();
    choice.noInputs = {"alpha:/home"};
    EXPECT_EQ(dialog.GetInputsFilter()->text(), "3 Directories Selected");
    EXPECT_EQ(reportskit::ChartValues(dialog.GetChartData()), HostValues(view.get(), m_samples, choice, 0));

    // beta out by its check box, gamma renamed.
    QTreeWidgetItem* beta = Row(dialog.GetHostsView(), "beta");
    dialog.GetHostsView()->setCurrentItem(beta);
    dialog.HostSelected(beta, 1);
    EXPECT_EQ(reportskit::ChartValues(dialog.GetChartData()).count("beta"), 1u) << "the name column toggles nothing";
    dialog.HostSelected(beta, 0);
    choice.hosts = {"alpha", "gamma"};
    EXPECT_EQ(reportskit::ChartValues(dialog.GetChartData()), HostValues(view.get(), m_samples, choice, 0));
    EXPECT_EQ(dialog.GetHostsView()->selectedItems().size(), 0) << "a rebuild leaves no row selected";
    dialog.GetHostsView()->setCurrentItem(Row(dialog.GetHostsView(), "gamma"));
    reportskit::WhenShown<ZRK_EntryDlg>([](ZRK_EntryDlg* entry) {
        entry->GetEntry(0)->setText("Mail Server");
        entry->accept();
    });
    dialog.SetHostDisplayName();
    std::map<std::string, uint64_t> renamed = HostValues(view.get(), m_samples, choice, 0);
    renamed["Mail Server"] = renamed["gamma"];
    renamed.erase("gamma");
    EXPECT_GT(renamed["Mail Server"], 0u);
    EXPECT_EQ(reportskit::ChartValues(dialog.GetChartData()), renamed);
    EXPECT_NE(Row(dialog.GetHostsView(), "Mail Server"), nullptr);

    // Printed on a PDF page and saved as the PDF report: what a reader sees.
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(Path("printed.pdf")));
    ASSERT_EQ(dialog.PrintChartOn(&printer), 1);
    std::vector<std::string> lines;
    ASSERT_TRUE(rekit::ReadBack("pdf", Path("printed.pdf"), &lines));
    std::string text = rekit::Join(lines);
    for (const char* seen : {"Disk Space Usage Per Host", "Mail Server", "alpha"})
        EXPECT_NE(text.find(seen), std::string::npos) << seen << "\n" << text;
    {
        guitest::PathAnswer answer(QString::fromStdString(Path("hosts")));
        guitest::PromptRecorder prompts;
        dialog.SaveReport();
        EXPECT_EQ(prompts.Texts(), QStringList{"Vandra hosts report saved."});
        ASSERT_EQ(answer.prompts.size(), 1u);
        EXPECT_TRUE(answer.prompts[0].start.contains("/Vandra Hosts Report "));
    }
    ASSERT_TRUE(rekit::ReadBack("pdf", Path("hosts.pdf"), &lines)) << "the extension is added";
    text = rekit::Join(lines);
    EXPECT_NE(text.find("Mail Server"), std::string::npos) << text;
    EXPECT_EQ(text.find("beta"), std::string::npos) << "an unchecked host is not in the report\n" << text;

    // Through the print dialog, the user choosing a PDF file.
    reportskit::WhenShown<QPrintDialog>([&](QPrintDialog* ask) {
        EXPECT_EQ(ask->windowTitle(), "Print Chart");
        // Qt's own dialog: the printer "Print to File (PDF)" and the file.
        auto* printers = ask->findChild<QComboBox*>("printers");
        auto* file = ask->findChild<QLineEdit*>("filename");
        ASSERT_TRUE(printers && file);
        for (int i = 0; i < printers->count(); ++i)
            if (printers->itemText(i).contains("PDF")) printers->setCurrentIndex(i);
        file->setText(QString::fromStdString(Path("dialog.pdf")));
        ask->accept();
    });
    dialog.PrintChart();
    ASSERT_TRUE(rekit::ReadBack("pdf", Path("dialog.pdf"), &lines));
    EXPECT_NE(rekit::Join(lines).find("Mail Server"), std::string::npos) << rekit::Join(lines);

    // The picture on the clipboard.
    {
        guitest::PromptRecorder prompts;
        dialog.CopyToClipboard();
        EXPECT_EQ(prompts.Texts(), QStringList{"Chart image copied to the clipboard."});
    }
    EXPECT_EQ(QApplication::clipboard()->pixmap().size(), dialog.GetChartLabel()->pixmap().size());
}

TEST_F(ClnAnalysisTest, UsersChartIsTheSumOverTheCountedReportsOfEachUser)
{
    auto view = View(ZRK_ANALYSIS_USERS);
    ZRK_ClsUsersDlg dialog(m_window.get(), m_window->GetSession()->GetServerConfig(),
                           m_window->GetSession()->GetServerUserConfig(), view.get());
    Show(&dialog);
    EXPECT_EQ(dialog.windowTitle(), "Disk Space Usage Per User");
    EXPECT_EQ(dialog.GetUsersView()->topLevelItemCount(), 4);
    Choice choice;
    EXPECT_EQ(reportskit::ChartValues(dialog.GetChartData()),
              reportskit::ValuesOf(reportskit::ExpectedUsers(m_samples, choice), 0));
    dialog.GetModeBox()->setCurrentIndex(1);
    EXPECT_EQ(reportskit::ChartValues(dialog.GetChartData()),
              reportskit::ValuesOf(reportskit::ExpectedUsers(m_samples, choice), 1));

    // Only the weekly audits (two of alpha's and beta's inputs), without bob:
    // dave (gamma's) has nothing there and is not charted.
    reportskit::WhenShown<ZRK_ClsLabelsDlg>([&](ZRK_ClsLabelsDlg* labels) {
        ClickEntry(labels, "Daily Scan");
        labels->CloseDialog();
    });
    dialog.SelectLabels();
    QTreeWidgetItem* bob = Row(dialog.GetUsersView(), "bob");
    dialog.GetUsersView()->setCurrentItem(bob);
    dialog.UserClicked(bob, 1);
    choice.labels = {"Weekly Audit"};
    choice.users = {"alice", "carol", "dave"};
    const auto expected = reportskit::ValuesOf(reportskit::ExpectedUsers(m_samples, choice), 1);
    EXPECT_EQ(reportskit::ChartValues(dialog.GetChartData()), expected);
    EXPECT_EQ(expected.count("dave"), 0u);

    // Unchecking beta on the hosts list.
    QTreeWidgetItem* beta = Row(dialog.GetHostsView(), "beta");
    dialog.GetHostsView()->setCurrentItem(beta);
    dialog.HostClicked(beta, 1);
    choice.hosts = {"alpha", "gamma"};
    EXPECT_EQ(reportskit::ChartValues(dialog.GetChartData()),
              reportskit::ValuesOf(reportskit::ExpectedUsers(m_samples, choice), 1));

    guitest::PathAnswer answer(QString::fromStdString(Path("users.pdf")));
    guitest::PromptRecorder prompts;
    dialog.SaveReport();
    EXPECT_EQ(prompts.Texts(), QStringList{"Vandra users report saved."});
    std::vector<std::string> lines;
    ASSERT_TRUE(rekit::ReadBack("pdf", Path("users.pdf"), &lines));
    EXPECT_NE(rekit::Join(lines).find("carol"), std::string::npos) << rekit::Join(lines);
}

TEST_F(ClnAnalysisTest, AllZeroDataAndSmallPagesPaintTheEmptyChartInside)
{
    auto view = View(ZRK_ANALYSIS_HOSTS);
    ZRK_ClsHostsDlg dialog(m_window.get(), m_window->GetSession()->GetServerConfig(),
                           m_window->GetSession()->GetServerUserConfig(), view.get());
    Show(&dialog);
    // The sizes a page may have, a chart of values, then every host charted
    // with 0 (no label counts: the labels dialog left with nothing checked).
    const QSize sizes[] = {{1, 1}, {60, 40}, {349, 600}, {351, 91}, {420, 120}, {700, 300}, {1000, 600}};
    auto paintedOutside = [&](int bars, QSize size) {
        const QColor marker("#FF00FF");
        QImage image(size.width() + 40, size.height() + 40, QImage::Format_RGB32);
        image.fill(marker);
        {
            QPainter painter(&image);
            if (bars)
                dialog.DrawBarsLayout(&painter, uint32_t(size.width()), uint32_t(size.height()), Qt::white);
            else
                dialog.DrawPieLayout(&painter, uint32_t(size.width()), uint32_t(size.height()), Qt::white);
        }
        int outside = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if ((x >= size.width() || y >= size.height()) && image.pixelColor(x, y) != marker) ++outside;
        return outside;
    };
    for (int zero : {0, 1}) {
        if (zero) {
            reportskit::WhenShown<ZRK_ClsLabelsDlg>([](ZRK_ClsLabelsDlg* labels) {
                labels->UnselectAllEntries();
                labels->reject();
            });
            dialog.SelectLabels();
            EXPECT_EQ(dialog.GetLabelsFilter()->text(), "0 Labels Selected");
            EXPECT_EQ(dialog.GetChartData()->GetValueList()->Count(), 3u) << "every checked host, with 0";
        }
        for (int bars : {0, 1})
            for (const QSize& size : sizes)
                EXPECT_EQ(paintedOutside(bars, size), 0)
                    << "zero " << zero << " bars " << bars << " " << size.width() << "x" << size.height();
    }
    // All zero is the empty chart: the same picture as a chart of no host.
    auto picture = [&](int bars) {
        QImage image(800, 480, QImage::Format_RGB32);
        // A new image holds whatever memory it was given: only what the
        // layout paints may differ between two pictures.
        image.fill(Qt::black);
        {
            QPainter painter(&image);
            if (bars)
                dialog.DrawBarsLayout(&painter, 800, 480, Qt::white);
            else
                dialog.DrawPieLayout(&painter, 800, 480, Qt::white);
        }
        return image;
    };
    ASSERT_TRUE(ZRK_ClsAnalysisDlg::IsChartEmpty(dialog.GetChartData()));
    const QImage zeroBars = picture(1), zeroPie = picture(0);
    // The footer says when the chart was built, to the second: the second
    // picture gets the first one's, so that only the layout may differ.
    const std::string footer = dialog.GetChartData()->GetFooter();
    dialog.UnselectAllHosts();
    EXPECT_EQ(dialog.GetChartData()->GetValueList()->Count(), 0u);
    dialog.GetChartData()->SetFooter(footer.c_str());
    EXPECT_EQ(picture(1), zeroBars);
    EXPECT_EQ(picture(0), zeroPie);
    // Checked again, still nothing counts; the clipboard gets the empty chart.
    dialog.SelectAllHosts();
    EXPECT_TRUE(ZRK_ClsAnalysisDlg::IsChartEmpty(dialog.GetChartData()));
    guitest::PromptRecorder prompts;
    dialog.CopyToClipboard();
    EXPECT_FALSE(QApplication::clipboard()->pixmap().isNull());
}

TEST(ClnSelectionDialogs, ChecksAreTheEntriesSelectedFlagsAtOnce)
{
    ZRK_List<tagZRK_CLS_INPUT_INFO*> inputs;
    tagZRK_CLS_INPUT_INFO records[3] = {
        {0, 4, 1, "a:/srv", "/srv"}, {1, 2, 0, "a:/home", "/home"}, {2, 1, 1, "b:/var", "/var"}};
    for (auto& r : records)
        inputs.AddItemToTail(&r, r.Signature, r.Id);
    ZRK_ClsInputsDlg dialog(nullptr, &inputs);
    ASSERT_EQ(dialog.FillDialog(), 1);
    QTreeWidget* list = dialog.GetView();
    ASSERT_EQ(list->topLevelItemCount(), 3);
    EXPECT_EQ(list->topLevelItem(1)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(list->topLevelItem(0)->text(2), "/srv");
    EXPECT_EQ(list->topLevelItem(0)->text(3), "4");
    EXPECT_EQ(dialog.windowTitle(), "Select Disks and Directories to Analyze");

    // A click toggles in the check box column only, and only a selected row;
    // a double click toggles the current row.
    QTreeWidgetItem* home = list->topLevelItem(1);
    dialog.EntrySelected(home, 0);
    EXPECT_EQ(records[1].Selected, 0) << "not selected";
    list->setCurrentItem(home);
    dialog.EntrySelected(home, 2);
    EXPECT_EQ(records[1].Selected, 0);
    dialog.EntrySelected(home, 0);
    EXPECT_EQ(records[1].Selected, 1);
    EXPECT_EQ(home->checkState(0), Qt::Checked);
    dialog.EntryClicked(list->topLevelItem(2), 3);
    EXPECT_EQ(records[1].Selected, 0) << "the current row, not the one given";

    // Select All keeps the row selection; nothing selected keeps the dialog
    // open with the message; Escape closes it anyway.
    list->topLevelItem(2)->setSelected(true);
    dialog.SelectAllEntries();
    EXPECT_EQ(records[0].Selected + records[1].Selected + records[2].Selected, 3);
    EXPECT_EQ(list->selectedItems().size(), 2);
    guitest::PromptRecorder prompts;
    const int result = guitest::ExecWith(&dialog, [&](QDialog*) {
        dialog.UnselectAllEntries();
        dialog.GetCloseButton()->click();
        EXPECT_TRUE(dialog.isVisible());
        dialog.close();
        EXPECT_TRUE(dialog.isVisible());
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(prompts.Texts(), QStringList({"At least one disk or directory should be selected.",
                                            "At least one disk or directory should be selected."}));
    EXPECT_EQ(records[0].Selected + records[1].Selected + records[2].Selected, 0) << "no cancel";
    // Reopened: the marks as the entries hold them.
    records[2].Selected = 1;
    ZRK_ClsInputsDlg again(nullptr, &inputs);
    again.FillDialog();
    EXPECT_EQ(again.GetView()->topLevelItem(2)->checkState(0), Qt::Checked);
    EXPECT_EQ(again.GetView()->topLevelItem(0)->checkState(0), Qt::Unchecked);

    // Labels: their own texts; an empty list closes at once.
    ZRK_List<tagZRK_CLS_LABEL_INFO*> labels;
    tagZRK_CLS_LABEL_INFO daily{0, 3, 0, "Daily Scan"};
    labels.AddItemToTail(&daily, daily.Value, daily.Id);
    ZRK_ClsLabelsDlg labelsDialog(nullptr, &labels);
    labelsDialog.FillDialog();
    EXPECT_EQ(labelsDialog.GetView()->headerItem()->text(2), "Report Labels");
    prompts.prompts.clear();
    EXPECT_EQ(labelsDialog.CheckSelection(), 0);
    EXPECT_EQ(prompts.Texts(), QStringList{"At least one report label should be selected."});
    ZRK_List<tagZRK_CLS_LABEL_INFO*> none;
    ZRK_ClsLabelsDlg empty(nullptr, &none);
    empty.FillDialog();
    EXPECT_EQ(guitest::ExecWith(&empty, [&](QDialog*) { empty.GetCloseButton()->click(); }), QDialog::Accepted);
}
