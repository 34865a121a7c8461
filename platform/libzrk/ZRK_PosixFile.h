#pragma once
// The platform file on a POSIX file descriptor.
//
// Reads go through a read-ahead buffer (so ReadString costs no system call
// per line); in ZRK_FILE_BUFFERED mode writes collect in a buffer as well. At
// most one of the two holds data at a time, and the position that callers see
// is always the logical one: where the next byte would be read or written.
#include "ZRK_Fd.h"
#include "ZRK_String.h"
#include "ZRK_VirtualFile.h"

#include <cstddef>
#include <vector>

class ZRK_PosixFile : public ZRK_VirtualFile
{
  public:
    ZRK_PosixFile() = default;
    ~ZRK_PosixFile() override;
    ZRK_PosixFile(const ZRK_PosixFile&) = delete;
    ZRK_PosixFile& operator=(const ZRK_PosixFile&) = delete;

    int Open(const char* path, uint32_t mode, uint32_t* err) override;
    int Read(void* buffer, uint32_t length, uint32_t* done, uint32_t* err) override;
    int Write(const void* buffer, uint32_t length, uint32_t* done, uint32_t* err) override;
    int ReadString(char* buffer, uint32_t size, uint32_t* err) override;
    int WriteString(const char* text) override;
    int Seek(uint32_t high, uint32_t low, uint32_t* err) override;
    int GetCurrentPos(uint64_t* position) override;
    int GetCurrentPos(uint32_t* high, uint32_t* low) override;
    int GetFileSize(uint64_t* size, uint32_t* err) override;
    int SetFileSize(uint64_t size, uint32_t* err) override;
    int GetProperties(uint32_t* attributes, uint32_t* device, uint64_t* inode) override;
    uint32_t GetHardLinks() override;
    int Flush() override;
    int IsEof() override;
    int WriteStringEx(const char* format, ...) override __attribute__((format(printf, 2, 3)));
    int WriteStringV(const char* format, va_list args) override;
    int Close(uint32_t* err) override;

  private:
    static constexpr size_t kBufferSize = 64 * 1024;

    int SeekTo(uint64_t position, uint32_t* err);
    int LogicalPos(uint64_t* position);
    // Writes the collected bytes out.
    int FlushWrites(uint32_t* err);
    // Gives the unread read-ahead back to the descriptor's position.
    int DropReadAhead(uint32_t* err);
    // Refills the read-ahead; 0 bytes at the end of the file.
    int FillReadAhead(size_t* got, uint32_t* err);
    int WriteDirect(const char* data, size_t length, uint32_t* err);

    ZRK_Fd m_fd;
    uint32_t m_mode = 0;
    char m_path[ZRK_PATH_SIZE] = "";
    std::vector<char> m_readAhead;
    size_t m_readPos = 0;
    size_t m_readEnd = 0;
    std::vector<char> m_writeBuffer;
};
