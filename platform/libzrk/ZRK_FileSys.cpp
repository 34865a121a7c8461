/*
 * Wraps POSIX file calls and does byte-wise path editing for the rest of the library. Paths
 * written to a caller's buffer go out through ZRK_StrCpyWhole as the last step, so a refused
 * result is decided in one place. The folder lookups chain: ZRK_GetUserDir asks ZRK_GetXdgUserDir,
 * which combines HomeFolder and UserDirsEntry. Nothing is cached between calls, so answers follow
 * the environment variables, the working folder, the effective user and the disk at that moment.
 */
#include "ZRK_FileSys.h"

#include "ZRK_Error.h"
#include "ZRK_String.h"
#include "ZRK_System.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

std::string ZRK_JoinPath(const char* dir, const char* name)
{
    std::string out;
    ZRK_JoinPath(&out, dir ? dir : "", name ? name : "");
    return out;
}

void ZRK_JoinPath(std::string* out, std::string_view dir, std::string_view name)
{
    out->assign(dir);
    // An empty dir also gets the separator, so "" and "x" give "/x", not a name relative to the
    // working folder.
    if (out->empty() || out->back() != '/') out->push_back('/');
    out->append(name);
}

std::string ZRK_TrimTrailingSlashes(const char* path)
{
    std::string text = path ? path : "";
    // Stopping at one character keeps the root: "///" ends as "/", while "/a//" ends as "/a".
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

int ZRK_MakeFolders(const char* path, uint32_t mode, uint32_t* err)
{
    if (!path || !*path) return ZRK_Fail(err, ZRK_ERR_INVALID_ARG);
    const std::string full = path;
    // Each prefix that ends before a "/" or at the end of the text is made in turn, parents first:
    // "/a/b" makes "/a" at pos 2 and "/a/b" at pos 4. Starting at 1 skips the empty prefix before
    // a leading "/".
    for (size_t pos = 1; pos <= full.size(); ++pos) {
        if (pos != full.size() && full[pos] != '/') continue;
        // EEXIST also comes back when something other than a folder holds the name, so it proves
        // nothing yet; the stat after the loop decides.
        if (mkdir(full.substr(0, pos).c_str(), mode) != 0 && errno != EEXIST)
            return ZRK_Fail(err, ZRK_ErrorFromErrno());
    }
    struct stat st;
    if (stat(path, &st) != 0) return ZRK_Fail(err, ZRK_ErrorFromErrno());
    return S_ISDIR(st.st_mode) ? 1 : ZRK_Fail(err, ZRK_ErrorFromErrno(ENOTDIR));
}

int ZRK_CheckOwnFolder(const char* path, uint32_t* err)
{
    struct stat st;
    if (!path || !*path) return ZRK_Fail(err, ZRK_ERR_INVALID_ARG);
    if (stat(path, &st) != 0) return ZRK_Fail(err, ZRK_ErrorFromErrno());
    if (!S_ISDIR(st.st_mode)) return ZRK_Fail(err, ZRK_ErrorFromErrno(ENOTDIR));
    // Mode 0755 passes and 0775 is refused for its group write bit. Root is accepted as owner
    // besides the effective user.
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) || (st.st_uid != geteuid() && st.st_uid != 0))
        return ZRK_Fail(err, ZRK_ErrorFromErrno(EPERM));
    return 1;
}

namespace
{

// An account without a name is shown by its number, so the message still identifies it.
std::string AccountName(uid_t uid)
{
    char name[260];
    return ZRK_GetUserNameOf(uid, name, sizeof name) ? std::string(name) : std::to_string(uid);
}

} // namespace

