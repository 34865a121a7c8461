#pragma once
// File and path services: deleting a file, the private temporary folder and
// the one normal form of a path. Paths are bytes separated by "/"; a result
// that does not fit its buffer is refused (0 and an empty buffer), never cut.
#include <cstdint>
#include <string>
#include <string_view>

// dir + "/" + name without doubling the separator of a folder that ends in
// one ("/"); an empty dir gives "/name". The second form reuses out's buffer
// (scanners join millions of names); the first takes null as "".
std::string ZRK_JoinPath(const char* dir, const char* name);
void ZRK_JoinPath(std::string* out, std::string_view dir, std::string_view name);

// path without its trailing "/" (the root "/" stays); null gives "".
std::string ZRK_TrimTrailingSlashes(const char* path);

// mkdir -p: makes the folder path and its missing parents with mode (less
// the umask). 1 when path is a folder afterwards; 0 with err (ENOTDIR when
// something else holds the name). Links on the way are followed: callers
// that must not follow them use ZRK_SafeDir.
int ZRK_MakeFolders(const char* path, uint32_t mode, uint32_t* err);

// 1 when the folder path (links followed) can be changed by no account but
// its owner, and that owner is this process's account or root: no write
// right for group or others. 0 with err: EPERM for a folder others may
// change (what it holds could be planted or removed under its user), the
// system's code when it cannot be read, ENOTDIR when it is no folder.
int ZRK_CheckOwnFolder(const char* path, uint32_t* err);
// Why ZRK_CheckOwnFolder refuses path, in words an administrator can act on:
// "group or others may write it (mode 775), ...: make it writable by its
// owner only (chmod go-w PATH)" or "it belongs to the account NAME, not to
// this account (NAME) nor to root"; the system's reason when it cannot be
// read; "" when it is accepted.
std::string ZRK_DescribeOwnFolderRefusal(const char* path);

// Removes the file path (not a directory). 1 on success; 0 with the error in
// *err (may be null), ENOENT when there is no such file.
int ZRK_DeleteFile(const char* path, uint32_t* err);
// The same for callers that ask to clear the file's attributes first: on this
// system a read-only file is removed like any other (its folder's rights
// decide), so attributes (a mask, 0xFFFFFFFF for all) needs no work.
int ZRK_DeleteFileEx(const char* path, uint32_t attributes, uint32_t* err);

// 1 when path names an existing file that is not a directory (links are
// followed); ZRK_IsPathExists: 1 when it names an existing directory.
int ZRK_IsFileExists(const char* path);
int ZRK_IsPathExists(const char* path);
// 1 when path is the root of a mounted file system ("/" or a mount point).
int ZRK_IsDiskRoot(const char* path);

// The folder part of a path: "/a/b/c.txt" -> "/a/b", "/c.txt" -> "/",
// "c.txt" -> "."; trailing "/" of path are ignored. 0 when path is empty or
// the result does not fit.
int ZRK_GetDirName(const char* path, char* out, uint32_t size);
// The name after the last "/" of path (a pointer into path; the whole text
// when it has no "/").
const char* ZRK_GetFileName(const char* path);
// The extension of a path's file name without its dot ("a/b.tar.gz" ->
// "gz"): a pointer into path, "" when the name has none. A name that only
// begins with a dot (".profile") has none.
const char* ZRK_GetExtension(const char* path);
// 1 when name may be used as a file name everywhere the system keeps one
// (command and profile files, shares): not empty, not "." or "..", no
// control character and none of \ / : * ? " < > |.
int ZRK_ValidateFileName(const char* name);
// Makes name (a text in a buffer of size bytes) such a file name in place:
// every byte ZRK_ValidateFileName refuses becomes '_', and an empty name, "."
// or ".." becomes "_". 0 only for a null name or a buffer under 2 bytes.
int ZRK_NormalizeFileName(char* name, uint32_t size);

// The user's documents folder (XDG_DOCUMENTS_DIR of user-dirs.dirs when it
// exists), else the home folder: where file choosers start. 0 when the user
// has no home folder or it does not fit.
int ZRK_GetUserDir(char* buffer, uint32_t size);
// The folder that key (XDG_DOCUMENTS_DIR, XDG_DESKTOP_DIR, ...) names in the
// user's user-dirs.dirs when it exists, else the home folder.
int ZRK_GetXdgUserDir(const char* key, char* buffer, uint32_t size);
// The root of the system's file system ("/"), the choosers' fallback start.
int ZRK_GetSystemDisk(char* buffer, uint32_t size);

// Writes the process owner's private temporary folder into buffer: the folder
// "vandra-<uid>" under $TMPDIR (when it is an absolute path) or /tmp, mode
// 0700 and owned by the caller, so that other accounts can neither read the
// files placed there nor plant links under their names. With create != 0 the
// folder is made when missing. 0 when it is missing (create 0), belongs to
// another account, is not a directory, or does not fit.
int ZRK_GetTempDir(char* buffer, uint32_t size, int create);

// Writes the normal form of path into out: runs of "/" become one (a leading
// "//host" of a network path stays), "." components and a trailing "/" are
// dropped. ".." components are kept as they are: resolving them without the
// file system would be wrong across symbolic links. With absolute != 0 a
// relative path is first put under the current working folder. An empty
// result of a relative path is ".". 0 on a null or empty path, or when the
// result does not fit.
int ZRK_NormalizePath(const char* path, char* out, uint32_t size, int absolute);
