#pragma once
// An array whose length is known only at run time, on the stack up to N
// items and on the heap beyond. The reads of a record's fields use one per
// read (the found children, the staged numbers), and a command list read
// from the wire makes thousands of reads: the tables and the names of its
// records fit the stack.
#include <cstddef>
#include <vector>

template <class T, size_t N = 64> class WPQ_StackArray
{
  public:
    explicit WPQ_StackArray(size_t count) : m_items(m_local)
    {
        if (count > N) {
            m_heap.resize(count);
            m_items = m_heap.data();
        }
    }
    WPQ_StackArray(const WPQ_StackArray&) = delete;
    WPQ_StackArray& operator=(const WPQ_StackArray&) = delete;

    T* Data() { return m_items; }
    T& operator[](size_t i) { return m_items[i]; }

  private:
    T m_local[N];
    std::vector<T> m_heap;
    T* m_items;
};
