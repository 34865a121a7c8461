/*
 * Delivers a report file or in-memory image one checked section at a time. Opening verifies the
 * header and, from kReadAheadMin bytes up, starts a thread that decodes sections into a bounded
 * queue; ReadSection takes them from there, or decodes on the calling thread when no read-ahead
 * runs. While that thread runs, it alone advances the offset, section count, chain checksum and
 * decompressor, without a lock; after the join they pass to the caller. m_lock covers the queue,
 * the spare sections and the stop and done flags. A decoding fault travels inside its section and
 * becomes error text when the caller reaches it.
 */
#include "report/WPQ_ReportFileReader.h"

#include "ZRK_Error.h"
#include "ZRK_Fd.h"
#include "ZRK_String.h"
#include "base/WPQ_ByteReader.h"

#include <cerrno>
#include <cinttypes>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <zstd.h>

using namespace WPQ_ReportFormat;

WPQ_ReportFileReader::WPQ_ReportFileReader() = default;

WPQ_ReportFileReader::~WPQ_ReportFileReader()
{
    // Close joins the read-ahead thread, which may still be decompressing with m_dctx, so it has
    // to come before the free.
    Close();
    ZSTD_freeDCtx(m_dctx);
}

void WPQ_ReportFileReader::Close()
{
    // The thread reads the descriptor, memory pointer and offsets without a lock, so it must be
    // gone before they are reset.
    StopReadAhead();
    {
        ZRK_StdLock lock(m_lock);
        m_ready.clear();
        // Left set, this flag would make the next open's thread quit before its first section.
        m_stopAhead = false;
        m_aheadDone = false;
    }
    m_fd.Reset();
    // The image is borrowed: it is neither copied nor freed here, so the caller keeps it alive
    // while sections are read.
    m_memory = nullptr;
    m_size = m_offset = m_sectionOffset = 0;
    m_decoded = m_sequence = m_chainCrc = 0;
    m_sectionType = 0;
    m_ended = false;
    m_current.reset();
    m_errorText[0] = 0;
}

// Always returns 0, so a caller can record the fault and return in one statement. err may be null;
// the text is kept either way.
int WPQ_ReportFileReader::Fail(uint32_t code, const char* what, uint32_t* err)
{
    if (err) *err = code;
    ZRK_StrnCpy(m_errorText, what, sizeof m_errorText);
    return 0;
}

// Relies on ReadSection having stored the section's number plus one, its offset and type: for a
// fault in the very first section m_sequence is 1 and the text says section 0.
int WPQ_ReportFileReader::FailSection(uint32_t code, const char* what, uint32_t* err)
{
    char name[8];
    char text[260];
    // Before its frame is read a section has no known type.
    if (m_sectionType)
        ZRK_Format(text, sizeof text, "section %" PRIu32 " (%s) at offset %" PRIu64 ": %s", m_sequence - 1,
                   SectionName(m_sectionType, name), m_sectionOffset, what);
    else
        ZRK_Format(text, sizeof text, "section %" PRIu32 " at offset %" PRIu64 ": %s", m_sequence - 1, m_sectionOffset,
                   what);
    return Fail(code, text, err);
}

int WPQ_ReportFileReader::ReadExact(void* buffer, size_t length)
{
    if (length == 0) return 1; // an empty section has no buffer to copy into
    // m_offset never passes m_size, so the subtraction cannot wrap, and a request beyond the end
    // fails before any byte is consumed.
    if (length > m_size - m_offset) return 0;
    if (m_memory) {
        memcpy(buffer, m_memory + m_offset, length);
        m_offset += length;
        return 1;
    }
    char* p = static_cast<char*>(buffer);
    while (length > 0) {
        ssize_t n = read(m_fd.Get(), p, length);
        if (n < 0 && errno == EINTR) continue;
        // Zero here means the file became shorter than the size taken at open.
        if (n <= 0) return 0;
        p += n;
        length -= size_t(n);
        m_offset += uint64_t(n);
    }
    return 1;
}

