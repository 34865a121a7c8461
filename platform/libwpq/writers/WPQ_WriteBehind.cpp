#include "writers/WPQ_WriteBehind.h"

#include "ZRK_Error.h"

#include <cerrno>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

WPQ_WriteBehind::WPQ_WriteBehind(int fd) : m_fd(fd)
{
    try {
        m_thread = std::thread(&WPQ_WriteBehind::Loop, this);
    } catch (const std::system_error&) {
        // No thread to be had: Hand writes on the caller's thread, slower
        // but with the same bytes and errors.
    }
}

WPQ_WriteBehind::~WPQ_WriteBehind()
{
    Finish();
}

uint32_t WPQ_WriteBehind::WriteAll(int fd, const char* data, size_t size)
{
    while (size) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return ZRK_ErrorFromErrno();
        // A file that takes no byte of a write is full; asking again would
        // never end.
        if (n == 0) return ZRK_ErrorFromErrno(ENOSPC);
        data += n;
        size -= size_t(n);
    }
    return 0;
}

void WPQ_WriteBehind::Hand(std::string& bytes)
{
    const size_t capacity = bytes.capacity();
    if (!m_thread.joinable()) {
        ZRK_StdLock lock(m_lock);
        // Bytes after a failed write would follow a gap: the file is lost
        // anyway, and the error stays the first one.
        if (!m_error) m_error = WriteAll(m_fd, bytes.data(), bytes.size());
        bytes.clear();
        return;
    }
    {
        ZRK_StdLock lock(m_lock);
        while (m_full)
            m_changed.wait(lock.Native());
        if (m_error) {
            bytes.clear();
            return;
        }
        m_waiting.swap(bytes);
        m_full = true;
    }
    m_changed.notify_all();
    // The buffer given back is one written before (empty at the start): the
    // writer goes on without growing it again.
    bytes.clear();
    bytes.reserve(capacity);
}

uint32_t WPQ_WriteBehind::Finish()
{
    if (m_thread.joinable()) {
        {
            ZRK_StdLock lock(m_lock);
            m_stop = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
    ZRK_StdLock lock(m_lock);
    return m_error;
}

void WPQ_WriteBehind::Loop()
{
    for (;;) {
        {
            ZRK_StdLock lock(m_lock);
            while (!m_full && !m_stop)
                m_changed.wait(lock.Native());
            if (!m_full) return; // stopped, and everything handed is written
            m_writing.swap(m_waiting);
            m_full = false;
        }
        m_changed.notify_all();
        WriteOut();
    }
}

void WPQ_WriteBehind::WriteOut()
{
    uint32_t code = 0;
    {
        ZRK_StdLock lock(m_lock);
        code = m_error;
    }
    if (!code) code = WriteAll(m_fd, m_writing.data(), m_writing.size());
    if (!code) {
        // The disk starts on these bytes now rather than when the file is
        // synced at its end, which then finds little left to wait for. Only
        // a hint: where the file system has no use for it, the sync at the
        // end does all and reports any failure.
        sync_file_range(m_fd, off64_t(m_offset), off64_t(m_writing.size()), SYNC_FILE_RANGE_WRITE);
        m_offset += m_writing.size();
    }
    m_writing.clear();
    if (code) {
        ZRK_StdLock lock(m_lock);
        if (!m_error) m_error = code;
    }
}
