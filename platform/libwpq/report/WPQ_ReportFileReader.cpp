#include "report/WPQ_ReportFileReader.h"

#include "base/WPQ_ByteReader.h"
#include "ZRK_Error.h"
#include "ZRK_String.h"

#include <cerrno>
#include <cinttypes>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zstd.h>

using namespace WPQ_ReportFormat;

WPQ_ReportFileReader::WPQ_ReportFileReader() = default;

WPQ_ReportFileReader::~WPQ_ReportFileReader()
{
    Close();
    ZSTD_freeDCtx(m_dctx);
}

void WPQ_ReportFileReader::Close()
{
    if (m_fd >= 0) close(m_fd);
    m_fd = -1;
    m_memory = nullptr;
    m_size = m_offset = m_sectionOffset = 0;
    m_sequence = m_chainCrc = 0;
    m_sectionType = 0;
    m_ended = false;
    m_errorText[0] = 0;
}

int WPQ_ReportFileReader::Fail(uint32_t code, const char* what, uint32_t* err)
{
    if (err) *err = code;
    ZRK_StrnCpy(m_errorText, what, sizeof m_errorText);
    return 0;
}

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
    if (length > m_size - m_offset) return 0;
    if (m_memory) {
        memcpy(buffer, m_memory + m_offset, length);
        m_offset += length;
        return 1;
    }
    char* p = static_cast<char*>(buffer);
    while (length > 0) {
        ssize_t n = read(m_fd, p, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return 0;
        p += n;
        length -= size_t(n);
        m_offset += uint64_t(n);
    }
    return 1;
}

int WPQ_ReportFileReader::CheckEnds(const char* path, uint32_t* err)
{
    auto fail = [err](uint32_t code) {
        if (err) *err = code;
        return 0;
    };
    if (!path || !path[0]) return fail(ZRK_ERR_INVALID_ARG);
    // O_NONBLOCK: a FIFO in a report's place is refused below, not waited on.
    int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return fail(ZRK_ErrorFromErrno());
    // The END payload is two u32 and is never compressed (it would not shrink).
    constexpr size_t kEndPayload = 8;
    uint8_t header[kHeaderSize], tail[kFrameSize + kEndPayload];
    struct stat st;
    uint32_t code = 0;
    if (fstat(fd, &st) != 0) {
        code = ZRK_ErrorFromErrno();
    } else if (!S_ISREG(st.st_mode)) {
        code = ZRK_ERR_BAD_FORMAT;
    } else if (uint64_t(st.st_size) < kHeaderSize + sizeof tail) {
        code = ZRK_ERR_TRUNCATED;
    } else if (pread(fd, header, sizeof header, 0) != ssize_t(sizeof header) ||
               pread(fd, tail, sizeof tail, off_t(st.st_size) - off_t(sizeof tail)) != ssize_t(sizeof tail)) {
        code = ZRK_ERR_TRUNCATED;
    }
    close(fd);
    if (code) return fail(code);
    if (!DecodeHeader(header, &code)) return fail(code);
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
    m_fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (m_fd < 0) return Fail(ZRK_ErrorFromErrno(), strerror(errno), err);
    struct stat st;
    if (fstat(m_fd, &st) != 0) return Fail(ZRK_ErrorFromErrno(), strerror(errno), err);
    if (!S_ISREG(st.st_mode)) return Fail(ZRK_ERR_BAD_FORMAT, "not a regular file", err);
    m_size = uint64_t(st.st_size);
    posix_fadvise(m_fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    uint8_t header[kHeaderSize];
    if (!ReadExact(header, sizeof header)) {
        // Too short for a header: a foreign file unless it starts like ours.
        size_t have = size_t(m_size);
        uint8_t start[kHeaderSize] = {};
        if (have > 0 && pread(m_fd, start, have, 0) == ssize_t(have) &&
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
        bool ours = length > 0 && memcmp(data, kMagic, length < sizeof kMagic ? length : sizeof kMagic) == 0;
        return Fail(ours ? ZRK_ERR_TRUNCATED : ZRK_ERR_BAD_FORMAT,
                    ours ? "image ends inside the header" : "not a report image", err);
    }
    uint32_t code = 0;
    if (!DecodeHeader(header, &code)) return Fail(code, "not a valid report image header", err);
    return 1;
}

int WPQ_ReportFileReader::ReadSection(uint32_t* type, const uint8_t** data, uint32_t* length, uint32_t* err)
{
    if (m_fd < 0 && !m_memory) return Fail(ZRK_ERR_INVALID_ARG, "no file is open", err);
    if (m_ended) return Fail(ZRK_ERR_BAD_FORMAT, "read past the end section", err);
    m_sectionOffset = m_offset;
    m_sectionType = 0;
    ++m_sequence;
    uint8_t encoded[kFrameSize];
    if (m_offset == m_size) return FailSection(ZRK_ERR_TRUNCATED, "file ends before its end section", err);
    if (!ReadExact(encoded, sizeof encoded))
        return FailSection(ZRK_ERR_TRUNCATED, "file ends inside a section header", err);
    Frame frame;
    uint32_t code = 0;
    if (!DecodeFrame(encoded, &frame, &code)) {
        const char* what = code == ZRK_ERR_CHECKSUM    ? "section header checksum mismatch"
                           : code == ZRK_ERR_TOO_LARGE ? "section length out of limits"
                                                       : "unknown section flags";
        return FailSection(code, what, err);
    }
    m_sectionType = frame.type;
    if (frame.sequence != m_sequence - 1) return FailSection(ZRK_ERR_BAD_FORMAT, "sections out of sequence", err);
    if (frame.storedLength > m_size - m_offset)
        return FailSection(ZRK_ERR_TRUNCATED, "file ends inside a section", err);
    m_stored.resize(size_t(frame.storedLength));
    if (!ReadExact(m_stored.data(), m_stored.size()))
        return FailSection(ZRK_ERR_TRUNCATED, "file ends inside a section", err);
    if (Crc32(m_stored.data(), m_stored.size()) != frame.storedCrc)
        return FailSection(ZRK_ERR_CHECKSUM, "section checksum mismatch", err);
    const uint8_t* payload = m_stored.data();
    if (frame.flags & kFlagCompressed) {
        if (!m_dctx) m_dctx = ZSTD_createDCtx();
        if (!m_dctx) return FailSection(ZRK_ERR_NO_MEMORY, "cannot create the decompressor", err);
        m_raw.resize(frame.rawLength);
        size_t n = ZSTD_decompressDCtx(m_dctx, m_raw.data(), m_raw.size(), m_stored.data(), m_stored.size());
        if (ZSTD_isError(n) || n != frame.rawLength)
            return FailSection(ZRK_ERR_BAD_FORMAT, "section does not decompress to its stated size", err);
        payload = m_raw.data();
    }
    if (frame.type == kEnd) {
        WPQ_ByteReader end(payload, frame.rawLength);
        uint32_t count = end.U32();
        uint32_t chain = end.U32();
        if (end.Failed() || !end.AtEnd() || count != m_sequence - 1 || chain != m_chainCrc)
            return FailSection(ZRK_ERR_BAD_FORMAT, "end section does not match the sections read", err);
        if (m_offset != m_size) return FailSection(ZRK_ERR_BAD_FORMAT, "data follows the end section", err);
        m_ended = true;
        *type = kEnd;
        *data = payload;
        *length = 0;
        return 1;
    }
    m_chainCrc = Crc32(encoded, sizeof encoded, m_chainCrc);
    *type = frame.type;
    *data = payload;
    *length = frame.rawLength;
    return 1;
}