// Makes the same tests in the same order as ZRK_CheckOwnFolder. Change both together, or a refused
// folder could be described as accepted.
std::string ZRK_DescribeOwnFolderRefusal(const char* path)
{
    struct stat st;
    if (!path || !*path) return "no folder";
    if (stat(path, &st) != 0) return strerror(errno);
    if (!S_ISDIR(st.st_mode)) return "it is not a folder";
    if (st.st_mode & (S_IWGRP | S_IWOTH)) {
        char mode[16];
        // The mask keeps the set-ID and sticky bits, so a mode may print four digits, such as
        // 1777.
        snprintf(mode, sizeof mode, "%03o", unsigned(st.st_mode & 07777));
        return std::string("group or others may write it (mode ") + mode +
               "), so they could plant or remove files there: make it writable by its owner only (chmod go-w " + path +
               ")";
    }
    if (st.st_uid != geteuid() && st.st_uid != 0)
        return "it belongs to the account " + AccountName(st.st_uid) +
               (geteuid() == 0 ? std::string(", not to root")
                               : ", not to this account (" + AccountName(geteuid()) + ") nor to root");
    return "";
}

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
    // lstat looks at the name itself, so a symbolic link fails the folder test even when it points
    // to a folder of ours.
    if (lstat(path, &st) != 0) return false;
    if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid()) {
        errno = EACCES;
        return false;
    }
    // Reached only once the folder is known to be ours: looser rights are then tightened to 0700
    // instead of refused.
    if ((st.st_mode & 077) != 0 && chmod(path, 0700) != 0) return false;
    return true;
}

} // namespace

int ZRK_GetTempDir(char* buffer, uint32_t size, int create)
{
    if (!buffer || size == 0) return 0;
    buffer[0] = '\0';
    const char* base = getenv("TMPDIR");
    // A relative TMPDIR would make the folder depend on the working folder, so it counts as unset.
    if (!base || base[0] != '/') base = "/tmp";
    std::string folder = base;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    folder += "/vandra-" + std::to_string(geteuid());
    // A folder left by an earlier run is fine here, because IsPrivateFolder checks whatever holds
    // the name, made just now or not.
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
    // Exactly two leading slashes mark a network path and stay; three or more collapse to one.
    if (input.compare(0, 2, "//") == 0 && input.compare(0, 3, "///") != 0)
        result = "//";
    else if (input[0] == '/')
        result = "/";
    // Separators go in only once something follows the prefix, so no "/" is doubled after it:
    // "//host//share/./x/" becomes "//host/share/x".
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
        // After the last component this moves at past input.size(), which ends the loop.
        at = end + 1;
    }
    // Only a relative path made of "." components and slashes, such as "./.", gets here empty.
    if (result.empty()) result = ".";
    return ZRK_StrCpyWhole(out, result.c_str(), size);
}

int ZRK_DeleteFileEx(const char* path, uint32_t attributes, uint32_t* err)
{
    (void)attributes;
    return ZRK_DeleteFile(path, err);
}

int ZRK_IsFileExists(const char* path)
{
    struct stat st;
    // stat follows links, so a dangling link counts as missing, as does a path that cannot be
    // examined.
    return path && *path && stat(path, &st) == 0 && !S_ISDIR(st.st_mode);
}

int ZRK_IsPathExists(const char* path)
{
    struct stat st;
    return path && *path && stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

int ZRK_IsDiskRoot(const char* path)
{
    if (!path || !*path) return 0;
    char normal[ZRK_PATH_SIZE];
    if (!ZRK_NormalizePath(path, normal, sizeof normal, 1)) return 0;
    if (strcmp(normal, "/") == 0) return 1;
    std::string parent = std::string(normal) + "/..";
    struct stat self, up;
    if (stat(normal, &self) != 0 || stat(parent.c_str(), &up) != 0) return 0;
    // A mount point lies on another device than its parent. The top folder is its own parent, so
    // there both inode numbers agree. A regular file never gets this far, since "file/.." cannot
    // be read.
    return self.st_dev != up.st_dev || self.st_ino == up.st_ino;
}

int ZRK_GetDirName(const char* path, char* out, uint32_t size)
{
    if (out && size) out[0] = '\0';
    if (!path || !*path || !out || size == 0) return 0;
    std::string text = path;
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    std::string::size_type slash = text.rfind('/');
    if (slash == std::string::npos) return ZRK_StrCpyWhole(out, ".", size);
    std::string dir = text.substr(0, slash);
    // Repeated separators before the name go too: "a//b" leaves "a/" and then "a".
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    // The only slash was the leading one, as in "/c.txt", so the folder is the root.
    if (dir.empty()) dir = "/";
    return ZRK_StrCpyWhole(out, dir.c_str(), size);
}

const char* ZRK_GetFileName(const char* path)
{
    if (!path) return "";
    const char* slash = strrchr(path, '/');
    // A path that ends in "/" gives an empty name; trailing slashes are not skipped as in
    // ZRK_GetDirName.
    return slash ? slash + 1 : path;
}

const char* ZRK_GetExtension(const char* path)
{
    const char* name = ZRK_GetFileName(path);
    const char* dot = strrchr(name, '.');
    // Searching the name alone keeps dots of folders out: "a.d/file" has no extension. The empty
    // result is the text's own final NUL, so it still points into path.
    return dot && dot != name ? dot + 1 : name + strlen(name);
}

namespace
{

// The bytes a file name may not hold wherever the system keeps one.
bool IsUnsafeFileNameByte(unsigned char c)
{
    // Bytes from 0x80 up pass, so UTF-8 names stay whole. The first test also catches NUL, which
    // strchr would otherwise find as the end of its list.
    return c < 0x20 || c == 0x7F || strchr("\\/:*?\"<>|", c) != nullptr;
}

bool IsDotName(const char* name)
{
    return strcmp(name, ".") == 0 || strcmp(name, "..") == 0;
}

} // namespace

int ZRK_ValidateFileName(const char* name)
{
    if (!name || !*name || IsDotName(name)) return 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p)
        if (IsUnsafeFileNameByte(*p)) return 0;
    return 1;
}

