// The reports dialog's operations against a real server: reports imported
// (again: nothing new), exported and deleted change the server's store as
// the list shows it; a deletion takes exactly the rows that were selected,
// whatever the filter text says; summaries in HTML, PDF and XLSX read back by
// real readers; search and top files over the selected reports.
#include "ReportEngineTestKit.h"
#include "ReportsKit.h"
#include "ZRK_FileSys.h"
#include "base/WPQ_DialogKit.h"
#include "dialogs/ZRK_FindDialog.h"
#include "dialogs/ZRK_SearchResultsDlg.h"
#include "dialogs/ZRK_SummaryReportDlg.h"
#include "reports/ZRK_ClsFileList.h"
#include "rules/ZRK_SearchRuleFactory.h"
#include "topfiles/ZRK_ClsFilesDlg.h"
#include "topfiles/ZRK_ClsFilesView.h"
#include "widgets/ZRK_SearchRules.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>

#include <filesystem>
#include <fnmatch.h>
#include <fstream>

using reportskit::Sample;

namespace
{

// Runs the dialog's commands and checks their effect outside it: the store through the server's
// ids, exported files by loading them again, summaries through separate readers, and search hits
// by recounting the samples. One fixture starts with an empty store, so what it holds comes from
// the import; the other starts with the sample history, where a row's position is also its
// sample's index. Path prompts, message boxes and dialogs are answered by helpers that must be set
// up before the command and, for the scoped ones, stay alive while it runs.
class ClnReportsOpsTest : public reportskit::ReportsTest
{
  protected:
    std::string Folder(const std::string& name)
    {
        std::string path = m_scratch.Path() + "/" + name;
        // Does nothing for a folder that exists, so asking twice for the same name, as the import
        // test does with "generated", gives the same folder with its files kept.
        std::filesystem::create_directories(path);
        return path;
    }

    // The files of a folder, by name.
    static std::vector<std::string> FilesIn(const std::string& folder)
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        // A directory iterator gives no fixed order, so the names are sorted to make them
        // comparable.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Runs a summary of format into path, the options dialog accepted.
    int Summary(ZRK_ClsReportsDlg* dialog, uint32_t format, const std::string& path)
    {
        // Stays in scope until the function returns, so it is there to answer the path prompt
        // raised inside SaveSummaryReport. The result is the dialog's own: 1 for a saved summary,
        // 0 for a refused one.
        guitest::PathAnswer answer(QString::fromStdString(path));
        reportskit::WhenShown<ZRK_SummaryReportDlg>([](ZRK_SummaryReportDlg* options) { options->accept(); });
        return dialog->SaveSummaryReport(format);
    }
};

class ClnReportsStoreTest : public ClnReportsOpsTest
{
  protected:
    void SetUp() override { Start({}); }
};

class ClnReportsHistoryTest : public ClnReportsOpsTest
{
  protected:
    void SetUp() override { Start(reportskit::History()); }
};

} // namespace

