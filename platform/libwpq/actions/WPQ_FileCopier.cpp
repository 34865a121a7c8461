/*
 * Copies, moves, links and deletes single files, working on open folder descriptors and plain
 * names. A copy fills a temporary file in the destination folder, optionally reads it back against
 * a digest, applies the metadata and only then is renamed to its final name. A move renames within
 * one file system and otherwise copies and then unlinks the source; a link is also made under a
 * temporary name and published by the same rename. Results are 1 or 0 with a code in err. Buffers,
 * flags and the sync setting are members used without a lock, so one copier must not serve two
 * threads at once.
 */
#include "actions/WPQ_FileCopier.h"

#include "ZRK_Error.h"
#include "ZRK_Fd.h"
#include "ZRK_SafeDir.h"
#include "ZRK_String.h"
#include "ZRK_Time.h"
#include "commands/ZRK_CopyCommand.h"

#include <acl/libacl.h>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <new>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <string>
#include <sys/acl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace
{

// Length of a SHA-256 result in bytes; the digest arrays in CopyFile and the length check in
// Sha256::Final both depend on it.
const size_t kDigestSize = 32;

// Has to run directly after the failed call, before another call can overwrite errno. Yields 0, so
// callers can return it as their own failure.
int FailErrno(uint32_t* err)
{
    return ZRK_Fail(err, ZRK_ErrorFromErrno());
}

// Shared by all copiers of the process, so parallel workers draw different numbers and their
// temporary names do not collide.
std::atomic<uint64_t> g_tempCounter{0};

// A fresh temporary name in dir, opened exclusively (never through a link),
// readable by the owner only until the final mode is set.
int OpenTemp(int dir, char* name, size_t size, uint32_t* err)
{
    // O_EXCL makes a name that is already taken fail with EEXIST, and the next round draws a new
    // number. The failure helpers yield 0, so subtracting 1 gives the -1 that callers take for no
    // descriptor.
    for (int attempt = 0; attempt < 100; ++attempt) {
        // The longest result is 8 + 20 + 1 + 20 + 4 = 53 characters and the terminator, which fits
        // the 64 bytes callers provide. TempOwner parses this pattern, so both must change
        // together.
        snprintf(name, size, ".vandra-%ld-%llu.tmp", static_cast<long>(getpid()),
                 static_cast<unsigned long long>(g_tempCounter.fetch_add(1)));
        int fd = openat(dir, name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) return fd;
        if (errno != EEXIST) return FailErrno(err) - 1;
    }
    return ZRK_Fail(err, EEXIST) - 1;
}

// The program id in a temporary name ".vandra-<pid>-<n>.tmp" (the copier's
// and the archive's), 0 for any other name.
long TempOwner(const char* name)
{
    const char* prefix = ".vandra-";
    size_t len = strlen(name);
    // 12 is the prefix (8) plus ".tmp" (4); the check also keeps name + len - 4 inside the string.
    // ".vandra-4711-3.tmp" gives 4711, while ".vandra-x.tmp" gives 0 because no digits precede the
    // dash.
    if (strncmp(name, prefix, strlen(prefix)) != 0 || len < 12 || strcmp(name + len - 4, ".tmp") != 0) return 0;
    char* end = nullptr;
    long pid = strtol(name + strlen(prefix), &end, 10);
    return end && *end == '-' && pid > 0 ? pid : 0;
}

// Compares in the report's unit: the file's time goes through the conversion first, so a
// difference the conversion drops does not count as a change.
int SameTicks(const struct timespec& ts, uint64_t ticks)
{
    return ZRK_TimespecToAbsTime(ts) == ticks ? 1 : 0;
}

// Stricter than the check against the report: device and inode must match too, and the time down
// to the nanosecond. It detects a file replaced or rewritten between two looks at it.
int SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// Failures stick: once a step fails, m_ok stays false, later updates do nothing and Final returns
// 0. Callers therefore need to check only Final.
class Sha256
{
  public:
    Sha256() : m_ctx(EVP_MD_CTX_new()) { m_ok = m_ctx && EVP_DigestInit_ex(m_ctx, EVP_sha256(), nullptr) == 1; }
    ~Sha256() { EVP_MD_CTX_free(m_ctx); }
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;
    void Update(const void* data, size_t n)
    {
        if (m_ok) m_ok = EVP_DigestUpdate(m_ctx, data, n) == 1;
    }
    int Final(unsigned char* out)
    {
        unsigned int len = 0;
        return m_ok && EVP_DigestFinal_ex(m_ctx, out, &len) == 1 && len == kDigestSize ? 1 : 0;
    }

  private:
    EVP_MD_CTX* m_ctx;
    bool m_ok;
};

// write may take fewer bytes than asked, so the loop goes on behind those taken: of 100000 bytes
// with 65536 written, the next call gets the remaining 34464. An interrupted call is repeated.
int WriteAll(int fd, const unsigned char* data, size_t n, uint32_t* err)
{
    while (n > 0) {
        ssize_t w = write(fd, data, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return FailErrno(err);
        }
        data += w;
        n -= static_cast<size_t>(w);
    }
    return 1;
}

} // namespace

