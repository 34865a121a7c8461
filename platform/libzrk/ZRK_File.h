#pragma once
// A file of the system: a thin owner of one platform file (ZRK_VirtualFile)
// plus the 64-bit position helpers.
//
// Contract: valid flag 1 once the platform file exists. Every operation of a
// ZRK_File whose platform file could not be made returns 0 (GetPos and
// GetPosHigh 0xFFFFFFFF). The file is closed by Close or by the destructor;
// buffered writes that fail at that point are lost with a report, so writers
// that must know call Close (or Flush) and test its result. Not copyable: a
// copy would share the platform file and close it twice. One thread at a time.
#include "ZRK_Object.h"
#include "ZRK_VirtualFile.h"

class ZRK_File : public ZRK_VirtualFile, public ZRK_Object
{
  public:
    ZRK_File();
    ~ZRK_File() override;
    ZRK_File(const ZRK_File&) = delete;
    ZRK_File& operator=(const ZRK_File&) = delete;

    ZRK_VirtualFile* GetVirtualFile() const { return m_file; }
    // The mode given to the last Open.
    uint32_t GetOpenMode() const { return m_openMode; }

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

    // The position as one number; 0xFFFFFFFF when it cannot be read (only the
    // low 32 bits set: callers compare with that value).
    uint64_t GetPos();
    int SetPos(uint64_t position, uint32_t* err);
    int Seek(uint64_t position, uint32_t* err) { return SetPos(position, err); }
    // The upper 32 bits of the position, 0xFFFFFFFF when it cannot be read.
    uint32_t GetPosHigh();

  private:
    ZRK_VirtualFile* m_file;
    uint32_t m_openMode = 0;
};