// The steps build on each other: the imported reports are the ones exported, and then some of them
// are deleted. The ids in stored stay the reference throughout, with position i belonging to
// samples[i].
TEST_F(ClnReportsStoreTest, ImportExportAndDeleteChangeTheStoreAsShown)
{
    auto dialog = Dialog();
    QTreeWidget* list = dialog->GetList();
    EXPECT_EQ(list->topLevelItemCount(), 0);
    // alpha's and beta's reports of the first three days.
    std::vector<Sample> samples = reportskit::History();
    samples.resize(12);
    std::erase_if(samples, [](const Sample& s) { return s.host == "gamma"; });
    const std::vector<std::string> files = reportskit::SaveReports(samples, Folder("generated"));
    QStringList chosen;
    for (const std::string& f : files)
        chosen << QString::fromStdString(f);
    {
        // Several chosen files are given as one answer, one path per line.
        guitest::PathAnswer answer(chosen.join('\n'));
        dialog->ImportReports();
        ASSERT_EQ(answer.prompts.size(), 1u);
        EXPECT_EQ(answer.prompts[0].kind, WPQ_PathKind::OpenFiles);
        EXPECT_EQ(answer.prompts[0].filter, "Report Files (*.qzr)");
    }
    std::vector<uint32_t> stored = ServerIds();
    // Fatal, since the loops and selections below use one index for both lists.
    ASSERT_EQ(stored.size(), samples.size());
    EXPECT_EQ(reportskit::RowIds(list), stored) << "the list shows the store after the import";
    // Also proves that the import keeps the order of the chosen files, which the export check
    // depends on.
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        EXPECT_EQ(list->topLevelItem(i)->text(4).toStdString(), samples[size_t(i)].host);
        EXPECT_EQ(list->topLevelItem(i)->text(3).toStdString(), samples[size_t(i)].label);
    }
    {
        // Two of them again, and a file that is no report: nothing new.
        const std::string junk = Folder("generated") + "/junk.qzr";
        // The unnamed stream is destroyed at the end of this statement, so the text is written and
        // the file closed before the import opens it.
        std::ofstream(junk) << "not a report";
        guitest::PathAnswer answer(chosen[0] + "\n" + QString::fromStdString(junk) + "\n" + chosen[3]);
        dialog->ImportReports();
    }
    EXPECT_EQ(ServerIds(), stored);
    EXPECT_EQ(reportskit::RowIds(list), stored);

    // Export two reports: their files, named by id, are the server's.
    const std::string exported = Folder("exported");
    Select(dialog.get(), {stored[2], stored[8]});
    {
        guitest::PathAnswer answer(QString::fromStdString(exported));
        dialog->ExportReports();
    }
    char first[64], second[64];
    // The precision pads the id with zeros to six digits, so an id of 8 gives
    // "vandra_report_000008.qzr". Equal widths make name order follow id order, which the sorted
    // listing needs to match {first, second}.
    snprintf(first, sizeof first, "vandra_report_%.6u.qzr", stored[2]);
    snprintf(second, sizeof second, "vandra_report_%.6u.qzr", stored[8]);
    EXPECT_EQ(FilesIn(exported), (std::vector<std::string>{first, second}));
    // Each name is paired with its position in samples, so a file holding the wrong report would
    // fail on host, label or file count.
    for (auto [name, index] : {std::pair{std::string(first), 2}, std::pair{std::string(second), 8}}) {
        ZRK_ClsReport back;
        ASSERT_TRUE(back.Load((exported + "/" + name).c_str(), 1));
        EXPECT_STREQ(back.GetHostName(), samples[size_t(index)].host.c_str());
        EXPECT_STREQ(back.GetLabel(), samples[size_t(index)].label.c_str());
        EXPECT_EQ(back.GetTotalFiles(), samples[size_t(index)].files);
    }

    // Delete two of alpha's reports while a text typed since (never
    // applied) would name beta's: exactly the two selected go.
    WPQ_DialogKit::SelectCode(dialog->GetFieldBox(), ZRK_REPORT_FILTER_HOST);
    dialog->GetFilterEdit()->setText("alpha");
    dialog->FilterReports();
    ASSERT_EQ(list->topLevelItemCount(), 6);
    // Taken while the filter is applied, so these indexes count alpha's six rows and not the whole
    // store.
    const std::vector<uint32_t> alpha = reportskit::RowIds(list);
    Select(dialog.get(), {alpha[1], alpha[4]});
    dialog->GetFilterEdit()->setText("beta");
    {
        guitest::PromptRecorder prompts(QMessageBox::Yes);
        dialog->DeleteReports();
        EXPECT_EQ(prompts.Texts(), QStringList{"Are you sure you want to delete 2 selected reports?"});
    }
    // Expected by removing the two ids from the earlier list, which checks that the other reports
    // stay and keep their order.
    std::vector<uint32_t> left = stored;
    std::erase(left, alpha[1]);
    std::erase(left, alpha[4]);
    EXPECT_EQ(ServerIds(), left);
    // Six of alpha's rows less the two deleted; the typed "beta" must not have been taken up by
    // the refresh.
    EXPECT_EQ(list->topLevelItemCount(), 4) << "refreshed with the list's own filter";

    // No: nothing is sent; one report: no plural; nothing selected: a box.
    Select(dialog.get(), {alpha[0]});
    {
        guitest::PromptRecorder prompts(QMessageBox::No);
        dialog->DeleteReports();
        EXPECT_EQ(prompts.Texts(), QStringList{"Are you sure you want to delete 1 selected report?"});
    }
    EXPECT_EQ(ServerIds(), left);
    list->clearSelection();
    {
        // One recorder covers both commands, so the texts are expected in the order of the calls.
        guitest::PromptRecorder prompts;
        dialog->DeleteReports();
        dialog->ExportReports();
        EXPECT_EQ(prompts.Texts(),
                  QStringList({"Select one or more reports to delete.", "Select one or more reports to export."}));
    }
}

