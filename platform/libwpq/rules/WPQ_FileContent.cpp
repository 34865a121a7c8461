/*
 * Opens the file a view names and reads or searches its bytes by absolute offset. Open must return
 * 1 before the other calls, because it sets both the descriptor and m_size, the bound that
 * EqualsAt and Find work within. ReadAt does the reading for both, and neither moves a file
 * position.
 */
#include "rules/WPQ_FileContent.h"

#include "ZRK_Error.h"
#include "ZRK_Event.h"
#include "ZRK_String.h"
#include "base/WPQ_NetworkPath.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
inline unsigned char Upper(unsigned char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 32) : c;
}

int OpenEntry(const WPQ_FileView& file, int flags)
{
    if (file.dirFd >= 0) return openat(file.dirFd, file.name, flags);
    // A file of a share walked through SMB is not reachable by a local path
    // ("//host/x" would name the local "/host/x"): its content is not read.
    if (WPQ_NetworkPath::IsNetworkPath(file.dirPath)) {
        errno = EOPNOTSUPP;
        return -1;
    }
    char path[ZRK_PATH_SIZE];
    if (!ZRK_Format(path, sizeof path, "%s/%s", file.dirPath, file.name)) {
        errno = ENAMETOOLONG;
        return -1;
    }
    return open(path, flags);
}
} // namespace

WPQ_FileContent::~WPQ_FileContent()
{
    m_fd.Reset();
}

int WPQ_FileContent::Open(uint32_t* err)
{
    if (m_fd.IsOpen()) return 1;
    // O_NONBLOCK keeps the open of a FIFO without a writer from hanging; O_NOFOLLOW makes a
    // symbolic link fail with ELOOP, handled below.
    const int flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    m_fd.Reset(OpenEntry(m_file, flags | O_NOATIME));
    if (!m_fd.IsOpen() && errno == EPERM) m_fd.Reset(OpenEntry(m_file, flags)); // O_NOATIME needs ownership
    if (!m_fd.IsOpen()) {
        if (errno == ELOOP) return 0; // a symbolic link has no content of its own
        *err = ZRK_ErrorFromErrno();
        return -1;
    }
    struct stat st;
    if (fstat(m_fd.Get(), &st) != 0) {
        *err = ZRK_ErrorFromErrno();
        return -1;
    }
    // The type is checked on the open descriptor, so it belongs to the very file that will be
    // read, even if the name is replaced meanwhile.
    if (!S_ISREG(st.st_mode)) return 0;
    m_size = static_cast<uint64_t>(st.st_size);
    return 1;
}

long WPQ_FileContent::ReadAt(void* buffer, size_t size, uint64_t offset, uint32_t* err)
{
    size_t done = 0;
    // pread may return less than asked, so the loop goes on until the buffer is full or the file
    // ends; a short count therefore means end of file.
    while (done < size) {
        ssize_t n =
            pread(m_fd.Get(), static_cast<char*>(buffer) + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            *err = ZRK_ErrorFromErrno();
            return -1;
        }
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return static_cast<long>(done);
}

int WPQ_FileContent::EqualsAt(const unsigned char* pattern, size_t length, uint64_t offset, bool fold, uint32_t* err)
{
    unsigned char buffer[CHUNK_SIZE];
    if (length > sizeof buffer) return 0;
    // Testing offset first keeps the subtraction from wrapping. With size 10, offset 8 and length
    // 4, 2 bytes remain and the answer is 0.
    if (offset > m_size || m_size - offset < length) return 0;
    long n = ReadAt(buffer, length, offset, err);
    if (n < 0) return -1;
    if (static_cast<size_t>(n) != length) return 0;
    for (size_t i = 0; i < length; ++i)
        if ((fold ? Upper(buffer[i]) : buffer[i]) != pattern[i]) return 0;
    return 1;
}

int WPQ_FileContent::Find(const unsigned char* pattern, size_t length, uint64_t offset, bool fold, ZRK_Event* stop,
                          uint64_t* found, uint32_t* err)
{
    // Each chunk keeps the last length - 1 bytes of the one before, so a
    // pattern that straddles two reads is still seen.
    unsigned char buffer[CHUNK_SIZE * 2];
    if (length == 0) {
        *found = offset;
        return 1;
    }
    // At most CHUNK_SIZE - 1 bytes are kept, so together with a full read they fit the double
    // buffer.
    if (length > CHUNK_SIZE) return 0;
    size_t kept = 0;
    uint64_t base = offset; // file offset of buffer[0]
    while (offset < m_size) {
        if (stop && stop->IsSet()) {
            *err = ZRK_ERR_CANCELED;
            return -1;
        }
        long n = ReadAt(buffer + kept, CHUNK_SIZE, offset, err);
        if (n < 0) return -1;
        if (n == 0) break;
        if (fold)
            for (long i = 0; i < n; ++i)
                buffer[kept + i] = Upper(buffer[kept + i]);
        size_t have = kept + static_cast<size_t>(n);
        const void* hit = memmem(buffer, have, pattern, length);
        if (hit) {
            *found = base + static_cast<uint64_t>(static_cast<const unsigned char*>(hit) - buffer);
            return 1;
        }
        offset += static_cast<uint64_t>(n);
        // For a 5-byte pattern and a first read of 32768 bytes from offset 0, 4 bytes are kept and
        // base becomes 32764; a hit at buffer index 2 is then file offset 32766.
        kept = length - 1 < have ? length - 1 : have;
        memmove(buffer, buffer + have - kept, kept);
        base = offset - kept;
    }
    return 0;
}
