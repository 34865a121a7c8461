#pragma once
// A few threads of the process that lend a hand to a caller with a job that
// splits itself: each thread that runs the job takes parts of it until none
// are left. A helper is started the first time one is asked for and then
// waits for the next job, so a client that reads a large reply many times a
// second does not start threads for each. Only a job that starts while no
// other runs gets them: a caller that comes while another's job runs does
// its own alone, so callers that keep the cores busy already (a server
// answering many clients) lose none of them to helpers.
#include "ZRK_StdMutex.h"
#include "ZRK_ThreadSafety.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <thread>
#include <vector>

#include <sys/types.h>

class WPQ_HelperThreads
{
  public:
    // The process's helpers: three, which with the caller make four threads,
    // past which the memory a job writes, not the cores, sets its pace (a
    // command list read or imaged). Never destroyed, as they wait on it
    // until the process ends.
    static WPQ_HelperThreads& Shared();

    // Never more than most helpers.
    explicit WPQ_HelperThreads(unsigned most);
    // Stops the helpers, which must have no job.
    ~WPQ_HelperThreads();
    WPQ_HelperThreads(const WPQ_HelperThreads&) = delete;
    WPQ_HelperThreads& operator=(const WPQ_HelperThreads&) = delete;

    // Runs job on the calling thread and, unless another caller's job runs,
    // on up to helpers helpers at once (those idle, and new ones while there
    // are fewer than most), and returns once every thread that runs it has
    // returned. The job must not throw, and must not need any helper to run
    // it: a helper may come to it after the caller has done the whole job.
    // In a child forked from the process that started the helpers (which
    // has none of them), the caller runs the job alone.
    void Run(unsigned helpers, const std::function<void()>& job);

    unsigned Most() const { return m_most; }

  private:
    struct Call {
        const std::function<void()>* job;
        unsigned running; // helpers given the job that have not returned
    };

  public:
    // A job given to helpers now and joined by its caller later, who may do
    // other work meanwhile (Run gives and joins at once): a client hands the
    // commands of a list to helpers as it parses the list.
    class Job
    {
      public:
        // Gives job to up to helpers helpers, as Run does; the caller runs
        // it too once it joins.
        Job(WPQ_HelperThreads& pool, unsigned helpers, std::function<void()> job);
        // Joins if the caller has not.
        ~Job();
        Job(const Job&) = delete;
        Job& operator=(const Job&) = delete;

        // Runs the job on the calling thread, then waits until every helper
        // given it has returned; once.
        void Join();

      private:
        WPQ_HelperThreads& m_pool;
        const std::function<void()> m_job;
        Call m_call{&m_job, 0};
        unsigned m_given = 0;   // helpers
        bool m_counted = false; // among the pool's jobs
        bool m_joined = false;
    };

  private:
    void Serve();
    // Starts helpers (each for a job already waiting) until there are most;
    // the count started.
    unsigned Start(unsigned count) ZRK_REQUIRES(m_lock);

    const unsigned m_most;
    ZRK_StdMutex m_lock;
    std::condition_variable m_wake; // a job for a helper
    std::condition_variable m_done; // a helper returned from a job
    unsigned m_started ZRK_GUARDED_BY(m_lock) = 0;
    unsigned m_idle ZRK_GUARDED_BY(m_lock) = 0;
    // One entry per helper asked for and not yet come.
    std::deque<Call*> m_waiting ZRK_GUARDED_BY(m_lock);
    bool m_stop ZRK_GUARDED_BY(m_lock) = false;
    std::atomic<pid_t> m_process{0}; // that started the helpers
    std::atomic<unsigned> m_jobs{0}; // callers in Run, at most one with helpers
    std::vector<std::thread> m_threads ZRK_GUARDED_BY(m_lock);
};
