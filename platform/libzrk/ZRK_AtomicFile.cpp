#include "ZRK_AtomicFile.h"

#include "ZRK_Error.h"
#include "ZRK_Fd.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

bool WriteAll(int fd, const uint8_t* data, size_t size)
{
    while (size) {
        ssize_t done = write(fd, data, size);
        if (done < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += done;
        size -= static_cast<size_t>(done);
    }
    return true;
}

// The folder of path, for the temporary file and the folder sync.
std::string FolderOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

} // namespace

int ZRK_WriteFileAtomic(const char* path, const void* data, size_t size, uint32_t mode, uint32_t* err)
{
    if (!path || !*path || (!data && size)) return ZRK_SetErr(err, ZRK_ERR_INVALID_ARG), 0;
    std::string target(path);
    std::string temp = target + ".tmpXXXXXX";
    ZRK_Fd fd(mkostemp(temp.data(), O_CLOEXEC));
    if (!fd.IsOpen()) return ZRK_SetErr(err, ZRK_ErrorFromErrno()), 0;
    bool ok = fchmod(fd.Get(), static_cast<mode_t>(mode)) == 0 &&
              WriteAll(fd.Get(), static_cast<const uint8_t*>(data), size) && fsync(fd.Get()) == 0;
    int saved = errno;
    if (!fd.Close() && ok) {
        ok = false;
        saved = errno;
    }
    if (ok && rename(temp.c_str(), target.c_str()) != 0) {
        ok = false;
        saved = errno;
    }
    if (!ok) {
        unlink(temp.c_str());
        return ZRK_SetErr(err, ZRK_ErrorFromErrno(saved)), 0;
    }
    // The rename is durable only once the folder itself is on disk.
    ZRK_SyncFolder(FolderOf(target).c_str());
    return 1;
}

int ZRK_SyncFolder(const char* folder)
{
    ZRK_Fd dir(open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return dir.IsOpen() && fsync(dir.Get()) == 0 ? 1 : 0;
}

int ZRK_ReadWholeFile(const char* path, uint64_t maxSize, std::vector<uint8_t>& out, uint32_t* err)
{
    if (!path || !*path) return ZRK_SetErr(err, ZRK_ERR_INVALID_ARG), 0;
    // O_NONBLOCK: a FIFO or device put in a file's place must not hang the
    // reader; it is refused below as not a regular file.
    ZRK_Fd fd(open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd.IsOpen()) return ZRK_SetErr(err, ZRK_ErrorFromErrno()), 0;
    struct stat st;
    uint32_t code = ZRK_ERR_NONE;
    if (fstat(fd.Get(), &st) != 0) {
        code = ZRK_ErrorFromErrno();
    } else if (!S_ISREG(st.st_mode)) {
        // Not damage: something else stands where the file belongs.
        code = S_ISDIR(st.st_mode) ? uint32_t(EISDIR) : ZRK_ERR_NOT_REGULAR;
    } else if (static_cast<uint64_t>(st.st_size) > maxSize) {
        code = ZRK_ERR_TOO_LARGE;
    }
    std::vector<uint8_t> data;
    if (code == ZRK_ERR_NONE) {
        data.resize(static_cast<size_t>(st.st_size));
        size_t have = 0;
        while (have < data.size()) {
            ssize_t got = read(fd.Get(), data.data() + have, data.size() - have);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                code = ZRK_ErrorFromErrno();
                break;
            }
            if (got == 0) break; // the file shrank while it was read
            have += static_cast<size_t>(got);
        }
        data.resize(have);
    }
    fd.Reset();
    if (code != ZRK_ERR_NONE) return ZRK_SetErr(err, code), 0;
    out.swap(data);
    return 1;
}
