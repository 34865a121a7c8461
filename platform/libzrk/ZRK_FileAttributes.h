#pragma once
// The one table of file attribute bits that the system shows and stores.
// The low bits keep the places of the attribute word of the reports and
// configurations the design describes; the high bits are the attributes a
// Linux file has besides (docs/FILE-ATTRIBUTES.md maps every bit).
#include <cstdint>
#include <sys/stat.h>

enum : uint32_t {
    ZRK_ATTR_READONLY = 0x1,     // the owner may not write
    ZRK_ATTR_HIDDEN = 0x2,       // the name begins with "."
    ZRK_ATTR_SYSTEM = 0x4,       // neither a regular file nor a directory (a link, device, FIFO, socket)
    ZRK_ATTR_DIRECTORY = 0x10,   // a directory
    ZRK_ATTR_ARCHIVE = 0x20,     // a regular file
    ZRK_ATTR_SPARSE = 0x200,     // fewer bytes allocated than the size
    ZRK_ATTR_REPARSE = 0x400,    // a symbolic link (st from lstat)
    ZRK_ATTR_COMPRESSED = 0x800, // the file system compresses it
    // Linux attributes (no bit of the design's word holds them).
    ZRK_ATTR_EXECUTABLE = 0x01000000, // a regular file that someone may execute
    ZRK_ATTR_SETID = 0x02000000,      // a regular file that runs as its owner or group (set-user-ID, set-group-ID)
    ZRK_ATTR_HARDLINKED = 0x04000000, // a file (not a directory) with more than one name
    ZRK_ATTR_IMMUTABLE = 0x08000000,  // the file system keeps it from any change
    ZRK_ATTR_APPEND = 0x10000000,     // the file system lets it only grow (append-only)
};

// The attribute bits of a file from its status, its path or name (only the
// last component is looked at) and, when fd >= 0, the file system's flags of
// the open file (compressed, immutable, append-only).
uint32_t ZRK_GetFileAttributes(const struct stat& st, const char* path, int fd);
// The same from a statx record (the walk's), whose attributes carry the
// file system's flags where it keeps them; a link count not asked for counts
// as one name.
uint32_t ZRK_GetFileAttributesX(const struct statx& sx, const char* name);
