// The options dialog over real user configurations: the desktop's pages and
// the server's (as the client edits them), filled, changed as a user would,
// refused where a value cannot be used, written back; passwords never shown.
#include "GuiTestKit.h"
#include "base/WPQ_ScreenFit.h"
#include "commands/ZRK_ClsCommand.h"
#include "config/WPQ_Config.h"
#include "config/ZRK_ClsConfigUser.h"
#include "dialogs/WPQ_OptionsDlg.h"
#include "dialogs/ZRK_InputDlg.h"
#include "engine/WPQ_Product.h"
#include "sql/ZRK_SqlManager.h"
#include "widgets/WPQ_SecretEdit.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QKeySequenceEdit>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest/QTest>

#include <filesystem>
#include <string>

namespace
{

// The whole setup a dialog needs, kept in one object so that a test can change the configuration
// before the dialog opens and read it back afterwards.
struct OptionConfigs {
    // A product of 0 keeps the type the config starts with. Another type is set before
    // InitDefConfig receives the config, so the user's defaults are made with the product already
    // known.
    explicit OptionConfigs(uint32_t product = 0) : user(&config, &options)
    {
        if (product) config.SetProductType(product);
        user.InitDefConfig(&config);
    }
    // Declared ahead of user, which is built with the addresses of both objects: members are
    // constructed in this order and destroyed in reverse, so user goes first. Reordering them
    // would break that.
    WPQ_Config config;
    ZRK_ConfigObj options;
    ZRK_ClsConfigUser user;
};

using guitest::Ok;

using guitest::Labelled;

// Finds the button by the text the user reads, so a reworded label has to be changed here as well.
QPushButton* ButtonOf(QWidget* page, const QString& text)
{
    return Labelled<QPushButton>(page, text);
}

// Reads the rows from top to bottom, so comparing the result checks the order of the pages as well
// as their names.
QStringList PageNames(WPQ_OptionsDlg& dialog)
{
    QStringList names;
    for (int i = 0; i < dialog.GetPageList()->count(); ++i)
        names << dialog.GetPageList()->item(i)->text();
    return names;
}

// The fields of a page in the order they were made.
template <class T> QList<T*> Fields(WPQ_OptionsDlg& dialog, uint32_t page)
{
    // The page must be one the dialog was built with: GetPage returns null for others, as the
    // desktop test shows for the Server page.
    return dialog.GetPage(page)->findChildren<T*>();
}

} // namespace

