#pragma once
// The platform file interface that ZRK_File forwards to, and the open modes.
//
// Results: 1 on success, 0 on failure with an error code in *err (errno
// values or ZRK_ERR_*); err may be null. A file object serves one thread at a
// time.
#include <cstdarg>
#include <cstdint>

// Open modes: bits of the mode argument of Open. One of ZRK_FILE_READ and
// ZRK_FILE_WRITE (or both) is required; at most one of the three creation bits
// may be given; any other bit is refused with ZRK_ERR_INVALID_ARG.
enum : uint32_t {
    ZRK_FILE_READ = 0x0001,          // reading
    ZRK_FILE_WRITE = 0x0004,         // writing
    ZRK_FILE_CREATE_ALWAYS = 0x0010, // create the file, or empty it when it exists
    ZRK_FILE_OPEN_ALWAYS = 0x0020,   // create the file when it is missing, keep its content
    ZRK_FILE_CREATE_NEW = 0x0040,    // create the file; fail with EEXIST when it exists
    ZRK_FILE_APPEND = 0x0080,        // every write goes to the end of the file
    ZRK_FILE_SEQUENTIAL = 0x0200,    // the file is read or written from start to end (a hint)
    ZRK_FILE_BUFFERED = 0x0400,      // writes collect in memory until Flush, a seek, a read or Close

    // A new file to write from its start: what the report writers open.
    ZRK_FILE_MODE_NEW = ZRK_FILE_WRITE | ZRK_FILE_CREATE_ALWAYS | ZRK_FILE_SEQUENTIAL | ZRK_FILE_BUFFERED, // 1556
    // An existing file to read from its start.
    ZRK_FILE_MODE_READ = ZRK_FILE_READ | ZRK_FILE_SEQUENTIAL,
};

class ZRK_VirtualFile
{
  public:
    virtual ~ZRK_VirtualFile() = default;

    // Opens path (bytes, any but NUL) with the mode bits above; an open file
    // is closed first. New files get mode 0666 less the umask.
    virtual int Open(const char* path, uint32_t mode, uint32_t* err) = 0;
    // Reads up to length bytes; fewer only at the end of the file. *done (may
    // be null) gets the count read, also on failure.
    virtual int Read(void* buffer, uint32_t length, uint32_t* done, uint32_t* err) = 0;
    // Writes all length bytes or fails; *done gets the count written.
    virtual int Write(const void* buffer, uint32_t length, uint32_t* done, uint32_t* err) = 0;
    // Reads one line into buffer (size bytes, NUL-terminated) without its
    // "\n" or "\r\n". A line that does not fit is refused with
    // ZRK_ERR_TEXT_TOO_LONG and the position stays at its start. At the end of
    // the file it returns 0 with *err 0.
    virtual int ReadString(char* buffer, uint32_t size, uint32_t* err) = 0;
    // Writes text followed by one "\n".
    virtual int WriteString(const char* text) = 0;
    // Moves to the absolute position (high << 32) | low.
    virtual int Seek(uint32_t high, uint32_t low, uint32_t* err) = 0;
    virtual int GetCurrentPos(uint64_t* position) = 0;
    virtual int GetCurrentPos(uint32_t* high, uint32_t* low) = 0;
    virtual int GetFileSize(uint64_t* size, uint32_t* err) = 0;
    // Cuts or extends (with zeros) the file to size; the position stays.
    virtual int SetFileSize(uint64_t size, uint32_t* err) = 0;
    // The file's attribute bits (ZRK_GetFileAttributes), its device and its
    // inode; the last two tell whether two paths name one file. Each output
    // may be null.
    virtual int GetProperties(uint32_t* attributes, uint32_t* device, uint64_t* inode) = 0;
    // The number of hard links, 0 when it cannot be read.
    virtual uint32_t GetHardLinks() = 0;
    // Writes collected data and asks the system to put the file on disk.
    virtual int Flush() = 0;
    // 1 when the position is at or past the end of the file (or no file is open).
    virtual int IsEof() = 0;
    // Writes the printf-style text as it stands (no line break is added).
    virtual int WriteStringEx(const char* format, ...) __attribute__((format(printf, 2, 3))) = 0;
    virtual int WriteStringV(const char* format, va_list args) = 0;
    // Writes collected data and closes the file; 1 also when none was open.
    virtual int Close(uint32_t* err) = 0;
};

// The platform file: a new, closed file object that the caller owns (null when
// it cannot be made).
ZRK_VirtualFile* ZRK_CreateVirtualFile();
