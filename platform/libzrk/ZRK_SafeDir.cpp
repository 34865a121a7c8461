#include "ZRK_SafeDir.h"

#include "ZRK_Error.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

const int kDirFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// Why an openat of a component without following links failed: a link in the
// way is its own error, so callers can tell an attack or a moved tree from a
// missing folder.
uint32_t ComponentError(int dir, const char* name, int savedErrno)
{
    struct stat st;
    if ((savedErrno == ELOOP || savedErrno == ENOTDIR) && fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISLNK(st.st_mode))
        return ZRK_ERR_UNSAFE_PATH;
    return ZRK_ErrorFromErrno(savedErrno);
}

// Length of root when it is a whole-component prefix of path, else 0.
size_t RootPrefix(const char* path, const char* root)
{
    if (!root || !root[0]) return 0;
    size_t n = strlen(root);
    while (n > 1 && root[n - 1] == '/')
        --n;
    if (strncmp(path, root, n) != 0) return 0;
    if (path[n] != '\0' && path[n] != '/' && !(n == 1 && root[0] == '/')) return 0;
    return n;
}

} // namespace

int ZRK_SafeDir::IsPlainName(const char* name)
{
    if (!name || !name[0] || strchr(name, '/')) return 0;
    return strcmp(name, ".") != 0 && strcmp(name, "..") != 0;
}

uint32_t ZRK_SafeDir::ProcessUmask()
{
    static const mode_t mask = [] {
        mode_t m = umask(0);
        umask(m);
        return m;
    }();
    return mask;
}

int ZRK_SafeDir::Walk(int dir, const char* rel, int create, uint32_t* err)
{
    char component[256];
    // Every component is checked before the first folder is made, so a
    // refused path leaves nothing behind.
    for (const char* q = rel ? rel : ""; *q;) {
        while (*q == '/')
            ++q;
        const char* end = strchr(q, '/');
        size_t len = end ? static_cast<size_t>(end - q) : strlen(q);
        if (len == 2 && q[0] == '.' && q[1] == '.') return ZRK_Fail(err, ZRK_ERR_UNSAFE_PATH);
        q += len;
    }
    ZRK_Fd current(dup(dir));
    if (!current.IsOpen()) return ZRK_Fail(err, ZRK_ErrorFromErrno());
    const char* p = rel ? rel : "";
    while (*p) {
        while (*p == '/')
            ++p;
        if (!*p) break;
        const char* end = strchr(p, '/');
        size_t len = end ? static_cast<size_t>(end - p) : strlen(p);
        if (len >= sizeof component) return ZRK_Fail(err, ZRK_ERR_PATH_TOO_LONG);
        memcpy(component, p, len);
        component[len] = '\0';
        p += len;
        if (strcmp(component, ".") == 0) continue;
        if (!IsPlainName(component)) return ZRK_Fail(err, ZRK_ERR_UNSAFE_PATH);
        if (create && mkdirat(current.Get(), component, 0777) != 0 && errno != EEXIST)
            return ZRK_Fail(err, ZRK_ErrorFromErrno());
        ZRK_Fd next(openat(current.Get(), component, kDirFlags | O_NOFOLLOW));
        if (!next.IsOpen()) return ZRK_Fail(err, ComponentError(current.Get(), component, errno));
        current = std::move(next);
    }
    m_fd = std::move(current);
    return 1;
}

int ZRK_SafeDir::Open(const char* path, const char* trustedRoot, uint32_t* err)
{
    if (!path || !path[0]) return ZRK_Fail(err, ZRK_ERR_INVALID_ARG);
    // A path that begins with exactly two slashes names something else than
    // a local file (a share's file walked through SMB, "//host/x"): opening
    // it would open the local "/host/x".
    if (path[0] == '/' && path[1] == '/' && path[2] != '/' && path[2] != '\0')
        return ZRK_Fail(err, ZRK_ERR_NOT_SUPPORTED);
    size_t rootLen = RootPrefix(path, trustedRoot);
    ZRK_Fd base;
    const char* rest;
    if (rootLen) {
        std::string root(path, rootLen);
        base.Reset(open(root.c_str(), kDirFlags));
        rest = path + rootLen;
    } else {
        base.Reset(open(path[0] == '/' ? "/" : ".", kDirFlags));
        rest = path;
    }
    if (!base.IsOpen()) return ZRK_Fail(err, ZRK_ErrorFromErrno());
    return Walk(base.Get(), rest, 0, err);
}

int ZRK_SafeDir::OpenBelow(const ZRK_SafeDir& base, const char* rel, int create, uint32_t* err)
{
    if (!base.m_fd.IsOpen()) return ZRK_Fail(err, ZRK_ERR_INVALID_ARG);
    return Walk(base.m_fd.Get(), rel, create, err);
}

int ZRK_SafeDir::OpenParent(const char* path, const char* trustedRoot, const char** name, uint32_t* err)
{
    if (!path || !name) return ZRK_Fail(err, ZRK_ERR_INVALID_ARG);
    const char* slash = strrchr(path, '/');
    const char* last = slash ? slash + 1 : path;
    if (!IsPlainName(last)) return ZRK_Fail(err, ZRK_ERR_UNSAFE_PATH);
    std::string dir = slash ? std::string(path, static_cast<size_t>(slash - path)) : std::string(".");
    if (dir.empty()) dir.assign(1, '/');
    if (!Open(dir.c_str(), trustedRoot, err)) return 0;
    *name = last;
    return 1;
}
