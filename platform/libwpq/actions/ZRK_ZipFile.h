#pragma once
// A zip archive being written: the compressed copy and move of file actions.
//
// Contracts:
// - Create starts the archive under a temporary name in its folder (a
//   ZRK_SafeDir descriptor, borrowed); Close finishes it, syncs it and gives
//   it its final name. With replace != 0 a file of that name is replaced (the
//   user chose it); else Close fails with EEXIST and the file stays.
//   Until Close succeeds no archive of the final name exists from this run:
//   Abort, a failed Close and the destructor remove the temporary file.
// - Entry names are relative paths of plain components ("Group/Class/a.txt");
//   an entry gets its file's modification time and mode bits. Files of 4 GiB
//   and more are written as zip64 entries.
// - AddFile may be called from several workers at once; entries are written
//   one after the other under the archive's lock.
// Not copyable: a copy would close the archive twice.
#include "ZRK_Fd.h"
#include "ZRK_Object.h"
#include "ZRK_StdMutex.h"
#include "ZRK_String.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

struct stat;

class ZRK_ZipFile : public ZRK_Object
{
  public:
    ZRK_ZipFile();
    ~ZRK_ZipFile() override;
    ZRK_ZipFile(const ZRK_ZipFile&) = delete;
    ZRK_ZipFile& operator=(const ZRK_ZipFile&) = delete;

    int Create(int dir, const char* name, int replace, uint32_t* err);
    // Adds the open regular file fd, whose status is st, as entryName. A stop
    // flag (may be null) that becomes non-zero ends the entry with
    // ZRK_ERR_CANCELED; the archive then cannot be finished.
    int AddFile(int fd, const char* entryName, const struct stat& st, const std::atomic<int>* stop, uint32_t* err);
    int Close(uint32_t* err);
    void Abort();

    int IsOpen() const { return m_zip != 0 ? 1 : 0; }
    uint64_t GetFileCount() const { return m_fileCount; }
    // The final name given to Create.
    const char* GetPath() const { return m_path; }

  private:
    friend struct ZRK_ZipFileIo;

    uint64_t m_zip = 0;       // the minizip handle while open
    uint64_t m_fileCount = 0; // entries written
    char m_path[ZRK_PATH_SIZE] = "";
    int m_dir = -1;
    ZRK_Fd m_fd;
    int m_replace = 0;
    int m_broken = 0;          // an entry failed half-way: the archive cannot be finished
    uint32_t m_brokenCode = 0; // why it failed
    char m_tmpName[64] = "";
    ZRK_StdMutex m_lock;
    std::vector<unsigned char> m_buffer ZRK_GUARDED_BY(m_lock);
};
