/*
 * Keeps one descriptor offset in step with two buffers, one for bytes read ahead and one for bytes
 * not yet written. Reads, seeks and size queries first flush pending writes; writes first move the
 * offset back over read-ahead that nobody consumed. The position callers see is therefore computed
 * from the offset and both buffers. Close flushes as well, so a write error may surface only
 * there.
 */
#include "ZRK_PosixFile.h"

#include "ZRK_Error.h"
#include "ZRK_Fd.h"
#include "ZRK_FileAttributes.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// A mode with a bit outside this set is refused by OpenFlags, so a new mode flag must be added
// here too.
constexpr uint32_t kKnownModeBits = ZRK_FILE_READ | ZRK_FILE_WRITE | ZRK_FILE_CREATE_ALWAYS | ZRK_FILE_OPEN_ALWAYS |
                                    ZRK_FILE_CREATE_NEW | ZRK_FILE_APPEND | ZRK_FILE_SEQUENTIAL | ZRK_FILE_BUFFERED;

// Must directly follow the failed call, before anything else can change errno.
int FailErrno(uint32_t* err)
{
    return ZRK_Fail(err, ZRK_ErrorFromErrno());
}

// The open(2) flags of a mode, or -1 when the mode is not a valid combination.
int OpenFlags(uint32_t mode)
{
    if ((mode & ~kKnownModeBits) != 0) return -1;
    const bool read = mode & ZRK_FILE_READ, write = mode & ZRK_FILE_WRITE;
    const uint32_t creation = mode & (ZRK_FILE_CREATE_ALWAYS | ZRK_FILE_OPEN_ALWAYS | ZRK_FILE_CREATE_NEW);
    if (!read && !write) return -1;
    // Subtracting 1 and masking clears the lowest set bit, so something remains only if two or
    // more were set: 6 & 5 leaves 4, but 4 & 3 leaves 0.
    if (creation & (creation - 1)) return -1; // more than one creation bit
    if (creation && !write) return -1;        // creating a file one cannot write is a caller's mistake
    int flags = O_CLOEXEC | (read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY);
    // Without a creation bit the file must already exist. Of the three, only this one empties an
    // existing file; O_EXCL below makes open fail if the file is there.
    if (creation == ZRK_FILE_CREATE_ALWAYS) flags |= O_CREAT | O_TRUNC;
    if (creation == ZRK_FILE_OPEN_ALWAYS) flags |= O_CREAT;
    if (creation == ZRK_FILE_CREATE_NEW) flags |= O_CREAT | O_EXCL;
    if (mode & ZRK_FILE_APPEND) flags |= O_APPEND;
    return flags;
}

} // namespace

ZRK_VirtualFile* ZRK_CreateVirtualFile()
{
    return new (std::nothrow) ZRK_PosixFile();
}

// A failed final flush goes unreported here; a caller that needs to know calls Close itself first.
ZRK_PosixFile::~ZRK_PosixFile()
{
    Close(nullptr);
}