int ZRK_NormalizeFileName(char* name, uint32_t size)
{
    // Two bytes hold the "_" and its NUL; the other replacements keep the length, so no further
    // size check is needed.
    if (!name || size < 2) return 0;
    if (!*name || IsDotName(name)) {
        strcpy(name, "_");
        return 1;
    }
    for (unsigned char* p = reinterpret_cast<unsigned char*>(name); *p; ++p)
        if (IsUnsafeFileNameByte(*p)) *p = '_';
    return 1;
}

namespace
{

std::string HomeFolder()
{
    const char* home = getenv("HOME");
    // A HOME that is not absolute is ignored in favour of the password database.
    if (home && home[0] == '/') return home;
    struct passwd pw;
    struct passwd* found = nullptr;
    char buffer[4096];
    if (getpwuid_r(getuid(), &pw, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] == '/')
        return found->pw_dir;
    return std::string();
}

// The value of key in user-dirs.dirs: a line XDG_DOCUMENTS_DIR="$HOME/Documents"
// (an absolute path or one beginning with $HOME/).
std::string UserDirsEntry(const std::string& home, const char* key)
{
    const char* configHome = getenv("XDG_CONFIG_HOME");
    std::string file = (configHome && configHome[0] == '/') ? configHome : home + "/.config";
    std::ifstream in(file + "/user-dirs.dirs");
    std::string line;
    const std::string prefix = std::string(key) + "=\"";
    while (std::getline(in, line)) {
        // The key must start the line, so comment lines and indented entries are passed over; the
        // first match decides.
        if (line.compare(0, prefix.size(), prefix) != 0) continue;
        std::string value = line.substr(prefix.size());
        std::string::size_type quote = value.find('"');
        if (quote == std::string::npos) return std::string();
        value.resize(quote);
        // substr(5) keeps the slash after $HOME: "$HOME/Documents" gives home + "/Documents".
        if (value.compare(0, 6, "$HOME/") == 0) return home + value.substr(5);
        return value[0] == '/' ? value : std::string();
    }
    return std::string();
}

} // namespace

int ZRK_GetXdgUserDir(const char* key, char* buffer, uint32_t size)
{
    if (buffer && size) buffer[0] = '\0';
    std::string home = HomeFolder();
    if (home.empty() || !key) return 0;
    std::string named = UserDirsEntry(home, key);
    // An entry whose folder no longer exists falls back to the home folder, just like a missing
    // entry.
    const std::string& folder = !named.empty() && ZRK_IsPathExists(named.c_str()) ? named : home;
    return ZRK_StrCpyWhole(buffer, folder.c_str(), size);
}

int ZRK_GetUserDir(char* buffer, uint32_t size)
{
    return ZRK_GetXdgUserDir("XDG_DOCUMENTS_DIR", buffer, size);
}

int ZRK_GetSystemDisk(char* buffer, uint32_t size)
{
    return ZRK_StrCpyWhole(buffer, "/", size);
}
