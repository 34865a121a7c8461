// Classifying network shares from the window (against the Samba test
// server, VANDRA_TEST_SMB; skipped without it): the shares of the search run
// through a command of their own, the files of the share are counted, and
// every profile keeps its inputs; a cancelled search changes nothing.
#include "DskTestKit.h"
#include "ResultsTestKit.h"
#include "WPQ_SmbTestServer.h"

#include "commands/ZRK_ClsCommand.h"
#include "dialogs/ZRK_ClsDlg.h"
#include "dialogs/ZRK_NetEnumDlg.h"
#include "dialogs/ZRK_NetEnumModeDlg.h"
#include "dialogs/ZRK_SharesDlg.h"
#include "net/WPQ_SmbLogins.h"
#include "widgets/ZRK_ToolButton.h"

#include "results/ZRK_FilterView.h"

#include <QApplication>

#include <filesystem>
#include <fstream>

namespace
{

// Answers the search's dialogs in turn: the mode (its first choices), the
// search's progress (it ends by itself), the shares found (all checked:
// the main button takes them and the run's classification dialog is
// accepted, or the dialog is cancelled).
void AnswerSearch(bool takeShares, bool* sharesShown)
{
    guitest::WhenOpened([=](QWidget* top) {
        auto* mode = qobject_cast<ZRK_NetEnumModeDlg*>(top);
        ASSERT_NE(mode, nullptr) << "the mode dialog opened";
        uint32_t kind = 9, how = 9;
        mode->GetData(&kind, &how);
        EXPECT_EQ(kind, 0u);
        EXPECT_EQ(how, 0u);
        guitest::WhenOpened(
            [=](QWidget* follow) {
                ASSERT_NE(qobject_cast<ZRK_NetEnumDlg*>(follow), nullptr);
                guitest::WhenOpened(
                    [=](QWidget* next) {
                        auto* shares = qobject_cast<ZRK_SharesDlg*>(next);
                        ASSERT_NE(shares, nullptr) << "the shares dialog opened";
                        *sharesShown = true;
                        if (takeShares) {
                            // The run's classification dialog opens next.
                            dsktest::AcceptClassifyDialog();
                            shares->GetMainButton()->click();
                        } else
                            shares->reject();
                    },
                    30000);
            },
            30000);
        mode->accept();
    });
}

} // namespace

TEST(VandragNetworkConcurrency, ClassifyNetworkCountsTheShareAndKeepsEveryProfile)
{
    const WPQ_SmbTestServer* server = WPQ_SmbTestServer::Get();
    if (!server) GTEST_SKIP() << "VANDRA_TEST_SMB is not set";
    dsktest::Home home;
    WPQ_SmbLogins::Instance().Clear();
    WPQ_SmbLogins::Instance().SetConnection(("//" + server->host).c_str(), server->user.c_str(),
                                            server->password.c_str());
    // Files of an extension no other test writes: their category counts
    // exactly these.
    std::string network;
    const std::string folder = server->TestFolder(&network);
    const int kFiles = 7;
    for (int i = 0; i < kFiles; ++i)
        std::ofstream(folder + "/f" + std::to_string(i) + ".dsknet") << std::string(100 + i, 'x');
    auto window = dsktest::Start({});
    const std::string before = dsktest::LiveProfiles(window.get());

    // Cancelling the shares dialog starts nothing and changes nothing.
    bool shown = false;
    AnswerSearch(false, &shown);
    window->ClassifyNetwork();
    ASSERT_TRUE(guitest::WaitFor([] { return !QApplication::activeModalWidget(); }, 30000));
    EXPECT_TRUE(shown);
    EXPECT_FALSE(window->IsRunActive());
    EXPECT_EQ(dsktest::LiveProfiles(window.get()), before);

    shown = false;
    AnswerSearch(true, &shown);
    window->ClassifyNetwork();
    ASSERT_TRUE(shown);
    ASSERT_TRUE(dsktest::WaitForRunDone(window.get(), 60000));
    ZRK_ClsCommand* ran = window->GetNetworkCommand();
    ASSERT_NE(ran, nullptr);
    bool hasShare = false;
    for (auto* input = ran->GetInputs()->GetHead(); input; input = input->GetNext())
        hasShare |= std::string(input->GetName()) == server->ShareName();
    EXPECT_TRUE(hasShare) << "the share is an input of the run's own command";
    EXPECT_GE(window->GetManager()->GetTotalFiles(), uint64_t(kFiles));
    resultstest::WaitForCategories(dsktest::ResultsPane(&*window));
    uint64_t ours = 0;
    for (const auto& row : dsktest::Rows(dsktest::ResultsPane(&*window)->GetFilterView()))
        if (row.first.find("DSKNET") != std::string::npos || row.first.find("dsknet") != std::string::npos)
            ours += row.second;
    EXPECT_EQ(ours, uint64_t(kFiles));
    EXPECT_EQ(dsktest::LiveProfiles(window.get()), before) << "no profile took the shares";
    WPQ_SmbLogins::Instance().Clear();
}