TEST_F(ClnReportsHistoryTest, SummariesReadBackByRealReaders)
{
    auto dialog = Dialog();
    const std::string out = Folder("summaries");
    // No row selected: every listed row (gamma's four).
    WPQ_DialogKit::SelectCode(dialog->GetFieldBox(), ZRK_REPORT_FILTER_HOST);
    dialog->GetFilterEdit()->setText("gamma");
    dialog->FilterReports();
    // The format code has to fit the file's reader: 0 is read back as HTML, 6 as PDF and 15 as
    // XLSX. A failed save ends the test here, as there would be nothing to read.
    ASSERT_EQ(Summary(dialog.get(), 0, out + "/gamma.html"), 1);
    std::vector<std::string> lines;
    ASSERT_TRUE(rekit::ReadBack("html", out + "/gamma.html", &lines)) << rekit::Join(lines);
    EXPECT_FALSE(rekit::Matching(lines, {"title\tVandra Summary Report"}).empty()) << rekit::Join(lines);
    EXPECT_FALSE(rekit::Matching(lines, {"Reports\t4"}).empty()) << rekit::Join(lines);
    EXPECT_TRUE(rekit::Matching(lines, {"beta"}).empty()) << "only the listed reports";

    // Two selected rows, as PDF: beta's reports only.
    dialog->ResetFilter();
    // Read after the reset, because positions 2 and 17 exist in the full list but not among
    // gamma's four rows.
    const std::vector<uint32_t> ids = reportskit::RowIds(dialog->GetList());
    Select(dialog.get(), {ids[2], ids[17]});
    ASSERT_EQ(Summary(dialog.get(), 6, out + "/beta.pdf"), 1);
    ASSERT_TRUE(rekit::ReadBack("pdf", out + "/beta.pdf", &lines)) << rekit::Join(lines);
    // Searched as one string, so the result does not depend on how the reader splits the PDF's
    // text into lines.
    const std::string pdf = rekit::Join(lines);
    EXPECT_NE(pdf.find("Vandra Summary Report"), std::string::npos) << pdf;
    EXPECT_NE(pdf.find("beta"), std::string::npos) << pdf;
    EXPECT_EQ(pdf.find("gamma"), std::string::npos) << pdf;

    // A report of each host as a workbook.
    Select(dialog.get(), {ids[0], ids[2], ids[3]});
    ASSERT_EQ(Summary(dialog.get(), 15, out + "/hosts.xlsx"), 1);
    ASSERT_TRUE(rekit::ReadBack("xlsx", out + "/hosts.xlsx", &lines)) << rekit::Join(lines);
    EXPECT_FALSE(rekit::Matching(lines, {"props\tVandra Summary Report"}).empty()) << rekit::Join(lines);
    for (const char* host : {"alpha", "beta", "gamma"})
        EXPECT_FALSE(rekit::Matching(lines, {"Summary!", std::string("=") + host}).empty()) << host;

    // An unknown format is refused before anything is asked; an empty list
    // says why.
    EXPECT_EQ(dialog->SaveSummaryReport(5), 0);
    dialog->GetFilterEdit()->setText("nobody");
    dialog->FilterReports();
    // Created after the refused format, so the single text it holds belongs to the empty list.
    guitest::PromptRecorder prompts;
    EXPECT_EQ(dialog->SaveSummaryReport(0), 0);
    EXPECT_EQ(prompts.Texts(), QStringList{"No data to save a summary report."});
}

