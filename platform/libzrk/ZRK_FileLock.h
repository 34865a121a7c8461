#pragma once
// An exclusive advisory lock (flock) on a lock file, held for the object's
// lifetime, so that processes sharing files do their work on them one at a
// time. The constructor waits for the lock. Closing the descriptor releases
// it, also when the process dies, so a crashed holder never blocks the next.
//
// flock locks belong to the open file description: two ZRK_FileLock objects
// of one process on the same file exclude each other too.
//
// Threads: one object per thread.
#include "ZRK_Fd.h"
#include <cstdint>
#include <string>

class ZRK_FileLock
{
  public:
    // path: the lock file, made (0600) when missing; a symbolic link there
    // is refused (ELOOP). err gets the error code when the lock cannot be
    // taken.
    explicit ZRK_FileLock(const std::string& path, uint32_t* err = nullptr);
    ~ZRK_FileLock();
    ZRK_FileLock(const ZRK_FileLock&) = delete;
    ZRK_FileLock& operator=(const ZRK_FileLock&) = delete;

    bool IsLocked() const { return m_locked; }

  private:
    ZRK_Fd m_fd;
    bool m_locked = false;
};
