/*
 * Writes a zip archive through minizip into a temporary file and renames it into place once it is
 * complete. Create opens the temporary file and hands it to minizip through a custom open hook,
 * AddFile streams one file at a time into it, and Close finalizes, syncs and renames. A failure
 * inside an entry marks the archive as broken, which makes later AddFile calls and Close return
 * that first error. Close and Abort both release the handle, the descriptor and the temporary
 * name, so a second Abort or the destructor finds nothing left to do.
 */
#include "actions/ZRK_ZipFile.h"
#include "ZRK_Fd.h"
#include "ZRK_StdMutex.h"

#include "ZRK_Error.h"
#include "ZRK_SafeDir.h"
#include "base/WPQ_Escape.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

namespace
{

// Shared by all archives of the process: together with the process id it gives each attempt its
// own temporary name.
std::atomic<uint64_t> g_zipCounter{0};

// The error of a failed minizip call: the system's (a full disk, ...) when
// the call says errno holds it.
uint32_t ZipError(int rc)
{
    return rc == ZIP_ERRNO && errno ? ZRK_ErrorFromErrno() : uint32_t(ZRK_ERR_INTERNAL);
}

// An entry name is a relative path of plain components.
int IsSafeEntry(const char* name)
{
    if (!name || !name[0] || name[0] == '/') return 0;
    std::string text(name);
    size_t start = 0;
    // The <= gives the text after a final slash its own pass: for "a/" the second pass starts at
    // 2, the size of the text, and tests an empty component.
    while (start <= text.size()) {
        size_t end = text.find('/', start);
        if (end == std::string::npos) end = text.size();
        if (!ZRK_SafeDir::IsPlainName(text.substr(start, end - start).c_str())) return 0;
        start = end + 1;
    }
    return 1;
}

zipFile AsZip(uint64_t handle)
{
    return reinterpret_cast<zipFile>(static_cast<uintptr_t>(handle));
}

} // namespace

// minizip opens its output through this hook, which hands it the already
// opened temporary file instead of opening a path (which could be a link).
struct ZRK_ZipFileIo {
    static voidpf ZCALLBACK Open(voidpf opaque, const void* /*filename*/, int /*mode*/)
    {
        auto* zip = static_cast<ZRK_ZipFile*>(opaque);
        // The stream gets a duplicate because minizip closes it in zipClose, while Close still
        // needs m_fd for fchmod and fsync afterwards.
        ZRK_Fd fd(dup(zip->m_fd.Get()));
        if (!fd.IsOpen()) return nullptr;
        FILE* stream = fdopen(fd.Get(), "wb");
        if (stream) fd.Release(); // the stream closes it now
        return stream;
    }
};

ZRK_ZipFile::ZRK_ZipFile() : m_buffer(1 << 20) {}

ZRK_ZipFile::~ZRK_ZipFile()
{
    Abort();
}

