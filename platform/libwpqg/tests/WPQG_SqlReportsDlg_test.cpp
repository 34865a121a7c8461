// The reports database dialog over SQLite (through its ODBC driver): it
// lists the stored classification reports newest first, opens one, and
// deletes the selected ones through the SQL worker's thread after asking.
#include "GuiEngineKit.h"
#include "GuiTestKit.h"
#include "dialogs/ZRK_SqlReportsDlg.h"
#include "sql/ZRK_ClsReporterSql.h"
#include "sql/ZRK_SqlManager.h"

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTreeWidget>

#include <filesystem>
#include <string>

namespace
{

// Starts one operation on the worker and waits up to 20 seconds for its status to leave
// ZRK_STATUS_RUNNING. The callers take a result of 1 as success.
uint32_t RunWorker(ZRK_SqlReporter& worker, uint32_t operation, ZRK_ClsReport* report)
{
    EXPECT_TRUE(worker.StartProcess(operation, report, 0xFFFFFFFF));
    guitest::WaitFor([&] { return worker.GetProcessStatus() != ZRK_STATUS_RUNNING; }, 20000);
    // Read before StopAll, so the result is the state the run itself reached and not one that
    // stopping may leave.
    const uint32_t status = worker.GetProcessStatus();
    worker.StopAll();
    return status;
}

} // namespace

TEST(SqlReportsDialogConcurrency, ListsOpensAndDeletesStoredReports)
{
    const std::string tree = guitest::MakeFiles("sqlreports", {{"a/one.txt", 100}, {"b/two.jpg", 2000}});
    const std::string data = std::string(getenv("VANDRA_HOME")) + "/sqlreports-db";
    // The folder has a fixed name, so reports kept from an earlier run would upset the exact row
    // counts below.
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(data);
    ZRK_SqlManager db(nullptr, nullptr, nullptr);
    char source[4096], err[4096];
    ASSERT_TRUE(ZRK_SqlManager::BuildDefaultDataSource(data.c_str(), source, sizeof source));
    ASSERT_TRUE(db.Connect(source, nullptr, nullptr, err, sizeof err)) << err;
    ASSERT_TRUE(db.CreateSchema()) << db.GetLastError();

    ZRK_ClsManager first(nullptr, nullptr, nullptr), second(nullptr, nullptr, nullptr);
    ASSERT_EQ(guitest::Classify(first, tree), 1u);
    // The second run covers only folder b, so it holds one file where the first holds two.
    ASSERT_EQ(guitest::Classify(second, tree + "/b"), 1u);
    first.GetClsReport()->SetReportTitle("Projects");
    // The times are set an hour apart, so the order does not hang on how fast the two runs
    // followed each other: 11:00:00 must come above 10:00:00.
    first.GetClsReport()->SetTime("10:00:00");
    second.GetClsReport()->SetReportTitle("Pictures");
    second.GetClsReport()->SetTime("11:00:00");
    ZRK_ClsReporterSql worker(nullptr, nullptr, nullptr, &db);
    ASSERT_EQ(RunWorker(worker, ZRK_SQL_OPERATION_EXPORT, first.GetClsReport()), 1u) << db.GetLastError();
    ASSERT_EQ(RunWorker(worker, ZRK_SQL_OPERATION_EXPORT, second.GetClsReport()), 1u) << db.GetLastError();

    ZRK_SqlReportsDlg dialog(nullptr, nullptr, nullptr, nullptr, &db, &worker, 203);
    ASSERT_TRUE(dialog.FillDialog());
    QTreeWidget* list = dialog.GetList();
    ASSERT_EQ(list->topLevelItemCount(), 2);
    // The title and the label, which a run takes from its command.
    EXPECT_EQ(list->topLevelItem(0)->text(2), "Pictures - GUI Test") << "newest first";
    // Row 1 is Projects, whose two files are a/one.txt and b/two.jpg.
    EXPECT_EQ(list->topLevelItem(1)->text(3), "2");
    ZRK_SqlReportInfo* chosen = nullptr;
    // Starts at a value other than the 0 expected after Open, so that later check proves GetData
    // wrote it.
    uint32_t action = 9;
    EXPECT_FALSE(dialog.GetData(&chosen, &action));

    // Delete, asked first; the answer No deletes nothing.
    guitest::PromptRecorder prompts(QMessageBox::No);
    list->clearSelection();
    list->topLevelItem(0)->setSelected(true);
    EXPECT_EQ(dialog.DeleteSelected(), 0);
    EXPECT_EQ(list->topLevelItemCount(), 2);
    // Row 0 is still selected after the No, so the same call now deletes it without a new
    // selection.
    prompts.answer = QMessageBox::Yes;
    EXPECT_EQ(dialog.DeleteSelected(), 1);
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(2), "Projects - GUI Test");
    // One text for each DeleteSelected call: the refused one asked as well.
    EXPECT_EQ(prompts.Texts(), QStringList({"The selected report will be deleted from the database. Are you sure?",
                                            "The selected report will be deleted from the database. Are you sure?"}));

    int result = guitest::ExecWith(&dialog, [&](QDialog* d) {
        // Pictures is gone by now, so row 0 is Projects. The button is found by its text without
        // the mnemonic mark, which may sit on one of its letters.
        list->setCurrentItem(list->topLevelItem(0));
        guitest::Shoot(d, "sql_reports");
        for (QPushButton* b : d->findChildren<QPushButton*>())
            if (WPQ_Mnemonics::Plain(b->text()) == "Open") b->click();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    ASSERT_TRUE(dialog.GetData(&chosen, &action));
    EXPECT_EQ(action, 0u) << "0: open it";
    EXPECT_STREQ(chosen->GetReportTitle(), "Projects");
    EXPECT_EQ(chosen->GetReportType(), 203u);
    EXPECT_EQ(chosen->GetTotalFiles(), 2u);

    // Disk-space analysis reports: none stored.
    ZRK_SqlReportsDlg sizes(nullptr, nullptr, nullptr, nullptr, &db, &worker, 202);
    // Projects is still stored under type 203, so an empty list for 202 shows that reports are
    // chosen by type, and that finding none still counts as success.
    ASSERT_TRUE(sizes.FillDialog());
    EXPECT_EQ(sizes.GetList()->topLevelItemCount(), 0);
}