// Checks only the header and the closing END section, leaving the reader's own state alone. The
// sections between are not read, nor are the count and chain checksum inside END compared with
// them.
int WPQ_ReportFileReader::CheckEnds(const char* path, uint32_t* err)
{
    auto fail = [err](uint32_t code) {
        if (err) *err = code;
        return 0;
    };
    if (!path || !path[0]) return fail(ZRK_ERR_INVALID_ARG);
    // O_NONBLOCK: a FIFO in a report's place is refused below, not waited on.
    ZRK_Fd owned(open(path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    const int fd = owned.Get();
    if (!owned.IsOpen()) return fail(ZRK_ErrorFromErrno());
    // The END payload is two u32 and is never compressed (it would not shrink).
    constexpr size_t kEndPayload = 8;
    uint8_t header[kHeaderSize], tail[kFrameSize + kEndPayload];
    struct stat st;
    uint32_t code = 0;
    if (fstat(fd, &st) != 0) {
        // Taken at once, because closing the descriptor below may change errno.
        code = ZRK_ErrorFromErrno();
    } else if (!S_ISREG(st.st_mode)) {
        code = ZRK_ERR_BAD_FORMAT;
    } else if (uint64_t(st.st_size) < kHeaderSize + sizeof tail) {
        code = ZRK_ERR_TRUNCATED;
    } else if (pread(fd, header, sizeof header, 0) != ssize_t(sizeof header) ||
               pread(fd, tail, sizeof tail, off_t(st.st_size) - off_t(sizeof tail)) != ssize_t(sizeof tail)) {
        code = ZRK_ERR_TRUNCATED;
    }
    owned.Reset();
    if (code) return fail(code);
    if (!DecodeHeader(header, &code)) return fail(code);
    // END must fill exactly the last bytes of the file, so a file cut short or with bytes appended
    // does not match; each mismatch is reported as truncation, whatever code DecodeFrame gave.
    Frame frame;
    if (!DecodeFrame(tail, &frame, &code) || frame.type != kEnd || frame.flags != 0 ||
        frame.storedLength != kEndPayload || frame.rawLength != kEndPayload ||
        Crc32(tail + kFrameSize, kEndPayload) != frame.storedCrc)
        return fail(ZRK_ERR_TRUNCATED);
    return 1;
}

int WPQ_ReportFileReader::OpenFile(const char* path, uint32_t* err)
{
    Close();
    if (!path || !path[0]) return Fail(ZRK_ERR_INVALID_ARG, "no file name", err);
    // O_NONBLOCK: a FIFO or device in a report's place is refused below
    // instead of blocking the reader; reads of a regular file are unchanged.
    m_fd.Reset(open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!m_fd.IsOpen()) return Fail(ZRK_ErrorFromErrno(), strerror(errno), err);
    struct stat st;
    if (fstat(m_fd.Get(), &st) != 0) return Fail(ZRK_ErrorFromErrno(), strerror(errno), err);
    if (!S_ISREG(st.st_mode)) return Fail(ZRK_ERR_BAD_FORMAT, "not a regular file", err);
    // This size bounds all later reads; bytes appended to the file after this point are not seen.
    m_size = uint64_t(st.st_size);
    posix_fadvise(m_fd.Get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    uint8_t header[kHeaderSize];
    if (!ReadExact(header, sizeof header)) {
        // Too short for a header: a foreign file unless it starts like ours.
        size_t have = size_t(m_size);
        uint8_t start[kHeaderSize] = {};
        if (have > 0 && pread(m_fd.Get(), start, have, 0) == ssize_t(have) &&
            memcmp(start, kMagic, have < sizeof kMagic ? have : sizeof kMagic) == 0)
            return Fail(ZRK_ERR_TRUNCATED, "file ends inside the header", err);
        return Fail(ZRK_ERR_BAD_FORMAT, "not a report file", err);
    }
    uint32_t code = 0;
    if (!DecodeHeader(header, &code)) {
        const char* what = code == ZRK_ERR_BAD_FORMAT    ? "not a report file"
                           : code == ZRK_ERR_BAD_VERSION ? "unsupported report file version"
                                                         : "header checksum mismatch";
        return Fail(code, what, err);
    }
    // Started last, since reading the header moved m_offset and from here on the thread owns it.
    StartReadAhead();
    return 1;
}

int WPQ_ReportFileReader::OpenMemory(const uint8_t* data, size_t length, uint32_t* err)
{
    Close();
    if (!data) return Fail(ZRK_ERR_INVALID_ARG, "no data", err);
    m_memory = data;
    m_size = length;
    uint8_t header[kHeaderSize];
    if (!ReadExact(header, sizeof header)) {
        // An image shorter than kMagic is compared over its own length, so a cut-off beginning
        // counts as truncated; an empty image counts as foreign.
        bool ours = length > 0 && memcmp(data, kMagic, length < sizeof kMagic ? length : sizeof kMagic) == 0;
        return Fail(ours ? ZRK_ERR_TRUNCATED : ZRK_ERR_BAD_FORMAT,
                    ours ? "image ends inside the header" : "not a report image", err);
    }
    uint32_t code = 0;
    if (!DecodeHeader(header, &code)) return Fail(code, "not a valid report image header", err);
    StartReadAhead();
    return 1;
}

// Notes the fault in the section and leaves m_errorText alone, because this may run on the
// read-ahead thread. Only the pointer is kept, so what must outlive the section; string literals
// do.
bool WPQ_ReportFileReader::Bad(Section& s, uint32_t code, const char* what)
{
    s.code = code;
    s.what = what;
    return false;
}

// Reads the section at m_offset into s, which may be a reused one, so its fields are reset first.
// Returns true for a good section, END included, and false with s.code set for a fault.
bool WPQ_ReportFileReader::Decode(Section& s)
{
    s.sequence = m_decoded++;
    s.offset = m_offset;
    s.type = 0;
    s.end = false;
    s.payload = nullptr;
    s.length = 0;
    s.code = 0;
    s.what = nullptr;
    uint8_t encoded[kFrameSize];
    if (m_offset == m_size) return Bad(s, ZRK_ERR_TRUNCATED, "file ends before its end section");
    if (!ReadExact(encoded, sizeof encoded)) return Bad(s, ZRK_ERR_TRUNCATED, "file ends inside a section header");
    Frame frame;
    uint32_t code = 0;
    if (!DecodeFrame(encoded, &frame, &code)) {
        const char* what = code == ZRK_ERR_CHECKSUM    ? "section header checksum mismatch"
                           : code == ZRK_ERR_TOO_LARGE ? "section length out of limits"
                                                       : "unknown section flags";
        return Bad(s, code, what);
    }
    // Set only once the frame has decoded, which is how FailSection knows whether it can name the
    // section.
    s.type = frame.type;
    if (frame.sequence != s.sequence) return Bad(s, ZRK_ERR_BAD_FORMAT, "sections out of sequence");
    // Tested before the buffers are sized, so a damaged length cannot ask for more stored bytes
    // than the file still holds.
    if (frame.storedLength > m_size - m_offset) return Bad(s, ZRK_ERR_TRUNCATED, "file ends inside a section");
    try {
        s.stored.resize(size_t(frame.storedLength));
        if (frame.flags & kFlagCompressed) s.raw.resize(frame.rawLength);
    } catch (const std::bad_alloc&) {
        return Bad(s, ZRK_ERR_NO_MEMORY, "no memory for the section");
    }
    if (!ReadExact(s.stored.data(), s.stored.size())) return Bad(s, ZRK_ERR_TRUNCATED, "file ends inside a section");
    // The checksum covers the bytes as stored, so damage to a compressed section is found before
    // decompression.
    if (Crc32(s.stored.data(), s.stored.size()) != frame.storedCrc)
        return Bad(s, ZRK_ERR_CHECKSUM, "section checksum mismatch");
    s.payload = s.stored.data();
    if (frame.flags & kFlagCompressed) {
        // Created at the first compressed section and kept across later opens until the
        // destructor.
        if (!m_dctx) m_dctx = ZSTD_createDCtx();
        if (!m_dctx) return Bad(s, ZRK_ERR_NO_MEMORY, "cannot create the decompressor");
        size_t n = ZSTD_decompressDCtx(m_dctx, s.raw.data(), s.raw.size(), s.stored.data(), s.stored.size());
        // A result shorter than the stated size is refused too, since rawLength is what the caller
        // will be told.
        if (ZSTD_isError(n) || n != frame.rawLength)
            return Bad(s, ZRK_ERR_BAD_FORMAT, "section does not decompress to its stated size");
        s.payload = s.raw.data();
    }
    if (frame.type == kEnd) {
        // END states how many sections precede it and their chained checksum. With sections 0, 1
        // and 2 before it, END has sequence 3 and must hold the count 3.
        WPQ_ByteReader end(s.payload, frame.rawLength);
        uint32_t count = end.U32();
        uint32_t chain = end.U32();
        if (end.Failed() || !end.AtEnd() || count != s.sequence || chain != m_chainCrc)
            return Bad(s, ZRK_ERR_BAD_FORMAT, "end section does not match the sections read");
        if (m_offset != m_size) return Bad(s, ZRK_ERR_BAD_FORMAT, "data follows the end section");
        s.end = true;
        return true;
    }
    // Chains the frame headers in order; each carries its payload's checksum, so the chain also
    // covers the contents. END returned above and is not part of it.
    m_chainCrc = Crc32(encoded, sizeof encoded, m_chainCrc);
    s.length = frame.rawLength;
    return true;
}

void WPQ_ReportFileReader::StartReadAhead()
{
    // Smaller inputs are decoded on the calling thread; NextSection tells the cases apart by
    // whether m_ahead is joinable.
    if (m_size < kReadAheadMin) return;
    try {
        m_ahead = std::thread(&WPQ_ReportFileReader::ReadAheadLoop, this);
    } catch (const std::system_error&) {
        // No thread to spare: the caller reads each section on its turn.
    }
}

void WPQ_ReportFileReader::StopReadAhead()
{
    if (!m_ahead.joinable()) return;
    {
        ZRK_StdLock lock(m_lock);
        // Set under the lock so the loop cannot miss it between testing the flag and starting to
        // wait. A section being decoded is still finished before the join returns.
        m_stopAhead = true;
    }
    m_changed.notify_all();
    m_ahead.join();
}

// Reads ahead until kAhead sections wait, and ends after END or a fault.
void WPQ_ReportFileReader::ReadAheadLoop()
{
    for (;;) {
        std::unique_ptr<Section> s;
        {
            ZRK_StdLock lock(m_lock);
            while (!m_stopAhead && m_ready.size() >= kAhead)
                m_changed.wait(lock.Native());
            if (m_stopAhead) break;
            if (!m_spare.empty()) {
                s = std::move(m_spare.back());
                m_spare.pop_back();
            }
        }
        if (!s) s = std::make_unique<Section>();
        // Decoding runs outside the lock so the caller can take queued sections meanwhile. A
        // faulty section is queued like a good one, so the caller first gets the sections before
        // it.
        bool more = Decode(*s) && !s->end;
        {
            ZRK_StdLock lock(m_lock);
            m_ready.push_back(std::move(s));
        }
        m_changed.notify_all();
        if (!more) break;
    }
    ZRK_StdLock lock(m_lock);
    // Set after the last push, so a caller waiting on an empty queue wakes and stops waiting.
    m_aheadDone = true;
    m_changed.notify_all();
}

// The next section: from the read-ahead thread while it has one, else read
// here (before the thread started, or after it stopped at END or a fault).
std::unique_ptr<WPQ_ReportFileReader::Section> WPQ_ReportFileReader::NextSection()
{
    std::unique_ptr<Section> s;
    if (m_ahead.joinable()) {
        ZRK_StdLock lock(m_lock);
        // The section handed out last goes back for reuse here, which ends the life of the data
        // pointer the caller got with it.
        if (m_current) m_spare.push_back(std::move(m_current));
        while (m_ready.empty() && !m_aheadDone)
            m_changed.wait(lock.Native());
        // Tested before the done flag matters: sections still queued are handed out even when the
        // thread has finished.
        if (!m_ready.empty()) {
            s = std::move(m_ready.front());
            m_ready.pop_front();
            lock.Unlock();
            // A place in the queue is free, and the thread may be waiting for one.
            m_changed.notify_all();
            return s;
        }
        // StopReadAhead takes m_lock itself, so it must be released first.
        lock.Unlock();
        // The thread is done and everything it read was handed out.
        StopReadAhead();
    }
    s = m_current ? std::move(m_current) : std::make_unique<Section>();
    // The result can be ignored because s.code carries any fault to ReadSection.
    Decode(*s);
    return s;
}

// On success the data pointer stays valid until the next ReadSection, Close or open; on failure
// the outputs are untouched. END is delivered once, with length 0, and a further call fails.
int WPQ_ReportFileReader::ReadSection(uint32_t* type, const uint8_t** data, uint32_t* length, uint32_t* err)
{
    if (!m_fd.IsOpen() && !m_memory) return Fail(ZRK_ERR_INVALID_ARG, "no file is open", err);
    if (m_ended) return Fail(ZRK_ERR_BAD_FORMAT, "read past the end section", err);
    try {
        m_current = NextSection();
    } catch (const std::bad_alloc&) {
        return Fail(ZRK_ERR_NO_MEMORY, "no memory for a section", err);
    }
    const Section& s = *m_current;
    // These describe the section in the caller's hands, not the thread's progress: with sections 0
    // to 4 decoded and section 1 handed out, m_decoded is 5 and m_sequence is 2. FailSection needs
    // them set first.
    m_sequence = s.sequence + 1;
    m_sectionOffset = s.offset;
    m_sectionType = s.type;
    if (s.code) return FailSection(s.code, s.what, err);
    if (s.end) m_ended = true;
    *type = s.end ? uint32_t(kEnd) : s.type;
    *data = s.payload;
    *length = s.length;
    return 1;
}
