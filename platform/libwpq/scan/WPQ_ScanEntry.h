#pragma once
// What the directory scanner hands to its consumers: one record per entry of a
// directory, delivered a whole directory at a time through WPQ_ScanSink.
//
// Memory budget: a record is 64 bytes and lives only for the sink call (the
// scanner reuses a worker's buffer per directory); names point into the same
// buffer. A consumer that keeps anything copies it (the report interns the
// directory once and copies names into its pool).
#include "report/WPQ_FileRecords.h"
#include "rules/WPQ_FileView.h"

#include <cstdint>

// One non-directory entry of a directory (regular file, link, device, ...).
struct WPQ_ScanEntry {
    const char* name;    // bytes, NUL-terminated, no '/'
    uint16_t nameLength; // strlen(name): a name has at most 255 bytes (765 from an SMB server)
    uint16_t mode;       // type and permission bits (st_mode); 0 where the source has none (shares)
    uint32_t attributes; // ZRK_ATTR_* bits (ZRK_FileAttributes.h)
    uint64_t size;       // bytes (st_size; a link's own length)
    uint64_t allocated;  // bytes on disk (st_blocks * 512)
    tagZRK_FILE_DATE fileDate;
    uint32_t uid;
    uint32_t hardLinks;
};
static_assert(sizeof(WPQ_ScanEntry) == 64, "the scan record keeps its 64-byte budget");

// The bytes a run counts for an entry: its size (the apparent size, what
// du --apparent-size counts; a sparse file's holes count), or with onDisk
// (a command's space counting mode 1) the space allocated to it on disk.
inline uint64_t WPQ_CountedSize(const WPQ_ScanEntry& entry, bool onDisk)
{
    return onDisk ? entry.allocated : entry.size;
}

// The directory whose entries a batch holds.
struct WPQ_ScanDir {
    const char* path;    // full path without a trailing '/' ("/" for the root)
    uint32_t pathLength; // strlen(path)
    uint32_t inputIndex; // which input of the scan it lies under (0-based)
    const char* root;    // that input's path
    int fd;              // the open directory during the call (for content rules), else -1
    uint32_t attributes; // the directory's own attribute bits
    tagZRK_FILE_DATE dirDate;
    uint32_t uid;     // the directory's owner
    uint32_t subDirs; // sub-directories found (they follow as batches of their own)
    uint64_t size;    // the directory's own size (st_size); 0 where unknown (shares, single-file inputs)
};

// Consumer of a scan. Every call may come from several scanner threads at
// once; the sink serialises what it shares. The pointers are valid only for
// the duration of the call.
class WPQ_ScanSink
{
  public:
    virtual ~WPQ_ScanSink() = default;
    // One directory that was read, with all its non-directory entries (count
    // may be 0). For an input that is a single file, dir is its directory and
    // the batch holds that one file.
    virtual void OnDirectory(const WPQ_ScanDir& dir, const WPQ_ScanEntry* entries, uint32_t count) = 0;
    // A failure of the walk that did not stop it: an unreadable directory, an
    // entry that cannot be examined, a symbolic link loop. path names the object.
    virtual void OnScanError(const char* path, uint32_t err, const char* what) = 0;
};

// The rules' view of an entry of dir: its name, folder (open as dir.fd while
// the batch is read), sizes, times, attribute bits and owner. The view points
// into entry and dir, valid while they are.
void WPQ_ViewOfEntry(const WPQ_ScanDir& dir, const WPQ_ScanEntry& entry, WPQ_FileView* view);