// A buffer size of 0 selects 1 MiB. The size is also the step of CopyData, and so decides how
// often a stop request is noticed.
WPQ_FileCopier::WPQ_FileCopier(uint32_t copyFlags, uint32_t overwriteMode, uint32_t bufferSize)
    : m_flags(copyFlags), m_overwrite(overwriteMode), m_bufferSize(bufferSize ? bufferSize : 1 << 20)
{
}

// Allocated on first use and kept for later files; null when memory runs out, which callers report
// as ZRK_ERR_NO_MEMORY.
unsigned char* WPQ_FileCopier::Buffer(std::unique_ptr<unsigned char[]>& buffer)
{
    if (!buffer) buffer.reset(new (std::nothrow) unsigned char[m_bufferSize]);
    return buffer.get();
}

// Needs an lstat-like result, as symbolic links pass here and the callers decide about them.
// Without expect only the type is checked; with it, size and modification time must both match.
int WPQ_FileCopier::CheckFile(const struct stat& st, const tagWPQ_FILE_EXPECT* expect, uint32_t* err)
{
    // A folder in a file's place is a change; a FIFO, socket or device was
    // one already when it was scanned, and is not acted on.
    if (S_ISDIR(st.st_mode)) return ZRK_Fail(err, ZRK_ERR_FILE_CHANGED);
    if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) return ZRK_Fail(err, ZRK_ERR_NOT_REGULAR);
    if (!expect) return 1;
    if (static_cast<uint64_t>(st.st_size) != expect->size || !SameTicks(st.st_mtim, expect->modificationTime))
        return ZRK_Fail(err, ZRK_ERR_FILE_CHANGED);
    return 1;
}