TEST(Screens, DesktopOptionsAreWrittenBackPageByPage)
{
    OptionConfigs c;
    // Both passwords are stored before the dialog exists: the mail password is later replaced by
    // typing, the database one dropped with the forget button.
    c.user.SetEmailPassword("mail-secret");
    c.user.SetOdbcPassword("db-secret");
    WPQ_OptionsDlg dialog(nullptr, &c.config, &c.user, &c.options, 191, 0xFFFFFFFF);
    EXPECT_EQ(PageNames(dialog), QStringList({"General", "E-mail", "Reports Database", "Excluded Folders", "Advanced",
                                              "Keyboard Shortcuts", "Rules"}));
    ASSERT_TRUE(dialog.FillDialog());
    // A page left out of the dialog is not there at all: GetPage gives null and ShowPage answers 0
    // instead of switching.
    EXPECT_EQ(dialog.GetPage(WPQ_OptionsDlg::kServer), nullptr);
    EXPECT_EQ(dialog.ShowPage(WPQ_OptionsDlg::kUsers), 0);
    for (WPQ_SecretEdit* secret : dialog.findChildren<WPQ_SecretEdit*>())
        EXPECT_TRUE(secret->GetEdit()->text().isEmpty()) << "a password is never shown back";

    // In place before the dialog runs, as the refusals inside it put up messages whose texts are
    // compared once it has closed.
    guitest::PromptRecorder prompts;
    guitest::PathAnswer chooser("/srv/cache");
    // The steps run while the dialog is open. A failed ASSERT in here returns from the lambda
    // alone, so the checks after ExecWith still run.
    int result = guitest::ExecWith(&dialog, [&](QDialog* d) {
        // General.
        Fields<QSpinBox>(dialog, WPQ_OptionsDlg::kGeneral)[0]->setValue(2000);
        Labelled<QCheckBox>(dialog.GetPage(WPQ_OptionsDlg::kGeneral), "Compress saved reports (ZIP)")
            ->setChecked(false);
        guitest::Shoot(d, "options_general");
        // E-mail: switched on without a server is refused on its page.
        ASSERT_TRUE(dialog.ShowPage(WPQ_OptionsDlg::kEmail));
        QWidget* mail = dialog.GetPage(WPQ_OptionsDlg::kEmail);
        Labelled<QCheckBox>(mail, "Send reports and notices by e-mail")->setChecked(true);
        // Moves away from the E-mail page first. Otherwise the check that OK brings that page to
        // the front would pass without the dialog doing anything.
        dialog.ShowPage(WPQ_OptionsDlg::kGeneral);
        Ok(d)->click();
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(dialog.GetStack()->currentWidget(), mail) << "the page of the refused value is shown";
        mail->findChild<QLineEdit*>("mailServer")->setText("smtp.example.org");
        // One choice feeds two settings: index 2 is read back below as secure connect 1 and
        // connect mode 2.
        Fields<QComboBox>(dialog, WPQ_OptionsDlg::kEmail)[0]->setCurrentIndex(2);
        mail->findChild<QLineEdit*>("mailAccount")->setText("reports");
        // Sent as key presses, as a user would type it. An untouched field means "keep the stored
        // password", which the second dialog at the end of this test checks.
        QTest::keyClicks(mail->findChild<WPQ_SecretEdit*>()->GetEdit(), "new-mail-pass");
        mail->findChild<QLineEdit*>("mailFrom")->setText("vandra@example.org");
        guitest::Shoot(d, "options_email");
        // Database: the stored password is forgotten.
        QWidget* db = dialog.GetPage(WPQ_OptionsDlg::kDatabase);
        EXPECT_FALSE(db->findChild<WPQ_SecretEdit*>()->isEnabled()) << "off: nothing to change";
        // Has to come before the fields below: the password field is disabled while the database
        // is off, and click() on a disabled button does nothing.
        Labelled<QCheckBox>(db, "Keep reports in an SQL database (ODBC)")->setChecked(true);
        db->findChild<QLineEdit*>("odbcSource")->setText("DSN=reports");
        // Forgetting is a step of its own, because an empty field cannot say it: empty keeps the
        // stored password, this button has an empty one written.
        db->findChild<WPQ_SecretEdit*>()->GetForgetButton()->click();
        // Exclude: one folder added through the input dialog, one removed.
        QWidget* exclude = dialog.GetPage(WPQ_OptionsDlg::kExclude);
        auto* folders = exclude->findChild<QTreeWidget*>();
        // Counted relative to the default folders, so that a longer or shorter default list does
        // not break the test.
        const int before = folders->topLevelItemCount();
        // Registered before the click on "Add ...", which returns when the input dialog has
        // closed; a handler set after the click would come too late.
        guitest::WhenOpened([](QWidget* w) {
            auto* input = static_cast<ZRK_InputDlg*>(w);
            // Typed with a trailing slash, yet looked up as "/var/cache" after the write-back:
            // both spellings have to mean the same folder.
            QTest::keyClicks(input->GetEntry(), "/var/cache/");
            QTest::keyClick(input->GetEntry(), Qt::Key_Return);
        });
        ButtonOf(exclude, "Add ...")->click();
        EXPECT_EQ(folders->topLevelItemCount(), before + 1);
        // Remove works on the selection, so it is emptied first to make "/proc" the one row that
        // goes.
        folders->clearSelection();
        folders->topLevelItem(0)->setSelected(true); // "/proc"
        ButtonOf(exclude, "Remove")->click();
        // Advanced.
        Labelled<QCheckBox>(dialog.GetPage(WPQ_OptionsDlg::kAdvanced), "Do not cross into other mounted file systems")
            ->setChecked(true);
        // Shortcuts: a key of another action is refused; a free one taken.
        dialog.ShowPage(WPQ_OptionsDlg::kShortcuts);
        QWidget* keys = dialog.GetPage(WPQ_OptionsDlg::kShortcuts);
        auto* actions = keys->findChild<QTreeWidget*>();
        ASSERT_GE(actions->topLevelItemCount(), 10);
        // Column 1 holds the key of an action. Row 1 must have one, or there would be no clash for
        // row 0 to run into.
        const QString taken = actions->topLevelItem(1)->text(1);
        ASSERT_FALSE(taken.isEmpty());
        actions->setCurrentItem(actions->topLevelItem(0));
        const QString own = actions->topLevelItem(0)->text(1);
        // This fills the key field; the action in the list changes when Assign is clicked, which
        // is where a key in use is refused.
        keys->findChild<QKeySequenceEdit*>()->setKeySequence(QKeySequence(taken));
        ButtonOf(keys, "Assign")->click();
        EXPECT_EQ(actions->topLevelItem(0)->text(1), own) << "refused";
        keys->findChild<QKeySequenceEdit*>()->setKeySequence(QKeySequence("Ctrl+Shift+F12"));
        ButtonOf(keys, "Assign")->click();
        EXPECT_EQ(actions->topLevelItem(0)->text(1), "Ctrl+Shift+F12");
        // Row 2 is the command with id 3, just as row 0 is id 1; the walk over the written
        // shortcuts below relies on this.
        actions->setCurrentItem(actions->topLevelItem(2));
        ButtonOf(keys, "Clear")->click();
        EXPECT_EQ(actions->topLevelItem(2)->text(1), "");
        guitest::Shoot(d, "options_shortcuts");
        Ok(d)->click();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    // An ASSERT, since the next lines index the first two texts: the refused mail server, then the
    // refused key.
    ASSERT_GE(prompts.prompts.size(), 2u);
    EXPECT_EQ(prompts.Texts()[0], "Enter the name of the mail server.");
    EXPECT_TRUE(prompts.Texts()[1].endsWith("already.")) << prompts.Texts()[1].toStdString();

    EXPECT_EQ(c.user.GetMaxLogMessage(), 500u) << "nothing is written before UpdateConfig";
    ASSERT_TRUE(dialog.UpdateConfig());
    EXPECT_EQ(c.user.GetMaxLogMessage(), 2000u);
    EXPECT_EQ(c.user.GetSaveCompressedReports(), 0);
    EXPECT_EQ(c.user.GetEnableEmail(), 1);
    EXPECT_STREQ(c.user.GetEmailServer(), "smtp.example.org");
    EXPECT_EQ(c.user.GetEmailSecureConnect(), 1);
    EXPECT_EQ(c.user.GetEmailConnectMode(), 2u);
    EXPECT_STREQ(c.user.GetEmailAccount(), "reports");
    EXPECT_STREQ(c.user.GetEmailPassword(), "new-mail-pass");
    EXPECT_STREQ(c.user.GetEmailAddress(), "vandra@example.org");
    EXPECT_STREQ(c.user.GetOdbcPassword(), "") << "forgotten";
    EXPECT_STREQ(c.user.GetOdbcDataSource(), "DSN=reports");
    ZRK_Field* field = nullptr;
    EXPECT_TRUE(c.user.GetExcludeDirs()->GetFieldByName("/var/cache", &field));
    EXPECT_FALSE(c.user.GetExcludeDirs()->GetFieldByName("/proc", &field));
    EXPECT_EQ(c.user.GetAdvancedOption("StayOnFileSystem"), 1);
    // Walks the written list once: bound takes the command that now has the new key, cleared
    // counts the entries left for command 3. Clearing must remove the entry, so one with an empty
    // key would fail.
    uint32_t bound = 0, cleared = 0;
    for (auto* item = c.user.GetKeyboardShortcuts()->GetHead(); item; item = item->GetNext()) {
        if (std::string(item->GetValue()->GetKey()) == "Ctrl+Shift+F12") bound = item->GetValue()->GetCmdId();
        if (item->GetValue()->GetCmdId() == 3) ++cleared;
    }
    EXPECT_EQ(bound, 1u);
    EXPECT_EQ(cleared, 0u) << "a cleared shortcut is gone";
    EXPECT_TRUE(c.user.ValidateShortcuts(ZRK_KEY_ACTION_COUNT, 0));

    // Nothing typed: the stored password stays.
    WPQ_OptionsDlg again(nullptr, &c.config, &c.user, &c.options, WPQ_OptionsDlg::kEmail, 0xFFFFFFFF);
    again.FillDialog();
    ASSERT_TRUE(again.UpdateConfig());
    EXPECT_STREQ(c.user.GetEmailPassword(), "new-mail-pass");
}

TEST(Screens, DatabasePageTestsTheDataSource)
{
    OptionConfigs c;
    const std::string data = std::string(getenv("VANDRA_HOME")) + "/options-db";
    std::filesystem::create_directories(data);
    char source[4096];
    // Builds a source string for a database in the test's own folder, so the first connection is a
    // real one and needs no server.
    ASSERT_TRUE(ZRK_SqlManager::BuildDefaultDataSource(data.c_str(), source, sizeof source));
    WPQ_OptionsDlg dialog(nullptr, &c.config, &c.user, &c.options, WPQ_OptionsDlg::kDatabase, 0xFFFFFFFF);
    dialog.FillDialog();
    QWidget* page = dialog.GetPage(WPQ_OptionsDlg::kDatabase);
    Labelled<QCheckBox>(page, "Keep reports in an SQL database (ODBC)")->setChecked(true);
    page->findChild<QLineEdit*>("odbcSource")->setText(source);
    guitest::PromptRecorder prompts;
    // The dialog is not shown yet: click() works on a hidden page too, and the message is recorded
    // before it returns.
    ButtonOf(page, "Test Connection")->click();
    page->findChild<QLineEdit*>("odbcSource")->setText("Driver=NoSuchDriver;Database=/nowhere");
    ButtonOf(page, "Test Connection")->click();
    ASSERT_EQ(prompts.prompts.size(), 2u);
    EXPECT_EQ(prompts.Texts()[0], "Connected to the data source.");
    // Just the start is compared, which leaves the text free to go on with details of the failure.
    EXPECT_TRUE(prompts.Texts()[1].startsWith("Unable to connect to the specified ODBC data source."));
    dialog.show();
    guitest::Shoot(&dialog, "options_database");
}

TEST(Screens, ServerOptionsWithItsUsers)
{
    OptionConfigs c(WPQ_PRODUCT_SERVER);
    c.user.SetServerUserName("admin");
    c.user.SetServerPassword("server-secret");
    ZRK_WpqUser* me = nullptr;
    ZRK_WpqUser* other = nullptr;
    // The order of these calls gives the rows used below: 0 is admin, 1 auditor, 2 intern.
    ASSERT_TRUE(c.user.GetUserList()->AddUser("admin", "pw1", ZRK_PERMISSION_ALL, &me));
    ASSERT_TRUE(c.user.GetUserList()->AddUser("auditor", "pw2", ZRK_PERMISSION_VIEW_REPORTS, &other));
    ASSERT_TRUE(c.user.GetUserList()->AddUser("intern", "pw3", ZRK_PERMISSION_VIEW_REPORTS, nullptr));
    // The last argument is the id of the account using the dialog. With admin's id here, row 0
    // becomes the account that cannot be deleted.
    WPQ_OptionsDlg dialog(nullptr, &c.config, &c.user, &c.options, 2047, me->GetUserId());
    EXPECT_EQ(PageNames(dialog), QStringList({"General", "E-mail", "Reports Database", "Excluded Folders", "Advanced",
                                              "Keyboard Shortcuts", "Rules", "Server", "Web Access", "Users"}));
    ASSERT_TRUE(dialog.FillDialog());
    EXPECT_EQ(dialog.GetPage(WPQ_OptionsDlg::kEmail)->findChildren<QPushButton*>().size(), 0)
        << "no test from here of the server's settings";
    EXPECT_GE(Fields<QSpinBox>(dialog, WPQ_OptionsDlg::kGeneral).size(), 5) << "task limits of a server";

    // Yes is the answer to the question asked before intern is deleted; with a No the row would
    // stay and the counts below would be off.
    guitest::PromptRecorder prompts(QMessageBox::Yes);
    int result = guitest::ExecWith(&dialog, [&](QDialog* d) {
        // Server.
        dialog.ShowPage(WPQ_OptionsDlg::kServer);
        QWidget* server = dialog.GetPage(WPQ_OptionsDlg::kServer);
        server->findChild<QSpinBox*>()->setValue(9300);
        // Again one choice for two settings: index 1 is read back as OS logon enabled and logon
        // mode 1.
        server->findChild<QComboBox*>()->setCurrentIndex(1);
        guitest::Shoot(d, "options_server");
        // Web: the same port as the control port is refused.
        QWidget* web = dialog.GetPage(WPQ_OptionsDlg::kWeb);
        Labelled<QCheckBox>(web, "Serve the web interface")->setChecked(true);
        // The 9300 on the Server page has not been written back yet, so the clash is between two
        // pages of the open dialog.
        web->findChild<QSpinBox*>()->setValue(9300);
        Ok(d)->click();
        EXPECT_EQ(dialog.GetStack()->currentWidget(), web);
        web->findChild<QSpinBox*>()->setValue(9443);
        guitest::Shoot(d, "options_web");
        // Users: one's own account cannot be deleted.
        dialog.ShowPage(WPQ_OptionsDlg::kUsers);
        QWidget* users = dialog.GetPage(WPQ_OptionsDlg::kUsers);
        auto* list = users->findChild<QTreeWidget*>();
        ASSERT_EQ(list->topLevelItemCount(), 3);
        // Column 2 sums up the permissions; the full set is shown as one word instead of a list.
        EXPECT_EQ(list->topLevelItem(0)->text(2), "All");
        list->setCurrentItem(list->topLevelItem(0));
        ButtonOf(users, "Delete")->click();
        EXPECT_EQ(list->topLevelItemCount(), 3);
        list->setCurrentItem(list->topLevelItem(2));
        ButtonOf(users, "Delete")->click();
        EXPECT_EQ(list->topLevelItemCount(), 2);
        // A new account needs a password.
        guitest::WhenOpened([&](QWidget* w) {
            auto* editor = static_cast<QDialog*>(w);
            // Takes the first line edit found in the editor, which must therefore be the one for
            // the name and not the password's.
            QTest::keyClicks(editor->findChild<QLineEdit*>(), "operator");
            Ok(editor)->click(); // no password: refused
            EXPECT_TRUE(editor->isVisible());
            QTest::keyClicks(editor->findChild<WPQ_SecretEdit*>()->GetEdit(), "op-pass");
            Labelled<QCheckBox>(editor, WPQ_GetUserPermissionName(ZRK_PERMISSION_CONTROL_COMMANDS))->setChecked(true);
            guitest::Shoot(editor, "options_user");
            Ok(editor)->click();
        });
        ButtonOf(users, "Add ...")->click();
        // Three again: one of the three accounts was deleted and one added.
        ASSERT_EQ(list->topLevelItemCount(), 3);
        // The auditor may delete reports now.
        guitest::WhenOpened([&](QWidget* w) {
            auto* editor = static_cast<QDialog*>(w);
            EXPECT_FALSE(editor->findChild<QLineEdit*>()->isEnabled()) << "a name stays";
            Labelled<QCheckBox>(editor, WPQ_GetUserPermissionName(ZRK_PERMISSION_DELETE_REPORTS))->setChecked(true);
            Ok(editor)->click();
        });
        list->setCurrentItem(list->topLevelItem(1));
        ButtonOf(users, "Edit ...")->click();
        guitest::Shoot(d, "options_users");
        Ok(d)->click();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    // The complete list in order, so an extra message fails too: neither the edit of the auditor
    // nor the final OK may put one up.
    EXPECT_EQ(prompts.Texts(),
              QStringList({"The web interface needs a port other than the control port.",
                           "You cannot delete your own account.", "The user 'intern' will be deleted. Are you sure?",
                           "Enter a password for the new user."}));
    ASSERT_TRUE(dialog.UpdateConfig());
    EXPECT_EQ(c.user.GetServerControlPort(), 9300);
    EXPECT_EQ(c.user.GetEnableOsLogon(), 1);
    EXPECT_EQ(c.user.GetServerLogonMode(), 1u);
    EXPECT_STREQ(c.user.GetServerPassword(), "server-secret") << "kept";
    EXPECT_EQ(c.user.GetEnableWebServer(), 1);
    EXPECT_EQ(c.user.GetWebAccessPort(), 9443);
    ZRK_WpqUserList* users = c.user.GetUserList();
    EXPECT_EQ(users->Count(), 3u);
    EXPECT_FALSE(users->IsUserExists("intern"));
    ZRK_WpqUser* added = nullptr;
    ASSERT_TRUE(users->GetUser("operator", &added));
    EXPECT_STREQ(added->GetPassword(), "op-pass");
    // The test ticked the control permission alone; the right to view reports comes from what the
    // editor preselects for a new account.
    EXPECT_EQ(added->GetPermissions(), uint32_t(ZRK_PERMISSION_VIEW_REPORTS | ZRK_PERMISSION_CONTROL_COMMANDS));
    // Reads through the pointer taken before the dialog was made, so UpdateConfig has to change a
    // kept account in place; replacing the object would leave this pointer dangling.
    EXPECT_EQ(other->GetPermissions(), uint32_t(ZRK_PERMISSION_VIEW_REPORTS | ZRK_PERMISSION_DELETE_REPORTS));
    EXPECT_STREQ(other->GetPassword(), "pw2") << "an edit without a typed password keeps it";
}

// On a screen of too few logical pixels (1366 x 768 at twice the scale:
// 683 x 384) the dialog scrolls inside a window that fits, and OK and
// Cancel stay below the scrolling page, in sight without scrolling.
TEST(Screens, OptionsOnASmallScreenKeepTheirButtonsInSight)
{
    OptionConfigs c;
    WPQ_OptionsDlg dialog(nullptr, &c.config, &c.user, &c.options, 191, 0xFFFFFFFF);
    ASSERT_TRUE(dialog.FillDialog());
    const QRect small(0, 0, 683, 384);
    // Run open rather than just built, because isVisible() is true for a button only while its
    // window is shown.
    guitest::ExecWith(&dialog, [&](QDialog* d) {
        ASSERT_EQ(WPQ_ScreenFit::FitDialog(d, small), 1) << "too large for that screen: it scrolls";
        // Applies the pending layout at once; otherwise the sizes and positions measured below
        // could date from before the fit.
        d->layout()->activate();
        auto* scroll = d->findChild<QScrollArea*>();
        ASSERT_NE(scroll, nullptr);
        EXPECT_LE(d->width(), small.width());
        EXPECT_LE(d->height(), small.height());
        EXPECT_TRUE(scroll->isAncestorOf(dialog.GetPageList())) << "the pages scroll";
        for (auto which : {QDialogButtonBox::Ok, QDialogButtonBox::Cancel}) {
            QPushButton* button = guitest::Button(d, which);
            ASSERT_NE(button, nullptr);
            EXPECT_FALSE(scroll->isAncestorOf(button)) << button->text().toStdString();
            EXPECT_TRUE(button->isVisible()) << button->text().toStdString();
            // The button sits in a nested widget, so its corner is first mapped to the dialog's
            // coordinates; its whole rectangle must lie inside, not just the corner.
            EXPECT_TRUE(d->rect().contains(QRect(button->mapTo(d, QPoint(0, 0)), button->size())))
                << button->text().toStdString() << " lies inside the window";
        }
        guitest::Shoot(d, "options_small_screen");
        // Ends the run by one of the buttons just checked; the result is not looked at, as this
        // test writes nothing back.
        guitest::Button(d, QDialogButtonBox::Cancel)->click();
    });
}
