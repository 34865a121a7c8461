// The entry and choice dialogs, the error-log dialog and the log view,
// driven as a user would, with a screenshot of each.
#include "GuiTestKit.h"
#include "ZRK_ConfigObj.h"
#include "dialogs/ZRK_InputDlg.h"
#include "dialogs/ZRK_ListDlg.h"
#include "dialogs/ZRK_ProcessLogDlg.h"
#include "jobs/ZRK_DebugLog.h"
#include "run/ZRK_ProcessLog.h"
#include "widgets/ZRK_ClientLogView.h"
#include "widgets/ZRK_StatusLabel.h"

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeWidget>
#include <QtTest/QTest>

#include <cstring>
#include <string>

namespace
{

// The struct starts zeroed, so what is not set here stays 0. Date and time are fixed, which leaves
// level and text as the only differences between messages.
tagZRK_ERROR_DESCR Message(uint32_t level, const char* text)
{
    tagZRK_ERROR_DESCR message = {};
    message.level = level;
    strcpy(message.date, "2026/12/14");
    strcpy(message.time, "10:00:00");
    strcpy(message.text, text);
    return message;
}

// Reads one column of the top-level rows from first to last, without going into child rows; an
// empty list gives an empty QStringList.
QStringList Texts(QTreeWidget* list, int column)
{
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        texts << list->topLevelItem(i)->text(column);
    return texts;
}

} // namespace

