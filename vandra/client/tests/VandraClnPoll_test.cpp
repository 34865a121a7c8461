// The status poll and the reconnection against a real server that stops,
// starts again, or freezes (SIGSTOP): the window shows it within moments,
// never waits for the server on its GUI thread, and fills its views again
// once the server is back. A dialog that borrowed the connection when it
// was lost ends with a message and sends nothing.
#include "ClnTestKit.h"
#include "ZrkTestHttpServer.h"
#include "dialogs/WPQ_OptionsDlg.h"
#include "dialogs/ZRK_ClientConnectDlg.h"
#include "session/ZRK_ClnServerThread.h"
#include "session/ZRK_ClnSession.h"
#include "widgets/ZRK_ClientLogView.h"
#include "window/ZRK_ClsCmdView.h"
#include "window/ZRK_ClsMonitorsView.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>

#include <csignal>

namespace
{

class ClnPollTest : public clntest::ConnectedWindowTest
{
  protected:
    void SetUp() override
    {
        ConnectedWindowTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(Filled());
    }
    void TearDown() override
    {
        if (m_server->Pid() > 0) kill(m_server->Pid(), SIGCONT);
    }

    // The views hold the server's state again.
    bool Filled(int ms = 5000)
    {
        return guitest::WaitFor(
            [&] {
                return !clntest::Counter(&*m_window, "Commands").isEmpty() &&
                       clntest::CommandView(&*m_window)->topLevelItemCount() == 2 &&
                       clntest::LogView(&*m_window)->topLevelItemCount() > 0;
            },
            ms);
    }
};

// Measures the longest wait of a 20 ms timer on the GUI thread.
} // namespace

TEST_F(ClnPollTest, AStoppedServerShowsAtOnceAndIsTakenBackWithin3s)
{
    ASSERT_EQ(m_server->Stop(), 0);
    QElapsedTimer stopped;
    stopped.start();
    ASSERT_TRUE(clntest::WaitDisconnected(m_window.get(), 5000));
    const qint64 shownAfter = stopped.elapsed();
    EXPECT_LT(shownAfter, 1000);
    EXPECT_TRUE(clntest::StatusText(m_window.get()).contains("was lost"))
        << clntest::StatusText(m_window.get()).toStdString();
    EXPECT_EQ(clntest::CommandView(&*m_window)->topLevelItemCount(), 0);
    EXPECT_EQ(clntest::Counter(&*m_window, "Commands"), "");

    ASSERT_TRUE(m_server->StartReady(clntest::Launch(*m_server))) << m_server->Output();
    QElapsedTimer ready;
    ready.start();
    ASSERT_TRUE(clntest::WaitConnected(m_window.get(), 8000));
    const qint64 backAfter = ready.elapsed();
    // The tick tries every 3 s; the connect itself adds its moments (over
    // 600 ms under ASan on a loaded machine), and a missed tick would show
    // as 6 s.
    EXPECT_LT(backAfter, 4500);
    ASSERT_TRUE(Filled());
    printf("shown disconnected after %lld ms, connected again %lld ms after the server was ready\n",
           static_cast<long long>(shownAfter), static_cast<long long>(backAfter));
}

// A request that waits for the poll in hand goes before the next poll,
// however often the window's timer asks for one meanwhile.
TEST_F(ClnPollTest, ARequestWaitingForThePollGoesBeforeTheNextPoll)
{
    ZRK_ClnSession* session = m_window->GetSession();
    bool started = false; // once the window's own poll has ended
    ASSERT_TRUE(guitest::WaitFor([&] { return started = started || session->StartPoll(0) == 1; }));
    // A poll asked for each time a job of the connection's thread ends, as
    // the window's timer may while the request waits.
    QObject context;
    QObject::connect(session->GetThread(), &ZRK_ClnServerThread::JobDone, &context,
                     [session] { session->StartPoll(0); });
    int ran = 0;
    EXPECT_EQ(session->ServerRequest([&](ZRK_VandraInterface*) { return ran = 1; }), 1);
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(session->IsConnected());
}