// The previous file is closed before the arguments are checked, so a failed Open leaves the object
// closed. The new descriptor stays in a local until all checks pass, and only then becomes m_fd.
int ZRK_PosixFile::Open(const char* path, uint32_t mode, uint32_t* err)
{
    Close(nullptr);
    const int flags = OpenFlags(mode);
    if (!path || !*path || flags < 0) return ZRK_Fail(err, ZRK_ERR_INVALID_ARG);
    if (!ZRK_SetPath(m_path, path)) return ZRK_Fail(err, ZRK_ERR_PATH_TOO_LONG);
    ZRK_Fd fd;
    do {
        fd.Reset(open(path, flags, 0666));
    } while (!fd.IsOpen() && errno == EINTR);
    if (!fd.IsOpen()) {
        m_path[0] = '\0';
        return FailErrno(err);
    }
    // open(2) lets a directory be opened for reading; as a file it is of no use.
    struct stat st;
    if (fstat(fd.Get(), &st) == 0 && S_ISDIR(st.st_mode)) {
        m_path[0] = '\0';
        return ZRK_Fail(err, EISDIR);
    }
    // Only a hint to the kernel, so its result does not matter.
    if (mode & ZRK_FILE_SEQUENTIAL) posix_fadvise(fd.Get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    m_fd = std::move(fd);
    m_mode = mode;
    return 1;
}

// Closing a closed file succeeds. The descriptor is closed even when the flush fails, and the
// first error is the one reported.
int ZRK_PosixFile::Close(uint32_t* err)
{
    if (!m_fd.IsOpen()) return 1;
    uint32_t flushErr = 0;
    int ok = FlushWrites(&flushErr);
    // close() is not retried on EINTR: on Linux the descriptor is gone either way.
    if (!m_fd.Close() && ok) {
        ok = 0;
        flushErr = ZRK_ErrorFromErrno();
    }
    // Stale buffer contents must not reach the next file opened on this object.
    m_readPos = m_readEnd = 0;
    m_writeBuffer.clear();
    m_path[0] = '\0';
    if (!ok) return ZRK_Fail(err, flushErr);
    return 1;
}

// write() may accept only part of the data: of 100 bytes it may take 60, and the next round sends
// the other 40. After an error, some bytes may already be in the file.
int ZRK_PosixFile::WriteDirect(const char* data, size_t length, uint32_t* err)
{
    while (length > 0) {
        ssize_t n = write(m_fd.Get(), data, length);
        if (n < 0) {
            if (errno == EINTR) continue;
            return FailErrno(err);
        }
        data += n;
        length -= static_cast<size_t>(n);
    }
    return 1;
}

int ZRK_PosixFile::FlushWrites(uint32_t* err)
{
    if (m_writeBuffer.empty()) return 1;
    int ok = WriteDirect(m_writeBuffer.data(), m_writeBuffer.size(), err);
    // Bytes that could not be written are dropped with the error reported, so
    // that a later flush does not write them at another position.
    m_writeBuffer.clear();
    return ok;
}

// After a fill of 65536 bytes from offset 0 with 100 consumed, 65436 are unread, and seeking back
// by that many puts the offset at 100. With nothing unread no system call is made.
int ZRK_PosixFile::DropReadAhead(uint32_t* err)
{
    const size_t unread = m_readEnd - m_readPos;
    m_readPos = m_readEnd = 0;
    if (unread == 0) return 1;
    if (lseek(m_fd.Get(), -static_cast<off_t>(unread), SEEK_CUR) < 0) return FailErrno(err);
    return 1;
}

// Overwrites the buffer, so call it only when m_readPos equals m_readEnd. The buffer is allocated
// on the first fill, so files that are only written never need it.
int ZRK_PosixFile::FillReadAhead(size_t* got, uint32_t* err)
{
    if (m_readAhead.empty()) m_readAhead.resize(kBufferSize);
    m_readPos = m_readEnd = 0;
    for (;;) {
        ssize_t n = read(m_fd.Get(), m_readAhead.data(), m_readAhead.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            *got = 0;
            return FailErrno(err);
        }
        m_readEnd = static_cast<size_t>(n);
        *got = m_readEnd;
        return 1;
    }
}

// Loops until length is reached or the file ends, so success with a smaller count means end of
// file. On a read error, done still tells how many bytes arrived.
int ZRK_PosixFile::Read(void* buffer, uint32_t length, uint32_t* done, uint32_t* err)
{
    uint32_t total = 0;
    if (done) *done = 0;
    if (!m_fd.IsOpen()) return ZRK_Fail(err, EBADF);
    if (!buffer && length > 0) return ZRK_Fail(err, ZRK_ERR_INVALID_ARG);
    if (!FlushWrites(err)) return 0;
    char* out = static_cast<char*>(buffer);
    while (total < length) {
        if (m_readPos == m_readEnd) {
            size_t got = 0;
            // Reached only with the read-ahead empty, which keeps the bytes in order. With 1000
            // bytes buffered, a read of 100000 copies those first and then asks for 99000
            // directly.
            if (length - total >= kBufferSize) {
                // A large read goes straight into the caller's buffer.
                ssize_t n = read(m_fd.Get(), out + total, length - total);
                if (n < 0 && errno == EINTR) continue;
                if (n < 0) {
                    if (done) *done = total;
                    return FailErrno(err);
                }
                if (n == 0) break;
                total += static_cast<uint32_t>(n);
                continue;
            }
            if (!FillReadAhead(&got, err)) {
                if (done) *done = total;
                return 0;
            }
            if (got == 0) break;
        }
        size_t take = std::min<size_t>(m_readEnd - m_readPos, length - total);
        memcpy(out + total, m_readAhead.data() + m_readPos, take);
        m_readPos += take;
        total += static_cast<uint32_t>(take);
    }
    if (done) *done = total;
    return 1;
}

// In buffered mode success may only mean that the bytes were collected; a later call can report
// their write error. On failure done stays 0.
int ZRK_PosixFile::Write(const void* buffer, uint32_t length, uint32_t* done, uint32_t* err)
{
    if (done) *done = 0;
    if (!m_fd.IsOpen()) return ZRK_Fail(err, EBADF);
    if (!buffer && length > 0) return ZRK_Fail(err, ZRK_ERR_INVALID_ARG);
    // Otherwise the bytes would land after the read-ahead instead of where the caller stopped
    // reading.
    if (!DropReadAhead(err)) return 0;
    const char* data = static_cast<const char*>(buffer);
    if ((m_mode & ZRK_FILE_BUFFERED) && length < kBufferSize) {
        // With 60000 bytes collected, 10000 more would exceed 65536, so the 60000 go out first and
        // the buffer then holds 10000.
        if (m_writeBuffer.size() + length > kBufferSize && !FlushWrites(err)) return 0;
        m_writeBuffer.insert(m_writeBuffer.end(), data, data + length);
    } else {
        // Collected bytes precede this data in the file, so they are written first.
        if (!FlushWrites(err) || !WriteDirect(data, length, err)) return 0;
    }
    if (done) *done = length;
    return 1;
}

// Returns one line without its "\n" or "\r\n"; a last line without a newline counts too. The line
// may span several refills of the read-ahead.
int ZRK_PosixFile::ReadString(char* buffer, uint32_t size, uint32_t* err)
{
    if (!m_fd.IsOpen()) return ZRK_Fail(err, EBADF);
    if (!buffer || size == 0) return ZRK_Fail(err, ZRK_ERR_INVALID_ARG);
    buffer[0] = '\0';
    if (!FlushWrites(err)) return 0;
    uint64_t start = 0;
    // Remembered so that a line too long for the buffer can be read again from its start.
    if (!LogicalPos(&start)) return FailErrno(err);
    uint32_t length = 0;
    bool sawAny = false;
    for (;;) {
        if (m_readPos == m_readEnd) {
            size_t got = 0;
            if (!FillReadAhead(&got, err)) return 0;
            if (got == 0) break;
        }
        sawAny = true;
        const char* from = m_readAhead.data() + m_readPos;
        const size_t available = m_readEnd - m_readPos;
        const char* newline = static_cast<const char*>(memchr(from, '\n', available));
        const size_t take = newline ? static_cast<size_t>(newline - from) : available;
        // Equality fails too, as the terminator needs a byte: size 10 holds 9 characters, and a
        // trailing '\r' counts among them.
        if (length + take >= size) {
            // Leave the whole line for a caller with a larger buffer.
            uint32_t seekErr = 0;
            // The seek has its own error variable, so the caller sees the text-too-long code.
            SeekTo(start, &seekErr);
            buffer[0] = '\0';
            return ZRK_Fail(err, ZRK_ERR_TEXT_TOO_LONG);
        }
        memcpy(buffer + length, from, take);
        length += static_cast<uint32_t>(take);
        m_readPos += take;
        if (newline) {
            ++m_readPos;
            break;
        }
    }
    // An empty line has set sawAny through its newline. No bytes at all means end of file, told
    // from a real error by ZRK_ERR_NONE.
    if (!sawAny) return ZRK_Fail(err, ZRK_ERR_NONE);
    if (length > 0 && buffer[length - 1] == '\r') --length;
    buffer[length] = '\0';
    return 1;
}

// Null writes an empty line. The newline is a second Write, skipped when the first fails.
int ZRK_PosixFile::WriteString(const char* text)
{
    if (!text) text = "";
    uint32_t err = 0;
    const size_t length = strlen(text);
    if (length >= UINT32_MAX) return 0;
    return Write(text, static_cast<uint32_t>(length), nullptr, &err) && Write("\n", 1, nullptr, &err);
}

int ZRK_PosixFile::WriteStringEx(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int result = WriteStringV(format, args);
    va_end(args);
    return result;
}

int ZRK_PosixFile::WriteStringV(const char* format, va_list args)
{
    if (!format) return 0;
    // Formatting consumes a va_list, so the first attempt uses a copy and args stays usable for
    // the second.
    va_list copy;
    va_copy(copy, args);
    char small[1024];
    int n = vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0) return 0;
    uint32_t err = 0;
    // n excludes the terminator: 1023 characters fit in small, while 1024 need the heap buffer of
    // 1025.
    if (static_cast<size_t>(n) < sizeof small) return Write(small, static_cast<uint32_t>(n), nullptr, &err);
    std::vector<char> big(static_cast<size_t>(n) + 1);
    vsnprintf(big.data(), big.size(), format, args);
    return Write(big.data(), static_cast<uint32_t>(n), nullptr, &err);
}

