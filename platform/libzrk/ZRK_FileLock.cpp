#include "ZRK_FileLock.h"

#include "ZRK_Error.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

ZRK_FileLock::ZRK_FileLock(const std::string& path, uint32_t* err)
{
    // A link planted at the name is never followed: the lock would make or
    // open whatever file it names.
    m_fd.Reset(open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!m_fd.IsOpen()) {
        ZRK_SetErr(err, ZRK_ErrorFromErrno());
        return;
    }
    int rc;
    do
        rc = flock(m_fd.Get(), LOCK_EX);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        ZRK_SetErr(err, ZRK_ErrorFromErrno());
        return;
    }
    m_locked = true;
}

ZRK_FileLock::~ZRK_FileLock()
{
    m_fd.Reset(); // closing releases the lock
}
