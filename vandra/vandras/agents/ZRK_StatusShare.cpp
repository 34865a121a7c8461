#include "agents/ZRK_StatusShare.h"

#include <new>

std::shared_ptr<const ZRK_StatusShare::Snapshot> ZRK_StatusShare::Build::Await()
{
    while (!done.load(std::memory_order_acquire))
        done.wait(0, std::memory_order_acquire);
    return result;
}

std::shared_ptr<const ZRK_StatusShare::Snapshot> ZRK_StatusShare::Get(const Builder& build)
{
    // Held for a few pointer moves, by every poll: a waiter spins before it sleeps.
    ZRK_StdLock hold(m_lock, ZRK_StdLock::SpinFirst{});
    if (m_next) {
        // It has not begun yet, so it is fresh enough; its leader runs it.
        std::shared_ptr<Build> next = m_next;
        hold.Unlock();
        return next->Await();
    }
    std::shared_ptr<Build> mine(new (std::nothrow) Build);
    if (!mine) return nullptr;
    if (!m_running) {
        m_running = mine;
        hold.Unlock();
        return Run(mine, build);
    }
    // The build under way began before this request: this request leads the
    // next one, which begins when that one has ended.
    std::shared_ptr<Build> running = m_running;
    m_next = mine;
    hold.Unlock();
    running->Await();
    hold.Lock();
    m_running = mine;
    m_next.reset();
    hold.Unlock();
    return Run(mine, build);
}

std::shared_ptr<const ZRK_StatusShare::Snapshot> ZRK_StatusShare::Run(const std::shared_ptr<Build>& pending,
                                                                      const Builder& build)
{
    std::shared_ptr<Snapshot> built(new (std::nothrow) Snapshot);
    if (built && !build(built.get())) built.reset();
    pending->result = std::move(built);
    {
        // With a next build waiting, its leader takes m_running over when
        // woken below; without one the share is idle again.
        ZRK_StdLock hold(m_lock, ZRK_StdLock::SpinFirst{});
        if (!m_next) m_running.reset();
    }
    pending->done.store(1, std::memory_order_release);
    pending->done.notify_all();
    return pending->result;
}
