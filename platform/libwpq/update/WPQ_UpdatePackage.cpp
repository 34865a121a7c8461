/*
 * Names the folder that holds update packages and deletes a single file from it. Remove splits the
 * given path as text, proves with realpath that its parent is that folder, then checks and unlinks
 * the last component through one open directory descriptor. Both steps therefore act on the same
 * directory even if part of the path is replaced in between.
 */
#include "update/WPQ_UpdatePackage.h"

#include "ZRK_Error.h"
#include "ZRK_Fd.h"
#include "ZRK_String.h"
#include "base/WPQ_Paths.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

int WPQ_UpdatePackage::GetFolder(char* buffer, size_t size)
{
    char data[PATH_MAX];
    if (!WPQ_Paths::GetDataDir(data, sizeof data)) return 0;
    return ZRK_Format(buffer, size, "%s/updates", data);
}

int WPQ_UpdatePackage::Remove(const char* path, uint32_t* err)
{
    if (!path || !*path) return ZRK_Fail(err, ZRK_ERR_INVALID_ARG);
    char folder[PATH_MAX];
    if (!GetFolder(folder, sizeof folder)) return ZRK_Fail(err, ZRK_ERR_PATH_TOO_LONG);
    std::string given(path);
    size_t slash = given.rfind('/');
    std::string name = slash == std::string::npos ? given : given.substr(slash + 1);
    // A bare "a.pkg" has the parent "." and "/a.pkg" the parent "/"; a trailing slash leaves the
    // name empty, which the next check refuses.
    std::string parent = slash == std::string::npos ? "." : slash == 0 ? "/" : given.substr(0, slash);
    if (name.empty() || name == "." || name == "..") return ZRK_Fail(err, ZRK_ERR_UNSAFE_PATH);
    // The folder named must be the update folder itself, whatever way the
    // path spells it.
    char resolved[PATH_MAX], ours[PATH_MAX];
    if (!realpath(parent.c_str(), resolved) || !realpath(folder, ours) || strcmp(resolved, ours) != 0)
        return ZRK_Fail(err, ZRK_ERR_UNSAFE_PATH);
    ZRK_Fd dir(open(ours, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW));
    if (!dir.IsOpen()) return ZRK_Fail(err, ZRK_ErrorFromErrno());
    struct stat st;
    // The entry itself is examined, not what it points to, so a link is seen as a link and refused
    // below.
    if (fstatat(dir.Get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return ZRK_Fail(err, ZRK_ErrorFromErrno());
    if (S_ISLNK(st.st_mode)) return ZRK_Fail(err, ZRK_ERR_IS_SYMLINK);
    if (!S_ISREG(st.st_mode)) return ZRK_Fail(err, ZRK_ERR_NOT_REGULAR);
    if (unlinkat(dir.Get(), name.c_str(), 0) != 0) return ZRK_Fail(err, ZRK_ErrorFromErrno());
    return 1;
}
