#pragma once
// Read access to the content of the file a view names, for the content
// rules. Opens the entry itself (relative to the view's directory descriptor
// when there is one), never follows a symbolic link, never blocks on a FIFO
// or device, and asks the system not to update the access time. Only
// regular files have content here: anything else opens as "no content".
// Closes on destruction. One object per evaluation, on the caller's stack.
#include "ZRK_Fd.h"
#include "rules/WPQ_FileView.h"

#include <cstddef>
#include <cstdint>

class ZRK_Event;

class WPQ_FileContent
{
  public:
    enum : size_t { CHUNK_SIZE = 32768 };

    explicit WPQ_FileContent(const WPQ_FileView& file) : m_file(file) {}
    ~WPQ_FileContent();
    WPQ_FileContent(const WPQ_FileContent&) = delete;
    WPQ_FileContent& operator=(const WPQ_FileContent&) = delete;

    // 1 open, 0 not a regular file (no content), -1 error (code in err).
    int Open(uint32_t* err);
    uint64_t GetSize() const { return m_size; }
    // Reads up to size bytes at offset; the count read, or -1 (code in err).
    long ReadAt(void* buffer, size_t size, uint64_t offset, uint32_t* err);

    // Looks for pattern (length bytes, at most CHUNK_SIZE) from offset on.
    // When fold is set the content is compared with ASCII letters upper-cased
    // (the pattern must be upper-cased already). 1 found (offset in found),
    // 0 not found, -1 error or stopped (code in err).
    int Find(const unsigned char* pattern, size_t length, uint64_t offset, bool fold, ZRK_Event* stop, uint64_t* found,
             uint32_t* err);
    // 1 when the bytes at offset equal the pattern, 0 when not, -1 error.
    int EqualsAt(const unsigned char* pattern, size_t length, uint64_t offset, bool fold, uint32_t* err);

  private:
    const WPQ_FileView& m_file;
    ZRK_Fd m_fd;
    uint64_t m_size = 0;
};
