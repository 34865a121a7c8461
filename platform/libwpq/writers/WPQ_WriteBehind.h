#pragma once
// Writes a file's bytes on a thread of its own while the file's writer makes
// the next ones: the writer hands a full buffer over and goes on in an empty
// one, so making the text, copying it into the page cache and the disk's
// writing of it overlap instead of following one another.
//
// One thread hands buffers over (Hand) and ends with Finish; the descriptor
// stays the caller's and must stay open until Finish returned. The bytes
// reach the file in the order they were handed. The first write error is
// kept: what is handed after it is dropped, and Finish returns it. When no
// thread can be started, Hand writes on the caller's thread instead.
#include "ZRK_StdMutex.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>

class WPQ_WriteBehind
{
  public:
    explicit WPQ_WriteBehind(int fd);
    // Finishes (the written bytes are the caller's to sync or drop).
    ~WPQ_WriteBehind();
    WPQ_WriteBehind(const WPQ_WriteBehind&) = delete;
    WPQ_WriteBehind& operator=(const WPQ_WriteBehind&) = delete;

    // Takes the bytes to be written after all handed before; bytes comes
    // back empty, with at least the capacity it had. Blocks while one
    // buffer already waits behind the one being written.
    void Hand(std::string& bytes);
    // Waits until everything handed is written and ends the thread: the
    // first write error (ZRK_Error code), or 0.
    uint32_t Finish();

    // All of data written to fd, short and interrupted writes continued:
    // 0, or the ZRK_Error code of the failure.
    static uint32_t WriteAll(int fd, const char* data, size_t size);

  private:
    void Loop();
    // Writes m_writing (thread only) and keeps the first error.
    void WriteOut();

    const int m_fd;
    uint64_t m_offset = 0; // where m_writing goes (thread only)
    std::string m_writing; // the buffer being written (thread only)
    ZRK_StdMutex m_lock;
    std::condition_variable m_changed;
    std::string m_waiting ZRK_GUARDED_BY(m_lock); // handed, not yet taken by the thread
    bool m_full ZRK_GUARDED_BY(m_lock) = false;   // m_waiting holds bytes to write
    bool m_stop ZRK_GUARDED_BY(m_lock) = false;
    uint32_t m_error ZRK_GUARDED_BY(m_lock) = 0;
    std::thread m_thread;
};