int ZRK_PosixFile::SeekTo(uint64_t position, uint32_t* err)
{
    if (!m_fd.IsOpen()) return ZRK_Fail(err, EBADF);
    // A larger value would turn negative in off_t.
    if (position > static_cast<uint64_t>(INT64_MAX)) return ZRK_Fail(err, EINVAL);
    // Pending bytes belong at the old position, so they go out before the offset moves. Read-ahead
    // can simply be discarded, as the seek is absolute.
    if (!FlushWrites(err)) return 0;
    m_readPos = m_readEnd = 0;
    if (lseek(m_fd.Get(), static_cast<off_t>(position), SEEK_SET) < 0) return FailErrno(err);
    return 1;
}

// high 1 and low 5 give 4294967301; the two-part GetCurrentPos splits it the same way.
int ZRK_PosixFile::Seek(uint32_t high, uint32_t low, uint32_t* err)
{
    return SeekTo((static_cast<uint64_t>(high) << 32) | low, err);
}

// Offset 65536 with 65436 bytes unread gives 100; offset 500 with 30 bytes pending gives 530. Sets
// errno on a closed file so that callers can use FailErrno.
int ZRK_PosixFile::LogicalPos(uint64_t* position)
{
    if (!m_fd.IsOpen()) {
        errno = EBADF;
        return 0;
    }
    off_t at = lseek(m_fd.Get(), 0, SEEK_CUR);
    if (at < 0) return 0;
    *position = static_cast<uint64_t>(at) - (m_readEnd - m_readPos) + m_writeBuffer.size();
    return 1;
}

