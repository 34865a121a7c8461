/*
 * Forwards file operations to one platform file object, which the constructor creates and the
 * destructor closes and deletes. When that object could not be created, each call answers with a
 * fixed failure result instead, and NoFile fills in the error code where the call has one. The
 * position helpers at the end join and split the two 32-bit halves that the platform interface
 * uses.
 */
#include "ZRK_File.h"

#include "ZRK_Error.h"
#include "ZRK_Report.h"

#include <cinttypes>

namespace
{

int NoFile(uint32_t* err)
{
    // The error output is optional, so null is accepted.
    if (err) *err = ZRK_ERR_INTERNAL;
    return 0;
}

} // namespace

ZRK_File::ZRK_File() : m_file(nullptr)
{
    // Stays 0 on the early return below, which is how a caller learns that no platform file
    // exists.
    m_valid = 0;
    m_file = ZRK_CreateVirtualFile();
    if (!m_file) {
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "Cannot create a file object (out of memory)");
        return;
    }
    m_valid = 1;
}

ZRK_File::~ZRK_File()
{
    if (!m_file) return;
    uint32_t err = 0;
    // A destructor cannot return the error, so it is reported. Closing comes before the delete
    // because the platform object does the closing.
    if (!m_file->Close(&err))
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "ZRK_File: cannot close file (ERR:%" PRIu32 ")",
                                                  err);
    delete m_file;
}

int ZRK_File::Open(const char* path, uint32_t mode, uint32_t* err)
{
    // Recorded before the attempt, so GetOpenMode gives this mode even when opening fails.
    m_openMode = mode;
    return m_file ? m_file->Open(path, mode, err) : NoFile(err);
}

int ZRK_File::Read(void* buffer, uint32_t length, uint32_t* done, uint32_t* err)
{
    return m_file ? m_file->Read(buffer, length, done, err) : NoFile(err);
}

int ZRK_File::Write(const void* buffer, uint32_t length, uint32_t* done, uint32_t* err)
{
    return m_file ? m_file->Write(buffer, length, done, err) : NoFile(err);
}

int ZRK_File::ReadString(char* buffer, uint32_t size, uint32_t* err)
{
    return m_file ? m_file->ReadString(buffer, size, err) : NoFile(err);
}

int ZRK_File::WriteString(const char* text)
{
    return m_file ? m_file->WriteString(text) : 0;
}

int ZRK_File::Seek(uint32_t high, uint32_t low, uint32_t* err)
{
    return m_file ? m_file->Seek(high, low, err) : NoFile(err);
}

int ZRK_File::GetCurrentPos(uint64_t* position)
{
    return m_file ? m_file->GetCurrentPos(position) : 0;
}

int ZRK_File::GetCurrentPos(uint32_t* high, uint32_t* low)
{
    return m_file ? m_file->GetCurrentPos(high, low) : 0;
}

int ZRK_File::GetFileSize(uint64_t* size, uint32_t* err)
{
    return m_file ? m_file->GetFileSize(size, err) : NoFile(err);
}

int ZRK_File::SetFileSize(uint64_t size, uint32_t* err)
{
    return m_file ? m_file->SetFileSize(size, err) : NoFile(err);
}

int ZRK_File::GetProperties(uint32_t* attributes, uint32_t* device, uint64_t* inode)
{
    return m_file ? m_file->GetProperties(attributes, device, inode) : 0;
}

uint32_t ZRK_File::GetHardLinks()
{
    return m_file ? m_file->GetHardLinks() : 0;
}

int ZRK_File::Flush()
{
    return m_file ? m_file->Flush() : 0;
}

int ZRK_File::IsEof()
{
    // Without a file the answer is end of file, so a loop that reads until the end stops.
    return m_file ? m_file->IsEof() : 1;
}

int ZRK_File::WriteStringEx(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // Variable arguments cannot be passed on as they are, hence the va_list form; va_end has to
    // run before the return.
    int result = WriteStringV(format, args);
    va_end(args);
    return result;
}

int ZRK_File::WriteStringV(const char* format, va_list args)
{
    return m_file ? m_file->WriteStringV(format, args) : 0;
}

int ZRK_File::Close(uint32_t* err)
{
    return m_file ? m_file->Close(err) : NoFile(err);
}

uint64_t ZRK_File::GetPos()
{
    uint32_t high = 0, low = 0;
    if (!GetCurrentPos(&high, &low)) return 0xFFFFFFFFu;
    // The cast must come before the shift, since shifting a 32-bit value by 32 is undefined. High
    // 1 and low 5 give 4294967301.
    return (static_cast<uint64_t>(high) << 32) | low;
}

int ZRK_File::SetPos(uint64_t position, uint32_t* err)
{
    // The reverse split: 4294967301 becomes high 1 and low 5, the second cast keeping just the
    // lower 32 bits.
    return Seek(static_cast<uint32_t>(position >> 32), static_cast<uint32_t>(position), err);
}

uint32_t ZRK_File::GetPosHigh()
{
    uint32_t high = 0, low = 0;
    if (!GetCurrentPos(&high, &low)) return 0xFFFFFFFFu;
    return high;
}