TEST_F(ClnPollTest, AFrozenServerNeverHoldsTheWindow)
{
    clntest::GuiProbe probe;
    QElapsedTimer frozen;
    frozen.start();
    ASSERT_EQ(kill(m_server->Pid(), SIGSTOP), 0);
    ASSERT_TRUE(guitest::WaitFor([&] { return clntest::StatusText(m_window.get()).contains("is not responding"); },
                                 ZRK_VandraCln::kSlowPollMs + 3000));
    // The poll's time-out ends the connection; the window keeps answering.
    ASSERT_TRUE(clntest::WaitDisconnected(m_window.get(), ZRK_VandraCln::kPollTimeoutMs + 3000));
    EXPECT_TRUE(clntest::StatusText(m_window.get()).contains("is not responding"));
    // The connect dialog's attempt waits with its Cancel, which ends the wait
    // at once (the attempt goes on alone).
    QElapsedTimer cancelled;
    guitest::WhenOpened([&](QWidget* w) {
        auto* dialog = qobject_cast<ZRK_ClientConnectDlg*>(w);
        ASSERT_TRUE(dialog);
        guitest::WhenOpened([&](QWidget* wait) {
            for (QPushButton* button : wait->findChildren<QPushButton*>())
                if (WPQ_Mnemonics::Plain(button->text()) == "Cancel") {
                    cancelled.start();
                    button->click();
                }
        });
        dialog->accept();
    });
    m_window->ConnectToServer();
    ASSERT_TRUE(cancelled.isValid());
    EXPECT_LT(cancelled.elapsed(), 1000);
    EXPECT_FALSE(m_window->GetSession()->IsConnected());
    ASSERT_EQ(kill(m_server->Pid(), SIGCONT), 0);
    ASSERT_TRUE(clntest::WaitConnected(m_window.get(), 15000));
    ASSERT_TRUE(Filled());
    EXPECT_TRUE(clntest::StatusText(m_window.get()).startsWith("Connected To: "));
    // The GUI thread never waited for the server: not even the poll's time-out.
    EXPECT_LT(probe.Longest(), qint64(ZRK_VandraCln::kPollTimeoutMs));
    EXPECT_LT(probe.Longest(), 1000);
    printf("longest wait of the GUI thread's timer while the server was frozen: %lld ms (of %lld ms)\n",
           static_cast<long long>(probe.Longest()), static_cast<long long>(frozen.elapsed()));
}

TEST_F(ClnPollTest, OptionsOpenWhileTheConnectionIsLostSendNothing)
{
    bool reconnectedMeanwhile = false;
    QString editedMeanwhile;
    ZRK_ClsConfigUser* copy = m_window->GetSession()->GetServerUserConfig();
    guitest::WhenOpened([&](QWidget* w) {
        auto* dialog = qobject_cast<WPQ_OptionsDlg*>(w);
        ASSERT_TRUE(dialog);
        // What the dialog edits in the session's copy.
        copy->SetOdbcDataSource("edited in the dialog");
        // The server goes and comes back while the dialog is open: the
        // window connects again (its poll goes on), but the copies the
        // dialog edits stay as they are until it has ended.
        ASSERT_EQ(m_server->Stop(), 0);
        ASSERT_TRUE(clntest::WaitDisconnected(m_window.get(), 5000));
        ASSERT_TRUE(m_server->StartReady(clntest::Launch(*m_server)));
        reconnectedMeanwhile = clntest::WaitConnected(m_window.get(), 8000);
        editedMeanwhile = QString::fromUtf8(copy->GetOdbcDataSource());
        dialog->accept();
    });
    guitest::PromptRecorder prompts;
    m_window->AdvancedOptions();
    EXPECT_TRUE(reconnectedMeanwhile);
    EXPECT_EQ(editedMeanwhile, "edited in the dialog");
    EXPECT_NE(QString::fromUtf8(copy->GetOdbcDataSource()), "edited in the dialog")
        << "the new connection's copies come in once the dialog has ended";
    ASSERT_EQ(prompts.Texts().size(), 1u);
    EXPECT_TRUE(prompts.Texts()[0].startsWith("The connection to Vandra Server was lost while the options were open"));
    ASSERT_TRUE(clntest::WaitConnected(m_window.get(), 8000));
    ASSERT_TRUE(Filled());
}

namespace
{

class ClnUpdateTest : public ::testing::Test
{
  protected:
    clntest::Scratch m_scratch;
};

} // namespace

// The server's update site (its product configuration names it) tells of a
// newer release: the corner of the menu bar shows it until the connection
// goes.
TEST_F(ClnUpdateTest, ANewerReleaseOfTheServerShowsInTheMenuBar)
{
    zrktest::HttpServer site;
    site.Reply(200, "Version=11.9.17\n");
    auto server = clntest::StartServer([&](WPQ_Config& config, ZRK_ClsConfigUser&) {
        config.SetUpdateServerName(site.Base().c_str());
        config.SetUpdateResourceName("vandra/release.txt");
    });
    clntest::EnvScope socket("VANDRA_SOCKET", server->LocalSocket());
    auto window = clntest::StartWindow({});
    ASSERT_TRUE(window);
    ASSERT_TRUE(clntest::WaitConnected(window.get()));
    ASSERT_TRUE(guitest::WaitFor([&] { return window->updateButton->isVisible(); }, 10000));
    EXPECT_EQ(window->updateButton->text(), " - Update - ");
    EXPECT_EQ(window->updateManager, nullptr) << "collected by the tick";
    ASSERT_EQ(server->Stop(), 0);
    ASSERT_TRUE(clntest::WaitDisconnected(window.get(), 5000));
    EXPECT_FALSE(window->updateButton->isVisible());
}
