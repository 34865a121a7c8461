#include "ZRK_FileSys.h"

#include "ZRK_Error.h"
#include "ZRK_String.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

int ZRK_DeleteFile(const char* path, uint32_t* err)
{
    if (!path || !*path) {
        if (err) *err = ZRK_ERR_INVALID_ARG;
        return 0;
    }
    if (unlink(path) != 0) {
        if (err) *err = ZRK_ErrorFromErrno();
        return 0;
    }
    return 1;
}

namespace
{

// The private folder must be ours alone: a real directory (not a link), owned
// by us, with no access for group or others.
bool IsPrivateFolder(const char* path)
{
    struct stat st;
    if (lstat(path, &st) != 0) return false;
    if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid()) {
        errno = EACCES;
        return false;
    }
    if ((st.st_mode & 077) != 0 && chmod(path, 0700) != 0) return false;
    return true;
}

} // namespace

int ZRK_GetTempDir(char* buffer, uint32_t size, int create)
{
    if (!buffer || size == 0) return 0;
    buffer[0] = '\0';
    const char* base = getenv("TMPDIR");
    if (!base || base[0] != '/') base = "/tmp";
    std::string folder = base;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    folder += "/vandra-" + std::to_string(geteuid());
    if (create && mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return 0;
    if (!IsPrivateFolder(folder.c_str())) return 0;
    return ZRK_StrCpyWhole(buffer, folder.c_str(), size);
}

int ZRK_NormalizePath(const char* path, char* out, uint32_t size, int absolute)
{
    if (out && size > 0) out[0] = '\0';
    if (!path || !*path || !out || size == 0) return 0;
    std::string input = path;
    if (absolute && input[0] != '/') {
        char cwd[ZRK_PATH_SIZE];
        if (!getcwd(cwd, sizeof cwd)) return 0;
        input = std::string(cwd) + "/" + input;
    }
    std::string result;
    if (input.compare(0, 2, "//") == 0 && input.compare(0, 3, "///") != 0)
        result = "//";
    else if (input[0] == '/')
        result = "/";
    const std::string::size_type prefix = result.size();
    std::string::size_type at = 0;
    while (at <= input.size()) {
        std::string::size_type end = input.find('/', at);
        if (end == std::string::npos) end = input.size();
        const std::string part = input.substr(at, end - at);
        if (!part.empty() && part != ".") {
            if (result.size() > prefix) result += '/';
            result += part;
        }
        at = end + 1;
    }
    if (result.empty()) result = ".";
    return ZRK_StrCpyWhole(out, result.c_str(), size);
}