// The selected rows 0 and 3 stand for samples 0 and 3, from which the expected hits and sizes are
// counted.
TEST_F(ClnReportsHistoryTest, SearchAndTopFilesCoverTheSelectedReports)
{
    auto dialog = Dialog();
    const std::vector<uint32_t> ids = reportskit::RowIds(dialog->GetList());
    Select(dialog.get(), {ids[0], ids[3]});
    // Starts at -1 so that a results dialog that never opened cannot be mistaken for one with no
    // hits.
    int found = -1;
    reportskit::WhenShown<ZRK_FindDialog>([](ZRK_FindDialog* find) {
        ZRK_SearchRule* name = nullptr;
        ASSERT_TRUE(ZRK_SearchRuleFactory::CreateRule(ZRK_RULE_FILE_NAME, &name));
        name->SetOperator(ZRK_RULE_OP_WILDCARD);
        name->SetValue("f1*.dat");
        find->GetRulesEditor()->AddToSelectedGroup(name);
        find->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    // Armed together with the find dialog's handler, because SearchFiles goes from one dialog to
    // the other before it returns.
    reportskit::WhenShown<ZRK_SearchResultsDlg>([&](ZRK_SearchResultsDlg* results) {
        found = results->GetResults()->topLevelItemCount();
        results->reject();
    });
    dialog->SearchFiles();
    int expected = 0;
    // fnmatch returns 0 for a match, so the comparison adds 1 per hit. In a report of 25 files,
    // "f1*.dat" takes f1 and f10 to f19, which makes 11.
    for (size_t i : {size_t(0), size_t(3)})
        for (uint32_t f = 0; f < m_samples[i].files; ++f)
            expected += fnmatch("f1*.dat", ("f" + std::to_string(f) + ".dat").c_str(), 0) == 0;
    // Without a hit to expect, a search that finds nothing would pass.
    EXPECT_GT(expected, 0);
    EXPECT_EQ(found, expected);

    // The largest files of the two reports, largest first.
    uint64_t largest = 0, files = 0;
    // Gathers both numbers the dialog must show: the sum of the two file counts and the one
    // largest size among them.
    for (size_t i : {size_t(0), size_t(3)}) {
        files += m_samples[i].files;
        for (uint32_t f = 0; f < m_samples[i].files; ++f)
            largest = std::max(largest, reportskit::FileSize(m_samples[i], f));
    }
    reportskit::WhenShown<ZRK_ClsFilesDlg>([&](ZRK_ClsFilesDlg* top) {
        QTreeWidget* rows = top->GetFilesView();
        EXPECT_EQ(uint64_t(rows->topLevelItemCount()), files);
        // Fatal, because the next check reads the record of the first row, which an empty list
        // does not have.
        ASSERT_GT(rows->topLevelItemCount(), 0);
        EXPECT_EQ(ZRK_ClsFilesDlg::RecordOf(rows->topLevelItem(0))->size, largest);
        top->reject();
    });
    dialog->ViewTopFiles();

    dialog->GetList()->clearSelection();
    guitest::PromptRecorder prompts;
    dialog->SearchFiles();
    dialog->ViewTopFiles();
    EXPECT_EQ(prompts.Texts(),
              QStringList({"Select one or more file classification reports.", "Select one or more reports."}));
}
