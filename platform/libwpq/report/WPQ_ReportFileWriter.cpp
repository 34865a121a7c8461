/*
 * Turns raw section payloads into a sealed report image, on disk or in memory. WriteSection wraps
 * a payload in a Job and queues a future for it; Prepare compresses and checksums it, on a worker
 * when more than one thread is set. Drain takes futures from the front of m_pending, so sections
 * leave in the order given, and EmitJob numbers each frame and adds it to the running chain
 * checksum. An Open call must come first and Commit last; a failure goes through Fail, which drops
 * the whole image.
 */
#include "report/WPQ_ReportFileWriter.h"

#include "ZRK_AtomicFile.h"
#include "ZRK_Error.h"
#include "ZRK_Fd.h"
#include "base/WPQ_ByteWriter.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <zstd.h>

using namespace WPQ_ReportFormat;

namespace
{

// Compresses (when that makes the payload smaller) and checksums one section.
std::unique_ptr<WPQ_ReportFileWriter::Job> Prepare(std::unique_ptr<WPQ_ReportFileWriter::Job> job, int level)
{
    const std::vector<uint8_t>& raw = job->raw;
    if (raw.size() > 64) {
        try {
            // The worst-case size leaves zstd enough room even when the data does not shrink.
            job->stored.resize(ZSTD_compressBound(raw.size()));
        } catch (const std::bad_alloc&) {
            job->err = ZRK_ERR_NO_MEMORY;
            return job;
        }
        size_t n = ZSTD_compress(job->stored.data(), job->stored.size(), raw.data(), raw.size(), level);
        if (ZSTD_isError(n)) {
            job->err = ZRK_ERR_INTERNAL;
            return job;
        }
        // Incompressible data is kept as it is.
        job->compressed = n < raw.size();
        // Cut to the real length, because EmitJob takes the stored length from the vector's size.
        // A payload kept raw is written from job->raw and needs nothing here.
        job->stored.resize(job->compressed ? n : 0);
    }
    const std::vector<uint8_t>& stored = job->compressed ? job->stored : raw;
    // The checksum covers the bytes as stored, so they can be checked before they are
    // decompressed.
    job->crc = Crc32(stored.data(), stored.size());
    return job;
}

} // namespace

WPQ_ReportFileWriter::WPQ_ReportFileWriter()
{
    // hardware_concurrency may return 0 when the count is unknown, which becomes 1; 8 cores give
    // 4.
    unsigned cores = std::thread::hardware_concurrency();
    m_threads = cores == 0 ? 1 : (cores > 4 ? 4 : cores);
}

WPQ_ReportFileWriter::~WPQ_ReportFileWriter()
{
    Abort();
}

int WPQ_ReportFileWriter::Fail(uint32_t code, uint32_t* err)
{
    // Callers pass ZRK_ErrorFromErrno() as the argument, so errno is read before the close and
    // unlink in Abort can change it.
    if (err) *err = code;
    Abort();
    return 0;
}

int WPQ_ReportFileWriter::OpenFile(const char* path, uint32_t* err)
{
    // Also resets the section count and chain checksum, which a successful Commit leaves as they
    // were.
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
    // "out/a.qzr" gives "out/.a.qzr.XXXXXX", "/a.qzr" gives "/.a.qzr.XXXXXX" and "a.qzr" gives
    // "./.a.qzr.XXXXXX".
    m_tempPath = (dir == "/" ? "" : dir) + "/." + base + ".XXXXXX";
    // mkostemp writes the chosen name over the X's, so it needs a writable, terminated copy.
    std::vector<char> name(m_tempPath.begin(), m_tempPath.end());
    name.push_back(0);
    m_fd.Reset(mkostemp(name.data(), O_CLOEXEC));
    if (!m_fd.IsOpen()) {
        uint32_t code = ZRK_ErrorFromErrno();
        // No file was made, so Abort must not find a name to unlink.
        m_tempPath.clear();
        return Fail(code, err);
    }
    m_tempPath = name.data();
    fchmod(m_fd.Get(), 0644);
    m_open = true;
    uint8_t header[kHeaderSize];
    EncodeHeader(header);
    return Emit(header, sizeof header, err);
}

int WPQ_ReportFileWriter::OpenMemory(std::vector<uint8_t>* image, uint32_t* err)
{
    Abort();
    if (!image) return Fail(ZRK_ERR_INVALID_ARG, err);
    // A non-null pointer selects the memory form: Emit and Commit test it before they use m_fd.
    m_memory = image;
    m_open = true;
    uint8_t header[kHeaderSize];
    EncodeHeader(header);
    return Emit(header, sizeof header, err);
}

