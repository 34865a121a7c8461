#pragma once
// ZRK_FastQueue<T>: a first-in, first-out ring of fixed capacity on the
// process heap. It allocates once, at construction, and copies one value per
// push and pop.
//
// Contracts: valid (flag 1) once the ring is allocated; when it cannot be,
// "ZRK_FastQueue::ZRK_FastQueue: MemAlloc error." is reported at level 5 and
// every push fails. The read and write positions are kept below the capacity,
// so they never wrap onto the wrong slot. The queue never owns what its
// values point to. No lock (see ZRK_FastDataQueue). Copies are deep: a copy
// gets its own ring with the same values in the same order.
#include "ZRK_Heap.h"
#include "ZRK_Object.h"
#include "ZRK_Report.h"

#include <cstdint>

template <class T> class ZRK_FastQueue : public ZRK_Object
{
  public:
    explicit ZRK_FastQueue(uint32_t capacity) : m_capacity(capacity) { Allocate(); }
    ~ZRK_FastQueue() override { ZRK_HeapFree(m_buffer); }

    ZRK_FastQueue(const ZRK_FastQueue& source) : ZRK_Object(source), m_capacity(source.m_capacity) { CopyFrom(source); }
    ZRK_FastQueue& operator=(const ZRK_FastQueue& source)
    {
        if (this == &source) return *this;
        ZRK_HeapFree(m_buffer);
        m_buffer = nullptr;
        m_read = m_write = m_count = 0;
        m_capacity = source.m_capacity;
        CopyFrom(source);
        return *this;
    }

    // 0 when the ring is full or has no buffer; nothing is stored then.
    int PushItem(T value)
    {
        if (!m_buffer || m_count >= m_capacity) return 0;
        m_buffer[m_write] = value;
        m_write = Next(m_write);
        ++m_count;
        return 1;
    }

    // The oldest value into out; 0 when the ring is empty (out not written).
    int PopItem(T* out)
    {
        if (m_count == 0 || !out) return 0;
        *out = m_buffer[m_read];
        m_read = Next(m_read);
        --m_count;
        return 1;
    }

    uint32_t Count() const { return m_count; }
    uint32_t GetCapacity() const { return m_capacity; }
    bool IsFull() const { return m_count >= m_capacity; }

  private:
    uint32_t Next(uint32_t pos) const { return pos + 1 == m_capacity ? 0 : pos + 1; }

    void Allocate()
    {
        m_valid = 0;
        m_buffer = static_cast<T*>(ZRK_HeapAlloc(sizeof(T) * static_cast<size_t>(m_capacity)));
        if (!m_buffer) {
            ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "ZRK_FastQueue::ZRK_FastQueue: MemAlloc error.");
            return;
        }
        m_valid = 1;
    }

    void CopyFrom(const ZRK_FastQueue& source)
    {
        if (!source.m_buffer) {
            m_valid = 0;
            return;
        }
        Allocate();
        if (!m_buffer) return;
        for (uint32_t i = 0, pos = source.m_read; i < source.m_count; ++i, pos = source.Next(pos)) {
            m_buffer[i] = source.m_buffer[pos];
        }
        m_count = source.m_count;
        m_write = m_count == m_capacity ? 0 : m_count;
    }

    T* m_buffer = nullptr;
    uint32_t m_read = 0;  // slot of the next pop
    uint32_t m_write = 0; // slot of the next push
    uint32_t m_count = 0;
    uint32_t m_capacity;
};