int ZRK_ZipFile::Create(int dir, const char* name, int replace, uint32_t* err)
{
    if (m_zip) return ZRK_Fail(err, ZRK_ERR_ALREADY_RUNNING);
    if (dir < 0 || !ZRK_SafeDir::IsPlainName(name)) return ZRK_Fail(err, ZRK_ERR_UNSAFE_PATH);
    if (!ZRK_SetPath(m_path, name)) return ZRK_Fail(err, ZRK_ERR_PATH_TOO_LONG);
    for (int attempt = 0; attempt < 100 && !m_fd.IsOpen(); ++attempt) {
        snprintf(m_tmpName, sizeof m_tmpName, ".vandra-%ld-z%llu.tmp", static_cast<long>(getpid()),
                 static_cast<unsigned long long>(g_zipCounter.fetch_add(1)));
        // O_EXCL together with O_CREAT refuses an existing name, links included, so the file is
        // new. EEXIST leads to the next counter value; another error ends the attempts at once.
        // Mode 0600 keeps the unfinished archive private to its owner.
        m_fd.Reset(openat(dir, m_tmpName, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!m_fd.IsOpen() && errno != EEXIST) return ZRK_Fail(err, ZRK_ErrorFromErrno());
    }
    if (!m_fd.IsOpen()) return ZRK_Fail(err, EEXIST);
    m_dir = dir;
    m_replace = replace;
    zlib_filefunc64_def io;
    // The default hooks are filled in first and only the open is replaced; the others work on a
    // FILE*, which is why the replacement has to return one.
    fill_fopen64_filefunc(&io);
    io.zopen64_file = ZRK_ZipFileIo::Open;
    io.opaque = this;
    zipFile zip = zipOpen2_64(m_tmpName, APPEND_STATUS_CREATE, nullptr, &io);
    if (!zip) {
        Abort();
        return ZRK_Fail(err, ZRK_ERR_INTERNAL);
    }
    m_zip = reinterpret_cast<uintptr_t>(zip);
    m_fileCount = 0;
    m_broken = 0;
    m_brokenCode = 0;
    return 1;
}

int ZRK_ZipFile::AddFile(int fd, const char* entryName, const struct stat& st, const std::atomic<int>* stop,
                         uint32_t* err)
{
    if (!IsSafeEntry(entryName)) return ZRK_Fail(err, ZRK_ERR_UNSAFE_PATH);
    // Taken before the state is looked at and held for the whole entry: minizip has one current
    // entry per archive, and m_buffer is shared by all callers.
    ZRK_StdLock hold(m_lock);
    if (!m_zip) return ZRK_Fail(err, ZRK_ERR_NOT_RUNNING);
    if (m_broken) return ZRK_Fail(err, m_brokenCode);
    zip_fileinfo info;
    memset(&info, 0, sizeof info);
    struct tm local;
    time_t mtime = st.st_mtim.tv_sec;
    localtime_r(&mtime, &local);
    info.tmz_date.tm_sec = local.tm_sec;
    info.tmz_date.tm_min = local.tm_min;
    info.tmz_date.tm_hour = local.tm_hour;
    info.tmz_date.tm_mday = local.tm_mday;
    info.tmz_date.tm_mon = local.tm_mon;
    // tm_year counts from 1900, while minizip is given the full year here: 124 becomes 2024.
    info.tmz_date.tm_year = local.tm_year + 1900;
    // The upper 16 bits of the external attributes carry the Unix mode: a regular file with 0644
    // is 0x81A4 and is stored as 0x81A40000.
    info.external_fa = static_cast<uLong>(st.st_mode & 0xFFFF) << 16;
    // The sizes have to be announced before the data is written. 0xFFFFFFFF itself already needs
    // zip64, because the 32-bit size field uses that value as its marker.
    const int zip64 = static_cast<uint64_t>(st.st_size) >= 0xFFFFFFFFULL ? 1 : 0;
    // The high byte 3 names Unix as the host system, which tells unpackers to read the mode from
    // the external attributes; 20 stands for zip version 2.0.
    const uLong madeByUnix = (3 << 8) | 20;
    int rc = zipOpenNewFileInZip4_64(AsZip(m_zip), entryName, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                     Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr,
                                     0, madeByUnix, WPQ_Escape::ZipNameFlags(entryName), zip64);
    if (rc != ZIP_OK) return ZRK_Fail(err, ZipError(rc));
    int ok = 1;
    uint32_t code = 0;
    uint64_t total = 0;
    for (;;) {
        if (stop && stop->load()) {
            ok = ZRK_Fail(&code, ZRK_ERR_CANCELED);
            break;
        }
        ssize_t n = read(fd, m_buffer.data(), m_buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ok = ZRK_Fail(&code, ZRK_ErrorFromErrno());
            break;
        }
        if (n == 0) break;
        rc = zipWriteInFileInZip(AsZip(m_zip), m_buffer.data(), static_cast<unsigned>(n));
        if (rc != ZIP_OK) {
            ok = ZRK_Fail(&code, ZipError(rc));
            break;
        }
        total += static_cast<uint64_t>(n);
    }
    // A file that grew or shrank while it was read does not match its status: 90 bytes read for an
    // st_size of 100 fail the entry.
    if (ok && total != static_cast<uint64_t>(st.st_size)) ok = ZRK_Fail(&code, ZRK_ERR_FILE_CHANGED);
    // The entry is closed after a failure too, so that minizip can still close the archive. An
    // error from this call counts only if nothing failed before it.
    rc = zipCloseFileInZip(AsZip(m_zip));
    if (rc != ZIP_OK && ok) ok = ZRK_Fail(&code, ZipError(rc));
    // An entry cut short stays in the archive; such an archive must not be
    // published, and its first failure says why.
    if (!ok) {
        m_broken = 1;
        m_brokenCode = code;
        return ZRK_Fail(err, code);
    }
    if (ok) ++m_fileCount;
    return ok;
}

int ZRK_ZipFile::Close(uint32_t* err)
{
    ZRK_StdLock hold(m_lock);
    if (!m_zip) return ZRK_Fail(err, ZRK_ERR_NOT_RUNNING);
    // A broken archive still goes through zipClose below, which frees the handle and its stream;
    // ok stays 0, so the rename is skipped.
    int ok = m_broken ? ZRK_Fail(err, m_brokenCode) : 1;
    int rc = zipClose(AsZip(m_zip), nullptr);
    if (rc != ZIP_OK && ok) ok = ZRK_Fail(err, ZipError(rc));
    m_zip = 0;
    // The temporary file was created with 0600; the finished archive gets the usual rights of a
    // new file, for example 0644 with a umask of 022.
    if (ok && fchmod(m_fd.Get(), 0666 & ~ZRK_SafeDir::ProcessUmask()) != 0) ok = ZRK_Fail(err, ZRK_ErrorFromErrno());
    // The contents reach the disk before the rename, so that after a crash the final name cannot
    // stand for data that was never written.
    if (ok && fsync(m_fd.Get()) != 0) ok = ZRK_Fail(err, ZRK_ErrorFromErrno());
    if (ok && (m_replace ? renameat(m_dir, m_tmpName, m_dir, m_path)
                         : renameat2(m_dir, m_tmpName, m_dir, m_path, RENAME_NOREPLACE)) != 0)
        ok = ZRK_Fail(err, ZRK_ErrorFromErrno());
    if (ok) {
        // Syncing the folder makes the rename itself durable. The temporary name no longer exists
        // at this point, so it is cleared.
        fsync(m_dir);
        m_tmpName[0] = '\0';
    }
    m_fd.Reset();
    if (!ok && m_tmpName[0]) unlinkat(m_dir, m_tmpName, 0);
    m_tmpName[0] = '\0';
    return ok;
}

void ZRK_ZipFile::Abort()
{
    ZRK_StdLock hold(m_lock);
    // Closing finishes the archive only to free minizip's memory and stream; the file itself is
    // removed below.
    if (m_zip) zipClose(AsZip(m_zip), nullptr);
    m_zip = 0;
    m_fd.Reset();
    if (m_tmpName[0] && m_dir >= 0) unlinkat(m_dir, m_tmpName, 0);
    m_tmpName[0] = '\0';
}
