#pragma once
// File and path services: deleting a file, the private temporary folder and
// the one normal form of a path. Paths are bytes separated by "/"; a result
// that does not fit its buffer is refused (0 and an empty buffer), never cut.
#include <cstdint>

// Removes the file path (not a directory). 1 on success; 0 with the error in
// *err (may be null), ENOENT when there is no such file.
int ZRK_DeleteFile(const char* path, uint32_t* err);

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
