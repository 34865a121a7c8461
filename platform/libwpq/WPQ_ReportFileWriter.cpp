/*
 * Writes a report as a header and a run of framed, checksummed sections, into a temporary file or
 * a caller's vector. An open call comes first, then WriteSection for each section, then Commit,
 * which adds the END section and, for a file, renames it over the target. Failures go through
 * Fail, which aborts the whole write, so nothing more can be written until the next open.
 */
#include "WPQ_ReportFileWriter.h"

#include "WPQ_ByteWriter.h"
#include "ZRK_Error.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zstd.h>

using namespace WPQ_ReportFormat;

WPQ_ReportFileWriter::WPQ_ReportFileWriter() = default;

WPQ_ReportFileWriter::~WPQ_ReportFileWriter()
{
    // A writer destroyed before Commit removes its temporary file and leaves the target as it was.
    Abort();
    ZSTD_freeCCtx(m_cctx);
}

int WPQ_ReportFileWriter::Fail(uint32_t code, uint32_t* err)
{
    if (err) *err = code;
    Abort();
    return 0;
}

int WPQ_ReportFileWriter::OpenFile(const char* path, uint32_t* err)
{
    Abort();
    if (!path || !path[0]) return Fail(ZRK_ERR_INVALID_ARG, err);
    m_path = path;
    // The temporary file lives in the target's folder so that the final
    // rename stays on one file system and is atomic.
    std::string dir = ".";
    std::string base = m_path;
    size_t slash = m_path.rfind('/');
    if (slash != std::string::npos) {
        dir = slash == 0 ? "/" : m_path.substr(0, slash);
        base = m_path.substr(slash + 1);
    }
    // "/a/r.dat" gives "/a/.r.dat.XXXXXX"; for "/r.dat" the folder becomes empty, so the slash is
    // not doubled.
    m_tempPath = (dir == "/" ? "" : dir) + "/." + base + ".XXXXXX";
    // mkostemp replaces the X characters in place, so it needs a writable, terminated copy.
    std::vector<char> name(m_tempPath.begin(), m_tempPath.end());
    name.push_back(0);
    m_fd = mkostemp(name.data(), O_CLOEXEC);
    if (m_fd < 0) {
        uint32_t code = ZRK_ErrorFromErrno();
        // No file was created, so Abort must find no name to unlink.
        m_tempPath.clear();
        return Fail(code, err);
    }
    m_tempPath = name.data();
    // mkostemp creates the file for its owner only; the finished report is readable by others.
    fchmod(m_fd, 0644);
    m_open = true;
    uint8_t header[kHeaderSize];
    EncodeHeader(header);
    return Emit(header, sizeof header, err);
}

int WPQ_ReportFileWriter::OpenMemory(std::vector<uint8_t>* image, uint32_t* err)
{
    Abort();
    if (!image) return Fail(ZRK_ERR_INVALID_ARG, err);
    m_memory = image;
    m_open = true;
    uint8_t header[kHeaderSize];
    EncodeHeader(header);
    return Emit(header, sizeof header, err);
}

int WPQ_ReportFileWriter::Emit(const void* data, size_t length, uint32_t* err)
{
    // The vector is borrowed: it must stay alive until Commit or Abort drops the pointer.
    if (m_memory) {
        const uint8_t* p = static_cast<const uint8_t*>(data);
        m_memory->insert(m_memory->end(), p, p + length);
        return 1;
    }
    const char* p = static_cast<const char*>(data);
    // write may take fewer bytes than asked, so the loop goes on with the rest.
    while (length > 0) {
        ssize_t n = write(m_fd, p, length);
        if (n < 0) {
            if (errno == EINTR) continue;
            return Fail(ZRK_ErrorFromErrno(), err);
        }
        p += n;
        length -= size_t(n);
    }
    return 1;
}

int WPQ_ReportFileWriter::WriteSection(uint32_t type, const void* raw, size_t length, uint32_t* err)
{
    if (!m_open) return Fail(ZRK_ERR_INVALID_ARG, err);
    if (length > kMaxRawSection) return Fail(ZRK_ERR_TOO_LARGE, err);
    Frame frame;
    frame.type = type;
    frame.rawLength = uint32_t(length);
    frame.sequence = m_sequence;
    const void* stored = raw;
    size_t storedLength = length;
    // Sections of up to 64 bytes are stored raw. The compression context is created for the first
    // larger one and reused until the writer is destroyed.
    if (length > 64) {
        if (!m_cctx) m_cctx = ZSTD_createCCtx();
        if (!m_cctx) return Fail(ZRK_ERR_NO_MEMORY, err);
        m_stored.resize(ZSTD_compressBound(length));
        size_t n = ZSTD_compressCCtx(m_cctx, m_stored.data(), m_stored.size(), raw, length, m_level);
        if (ZSTD_isError(n)) return Fail(ZRK_ERR_INTERNAL, err);
        // Incompressible data is kept as it is.
        if (n < length) {
            frame.flags = kFlagCompressed;
            stored = m_stored.data();
            storedLength = n;
        }
    }
    frame.storedLength = storedLength;
    // The checksum covers the bytes as stored, so it can be checked before decompression.
    frame.storedCrc = Crc32(stored, storedLength);
    uint8_t encoded[kFrameSize];
    EncodeFrame(frame, encoded);
    m_chainCrc = Crc32(encoded, sizeof encoded, m_chainCrc);
    ++m_sequence;
    if (!Emit(encoded, sizeof encoded, err)) return 0;
    return Emit(stored, storedLength, err);
}

int WPQ_ReportFileWriter::Commit(uint32_t* err)
{
    if (!m_open) return Fail(ZRK_ERR_INVALID_ARG, err);
    // END seals the chain of frames: a dropped, repeated or reordered section
    // changes the count or the chain checksum even when each frame is intact.
    WPQ_ByteWriter end;
    // Both values are taken before WriteSection counts END itself: after three sections END holds
    // 3 and the chain over those three frames.
    end.U32(m_sequence);
    end.U32(m_chainCrc);
    if (!WriteSection(kEnd, end.Data(), end.Size(), err)) return 0;
    if (m_memory) {
        m_memory = nullptr;
        m_open = false;
        return 1;
    }
    // The data must reach the disk before the rename, or a crash could leave the target name on an
    // incomplete file.
    if (fsync(m_fd) != 0) return Fail(ZRK_ErrorFromErrno(), err);
    if (close(m_fd) != 0) {
        // The descriptor is released even when close fails, so Abort must not close that number
        // again.
        m_fd = -1;
        return Fail(ZRK_ErrorFromErrno(), err);
    }
    m_fd = -1;
    if (rename(m_tempPath.c_str(), m_path.c_str()) != 0) return Fail(ZRK_ErrorFromErrno(), err);
    m_tempPath.clear();
    m_open = false;
    // Make the rename itself durable.
    size_t slash = m_path.rfind('/');
    std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : m_path.substr(0, slash));
    // The report is already in place here, so a failure to sync the folder is not reported.
    int dirFd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        fsync(dirFd);
        close(dirFd);
    }
    return 1;
}

void WPQ_ReportFileWriter::Abort()
{
    if (m_fd >= 0) {
        close(m_fd);
        m_fd = -1;
    }
    if (!m_tempPath.empty()) {
        unlink(m_tempPath.c_str());
        m_tempPath.clear();
    }
    m_memory = nullptr;
    m_open = false;
    m_sequence = 0;
    m_chainCrc = 0;
}
