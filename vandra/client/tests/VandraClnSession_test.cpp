// The session keeps the connection's rules itself, against a real server: a
// loan waits for the work in hand on the connection before another thread
// gets it, refuses every request and poll while that thread has it, and a
// connection dropped during a loan is neither used by a request nor deleted
// under the thread it was lent to.
#include "ClnTestKit.h"
#include "protocol/ZRK_VandraInterface.h"
#include "session/ZRK_ClnPollJob.h"

#include <QTimer>

#include <atomic>
#include <future>
#include <thread>

namespace
{

class ClnSessionTest : public clntest::ConnectedWindowTest
{
  protected:
    void SetUp() override
    {
        ConnectedWindowTest::SetUp();
        if (HasFatalFailure()) return;
        m_session = m_window->GetSession();
    }

    ZRK_ClnSession* m_session = nullptr;
};

// What the thread a connection is lent to does: one request after the
// other until it is told to stop or a request fails.
class Borrower
{
  public:
    explicit Borrower(ZRK_VandraInterface* server)
    {
        m_thread = std::thread([this, server] {
            while (!m_stop) {
                uint32_t count = 0;
                if (!server->GetCommandCount(&count)) {
                    m_failed = 1;
                    break;
                }
                ++m_answered;
            }
            m_ended = 1;
        });
    }
    ~Borrower()
    {
        m_stop = 1;
        m_thread.join();
    }
    Borrower(const Borrower&) = delete;
    Borrower& operator=(const Borrower&) = delete;

    int Answered() const { return m_answered; }
    bool Failed() const { return m_failed; }
    bool Ended() const { return m_ended; }

  private:
    std::atomic<int> m_answered{0};
    std::atomic<int> m_failed{0}, m_ended{0}, m_stop{0};
    std::thread m_thread;
};

} // namespace

// While a thread has the connection, nothing of the GUI thread goes on it;
// once the session drops it, the thread ends on the shut transport (the
// object lives until the loan ends), and a request during the loan goes
// over the connection made anew, never over the dropped one.
TEST_F(ClnSessionTest, ARequestDuringALoanNeverUsesTheLentOrADroppedConnection)
{
    ZRK_ClnSession::Loan loan(m_session);
    ZRK_VandraInterface* lent = loan.GetServer();
    ASSERT_NE(lent, nullptr);
    EXPECT_EQ(m_session->GetLink(), ZRK_ClnSession::Link::kLent);
    Borrower borrower(lent);
    ASSERT_TRUE(guitest::WaitFor([&] { return borrower.Answered() > 0 || borrower.Failed(); }));

    int used = 0;
    const auto request = [&](ZRK_VandraInterface*) { return ++used; };
    struct Refused {
        const char* what;
        std::function<int()> call;
    };
    const Refused refused[] = {
        {"ServerRequest", [&] { return m_session->ServerRequest(request); }},
        {"CheckConnected", [&] { return m_session->CheckConnected(0); }},
        {"StartPoll", [&] { return m_session->StartPoll(0); }},
        {"PollNow", [&] { return m_session->PollNow(0); }},
        {"StartRequest",
         [&] {
             int answer = -1;
             m_session->StartRequest(m_window.get(), request, [&](int result, int) { answer = result; });
             return answer;
         }},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(r.call(), 0);
    }
    EXPECT_EQ(used, 0) << "no request ran on the lent connection";
    const int before = borrower.Answered();
    ASSERT_TRUE(guitest::WaitFor([&] { return borrower.Answered() > before + 20 || borrower.Failed(); }));
    EXPECT_FALSE(borrower.Failed()) << "the thread's requests went undisturbed";
    EXPECT_TRUE(m_session->IsConnected());

    // Dropped during the loan: the thread's next request fails and the
    // object stays until the loan ends.
    m_session->Drop("dropped during the loan");
    EXPECT_EQ(loan.GetServer(), nullptr);
    ASSERT_TRUE(guitest::WaitFor([&] { return borrower.Ended(); }));
    EXPECT_TRUE(borrower.Failed());

    // The window connects anew meanwhile; a request goes over that one.
    ASSERT_TRUE(clntest::WaitConnected(m_window.get()));
    EXPECT_EQ(loan.GetServer(), nullptr);
    ZRK_VandraInterface* over = nullptr;
    uint32_t count = 0;
    EXPECT_EQ(m_session->ServerRequest([&](ZRK_VandraInterface* server) {
        over = server;
        return server->GetCommandCount(&count);
    }),
              1);
    EXPECT_NE(over, nullptr);
    EXPECT_NE(over, lent);
    EXPECT_EQ(count, clntest::ServerCommands(*m_server).size());
}

// A loan takes the connection only once the work in hand on it has ended:
// the window's poll, or a request a dialog queued.
TEST_F(ClnSessionTest, ALoanWaitsForTheWorkInHandOnTheConnection)
{
    struct Case {
        const char* what;
        // Starts the work; gives whether it has ended.
        std::function<std::function<bool()>()> start;
    };
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    bool releasedOnce = false;
    auto releaseOnce = [&] {
        if (!releasedOnce) release.set_value();
        releasedOnce = true;
    };
    const Case cases[] = {
        {"the window's poll",
         [&] {
             auto polled = std::make_shared<bool>(false);
             QObject::connect(
                 m_session, &ZRK_ClnSession::Polled, m_window.get(), [polled] { *polled = true; },
                 Qt::SingleShotConnection);
             // Once the poll the window may have in hand has ended.
             bool started = false;
             EXPECT_TRUE(guitest::WaitFor([&] { return started = started || m_session->StartPoll(0) == 1; }));
             return std::function<bool()>([polled] { return *polled; });
         }},
        {"a dialog's request",
         [&] {
             auto done = std::make_shared<bool>(false);
             // It ends once the event loop turned: only a loan that waits
             // lets it.
             QTimer::singleShot(0, m_window.get(), releaseOnce);
             m_session->StartRequest(
                 m_window.get(),
                 [released](ZRK_VandraInterface* server) {
                     released.wait();
                     uint32_t count = 0;
                     return server->GetCommandCount(&count);
                 },
                 [done](int result, int) { *done = result == 1; });
             return std::function<bool()>([done] { return *done; });
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(guitest::WaitFor([&] { return m_session->GetLink() == ZRK_ClnSession::Link::kIdle; }));
        const std::function<bool()> ended = c.start();
        {
            ZRK_ClnSession::Loan loan(m_session);
            EXPECT_TRUE(ended()) << "the work in hand ended before the loan";
            EXPECT_NE(loan.GetServer(), nullptr);
            EXPECT_EQ(m_session->GetLink(), ZRK_ClnSession::Link::kLent);
            // The thread it was lent to would run now; here the test's.
            uint32_t count = 0;
            EXPECT_TRUE(loan.GetServer()->GetCommandCount(&count));
        }
        releaseOnce();
        ASSERT_TRUE(guitest::WaitFor(ended)) << "the work ends anyway";
        EXPECT_TRUE(m_session->IsConnected());
    }
}
