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
    Job(*this, helpers, job).Join();
}

WPQ_HelperThreads::Job::Job(WPQ_HelperThreads& pool, unsigned helpers, std::function<void()> job)
    : m_pool(pool), m_job(std::move(job))
{
    // A child forked from the process has none of its helpers, and their
    // lock may have been held when it was forked: it is not touched there.
    const pid_t process = pool.m_process.load(std::memory_order_relaxed);
    if (helpers == 0 || (process != 0 && process != getpid())) return;
    // Only a job that runs alone gets helpers: jobs that come together come
    // from threads that keep the cores busy already, and helpers would only
    // take cores from them.
    m_counted = true;
    if (pool.m_jobs.fetch_add(1) != 0) return;
    {
        ZRK_StdLock lock(pool.m_lock);
        const unsigned idle = std::min(helpers, pool.m_idle);
        pool.m_idle -= idle;
        m_given = idle + pool.Start(helpers - idle);
        m_call.running = m_given;
        for (unsigned i = 0; i < m_given; ++i)
            pool.m_waiting.push_back(&m_call);
    }
    for (unsigned i = 0; i < m_given; ++i)
        pool.m_wake.notify_one();
}

WPQ_HelperThreads::Job::~Job()
{
    if (!m_joined) Join();
}

void WPQ_HelperThreads::Job::Join()
{
    if (m_joined) return;
    m_joined = true;
    m_job();
    // A job without helpers leaves the pool's lock alone (see the fork above).
    if (m_given > 0) {
        ZRK_StdLock lock(m_pool.m_lock);
        while (m_call.running > 0)
            m_pool.m_done.wait(lock.Native());
    }
    if (m_counted) --m_pool.m_jobs;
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
