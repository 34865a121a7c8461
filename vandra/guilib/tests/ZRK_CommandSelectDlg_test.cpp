// The command selection dialog over the commands of a real vandras (read
// over the control protocol as the client reads them): it lists them in the
// server's order and gives back the id and name chosen, by button, double
// click or Enter; nothing chosen is refused.
#include "VandrasServer.h"
#include "VdrgTestKit.h"
#include "dialogs/ZRK_CommandSelectDlg.h"
#include "protocol/ZRK_VandraInterface.h"

#include <gtest/gtest.h>

#include <QFocusEvent>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest/QTest>

#include <string>
#include <vector>

using namespace vdrgtest;

namespace
{

// The server's user configuration, as the client fetches it.
class ServerCommands : public ::testing::Test
{
  protected:
    // Runs before each test with a server of its own. A failed ASSERT here ends the setup, and
    // gtest then skips the test's body, so the tests can take a logged-in client and a filled
    // m_user for granted.
    void SetUp() override
    {
        ASSERT_TRUE(m_server.StartReady()) << m_server.Home();
        uint32_t err = 0, status = 0, user = 0, permissions = 0;
        ASSERT_TRUE(m_client.ConnectLocal(m_server.LocalSocket().c_str(), 1000, &err)) << err;
        ASSERT_TRUE(m_client.LoginAsProcessAccount(&status, &user, &permissions));
        ASSERT_EQ(status, 1u);
        // Added before the configuration is fetched below: m_user is filled by that one call, so
        // commands added after it would be missing from the lists the tests compare.
        for (const char* name : {"Photos", "Music Library", "Build Trees"})
            ASSERT_TRUE(m_client.AddCommand(name)) << name;
        ASSERT_TRUE(m_client.GetUserConfig(&m_config, &m_user));
    }

    // The rows' names and ids.
    static std::vector<std::pair<std::string, uint32_t>> Rows(ZRK_CommandSelectDlg& dialog)
    {
        std::vector<std::pair<std::string, uint32_t>> rows;
        QTreeWidget* list = dialog.GetCommandList();
        // Column 1 shows the name; the id is kept in column 0 under Qt::UserRole. Rows are taken
        // from top to bottom, so comparing the result also checks their order.
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            rows.emplace_back(list->topLevelItem(i)->text(1).toStdString(),
                              list->topLevelItem(i)->data(0, Qt::UserRole).toUInt());
        return rows;
    }

    // The order of these members matters. m_user is built from the addresses of m_config and
    // m_options, so it stands after them and is destroyed before them; likewise the client goes
    // before the server it is connected to.
    vandratest::VandrasServer m_server;
    ZRK_VandraInterface m_client;
    WPQ_Config m_config;
    ZRK_ConfigObj m_options;
    ZRK_ClsConfigUser m_user{&m_config, &m_options};
};

} // namespace

TEST_F(ServerCommands, TheServersCommandsAreListedAndTheChosenIdsGivenBack)
{
    std::vector<std::pair<std::string, uint32_t>> expected;
    for (auto* item = m_user.GetCommandList()->GetHead(); item; item = item->GetNext())
        expected.emplace_back(item->GetValue()->GetName(), item->GetValue()->GetId());
    // An ASSERT, not an EXPECT, because expected[3] is read next.
    ASSERT_EQ(expected.size(), 4u) << "the default profile and the three added";
    EXPECT_EQ(expected[3].first, "Build Trees");

    std::vector<uint32_t> chosen;
    // A new dialog for each command, so every round starts with nothing chosen. With four
    // commands, i % 3 runs 0, 1, 2, 0: the button is used for the first and the last, the double
    // click for the second, Enter for the third.
    for (size_t i = 0; i < expected.size(); ++i) {
        ZRK_CommandSelectDlg dialog(nullptr, &m_user);
        ASSERT_EQ(dialog.UpdateDialog(), 1);
        EXPECT_EQ(Rows(dialog), expected);
        uint32_t id = 0;
        char name[ZRK_NAME_SIZE];
        EXPECT_EQ(dialog.GetData(&id, name, sizeof name), 0) << "nothing chosen yet";
        int result = guitest::ExecWith(&dialog, [&](QDialog*) {
            QTreeWidget* list = dialog.GetCommandList();
            QTreeWidgetItem* row = list->topLevelItem(int(i));
            QPoint at = list->visualItemRect(row).center();
            // visualItemRect gives viewport coordinates, so the click goes to the viewport and not
            // to the list itself. It makes the row current before one of the three ways confirms
            // it.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
            // Each way of choosing in turn: the button, a double click, Enter.
            if (i % 3 == 0) dialog.GetSelectButton()->click();
            if (i % 3 == 1) QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
            if (i % 3 == 2) QTest::keyClick(list, Qt::Key_Return);
        });
        ASSERT_EQ(result, QDialog::Accepted);
        ASSERT_EQ(dialog.GetData(&id, name, sizeof name), 1);
        EXPECT_EQ(name, expected[i].first);
        chosen.push_back(id);
        // Even "Photos" needs 7 bytes with its terminator. The id was stored in chosen before this
        // call, so the refusal cannot disturb the comparison at the end.
        char small[4];
        EXPECT_EQ(dialog.GetData(&id, small, sizeof small), 0) << "a name that does not fit is refused, not cut";
    }
    std::vector<uint32_t> ids;
    for (const auto& e : expected)
        ids.push_back(e.second);
    EXPECT_EQ(chosen, ids);
}

