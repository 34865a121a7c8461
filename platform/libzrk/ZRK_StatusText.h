#pragma once
// The status text of a long operation: set by the operation's thread and by
// the thread that polls it (UpdateStatusString), read by any thread. Every
// write and every read holds one lock, and a reader gets a copy of its own,
// so no reader sees a text that another thread is rewriting.
//
// Get's copy lives in a buffer of the calling thread, valid until that thread
// has read eight more status texts (of any operation): enough for a line
// that prints a few of them. Texts are cut to 259 bytes (a status line, never
// a path that is used). Calls never block for long: the lock is held only to
// copy 260 bytes.
#include "ZRK_StdMutex.h"
#include "ZRK_ThreadSafety.h"

#include <cstddef>

class ZRK_StatusText
{
  public:
    static constexpr size_t kSize = 260;

    explicit ZRK_StatusText(const char* text = "");
    ZRK_StatusText(const ZRK_StatusText& other);
    ZRK_StatusText& operator=(const ZRK_StatusText& other);

    void Set(const char* text) ZRK_EXCLUDES(m_lock);
    void Format(const char* format, ...) ZRK_EXCLUDES(m_lock) __attribute__((format(printf, 2, 3)));
    const char* Get() const ZRK_EXCLUDES(m_lock);
    // Copies the text into buffer (size bytes, cut to fit). 1 when whole.
    int CopyTo(char* buffer, size_t size) const ZRK_EXCLUDES(m_lock);

  private:
    mutable ZRK_StdMutex m_lock;
    char m_text[kSize] ZRK_GUARDED_BY(m_lock) = "";
};
