#pragma once
// Owns one file descriptor: closes it when it goes out of scope, so that no
// early return leaks one. Move-only; -1 means none.
//
// Close() closes at once and reports the result, for the callers that must
// know (a file written through the descriptor); the destructor ignores it.
#include <unistd.h>

class ZRK_Fd
{
  public:
    ZRK_Fd() = default;
    explicit ZRK_Fd(int fd) : m_fd(fd) {}
    ~ZRK_Fd() { Reset(); }
    ZRK_Fd(ZRK_Fd&& other) noexcept : m_fd(other.Release()) {}
    ZRK_Fd& operator=(ZRK_Fd&& other) noexcept
    {
        if (this != &other) Reset(other.Release());
        return *this;
    }
    ZRK_Fd(const ZRK_Fd&) = delete;
    ZRK_Fd& operator=(const ZRK_Fd&) = delete;

    int Get() const { return m_fd; }
    bool IsOpen() const { return m_fd >= 0; }
    // Hands the descriptor over: the caller closes it.
    int Release()
    {
        int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    // Closes the descriptor held (if any) and takes fd.
    void Reset(int fd = -1)
    {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = fd;
    }
    // 1 when nothing was held or close() succeeded; 0 with errno set
    // otherwise. The descriptor is gone either way (close is not retried).
    int Close()
    {
        int fd = Release();
        return fd < 0 || ::close(fd) == 0 ? 1 : 0;
    }

  private:
    int m_fd = -1;
};
