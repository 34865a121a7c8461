#include "base/WPQ_HelperThreads.h"

#include <algorithm>
#include <system_error>

#include <unistd.h>

// Every helper is, at any time, either given a job (running it, or on its
// way to take it from m_waiting) or idle: the helpers that wait for a job
// number m_idle + m_waiting.size(). A caller takes idle helpers by queueing
// a place for each, and the first helpers to wake take them in turn.

WPQ_HelperThreads& WPQ_HelperThreads::Shared()
{
    static WPQ_HelperThreads* const helpers = new WPQ_HelperThreads(3);
    return *helpers;
}

WPQ_HelperThreads::WPQ_HelperThreads(unsigned most) : m_most(most) {}

WPQ_HelperThreads::~WPQ_HelperThreads()
{
    std::vector<std::thread> threads;
    {
        ZRK_StdLock lock(m_lock);
        m_stop = true;
        threads.swap(m_threads);
    }
    m_wake.notify_all();
    for (std::thread& thread : threads)
        thread.join();
}

void WPQ_HelperThreads::Run(unsigned helpers, const std::function<void()>& job)
{
    // A child forked from the process has none of its helpers, and their
    // lock may have been held when it was forked: it is not touched there.
    const pid_t process = m_process.load(std::memory_order_relaxed);
    if (helpers == 0 || (process != 0 && process != getpid())) {
        job();
        return;
    }
    // Only a job that runs alone gets helpers: jobs that come together come
    // from threads that keep the cores busy already, and helpers would only
    // take cores from them.
    const bool others = m_jobs.fetch_add(1) != 0;
    struct Leave {
        std::atomic<unsigned>& jobs;
        ~Leave() { --jobs; }
    } leave{m_jobs};
    if (others) {
        job();
        return;
    }
    Call call{&job, 0};
    unsigned given = 0;
    {
        ZRK_StdLock lock(m_lock);
        const unsigned idle = std::min(helpers, m_idle);
        m_idle -= idle;
        given = idle + Start(helpers - idle);
        call.running = given;
        for (unsigned i = 0; i < given; ++i)
            m_waiting.push_back(&call);
    }
    for (unsigned i = 0; i < given; ++i)
        m_wake.notify_one();
    job();
    if (given == 0) return;
    ZRK_StdLock lock(m_lock);
    while (call.running > 0)
        m_done.wait(lock.Native());
}

unsigned WPQ_HelperThreads::Start(unsigned count)
{
    unsigned started = 0;
    while (started < count && m_started < m_most) {
        try {
            m_threads.emplace_back(&WPQ_HelperThreads::Serve, this);
        } catch (const std::system_error&) {
            break; // the helpers there are share the job
        }
        if (m_started++ == 0) m_process.store(getpid(), std::memory_order_relaxed);
        ++started;
    }
    return started;
}

void WPQ_HelperThreads::Serve()
{
    ZRK_StdLock lock(m_lock);
    for (;;) {
        while (m_waiting.empty() && !m_stop)
            m_wake.wait(lock.Native());
        if (m_stop) return;
        Call* call = m_waiting.front();
        m_waiting.pop_front();
        lock.Unlock();
        (*call->job)();
        lock.Lock();
        --call->running;
        ++m_idle;
        m_done.notify_all();
    }
}
