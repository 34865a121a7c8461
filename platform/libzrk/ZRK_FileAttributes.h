#pragma once
// The one table of file attribute bits that the system shows and stores.
#include <cstdint>
#include <sys/stat.h>

enum : uint32_t {
    ZRK_ATTR_READONLY = 0x1,     // the owner may not write
    ZRK_ATTR_HIDDEN = 0x2,       // the name begins with "."
    ZRK_ATTR_SYSTEM = 0x4,       // neither a regular file nor a directory
    ZRK_ATTR_DIRECTORY = 0x10,   // a directory
    ZRK_ATTR_ARCHIVE = 0x20,     // a regular file
    ZRK_ATTR_SPARSE = 0x200,     // fewer bytes allocated than the size
    ZRK_ATTR_REPARSE = 0x400,    // a symbolic link (st from lstat)
    ZRK_ATTR_COMPRESSED = 0x800, // the file system compresses it
};

// The attribute bits of a file from its status, its path or name (only the
// last component is looked at) and, when fd >= 0, the file system's flags of
// the open file (for the compression bit).
uint32_t ZRK_GetFileAttributes(const struct stat& st, const char* path, int fd);
