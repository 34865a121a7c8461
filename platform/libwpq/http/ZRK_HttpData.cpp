/*
 * Holds the bytes of a reply body in memory with the header texts that describe them. Both SetData
 * forms and LoadFile replace the whole body rather than add to it. LoadFile gathers its bytes in a
 * local string first, whereas SetData writes straight into the body. SetAttachment and
 * GetContentTypeOf look only at the file name and leave the body alone.
 */
#include "http/ZRK_HttpData.h"

#include "ZRK_Error.h"
#include "ZRK_Fd.h"
#include "base/ZRK_StringList.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

int ZRK_HttpData::SetAttachment(const char* fileName)
{
    const char* name = fileName ? strrchr(fileName, '/') : nullptr;
    name = name ? name + 1 : (fileName ? fileName : "");
    // A null name, or one ending in a slash such as "logs/", leaves nothing to offer, and the
    // earlier disposition stays.
    if (!*name) return 0;
    // The plain form keeps what a header can carry (printable ASCII but
    // quote and backslash); the RFC 5987 form carries every byte.
    std::string plain, encoded;
    static const char digits[] = "0123456789ABCDEF";
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p) {
        plain += (*p >= 0x20 && *p < 0x7f && *p != '"' && *p != '\\') ? char(*p) : '_';
        // The unsigned type keeps bytes above 127 valid for isalnum, and the loop stops before
        // NUL, which strchr would find as its own terminator. A percent sign is not in the list,
        // so it becomes "%25" and decoding stays unambiguous.
        if (isalnum(*p) || strchr("!#$&+-.^_`|~", *p)) {
            encoded += char(*p);
        } else {
            encoded += '%';
            encoded += digits[*p >> 4];
            encoded += digits[*p & 15];
        }
    }
    m_contentDisposition = "attachment; filename=\"" + plain + "\"; filename*=UTF-8''" + encoded;
    return 1;
}

int ZRK_HttpData::SetData(const ZRK_StringList* list)
{
    try {
        m_data.clear();
        if (!list) return 1;
        m_data.reserve(list->GetDataLength() + list->Count());
        for (auto* item = list->GetHead(); item; item = item->GetNext()) {
            m_data += item->GetValue();
            m_data += '\n';
        }
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return 1;
}

int ZRK_HttpData::SetData(const char* data, size_t length)
{
    try {
        // Null data gives an empty body whatever length says; zero bytes inside the data are kept.
        m_data.assign(data ? data : "", data ? length : 0);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return 1;
}

int ZRK_HttpData::LoadFile(const char* path, uint32_t* err)
{
    auto fail = [&](uint32_t code) {
        if (err) *err = code;
        return 0;
    };
    if (!path || !*path) return fail(ZRK_ERR_INVALID_ARG);
    // O_NONBLOCK keeps open from waiting on a FIFO without a writer, since the file type is
    // checked only afterwards; O_NOFOLLOW refuses a symbolic link as the last path element.
    ZRK_Fd owned(open(path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    const int fd = owned.Get();
    if (!owned.IsOpen()) return fail(ZRK_ErrorFromErrno(errno));
    struct stat st {
    };
    uint32_t code = ZRK_ERR_NONE;
    if (fstat(fd, &st) != 0)
        code = ZRK_ErrorFromErrno(errno);
    else if (!S_ISREG(st.st_mode))
        code = ZRK_ERR_NOT_REGULAR;
    else if (uint64_t(st.st_size) > ZRK_HTTP_MAX_LOADED_FILE)
        code = ZRK_ERR_TOO_LARGE;
    std::string data;
    if (code == ZRK_ERR_NONE) {
        try {
            data.resize(size_t(st.st_size));
        } catch (const std::bad_alloc&) {
            code = ZRK_ERR_NO_MEMORY;
        }
    }
    size_t done = 0;
    // A read may return fewer bytes than asked, so done advances until the size seen by fstat is
    // reached; bytes added to the file later are left out. At an early end, the resize to done
    // also ends the loop.
    while (code == ZRK_ERR_NONE && done < data.size()) {
        ssize_t n = read(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) code = ZRK_ErrorFromErrno(errno);
        if (n == 0) data.resize(done); // the file shrank meanwhile
        done += n > 0 ? size_t(n) : 0;
    }
    owned.Reset();
    if (code != ZRK_ERR_NONE) return fail(code);
    // Only a finished read gets here, so a failure leaves the earlier body in place.
    m_data.swap(data);
    return 1;
}

const char* ZRK_HttpData::GetContentTypeOf(const char* fileName)
{
    static const struct {
        const char* extension;
        const char* type;
    } kTypes[] = {
        {"css", "text/css; charset=utf-8"},
        {"js", "text/javascript; charset=utf-8"},
        {"html", "text/html; charset=utf-8"},
        {"htm", "text/html; charset=utf-8"},
        {"xml", "text/xml; charset=utf-8"},
        {"txt", "text/plain; charset=utf-8"},
        {"csv", "text/csv; charset=utf-8"},
        {"json", "application/json"},
        {"png", "image/png"},
        {"gif", "image/gif"},
        {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},
        {"svg", "image/svg+xml"},
        {"ico", "image/x-icon"},
        {"pdf", "application/pdf"},
        {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
        {"zip", "application/zip"},
        {"gz", "application/gzip"},
        {"qzr", "application/octet-stream"},
        {"qzc", "application/octet-stream"},
    };
    const char* slash = fileName ? strrchr(fileName, '/') : nullptr;
    const char* name = slash ? slash + 1 : fileName;
    const char* dot = name ? strrchr(name, '.') : nullptr;
    // "a.tar.gz" is looked up as "gz", while ".css" has its only dot in front and counts as having
    // no extension.
    if (!dot || dot == name) return nullptr;
    for (const auto& entry : kTypes)
        if (strcasecmp(dot + 1, entry.extension) == 0) return entry.type;
    return nullptr;
}
