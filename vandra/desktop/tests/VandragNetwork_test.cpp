// The inputs panel's network slots: the shares of hosts the user types
// (against the Samba test server, VANDRA_TEST_SMB; skipped without it),
// and a host that does not answer, which adds nothing.
#include "DskTestKit.h"
#include "WPQ_SmbTestServer.h"

#include "commands/ZRK_ClsCommand.h"
#include "dialogs/ZRK_NetEnumDlg.h"
#include "dialogs/ZRK_NetEnumSharesDlg.h"
#include "dialogs/ZRK_NetSharesDlg.h"
#include "net/WPQ_SmbLogins.h"
#include "widgets/ZRK_ToolButton.h"

#include "ZRK_ClsControlPanel.h"

#include <QApplication>
#include <QLineEdit>

namespace
{

// Types hosts into the host entry that the next action opens and accepts it.
void AnswerHosts(const QString& hosts)
{
    guitest::WhenOpened([hosts](QWidget* top) {
        auto* entry = qobject_cast<ZRK_NetEnumSharesDlg*>(top);
        ASSERT_NE(entry, nullptr) << "the host entry opened";
        QLineEdit* line = entry->findChild<QLineEdit*>();
        ASSERT_NE(line, nullptr);
        line->setText(hosts);
        entry->accept();
    });
}

std::vector<std::string> Inputs(ZRK_ClsGui* window)
{
    std::vector<std::string> inputs;
    ZRK_ClsCommand* profile = nullptr;
    if (!dsktest::ControlPanel(&*window)->GetSelectedCommand(&profile)) return inputs;
    for (auto* item = profile->GetInputs()->GetHead(); item; item = item->GetNext())
        inputs.push_back(item->GetName());
    return inputs;
}

} // namespace

TEST(VandragNetworkConcurrency, AddServersTakesTheSharesOfTypedHosts)
{
    const WPQ_SmbTestServer* server = WPQ_SmbTestServer::Get();
    if (!server) GTEST_SKIP() << "VANDRA_TEST_SMB is not set";
    dsktest::Home home;
    WPQ_SmbLogins::Instance().Clear();
    WPQ_SmbLogins::Instance().SetConnection(("//" + server->host).c_str(), server->user.c_str(),
                                            server->password.c_str());
    auto window = dsktest::Start({});
    AnswerHosts(QString::fromStdString(server->host));
    // The search ends by itself; the shares dialog takes what it found.
    bool chose = false;
    QTimer::singleShot(0, [&] {
        guitest::WhenOpened([&](QWidget* follow) {
            ASSERT_NE(qobject_cast<ZRK_NetEnumDlg*>(follow), nullptr);
            guitest::WhenOpened(
                [&](QWidget* top) {
                    auto* shares = qobject_cast<ZRK_NetSharesDlg*>(top);
                    ASSERT_NE(shares, nullptr) << "the shares dialog opened";
                    chose = true;
                    shares->accept();
                },
                30000);
        });
    });
    dsktest::ControlPanel(&*window)->AddServers();
    ASSERT_TRUE(guitest::WaitFor([] { return !QApplication::activeModalWidget(); }, 30000));
    EXPECT_TRUE(chose);
    const std::vector<std::string> inputs = Inputs(window.get());
    EXPECT_NE(std::find(inputs.begin(), inputs.end(), server->ShareName()), inputs.end())
        << "the share is an input of the selected profile";
    WPQ_SmbLogins::Instance().Clear();
}

TEST(VandragNetworkConcurrency, AHostThatDoesNotAnswerAddsNothing)
{
    dsktest::Home home;
    auto window = dsktest::Start({});
    const std::vector<std::string> before = Inputs(window.get());
    AnswerHosts("127.0.0.1:1"); // nobody listens there
    QTimer::singleShot(0, [] {
        guitest::WhenOpened(
            [](QWidget* top) {
                auto* follow = qobject_cast<ZRK_NetEnumDlg*>(top);
                ASSERT_NE(follow, nullptr);
                // It stays on its log when nothing answered; the user closes it.
                ASSERT_TRUE(guitest::WaitFor([&] { return follow->GetCloseButton()->text() == "Close"; }, 20000));
                follow->GetCloseButton()->click();
            },
            25000);
    });
    dsktest::ControlPanel(&*window)->AddServers();
    ASSERT_TRUE(guitest::WaitFor([] { return !QApplication::activeModalWidget(); }, 30000));
    EXPECT_EQ(Inputs(window.get()), before);
}
