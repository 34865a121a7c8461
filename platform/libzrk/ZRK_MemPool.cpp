/*
 * Copies the ready event's valid flag into the pool's own on construction.
 */
#include "ZRK_MemPool.h"

ZRK_MemPool::ZRK_MemPool() : m_ready(0, 0)
{
    m_valid = m_ready.GetValidFlag();
}
