/*
 * Writes a report to a temporary file beside its target and renames it into place once complete,
 * so a failed run leaves an existing target as it was. Write and Take pass full chunks to
 * WPQ_WriteBehind; Commit drains the rest, syncs and renames, while Abort discards. m_pending is
 * set as long as a temporary file waits for one of the two.
 */
#include "writers/WPQ_ReportOutput.h"

#include "ZRK_Error.h"
#include "writers/WPQ_WriteBehind.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

WPQ_ReportOutput::WPQ_ReportOutput() = default;

WPQ_ReportOutput::~WPQ_ReportOutput()
{
    Abort();
}

int WPQ_ReportOutput::Open(const char* target, uint32_t* err)
{
    // An earlier uncommitted file must go before m_temp is overwritten, or its name would be lost
    // and it would stay on disk.
    Abort();
    m_size = 0;
    if (!target || !*target) {
        if (err) *err = ZRK_ERR_INVALID_ARG;
        return 0;
    }
    m_target = target;
    m_temp = m_target + ".tmp.XXXXXX";
    if (m_temp.size() >= 4096) {
        if (err) *err = ZRK_ERR_PATH_TOO_LONG;
        return 0;
    }
    std::string buffer = m_temp;
    ZRK_Fd fd(mkstemp(buffer.data()));
    if (!fd.IsOpen()) {
        if (err) *err = ZRK_ErrorFromErrno();
        return 0;
    }
    // Reports are for the people who may read the folder: the usual file mode.
    mode_t mask = umask(0);
    umask(mask);
    // mkstemp creates the file with mode 0600; a mask of 022 makes it 0644 here.
    fchmod(fd.Get(), 0666 & ~mask);
    m_temp = buffer;
    m_fd = std::move(fd);
    m_pending = true;
    return 1;
}

int WPQ_ReportOutput::Reserve(const char* target, uint32_t* err)
{
    if (!Open(target, err)) return 0;
    // The file stays pending, but with its descriptor closed Write does nothing and Commit opens
    // it again by name to sync it.
    m_fd.Reset();
    return 1;
}

void WPQ_ReportOutput::Write(const char* data, size_t size)
{
    if (!m_fd.IsOpen()) return;
    m_size += size;
    while (size) {
        if (m_buffer.capacity() < kChunkBytes) m_buffer.reserve(kChunkBytes);
        const size_t n = std::min(size, kChunkBytes - m_buffer.size());
        m_buffer.append(data, n);
        data += n;
        size -= n;
        // HandOver has to leave room in m_buffer: were it still full, n would be 0 and the loop
        // would not end.
        if (m_buffer.size() == kChunkBytes) HandOver(m_buffer);
    }
}

void WPQ_ReportOutput::Take(std::string& text)
{
    // Bytes written before must go first: a buffer of them waits for more.
    if (m_fd.IsOpen() && m_buffer.empty() && text.size() >= kChunkBytes) {
        m_size += text.size();
        HandOver(text);
    } else {
        Write(text.data(), text.size());
    }
    text.clear();
}

void WPQ_ReportOutput::HandOver(std::string& bytes)
{
    if (!m_behind) m_behind = std::make_unique<WPQ_WriteBehind>(m_fd.Get());
    m_behind->Hand(bytes);
}

uint32_t WPQ_ReportOutput::Drain()
{
    uint32_t code = 0;
    if (m_behind) {
        if (!m_buffer.empty()) m_behind->Hand(m_buffer);
        code = m_behind->Finish();
        m_behind.reset();
    } else {
        // A small file: not worth a thread.
        code = WPQ_WriteBehind::WriteAll(m_fd.Get(), m_buffer.data(), m_buffer.size());
    }
    m_buffer.clear();
    return code;
}

int WPQ_ReportOutput::Commit(uint32_t* err)
{
    if (!m_pending) {
        if (err) *err = ZRK_ERR_INVALID_ARG;
        return 0;
    }
    uint32_t code = 0;
    if (m_fd.IsOpen()) {
        code = Drain();
        // Synced before the rename, so that the target's name does not come to stand for data not
        // yet on disk. The first error is the one kept.
        if (!code && fsync(m_fd.Get()) != 0) code = ZRK_ErrorFromErrno();
        if (!m_fd.Close() && !code) code = ZRK_ErrorFromErrno();
    } else {
        // Written by a library through its own name: sync it here.
        ZRK_Fd fd(open(m_temp.c_str(), O_RDONLY | O_CLOEXEC));
        if (!fd.IsOpen())
            code = ZRK_ErrorFromErrno();
        else if (fsync(fd.Get()) != 0)
            code = ZRK_ErrorFromErrno();
    }
    if (!code && rename(m_temp.c_str(), m_target.c_str()) != 0) code = ZRK_ErrorFromErrno();
    if (code) {
        if (err) *err = code;
        Abort();
        return 0;
    }
    m_pending = false;
    return 1;
}

void WPQ_ReportOutput::Abort()
{
    // The writing thread ends before the descriptor it writes to closes.
    if (m_behind) m_behind->Finish();
    m_behind.reset();
    m_buffer.clear();
    m_fd.Reset();
    if (m_pending) {
        unlink(m_temp.c_str());
        m_pending = false;
    }
}
