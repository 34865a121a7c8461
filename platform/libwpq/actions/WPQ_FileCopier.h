#pragma once
// One file at a time: copy (with the copy flags), move, symbolic link and
// delete, the per-file work of every file action.
//
// Contracts:
// - Files are named by a directory handle (ZRK_SafeDir descriptor) and a
//   plain name; a source that is a symbolic link is never followed.
// - A copy writes to a temporary name beside its destination and takes the
//   final name only once data, verification and metadata are done; on any
//   failure the temporary file is removed, so no partial file remains.
// - A destructive step (move, delete) first checks the file against what the
//   report recorded (size and modification time, when an expectation is
//   given) and refuses a mismatch with ZRK_ERR_FILE_CHANGED, touching nothing.
// - A name that already exists at the destination is handled by the
//   overwrite mode: 0 keeps it and writes "name (2).ext" and so on; 1
//   replaces it when it is older than the source, else as 0; 2 replaces it.
// - Copy flags: 0x1 mode bits (never the set-user-ID and set-group-ID
//   bits: a copy or a move across file systems never makes a set-id file,
//   and the note bit WPQ_NOTE_SETID says when the source had them), 0x2 owner, 0x4 access and modification times, 0x8
//   POSIX ACL, 0x20 (the design's SACL) the extended attributes of the user, security and trusted name spaces (a
//   destination that cannot hold one fails the copy), 0x80 verify (size and SHA-256 of both files). 0x400 (compression)
//   cannot be carried here: the file is copied and the note bit says so.
//
// Threads: one copier per worker; it keeps no state between files except its
// settings and its buffer. The stop flag may be set from any thread.
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

struct stat;

// What a report recorded of a file: byte size and modification time (100-ns
// ticks since 1601 UTC).
struct tagWPQ_FILE_EXPECT {
    uint64_t size;
    uint64_t modificationTime;
};

enum : uint32_t {
    WPQ_NOTE_COMPRESSION = 0x2, // compression was asked for and is not supported
    WPQ_NOTE_SETID = 0x4,       // the mode bits were asked for; the source's set-id bits were not copied
};

enum : uint32_t {
    WPQ_OVERWRITE_NEVER = 0,
    WPQ_OVERWRITE_OLDER = 1,
    WPQ_OVERWRITE_ALWAYS = 2,
};

enum : uint32_t { WPQ_MAX_NAME = 256 };

class WPQ_FileCopier
{
  public:
    WPQ_FileCopier(uint32_t copyFlags, uint32_t overwriteMode, uint32_t bufferSize = 1 << 20);
    WPQ_FileCopier(const WPQ_FileCopier&) = delete;
    WPQ_FileCopier& operator=(const WPQ_FileCopier&) = delete;

    // A flag that, once non-zero, makes the copy in progress fail with
    // ZRK_ERR_CANCELED (its temporary file removed). Borrowed.
    void SetStopFlag(const std::atomic<int>* stop) { m_stop = stop; }
    // fsync the data and the folder before the final name is visible.
    void SetSync(int sync) { m_sync = sync; }

    // Copies srcName in srcDir to dstName in dstDir. finalName (WPQ_MAX_NAME
    // bytes, may be null) receives the name written; bytes the data size;
    // notes the WPQ_NOTE_* bits. expect may be null (no check).
    int CopyFile(int srcDir, const char* srcName, const tagWPQ_FILE_EXPECT* expect, int dstDir, const char* dstName,
                 char* finalName, uint64_t* bytes, uint32_t* notes, uint32_t* err);
    // Moves the file after checking it against expect: a rename inside one
    // file system, else a synced copy followed by the removal of the source,
    // which is checked again (same file, same size and time) just before.
    int MoveFile(int srcDir, const char* srcName, const tagWPQ_FILE_EXPECT* expect, int dstDir, const char* dstName,
                 char* finalName, uint64_t* bytes, uint32_t* notes, uint32_t* err);
    // Makes a symbolic link dstName in dstDir that points at target.
    int LinkFile(const char* target, int dstDir, const char* dstName, char* finalName, uint32_t* err);

    // Removes name from dir after checking it against expect (a symbolic link
    // is removed itself, never its target). wipe overwrites the data first
    // (mode 0 zeros, other modes random bytes) and is refused for a file with
    // more than one name, whose data other names still show.
    static int DeleteFile(int dir, const char* name, const tagWPQ_FILE_EXPECT* expect, int wipe, uint32_t wipeMode,
                          uint32_t* err);
    // Removes the temporary files (".vandra-<pid>-<n>.tmp") that copies,
    // links and archives of a program that no longer runs left in dir: one
    // killed outright cannot clean up after itself. Those of programs still
    // running, and any other file, are left alone.
    static void RemoveStaleTemps(int dir);
    // 1 when st (of a regular file or link) matches expect (null: any).
    static int CheckFile(const struct stat& st, const tagWPQ_FILE_EXPECT* expect, uint32_t* err);

  private:
    // Picks the destination name by the overwrite mode; *replace says whether
    // an existing file may be replaced by the rename.
    int ResolveName(int dstDir, const char* name, const struct stat& src, char* out, int* replace, uint32_t* err);
    int CopyData(int in, int out, uint64_t size, unsigned char* digest, uint32_t* err);
    int DigestFile(int fd, unsigned char* digest, uint32_t* err);
    int ApplyMetadata(int in, int out, const struct stat& st, uint32_t flags, uint32_t* notes, uint32_t* err);
    static int CopyExtendedAttributes(int in, int out, uint32_t* err);
    int Publish(int dstDir, const char* tmpName, const char* name, const struct stat& src, char* finalName,
                uint32_t* err);
    int Stopped() const { return m_stop && m_stop->load() ? 1 : 0; }

    uint32_t m_flags;
    uint32_t m_overwrite;
    int m_sync = 0;
    const std::atomic<int>* m_stop = nullptr;
    // Allocated on first use: most copies run in the kernel and need none.
    unsigned char* Buffer(std::unique_ptr<unsigned char[]>& buffer);

    uint32_t m_bufferSize;
    std::unique_ptr<unsigned char[]> m_buffer;
    std::unique_ptr<unsigned char[]> m_buffer2;
};