int WPQ_ReportFileWriter::Emit(const void* data, size_t length, uint32_t* err)
{
    if (m_memory) {
        const uint8_t* p = static_cast<const uint8_t*>(data);
        m_memory->insert(m_memory->end(), p, p + length);
        return 1;
    }
    const char* p = static_cast<const char*>(data);
    // write may take fewer bytes than asked, so the rest is offered again; a call interrupted by a
    // signal is repeated.
    while (length > 0) {
        ssize_t n = write(m_fd.Get(), p, length);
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
    if (length > kMaxRawSection) return Fail(ZRK_ERR_TOO_LARGE, err);
    std::vector<uint8_t> copy;
    try {
        // A worker may still be reading the payload after this call returns, so it cannot point
        // into the caller's buffer.
        copy.assign(static_cast<const uint8_t*>(raw), static_cast<const uint8_t*>(raw) + length);
    } catch (const std::bad_alloc&) {
        return Fail(ZRK_ERR_NO_MEMORY, err);
    }
    return WriteSection(type, std::move(copy), err);
}

int WPQ_ReportFileWriter::WriteSection(uint32_t type, std::vector<uint8_t>&& raw, uint32_t* err)
{
    if (!m_open) return Fail(ZRK_ERR_INVALID_ARG, err);
    if (raw.size() > kMaxRawSection) return Fail(ZRK_ERR_TOO_LARGE, err);
    auto job = std::make_unique<Job>();
    job->type = type;
    job->raw = std::move(raw);
    if (m_threads > 1) {
        try {
            m_pending.push_back(std::async(std::launch::async, Prepare, std::move(job), m_level));
        } catch (const std::exception&) {
            // No thread to spare: the section is prepared right here.
        }
    }
    if (job) {
        // With one thread the job is still here: it is prepared in place and queued as a future
        // that is already set, so Drain handles both ways alike.
        std::promise<std::unique_ptr<Job>> done;
        done.set_value(Prepare(std::move(job), m_level));
        m_pending.push_back(done.get_future());
    }
    // With 4 threads the fifth section waits for the first one to be written. A compression or
    // write error can therefore surface in a later call than the one that gave the section.
    return Drain(m_threads, err);
}

int WPQ_ReportFileWriter::Drain(size_t keep, uint32_t* err)
{
    while (m_pending.size() > keep) {
        std::unique_ptr<Job> job = m_pending.front().get();
        // get() has used the future up; it must leave the queue before Fail, because Abort waits
        // on whatever is still queued.
        m_pending.pop_front();
        if (job->err) return Fail(job->err, err);
        if (!EmitJob(*job, err)) return 0;
    }
    return 1;
}

int WPQ_ReportFileWriter::EmitJob(Job& job, uint32_t* err)
{
    const std::vector<uint8_t>& stored = job.compressed ? job.stored : job.raw;
    Frame frame;
    frame.type = job.type;
    frame.flags = job.compressed ? kFlagCompressed : 0;
    frame.rawLength = uint32_t(job.raw.size());
    frame.storedLength = stored.size();
    frame.storedCrc = job.crc;
    frame.sequence = m_sequence;
    uint8_t encoded[kFrameSize];
    EncodeFrame(frame, encoded);
    // The chain runs over the encoded frames, not the payloads; those are covered through the
    // checksum held in each frame. Only the caller's thread gets here, so the count and chain need
    // no lock.
    m_chainCrc = Crc32(encoded, sizeof encoded, m_chainCrc);
    ++m_sequence;
    if (!Emit(encoded, sizeof encoded, err)) return 0;
    return Emit(stored.data(), stored.size(), err);
}

int WPQ_ReportFileWriter::Commit(uint32_t* err)
{
    if (!m_open) return Fail(ZRK_ERR_INVALID_ARG, err);
    // END seals the chain of frames: a dropped, repeated or reordered section
    // changes the count or the chain checksum even when each frame is intact.
    if (!Drain(0, err)) return 0;
    // The queue is empty now, so both values are final. After three sections, numbered 0 to 2, END
    // records the count 3 and its own frame gets number 3; the recorded chain does not include
    // that frame.
    WPQ_ByteWriter end;
    end.U32(m_sequence);
    end.U32(m_chainCrc);
    if (!WriteSection(kEnd, end.Data(), end.Size(), err) || !Drain(0, err)) return 0;
    if (m_memory) {
        m_memory = nullptr;
        m_open = false;
        return 1;
    }
    // The data must be on the disk before the rename, or a crash could leave the target's name on
    // an incomplete file.
    if (fsync(m_fd.Get()) != 0) return Fail(ZRK_ErrorFromErrno(), err);
    if (!m_fd.Close()) return Fail(ZRK_ErrorFromErrno(), err);
    if (rename(m_tempPath.c_str(), m_path.c_str()) != 0) return Fail(ZRK_ErrorFromErrno(), err);
    // The temporary name is gone after the rename, so a later Abort has nothing to unlink.
    m_tempPath.clear();
    m_open = false;
    // Make the rename itself durable.
    size_t slash = m_path.rfind('/');
    std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : m_path.substr(0, slash));
    ZRK_SyncFolder(dir.c_str());
    return 1;
}

void WPQ_ReportFileWriter::Abort()
{
    // Workers still compressing are waited for: they own nothing of ours.
    while (!m_pending.empty()) {
        m_pending.front().wait();
        m_pending.pop_front();
    }
    m_fd.Reset();
    if (!m_tempPath.empty()) {
        unlink(m_tempPath.c_str());
        m_tempPath.clear();
    }
    m_memory = nullptr;
    m_open = false;
    m_sequence = 0;
    m_chainCrc = 0;
}
