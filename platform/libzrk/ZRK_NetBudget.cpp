#include "ZRK_NetBudget.h"

int ZRK_NetBudget::Take(uint64_t bytes)
{
    uint64_t used = m_used.load();
    do {
        if (bytes > m_capacity - used) return 0;
    } while (!m_used.compare_exchange_weak(used, used + bytes));
    return 1;
}

void ZRK_NetBudget::Give(uint64_t bytes)
{
    m_used.fetch_sub(bytes);
}