// Chooses the name but reserves nothing, so the caller's rename must cope with a file that appears
// afterwards. replace is 1 only when an existing entry may be overwritten; a folder is never
// replaced, and with the older rule equal times keep the existing file.
int WPQ_FileCopier::ResolveName(int dstDir, const char* name, const struct stat& src, char* out, int* replace,
                                uint32_t* err)
{
    *replace = 0;
    if (!ZRK_StrCpyWhole(out, name, WPQ_MAX_NAME)) return ZRK_Fail(err, ZRK_ERR_PATH_TOO_LONG);
    struct stat st;
    if (fstatat(dstDir, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT ? 1 : FailErrno(err);
    if (!S_ISDIR(st.st_mode)) {
        if (m_overwrite == WPQ_OVERWRITE_ALWAYS ||
            (m_overwrite == WPQ_OVERWRITE_OLDER &&
             ZRK_TimespecToAbsTime(st.st_mtim) < ZRK_TimespecToAbsTime(src.st_mtim))) {
            *replace = 1;
            return 1;
        }
    }
    // Keep what is there: "stem (n).ext", the extension after the last dot
    // that does not begin the name.
    const char* dot = strrchr(name, '.');
    // "report.txt" becomes "report (2).txt" and "a.tar.gz" becomes "a.tar (2).gz". In ".profile"
    // the only dot begins the name, so the whole name is the stem: ".profile (2)".
    size_t stemLen = dot && dot != name ? static_cast<size_t>(dot - name) : strlen(name);
    const char* ext = dot && dot != name ? dot : "";
    // Numbers start at 2, the existing file counting as the first, and end at 9999, after which
    // the call fails with EEXIST.
    for (unsigned n = 2; n < 10000; ++n) {
        if (!ZRK_Format(out, WPQ_MAX_NAME, "%.*s (%u)%s", static_cast<int>(stemLen), name, n, ext))
            return ZRK_Fail(err, ZRK_ERR_PATH_TOO_LONG);
        if (fstatat(dstDir, out, &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT ? 1 : FailErrno(err);
    }
    return ZRK_Fail(err, EEXIST);
}

// Source and target of the rename lie in the same folder, so the final name appears in one step
// with complete content. On failure the temporary file stays, and the caller has to remove it.
// finalName, when given, must hold WPQ_MAX_NAME bytes.
int WPQ_FileCopier::Publish(int dstDir, const char* tmpName, const char* name, const struct stat& src, char* finalName,
                            uint32_t* err)
{
    char target[WPQ_MAX_NAME];
    // A file of the chosen name may appear between the choice and the
    // rename; the no-replace rename catches it and the choice is made again.
    for (int attempt = 0; attempt < 100; ++attempt) {
        int replace = 0;
        if (!ResolveName(dstDir, name, src, target, &replace, err)) return 0;
        int rc = replace ? renameat(dstDir, tmpName, dstDir, target)
                         : renameat2(dstDir, tmpName, dstDir, target, RENAME_NOREPLACE);
        if (rc == 0) {
            // Syncing the file alone does not store its new name; that is an entry of the folder.
            if (m_sync) fsync(dstDir);
            if (finalName) ZRK_StrCpyWhole(finalName, target, WPQ_MAX_NAME);
            return 1;
        }
        if (errno != EEXIST) return FailErrno(err);
    }
    return ZRK_Fail(err, EEXIST);
}

// Copies from the current offsets of both descriptors to the end of the source. With digest set it
// receives the SHA-256 of the bytes read, which DigestFile can later compare with what the
// destination holds.
int WPQ_FileCopier::CopyData(int in, int out, uint64_t size, unsigned char* digest, uint32_t* err)
{
    uint64_t done = 0;
    const size_t block = m_bufferSize;
    // The kernel copies (and may share extents) unless the data must pass
    // through here for its digest; file systems that cannot fall back.
    bool kernel = digest == nullptr;
    Sha256 sha;
    for (;;) {
        // Checked once per block, so a stop request also ends the copy of a large file early;
        // CopyFile then removes the partial temporary file.
        if (Stopped()) return ZRK_Fail(err, ZRK_ERR_CANCELED);
        ssize_t n;
        if (kernel) {
            n = copy_file_range(in, nullptr, out, nullptr, block, 0);
            // Switching is allowed only before the first byte; the same error after a partial copy
            // is a real failure.
            if (n < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP) && done == 0) {
                kernel = false;
                continue;
            }
        } else {
            if (!Buffer(m_buffer)) return ZRK_Fail(err, ZRK_ERR_NO_MEMORY);
            n = read(in, m_buffer.get(), block);
        }
        if (n < 0) {
            if (errno == EINTR) continue;
            return FailErrno(err);
        }
        if (n == 0) break;
        if (!kernel) {
            if (digest) sha.Update(m_buffer.get(), static_cast<size_t>(n));
            if (!WriteAll(out, m_buffer.get(), static_cast<size_t>(n), err)) return 0;
        }
        done += static_cast<uint64_t>(n);
    }
    // A source that grew or shrank while it was read gives a count other than the size taken at
    // the start.
    if (done != size) return ZRK_Fail(err, ZRK_ERR_FILE_CHANGED);
    if (digest && !sha.Final(digest)) return ZRK_Fail(err, ZRK_ERR_INTERNAL);
    return 1;
}

// Reads with pread from position 0, so the file offset, which stands at the end after CopyData,
// neither matters nor moves.
int WPQ_FileCopier::DigestFile(int fd, unsigned char* digest, uint32_t* err)
{
    Sha256 sha;
    if (!Buffer(m_buffer2)) return ZRK_Fail(err, ZRK_ERR_NO_MEMORY);
    off_t pos = 0;
    for (;;) {
        ssize_t n = pread(fd, m_buffer2.get(), m_bufferSize, pos);
        if (n < 0) {
            if (errno == EINTR) continue;
            return FailErrno(err);
        }
        if (n == 0) break;
        sha.Update(m_buffer2.get(), static_cast<size_t>(n));
        pos += n;
    }
    return sha.Final(digest) ? 1 : ZRK_Fail(err, ZRK_ERR_INTERNAL);
}

namespace
{

// Whether an extended attribute is one the extended-attributes flag copies:
// those of the user, security and trusted name spaces. The system ones are
// the file system's own (a POSIX ACL there goes with the ACL flag).
bool CopiedName(const char* name)
{
    return strncmp(name, "user.", 5) == 0 || strncmp(name, "security.", 9) == 0 || strncmp(name, "trusted.", 8) == 0;
}

} // namespace

int WPQ_FileCopier::CopyExtendedAttributes(int in, int out, uint32_t* err)
{
    std::vector<char> names;
    for (;;) {
        // The first call only asks for the size, the second fetches the list. Attributes may
        // change in between, hence the loop.
        ssize_t size = flistxattr(in, nullptr, 0);
        // A file system that keeps none has none to copy.
        if (size < 0) return errno == ENOTSUP ? 1 : FailErrno(err);
        if (size == 0) return 1;
        names.resize(size_t(size));
        size = flistxattr(in, names.data(), names.size());
        if (size >= 0) {
            names.resize(size_t(size));
            break;
        }
        if (errno != ERANGE) return FailErrno(err); // ERANGE: one was added meanwhile, ask again
    }
    std::vector<char> value;
    // The list is a run of zero-terminated names: for "user.a" and "user.bc" at moves from 0 to 7
    // and then to 15, the end.
    for (size_t at = 0; at < names.size(); at += strlen(&names[at]) + 1) {
        const char* name = &names[at];
        if (!CopiedName(name)) continue;
        ssize_t size = fgetxattr(in, name, nullptr, 0);
        if (size < 0) {
            if (errno == ENODATA) continue; // removed meanwhile
            return FailErrno(err);
        }
        value.resize(size_t(size));
        size = fgetxattr(in, name, value.data(), value.size());
        if (size < 0) return FailErrno(err);
        // A destination that cannot hold it fails the copy: never dropped unsaid.
        if (fsetxattr(out, name, value.data(), size_t(size), 0) != 0)
            return ZRK_Fail(err, errno == ENOTSUP ? ZRK_ERR_NOT_SUPPORTED : ZRK_ErrorFromErrno(errno));
    }
    return 1;
}

// The order matters: the owner comes before mode and attributes, because a change of owner can
// clear mode bits and file capabilities; the access list follows the mode, because fchmod would
// alter its mask; the times come last.
int WPQ_FileCopier::ApplyMetadata(int in, int out, const struct stat& st, uint32_t flags, uint32_t* notes,
                                  uint32_t* err)
{
    if ((flags & ZRK_COPY_OWNER) && fchown(out, st.st_uid, st.st_gid) != 0) return FailErrno(err);
    // No set-id bit, the owner copied or not: a copy of another account's
    // set-user-ID program would run as that account (or as root) for
    // whoever may start it where the copy lies.
    const mode_t mode =
        (flags & ZRK_COPY_ATTRIBUTES) ? (st.st_mode & 0777) : (st.st_mode & 0777 & ~ZRK_SafeDir::ProcessUmask());
    if (fchmod(out, mode) != 0) return FailErrno(err);
    if (notes && (flags & ZRK_COPY_ATTRIBUTES) && (st.st_mode & (S_ISUID | S_ISGID))) *notes |= WPQ_NOTE_SETID;
    if (flags & ZRK_COPY_DACL) {
        acl_t acl = acl_get_fd(in);
        if (acl) {
            // A list that only restates the mode bits is already carried by them.
            int trivial = acl_equiv_mode(acl, nullptr) == 0;
            int rc = trivial ? 0 : acl_set_fd(out, acl);
            // acl_free may change errno, so the code of acl_set_fd is kept first.
            int saved = errno;
            acl_free(acl);
            if (rc != 0) return ZRK_Fail(err, saved == ENOTSUP ? ZRK_ERR_NOT_SUPPORTED : ZRK_ErrorFromErrno(saved));
        } else if (errno != ENOTSUP) {
            return FailErrno(err);
        }
    }
    if ((flags & ZRK_COPY_SACL) && !CopyExtendedAttributes(in, out, err)) return 0;
    if (notes && (flags & ZRK_COPY_COMPRESSED)) *notes |= WPQ_NOTE_COMPRESSION;
    if (flags & ZRK_COPY_TIMESTAMPS) {
        struct timespec times[2] = {st.st_atim, st.st_mtim};
        if (futimens(out, times) != 0) return FailErrno(err);
    }
    return 1;
}

// bytes and finalName are set on success only, while notes is added to, so a caller can collect
// the notes of several files in one variable.
int WPQ_FileCopier::CopyFile(int srcDir, const char* srcName, const tagWPQ_FILE_EXPECT* expect, int dstDir,
                             const char* dstName, char* finalName, uint64_t* bytes, uint32_t* notes, uint32_t* err)
{
    if (srcDir < 0 || dstDir < 0 || !ZRK_SafeDir::IsPlainName(srcName) || !ZRK_SafeDir::IsPlainName(dstName))
        return ZRK_Fail(err, ZRK_ERR_UNSAFE_PATH);
    // The name itself may be a link or a FIFO the scan found: neither is
    // followed or read (O_NONBLOCK: opening a FIFO must not wait for a writer).
    ZRK_Fd source(openat(srcDir, srcName, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    const int in = source.Get();
    if (in < 0) return ZRK_Fail(err, errno == ELOOP ? ZRK_ERR_IS_SYMLINK : ZRK_ErrorFromErrno());
    struct stat st;
    int ok = fstat(in, &st) == 0 ? 1 : FailErrno(err);
    if (ok && !S_ISREG(st.st_mode)) ok = ZRK_Fail(err, ZRK_ERR_NOT_REGULAR);
    if (ok) ok = CheckFile(st, expect, err);
    char tmpName[64];
    // The temporary file lies in the destination folder so that Publish can rename it without
    // crossing file systems. After an earlier failure no file is made, and the -1 leads to the
    // return below with err already set.
    ZRK_Fd target(ok ? OpenTemp(dstDir, tmpName, sizeof tmpName, err) : -1);
    const int out = target.Get();
    if (out < 0) return 0;
    const int verify = (m_flags & ZRK_COPY_VERIFY) != 0;
    unsigned char srcDigest[kDigestSize];
    unsigned char dstDigest[kDigestSize];
    ok = CopyData(in, out, static_cast<uint64_t>(st.st_size), verify ? srcDigest : nullptr, err);
    // The source must still be the file that was read, whole.
    struct stat after;
    // Size alone would miss a file rewritten in place with the same length; the modification time
    // catches that.
    if (ok && (fstat(in, &after) != 0 || !SameFile(st, after))) ok = ZRK_Fail(err, ZRK_ERR_FILE_CHANGED);
    if (ok && verify) {
        struct stat written;
        ok = fstat(out, &written) == 0 && written.st_size == st.st_size ? 1 : ZRK_Fail(err, ZRK_ERR_CHECKSUM);
        if (ok) ok = DigestFile(out, dstDigest, err);
        if (ok && memcmp(srcDigest, dstDigest, kDigestSize) != 0) ok = ZRK_Fail(err, ZRK_ERR_CHECKSUM);
    }
    uint32_t fileNotes = 0;
    if (ok) ok = ApplyMetadata(in, out, st, m_flags, &fileNotes, err);
    if (ok && m_sync && fsync(out) != 0) ok = FailErrno(err);
    source.Reset();
    // Some file systems report a failed write only at close, so this result must be known before
    // the file gets its final name.
    if (!target.Close() && ok) ok = FailErrno(err);
    if (ok) ok = Publish(dstDir, tmpName, dstName, st, finalName, err);
    if (!ok) {
        unlinkat(dstDir, tmpName, 0);
        return 0;
    }
    if (bytes) *bytes = static_cast<uint64_t>(st.st_size);
    if (notes) *notes |= fileNotes;
    return 1;
}

// Within one file system this is a plain rename, which also carries symbolic links. Otherwise only
// regular files are taken, and the source is unlinked after the copy is complete.
int WPQ_FileCopier::MoveFile(int srcDir, const char* srcName, const tagWPQ_FILE_EXPECT* expect, int dstDir,
                             const char* dstName, char* finalName, uint64_t* bytes, uint32_t* notes, uint32_t* err)
{
    if (srcDir < 0 || dstDir < 0 || !ZRK_SafeDir::IsPlainName(srcName) || !ZRK_SafeDir::IsPlainName(dstName))
        return ZRK_Fail(err, ZRK_ERR_UNSAFE_PATH);
    struct stat st, dirSt;
    if (fstatat(srcDir, srcName, &st, AT_SYMLINK_NOFOLLOW) != 0 || fstat(dstDir, &dirSt) != 0) return FailErrno(err);
    if (!CheckFile(st, expect, err)) return 0;
    char target[WPQ_MAX_NAME];
    // rename cannot cross file systems, so equal device numbers select the direct way.
    if (st.st_dev == dirSt.st_dev) {
        // As in Publish, a name taken between choice and rename gives EEXIST, and the choice is
        // made again.
        for (int attempt = 0; attempt < 100; ++attempt) {
            int replace = 0;
            if (!ResolveName(dstDir, dstName, st, target, &replace, err)) return 0;
            int rc = replace ? renameat(srcDir, srcName, dstDir, target)
                             : renameat2(srcDir, srcName, dstDir, target, RENAME_NOREPLACE);
            if (rc == 0) {
                if (finalName) ZRK_StrCpyWhole(finalName, target, WPQ_MAX_NAME);
                if (bytes) *bytes = static_cast<uint64_t>(st.st_size);
                return 1;
            }
            if (errno != EEXIST) return FailErrno(err);
        }
        return ZRK_Fail(err, EEXIST);
    }
    if (!S_ISREG(st.st_mode)) return ZRK_Fail(err, ZRK_ERR_NOT_SUPPORTED);
    // Across file systems the copy keeps what a rename would keep, and it is
    // on disk before the source goes.
    uint32_t savedFlags = m_flags;
    int savedSync = m_sync;
    // CopyFile reads these members, so they are changed for this one call and restored before its
    // result is looked at.
    m_flags |= ZRK_COPY_ATTRIBUTES | ZRK_COPY_TIMESTAMPS;
    m_sync = 1;
    // The name goes to the local target, since the steps below need it to remove the copy if the
    // source cannot be removed.
    int ok = CopyFile(srcDir, srcName, expect, dstDir, dstName, target, bytes, notes, err);
    m_flags = savedFlags;
    m_sync = savedSync;
    if (!ok) return 0;
    struct stat now;
    // The source may have been changed or replaced since the first look. Unlinking it then would
    // lose content the copy does not have, so the copy is withdrawn instead.
    if (fstatat(srcDir, srcName, &now, AT_SYMLINK_NOFOLLOW) != 0 || !SameFile(st, now)) {
        unlinkat(dstDir, target, 0);
        return ZRK_Fail(err, ZRK_ERR_FILE_CHANGED);
    }
    if (unlinkat(srcDir, srcName, 0) != 0) {
        // Saved first, because removing the copy can overwrite errno.
        uint32_t code = ZRK_ErrorFromErrno();
        unlinkat(dstDir, target, 0);
        return ZRK_Fail(err, code);
    }
    if (finalName) ZRK_StrCpyWhole(finalName, target, WPQ_MAX_NAME);
    return 1;
}

// target is stored as given and need not exist. It should be absolute: a relative one is looked up
// here from the working directory, but later from the link's own folder.
int WPQ_FileCopier::LinkFile(const char* target, int dstDir, const char* dstName, char* finalName, uint32_t* err)
{
    if (!target || !target[0] || dstDir < 0 || !ZRK_SafeDir::IsPlainName(dstName))
        return ZRK_Fail(err, ZRK_ERR_UNSAFE_PATH);
    struct stat st;
    // The time of the file pointed to decides under the older rule. If it cannot be read, time
    // zero stands in, and existing files dated after 1970 are kept.
    if (stat(target, &st) != 0) memset(&st, 0, sizeof st);
    for (int attempt = 0; attempt < 100; ++attempt) {
        char tmpName[64];
        snprintf(tmpName, sizeof tmpName, ".vandra-%ld-%llu.tmp", static_cast<long>(getpid()),
                 static_cast<unsigned long long>(g_tempCounter.fetch_add(1)));
        if (symlinkat(target, dstDir, tmpName) != 0) {
            if (errno == EEXIST) continue;
            return FailErrno(err);
        }
        if (Publish(dstDir, tmpName, dstName, st, finalName, err)) return 1;
        unlinkat(dstDir, tmpName, 0);
        return 0;
    }
    return ZRK_Fail(err, EEXIST);
}

void WPQ_FileCopier::RemoveStaleTemps(int dir)
{
    // closedir closes the descriptor it was given, so the stream gets a duplicate and the caller's
    // dir stays open.
    ZRK_Fd copy(dup(dir));
    DIR* d = copy.IsOpen() ? fdopendir(copy.Get()) : nullptr;
    if (!d) return;
    copy.Release(); // the stream owns it now
    const long self = static_cast<long>(getpid());
    while (dirent* e = readdir(d)) {
        // Only ESRCH proves that the owner is gone; EPERM means it runs under another account.
        // Files of this process are skipped because other workers may still be writing them.
        long pid = TempOwner(e->d_name);
        // A program that still runs (or that this one cannot signal) owns its files.
        if (pid == 0 || pid == self || kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        struct stat st;
        if (fstatat(dir, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)))
            unlinkat(dir, e->d_name, 0);
    }
    closedir(d);
}

// Removes the name itself, so a symbolic link goes and its target stays. With wipe the content of
// a regular file is overwritten first.
int WPQ_FileCopier::DeleteFile(int dir, const char* name, const tagWPQ_FILE_EXPECT* expect, int wipe, uint32_t wipeMode,
                               uint32_t* err)
{
    if (dir < 0 || !ZRK_SafeDir::IsPlainName(name)) return ZRK_Fail(err, ZRK_ERR_UNSAFE_PATH);
    struct stat st;
    if (fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return FailErrno(err);
    if (!CheckFile(st, expect, err)) return 0;
    if (wipe && S_ISREG(st.st_mode)) {
        // Other hard links share the same content, and overwriting it would destroy the file under
        // those names too.
        if (st.st_nlink > 1) return ZRK_Fail(err, ZRK_ERR_NOT_SUPPORTED);
        // Opened without O_TRUNC, since truncating would release the old blocks before they are
        // overwritten.
        ZRK_Fd wiped(openat(dir, name, O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
        const int fd = wiped.Get();
        if (fd < 0) return FailErrno(err);
        struct stat opened;
        // The name may have come to mean another file since the check; comparing the open
        // descriptor ensures that the file written to is the one checked.
        if (fstat(fd, &opened) != 0 || !SameFile(st, opened)) return ZRK_Fail(err, ZRK_ERR_FILE_CHANGED);
        std::vector<unsigned char> block(1 << 16, 0);
        int ok = 1;
        // Goes in blocks of 64 KiB and advances by what was really written: 150000 bytes take
        // 65536, 65536 and 18928. wipeMode 0 writes zeros, other values fresh random bytes for
        // each block.
        for (off_t pos = 0; ok && pos < st.st_size;) {
            size_t n = static_cast<size_t>(std::min<off_t>(static_cast<off_t>(block.size()), st.st_size - pos));
            if (wipeMode != 0 && RAND_bytes(block.data(), static_cast<int>(n)) != 1)
                ok = ZRK_Fail(err, ZRK_ERR_INTERNAL);
            ssize_t w = ok ? pwrite(fd, block.data(), n, pos) : -1;
            if (ok && w <= 0) ok = FailErrno(err);
            if (ok) pos += w;
        }
        // Without this the new data might exist only in memory when the file is unlinked, and
        // never reach the disk.
        if (ok && fsync(fd) != 0) ok = FailErrno(err);
        wiped.Reset();
        if (!ok) return 0;
    }
    struct stat now;
    if (fstatat(dir, name, &now, AT_SYMLINK_NOFOLLOW) != 0) return FailErrno(err);
    // Compares device and inode only, as the overwriting above has changed the modification time
    // and SameFile would refuse the file.
    if (now.st_dev != st.st_dev || now.st_ino != st.st_ino) return ZRK_Fail(err, ZRK_ERR_FILE_CHANGED);
    if (unlinkat(dir, name, 0) != 0) return FailErrno(err);
    return 1;
}
