#include "writers/WPQ_ReportOutput.h"

#include "ZRK_Error.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

WPQ_ReportOutput::~WPQ_ReportOutput()
{
    Abort();
}

int WPQ_ReportOutput::Create(const char* target, uint32_t* err)
{
    Abort();
    m_error = 0;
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
    fchmod(fd.Get(), 0666 & ~mask);
    m_temp = buffer;
    m_fd = std::move(fd);
    m_pending = true;
    return 1;
}

int WPQ_ReportOutput::Open(const char* target, uint32_t* err)
{
    if (!Create(target, err)) return 0;
    m_file = fdopen(m_fd.Get(), "wb");
    if (!m_file) {
        if (err) *err = ZRK_ErrorFromErrno();
        Abort();
        return 0;
    }
    m_fd.Release(); // the stream closes it now
    setvbuf(m_file, nullptr, _IOFBF, 1 << 20);
    return 1;
}

int WPQ_ReportOutput::Reserve(const char* target, uint32_t* err)
{
    if (!Create(target, err)) return 0;
    m_fd.Reset();
    return 1;
}

void WPQ_ReportOutput::Write(const char* data, size_t size)
{
    if (!m_file || m_error || !size) return;
    if (fwrite(data, 1, size, m_file) != size) m_error = ZRK_ErrorFromErrno();
    m_size += size;
}

int WPQ_ReportOutput::Commit(uint32_t* err)
{
    if (!m_pending) {
        if (err) *err = ZRK_ERR_INVALID_ARG;
        return 0;
    }
    uint32_t code = m_error;
    if (m_file) {
        if (!code && fflush(m_file) != 0) code = ZRK_ErrorFromErrno();
        if (!code && fsync(fileno(m_file)) != 0) code = ZRK_ErrorFromErrno();
        if (fclose(m_file) != 0 && !code) code = ZRK_ErrorFromErrno();
        m_file = nullptr;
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
    if (m_file) {
        fclose(m_file);
        m_file = nullptr;
    }
    m_fd.Reset();
    if (m_pending) {
        unlink(m_temp.c_str());
        m_pending = false;
    }
}
