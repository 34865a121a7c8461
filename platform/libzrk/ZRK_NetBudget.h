#pragma once
// The memory that one server lets the messages in flight of all its
// connections take together: the bytes of a message being received and the
// object tree it is read into, until its request is answered. A connection
// takes its share before it lets a message grow (ZRK_NetTransport) and
// gives it back when the request is done; a message that does not fit is
// refused, so a crowd of large messages cannot take the server's memory
// whatever each one's own limit allows.
//
// Threads: any; the count is one atomic.
#include <atomic>
#include <cstdint>

class ZRK_NetBudget
{
  public:
    // bytes: what all messages in flight may take together.
    explicit ZRK_NetBudget(uint64_t bytes) : m_capacity(bytes) {}
    ZRK_NetBudget(const ZRK_NetBudget&) = delete;
    ZRK_NetBudget& operator=(const ZRK_NetBudget&) = delete;

    // Takes bytes when they fit what is left: 1; else 0 and nothing taken.
    int Take(uint64_t bytes);
    // Gives back bytes taken earlier.
    void Give(uint64_t bytes);
    uint64_t GetUsed() const { return m_used.load(); }
    uint64_t GetCapacity() const { return m_capacity; }

  private:
    const uint64_t m_capacity;
    std::atomic<uint64_t> m_used{0};
};