int ZRK_PosixFile::GetCurrentPos(uint64_t* position)
{
    uint64_t at = 0;
    if (!position || !LogicalPos(&at)) return 0;
    *position = at;
    return 1;
}

int ZRK_PosixFile::GetCurrentPos(uint32_t* high, uint32_t* low)
{
    uint64_t at = 0;
    if (!high || !low || !LogicalPos(&at)) return 0;
    *high = static_cast<uint32_t>(at >> 32);
    *low = static_cast<uint32_t>(at);
    return 1;
}

int ZRK_PosixFile::GetFileSize(uint64_t* size, uint32_t* err)
{
    if (!m_fd.IsOpen()) return ZRK_Fail(err, EBADF);
    if (!size) return ZRK_Fail(err, ZRK_ERR_INVALID_ARG);
    // Collected bytes count towards the size only once written.
    if (!FlushWrites(err)) return 0;
    struct stat st;
    if (fstat(m_fd.Get(), &st) != 0) return FailErrno(err);
    *size = static_cast<uint64_t>(st.st_size);
    return 1;
}

int ZRK_PosixFile::SetFileSize(uint64_t size, uint32_t* err)
{
    if (!m_fd.IsOpen()) return ZRK_Fail(err, EBADF);
    if (size > static_cast<uint64_t>(INT64_MAX)) return ZRK_Fail(err, EINVAL);
    // Read-ahead may hold bytes that the new size cuts off. The position itself is not changed by
    // the resize.
    if (!FlushWrites(err) || !DropReadAhead(err)) return 0;
    int rc;
    do {
        rc = ftruncate(m_fd.Get(), static_cast<off_t>(size));
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) return FailErrno(err);
    return 1;
}

// Each output may be null; on failure none is written.
int ZRK_PosixFile::GetProperties(uint32_t* attributes, uint32_t* device, uint64_t* inode)
{
    struct stat st;
    if (!m_fd.IsOpen() || fstat(m_fd.Get(), &st) != 0) return 0;
    if (attributes) *attributes = ZRK_GetFileAttributes(st, m_path, m_fd.Get());
    // Devices are compared, never decoded: folding the 64-bit number keeps distinct
    // devices of one machine distinct in practice.
    if (device) *device = static_cast<uint32_t>(st.st_dev ^ (st.st_dev >> 32));
    if (inode) *inode = static_cast<uint64_t>(st.st_ino);
    return 1;
}

// 0 means the file is closed or could not be queried.
uint32_t ZRK_PosixFile::GetHardLinks()
{
    struct stat st;
    if (!m_fd.IsOpen() || fstat(m_fd.Get(), &st) != 0) return 0;
    return static_cast<uint32_t>(st.st_nlink);
}

// The collected bytes must reach the kernel before fsync can push them to the device.
int ZRK_PosixFile::Flush()
{
    if (!m_fd.IsOpen()) return 0;
    uint32_t err = 0;
    if (!FlushWrites(&err)) return 0;
    return fsync(m_fd.Get()) == 0 ? 1 : 0;
}

// Also answers 1 when the file is closed or a query fails, so a loop that runs until end of file
// stops.
int ZRK_PosixFile::IsEof()
{
    uint64_t position = 0, size = 0;
    uint32_t err = 0;
    if (!m_fd.IsOpen() || !LogicalPos(&position) || !GetFileSize(&size, &err)) return 1;
    return position >= size ? 1 : 0;
}