TEST(Screens, InputDialogGivesBackTheTypedPath)
{
    ZRK_InputDlg dialog(nullptr, "Add Input Directory", 1, 1);
    ASSERT_NE(dialog.GetBrowseButton(), nullptr) << "a local input can be browsed for";
    // The lambda drives the dialog while it is open, and ExecWith then returns the dialog's
    // result. The entry is read only afterwards, which shows that the text outlives the closing of
    // the dialog.
    int result = guitest::ExecWith(&dialog, [](QDialog* d) {
        auto* input = static_cast<ZRK_InputDlg*>(d);
        QPushButton* ok = d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        EXPECT_FALSE(ok->isEnabled()) << "nothing to accept yet";
        // The blanks are typed on purpose: the same entry is read twice below, once with 1, which
        // trims it, and once with 0.
        QTest::keyClicks(input->GetEntry(), "  /srv/data/projects  ");
        EXPECT_TRUE(ok->isEnabled());
        guitest::Shoot(d, "input_dialog");
        QTest::keyClick(input->GetEntry(), Qt::Key_Return);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    char path[4096];
    ASSERT_TRUE(dialog.GetInputValue(path, sizeof path, 1));
    EXPECT_STREQ(path, "/srv/data/projects");
    ASSERT_TRUE(dialog.GetInputValue(path, sizeof path, 0));
    EXPECT_STREQ(path, "  /srv/data/projects  ") << "0 keeps the text exactly";
    // The trimmed path has 18 characters and needs 19 bytes with its terminator. On refusal the
    // buffer holds an empty string, so a caller who misses the false result does not go on with a
    // shortened path.
    char small[8];
    EXPECT_FALSE(dialog.GetInputValue(small, sizeof small, 1)) << "a path that does not fit is refused, not cut";
    EXPECT_STREQ(small, "");

    ZRK_InputDlg server(nullptr, "Edit Exclude Directory", 1, 0);
    EXPECT_EQ(server.GetBrowseButton(), nullptr) << "a server's folders are typed";
    server.FillDialog("/var/cache");
    // Escape changes the result but not the entry: the text set by FillDialog can still be read. A
    // caller therefore has to look at the result before using the value.
    EXPECT_EQ(guitest::ExecWith(&server, [](QDialog* d) { QTest::keyClick(d, Qt::Key_Escape); }), QDialog::Rejected);
    ASSERT_TRUE(server.GetInputValue(path, sizeof path, 0));
    EXPECT_STREQ(path, "/var/cache");
    // With 1 the three blanks are trimmed to nothing, and an empty value is refused like one that
    // does not fit.
    server.FillDialog("   ");
    EXPECT_FALSE(server.GetInputValue(path, sizeof path, 1)) << "blanks are no path";
}

TEST(Screens, ListDialogChoosesOneValueWithItsCount)
{
    ZRK_ConfigObj values("FilterValues");
    values.AddField("fileserver-01", 12u, 0);
    values.AddField("nas-backup", 3u, 0);
    // These two bytes are one UTF-8 letter, so the row must show it as the single character
    // U+00E9.
    values.AddField("caf\xc3\xa9", 1u, 0);
    // The byte 0xFF cannot occur in UTF-8, so this value would not survive a trip through the
    // row's text. Its row is left out of the text comparison below and checked through GetData
    // instead.
    values.AddField("raw\xff", 1u, 0);
    ZRK_ListDlg dialog(nullptr, "Select Host Name", "system_16px.png");
    ASSERT_TRUE(dialog.UpdateDialog(&values));
    EXPECT_EQ(Texts(dialog.GetList(), 0).mid(0, 3), (QStringList{"fileserver-01", "nas-backup", "caf\u00e9"}));
    EXPECT_EQ(Texts(dialog.GetList(), 1).mid(0, 2), (QStringList{"12", "3"}));
    char value[260];
    EXPECT_FALSE(dialog.GetData(value, sizeof value)) << "nothing chosen yet";
    int result = guitest::ExecWith(&dialog, [](QDialog* d) {
        auto* list = static_cast<ZRK_ListDlg*>(d)->GetList();
        guitest::Shoot(d, "list_dialog");
        // visualItemRect answers in viewport coordinates, which is why the clicks are sent to the
        // viewport and not to the list itself. Row 1 is nas-backup.
        QPoint row = list->visualItemRect(list->topLevelItem(1)).center();
        // As a user's double click reaches a view: press first, then the double click.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row);
    });
    EXPECT_EQ(result, QDialog::Accepted) << "a double click chooses";
    ASSERT_TRUE(dialog.GetData(value, sizeof value));
    EXPECT_STREQ(value, "nas-backup");
    // GetData follows the current row, even when that is set from code after the dialog has
    // closed.
    dialog.GetList()->setCurrentItem(dialog.GetList()->topLevelItem(3));
    ASSERT_TRUE(dialog.GetData(value, sizeof value));
    EXPECT_STREQ(value, "raw\xff") << "a value that is not UTF-8 comes back byte for byte";
    // The current value has 4 bytes and needs 5 with its terminator, so this buffer is too small
    // by exactly one.
    char small[4];
    EXPECT_FALSE(dialog.GetData(small, sizeof small));
    ZRK_ConfigObj fewer("FilterValues");
    fewer.AddField("only", 1u, 0);
    // An update replaces the rows instead of adding to them: four rows become one. A null source
    // fails but still empties the list.
    dialog.UpdateDialog(&fewer);
    EXPECT_EQ(Texts(dialog.GetList(), 0), QStringList{"only"}) << "no row is left from before";
    EXPECT_FALSE(dialog.UpdateDialog(nullptr));
    EXPECT_EQ(dialog.GetList()->topLevelItemCount(), 0);
}

TEST(Screens, ProcessLogDialogListsTheFailedOperations)
{
    // The log has room for two operations. The third is only counted, so it has no row but appears
    // in the status text as "1 more".
    ZRK_ProcessLog log(2);
    log.AddOperation("/srv/data/report.xlsx", "Permission denied");
    log.AddOperation("/srv/data/locked.db", "Device or resource busy");
    log.AddOperation("/srv/data/third", "No space left on device");
    ZRK_ProcessLogDlg dialog(nullptr, &log);
    ASSERT_TRUE(dialog.UpdateLogView());
    EXPECT_EQ(Texts(dialog.GetList(), 2), (QStringList{"/srv/data/report.xlsx", "/srv/data/locked.db"}));
    EXPECT_EQ(Texts(dialog.GetList(), 3), (QStringList{"Permission denied", "Device or resource busy"}));
    EXPECT_EQ(dialog.GetStatusLabel()->GetText(), "2 operations failed. 1 more failed after the log was full.");
    dialog.resize(760, 260);
    guitest::Shoot(&dialog, "process_log_dialog");
    // The dialog keeps working from the log it was given, so a second UpdateLogView is enough to
    // pick up the cleared state. The log is declared before the dialog and so outlives it.
    log.Clear();
    ASSERT_TRUE(dialog.UpdateLogView());
    EXPECT_EQ(dialog.GetList()->topLevelItemCount(), 0) << "a new look shows no stale rows";
    EXPECT_EQ(dialog.GetStatusLabel()->GetKind(), 1u);
    // A dialog without a log can still be built; it is the update that reports failure.
    ZRK_ProcessLogDlg none(nullptr, nullptr);
    EXPECT_FALSE(none.UpdateLogView());
}

TEST(Screens, LogViewShowsOnlyNewMessagesAndStartsOverForANewSession)
{
    ZRK_DebugLog log(100);
    ZRK_ClientLogView view;
    // Watches the whole test: the count of 0 at the end shows that neither Update nor
    // ClearDebugLog emits this signal.
    QSignalSpy cleared(&view, &ZRK_ClientLogView::ClearLog);
    // 0xFFFFFFFF stands for "nothing seen yet". Update reads the id to find where to go on, and
    // moves it to the last message shown, so the same variable must be passed each time.
    uint32_t lastId = 0xFFFFFFFF;
    for (auto [level, text] :
         {std::pair{ZRK_LEVEL_INFO, "Vandra Server v11.9.16 Started"},
          std::pair{ZRK_LEVEL_WARNING, "Low disk space on /srv"}, std::pair{ZRK_LEVEL_ERROR, "Cannot open /srv/x"}}) {
        tagZRK_ERROR_DESCR m = Message(level, text);
        log.AddMessage(&m, 0xFFFFFFFF);
    }
    // The result is the number of messages added by this call, not the number of rows in the view:
    // 3, then 0, then 1 while the view grows to 4.
    EXPECT_EQ(view.Update(&log, log.GetSessionId(), &lastId), 3);
    EXPECT_EQ(lastId, log.GetLastMessageId());
    EXPECT_EQ(view.Update(&log, log.GetSessionId(), &lastId), 0) << "nothing new, nothing added";
    tagZRK_ERROR_DESCR fourth = Message(ZRK_LEVEL_INFO, "Task 7 completed");
    log.AddMessage(&fourth, 0xFFFFFFFF);
    EXPECT_EQ(view.Update(&log, log.GetSessionId(), &lastId), 1);
    EXPECT_EQ(Texts(&view, 2).last(), "Task 7 completed");
    EXPECT_EQ(view.topLevelItemCount(), 4);
    view.resize(640, 150);
    guitest::Shoot(&view, "log_view");

    // The log was cleared elsewhere: a new session, only its messages.
    log.Clear();
    tagZRK_ERROR_DESCR fresh = Message(ZRK_LEVEL_INFO, "Log cleared");
    log.AddMessage(&fresh, 0xFFFFFFFF);
    // lastId still comes from the old session here. The changed session id is what makes the view
    // drop its four rows and show the one new message.
    EXPECT_EQ(view.Update(&log, log.GetSessionId(), &lastId), 1);
    EXPECT_EQ(Texts(&view, 2), QStringList{"Log cleared"});
    // The owner asks for everything again: the view starts over.
    lastId = 0xFFFFFFFF;
    // Adding the message again without clearing first would leave two rows; the count of 1 below
    // rules that out.
    EXPECT_EQ(view.Update(&log, log.GetSessionId(), &lastId), 1);
    EXPECT_EQ(view.topLevelItemCount(), 1);
    view.ClearDebugLog();
    EXPECT_EQ(view.topLevelItemCount(), 0);
    EXPECT_EQ(view.Update(nullptr, 0, &lastId), 0);
    EXPECT_EQ(cleared.count(), 0);
}

TEST(Screens, LogViewKeepsTheNewestRowsOnly)
{
    // The log has room for all the messages, so any that are absent from the view were dropped by
    // the view and not by the log.
    ZRK_DebugLog log(ZRK_ClientLogView::kMaxRows + 100);
    ZRK_ClientLogView view;
    uint32_t lastId = 0xFFFFFFFF;
    for (int i = 0; i < ZRK_ClientLogView::kMaxRows + 100; ++i) {
        std::string text = "message " + std::to_string(i);
        tagZRK_ERROR_DESCR m = Message(ZRK_LEVEL_INFO, text.c_str());
        log.AddMessage(&m, 0xFFFFFFFF);
    }
    view.Update(&log, log.GetSessionId(), &lastId);
    ASSERT_EQ(view.topLevelItemCount(), ZRK_ClientLogView::kMaxRows);
    // With 100 messages too many, numbers 0 to 99 are gone and the first row is number 100.
    // Dropping the newest instead would leave "message 0" here.
    EXPECT_EQ(view.topLevelItem(0)->text(2), "message 100");
}
