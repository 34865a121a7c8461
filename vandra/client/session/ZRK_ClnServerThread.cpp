#include "session/ZRK_ClnServerThread.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>
#include <memory>

ZRK_ClnServerThread::ZRK_ClnServerThread(QObject* parent) : QObject(parent)
{
    m_thread = std::thread(&ZRK_ClnServerThread::ThreadMain, this);
}

ZRK_ClnServerThread::~ZRK_ClnServerThread()
{
    {
        ZRK_StdLock lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void ZRK_ClnServerThread::Start(Work work, Work done)
{
    {
        ZRK_StdLock lock(m_mutex);
        Job job;
        job.work = std::move(work);
        job.done = std::move(done);
        m_jobs.push_back(std::move(job));
    }
    ++m_pending;
    m_wake.notify_all();
}

void ZRK_ClnServerThread::ThreadMain()
{
    ZRK_StdLock lock(m_mutex);
    for (;;) {
        Job* next = nullptr;
        for (Job& job : m_jobs)
            if (!job.finished) {
                next = &job;
                break;
            }
        if (!next) {
            if (m_stop) return;
            m_wake.wait(lock.Native());
            continue;
        }
        // The work leaves the queue's element while it runs: the GUI thread
        // adds jobs meanwhile (a deque keeps its other elements in place).
        Work work = std::move(next->work);
        lock.Unlock();
        if (work) work();
        lock.Lock();
        next->finished = true;
        m_finished.notify_all();
        lock.Unlock();
        QMetaObject::invokeMethod(this, "Deliver", Qt::QueuedConnection);
        lock.Lock();
    }
}

bool ZRK_ClnServerThread::AllFinished() const
{
    for (const Job& job : m_jobs)
        if (!job.finished) return false;
    return true;
}

void ZRK_ClnServerThread::Deliver()
{
    // Each job leaves the queue before its done runs: a done may wait for
    // later jobs (Finish) or queue new ones, and a delivery made from in
    // there keeps the order.
    for (;;) {
        Work done;
        {
            ZRK_StdLock lock(m_mutex);
            if (m_jobs.empty() || !m_jobs.front().finished) return;
            done = std::move(m_jobs.front().done);
            m_jobs.pop_front();
        }
        --m_pending;
        if (done) done();
        emit JobDone();
    }
}

int ZRK_ClnServerThread::Finish(uint32_t ms)
{
    {
        ZRK_StdLock lock(m_mutex);
        if (ms == 0xFFFFFFFF) {
            while (!AllFinished())
                m_finished.wait(lock.Native());
        } else {
            auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
            while (!AllFinished())
                if (m_finished.wait_until(lock.Native(), end) == std::cv_status::timeout) break;
        }
    }
    Deliver();
    return IsBusy() ? 0 : 1;
}

int ZRK_ClnServerThread::Settle(int ms)
{
    if (!IsBusy()) return 1;
    QEventLoop loop;
    connect(this, &ZRK_ClnServerThread::JobDone, &loop, [&] {
        if (!IsBusy()) loop.quit();
    });
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return IsBusy() ? 0 : 1;
}

int ZRK_ClnServerThread::Run(Work work, QWidget* parent, const QString& waitText, const Work& cancel)
{
    // Shared with the job's done: a Run that gave up waiting has returned
    // when it comes.
    auto ran = std::make_shared<bool>(false);
    Start(std::move(work), [ran] { *ran = true; });
    QApplication::setOverrideCursor(Qt::BusyCursor);
    // First only the window's own events: most requests end here, before
    // anything needs showing.
    auto waitQuietly = [&](int ms) {
        QEventLoop loop;
        connect(this, &ZRK_ClnServerThread::JobDone, &loop, [&] {
            if (*ran) loop.quit();
        });
        if (ms > 0) QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        if (!*ran) loop.exec(QEventLoop::ExcludeUserInputEvents);
    };
    waitQuietly(kWaitShowMs);
    bool cancelled = false;
    if (!*ran) {
        QDialog wait(parent);
        wait.setWindowTitle("Please Wait");
        wait.setModal(true);
        auto* layout = new QVBoxLayout(&wait);
        layout->addWidget(new QLabel(waitText, &wait));
        auto* bar = new QProgressBar(&wait);
        bar->setRange(0, 0);
        layout->addWidget(bar);
        auto* button = new QPushButton("Cancel", &wait);
        layout->addWidget(button, 0, Qt::AlignRight);
        connect(button, &QPushButton::clicked, &wait, &QDialog::reject);
        connect(this, &ZRK_ClnServerThread::JobDone, &wait, [&] {
            if (*ran) wait.accept();
        });
        if (!*ran && wait.exec() != QDialog::Accepted && !*ran) {
            cancelled = true;
            // With a cancel the work ends soon and is waited for; without
            // one it goes on alone and its end is nobody's concern here.
            if (cancel) {
                cancel();
                waitQuietly(0);
            }
        }
    }
    QApplication::restoreOverrideCursor();
    return cancelled ? 0 : 1;
}