TEST_F(ServerCommands, ACommandIsPreselectedByIdAndNothingChosenIsRefused)
{
    ZRK_ClsCommand* music = nullptr;
    ASSERT_TRUE(m_user.GetCommand("Music Library", &music));
    ZRK_CommandSelectDlg dialog(nullptr, &m_user);
    dialog.UpdateDialog();
    // The result is 1 for an unknown id too, so it does not tell whether a command was found; only
    // the list's current item does.
    EXPECT_EQ(dialog.SelectCommand(0xFFFFFFF0), 1);
    EXPECT_EQ(dialog.GetCommandList()->currentItem(), nullptr) << "no command has that id";
    EXPECT_EQ(dialog.SelectCommand(music->GetId()), 1);
    ASSERT_NE(dialog.GetCommandList()->currentItem(), nullptr);
    EXPECT_EQ(dialog.GetCommandList()->currentItem()->text(1), "Music Library");
    // No row is clicked here: the selection made by id must be enough for the button to accept.
    int result = guitest::ExecWith(&dialog, [&](QDialog*) { dialog.GetSelectButton()->click(); });
    ASSERT_EQ(result, QDialog::Accepted);
    uint32_t id = 0;
    char name[ZRK_NAME_SIZE];
    ASSERT_EQ(dialog.GetData(&id, name, sizeof name), 1);
    EXPECT_EQ(id, music->GetId());

    // Built over the same objects as m_user but never filled by GetUserConfig, so it has no
    // commands to list.
    ZRK_ClsConfigUser empty(&m_config, &m_options);
    ZRK_CommandSelectDlg none(nullptr, &empty);
    none.UpdateDialog();
    EXPECT_EQ(none.GetCommandList()->topLevelItemCount(), 0);
    guitest::PromptRecorder prompts;
    result = guitest::ExecWith(&none, [&](QDialog*) {
        // With no row to choose, the button must prompt and leave the dialog open; Cancel is then
        // what ends it.
        none.GetSelectButton()->click();
        EXPECT_TRUE(none.isVisible());
        none.GetCancelButton()->click();
    });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(prompts.Texts(), QStringList{"Select a command"});
    EXPECT_EQ(none.GetData(&id, name, sizeof name), 0);
}

TEST(ScreensCommandSelect, TheCommandsOfAUserConfiguration)
{
    Configs c;
    for (const char* name : {"Photos", "Music Library", "Build Trees", "Home Folders"})
        c.user.GetCommandList()->AddCommand(name, nullptr);
    ZRK_CommandSelectDlg dialog(nullptr, &c.user);
    dialog.UpdateDialog();
    // The picture is taken with the last command of the list selected.
    dialog.SelectCommand(c.user.GetCommandList()->GetTail()->GetValue()->GetId());
    guitest::ExecWith(&dialog, [&](QDialog*) {
        guitest::Shoot(&dialog, "command_select");
        dialog.GetCancelButton()->click();
    });
}

// A command chosen by id while the dialog is up takes the keyboard focus to
// the list for the "other" reason (the one that selects no text, as no user
// step gave it).
TEST(CommandSelect, APreselectedCommandTakesTheFocusForTheOtherReason)
{
    Configs c;
    for (const char* name : {"Photos", "Music Library"})
        c.user.GetCommandList()->AddCommand(name, nullptr);
    ZRK_CommandSelectDlg dialog(nullptr, &c.user);
    dialog.UpdateDialog();
    // Notes the reason of each FocusIn event the list receives. Returning false passes the event
    // on, so the list still handles it as usual. Declared after the dialog, the filter is
    // destroyed first, and Qt drops a destroyed filter by itself.
    struct Reasons : QObject {
        std::vector<Qt::FocusReason> seen;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::FocusIn) seen.push_back(static_cast<QFocusEvent*>(event)->reason());
            return false;
        }
    } reasons;
    dialog.GetCommandList()->installEventFilter(&reasons);
    guitest::ExecWith(&dialog, [&](QDialog*) {
        // The focus must be elsewhere first: a list that already had it would get no FocusIn from
        // SelectCommand. Clearing seen then drops whatever arrived while the dialog opened.
        ASSERT_TRUE(guitest::WaitFor([&] { return dialog.GetCancelButton()->hasFocus(); }));
        reasons.seen.clear();
        dialog.SelectCommand(c.user.GetCommandList()->GetTail()->GetValue()->GetId());
        // Waits for the event to arrive, and keeps front() from being called on an empty vector.
        ASSERT_TRUE(guitest::WaitFor([&] { return !reasons.seen.empty(); }));
        EXPECT_EQ(reasons.seen.front(), Qt::OtherFocusReason);
        dialog.GetCancelButton()->click();
    });
}
