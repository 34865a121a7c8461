#include "ZRK_StatusShare.h"

#include <new>

std::shared_ptr<const ZRK_StatusShare::Snapshot> ZRK_StatusShare::Get(const Builder& build)
{
    ZRK_StdLock hold(m_lock);
    // A build already under way began before this request: only the next one counts.
    const uint64_t wanted = m_started + 1;
    for (;;) {
        if (m_finished >= wanted) return m_last;
        if (!m_building) break;
        m_done.wait(hold.Native());
    }
    m_building = true;
    const uint64_t number = ++m_started;
    hold.Unlock();
    std::shared_ptr<Snapshot> built(new (std::nothrow) Snapshot);
    if (built && !build(built.get())) built.reset();
    hold.Lock();
    m_building = false;
    m_finished = number;
    m_last = built;
    m_done.notify_all();
    return m_last;
}
