#include "ZRK_FileAttributes.h"

#include <cstring>
#include <linux/fs.h>
#include <sys/ioctl.h>

namespace
{

// The bits that the type, the permissions, the sizes, the link count and
// the name decide: the one place they are decided for both forms of status.
uint32_t FromStatus(uint32_t mode, uint64_t size, uint64_t blocks, uint64_t links, const char* path)
{
    uint32_t attributes = 0;
    if (!(mode & S_IWUSR)) attributes |= ZRK_ATTR_READONLY;
    const char* name = path ? strrchr(path, '/') : nullptr;
    name = name ? name + 1 : path;
    if (name && name[0] == '.' && strcmp(name, ".") != 0 && strcmp(name, "..") != 0) attributes |= ZRK_ATTR_HIDDEN;
    if (S_ISDIR(mode))
        attributes |= ZRK_ATTR_DIRECTORY;
    else if (S_ISREG(mode))
        attributes |= ZRK_ATTR_ARCHIVE;
    else
        attributes |= ZRK_ATTR_SYSTEM;
    if (S_ISLNK(mode)) attributes |= ZRK_ATTR_REPARSE;
    if (S_ISREG(mode)) {
        if (blocks * 512 < size) attributes |= ZRK_ATTR_SPARSE;
        if (mode & (S_IXUSR | S_IXGRP | S_IXOTH)) attributes |= ZRK_ATTR_EXECUTABLE;
        if (mode & (S_ISUID | S_ISGID)) attributes |= ZRK_ATTR_SETID;
    }
    if (!S_ISDIR(mode) && links > 1) attributes |= ZRK_ATTR_HARDLINKED;
    return attributes;
}

} // namespace

uint32_t ZRK_GetFileAttributes(const struct stat& st, const char* path, int fd)
{
    uint32_t attributes = FromStatus(st.st_mode, static_cast<uint64_t>(st.st_size), static_cast<uint64_t>(st.st_blocks),
                                     st.st_nlink, path);
    int flags = 0;
    // Not every file system answers; a refusal just means none of the flags.
    if (fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
        if (flags & FS_COMPR_FL) attributes |= ZRK_ATTR_COMPRESSED;
        if (flags & FS_IMMUTABLE_FL) attributes |= ZRK_ATTR_IMMUTABLE;
        if (flags & FS_APPEND_FL) attributes |= ZRK_ATTR_APPEND;
    }
    return attributes;
}

uint32_t ZRK_GetFileAttributesX(const struct statx& sx, const char* name)
{
    const uint64_t links = (sx.stx_mask & STATX_NLINK) ? sx.stx_nlink : 1;
    uint32_t attributes = FromStatus(sx.stx_mode, sx.stx_size, sx.stx_blocks, links, name);
    // Only the flags the file system says it keeps (its mask) are read.
    const uint64_t kept = sx.stx_attributes_mask & sx.stx_attributes;
    if (kept & STATX_ATTR_COMPRESSED) attributes |= ZRK_ATTR_COMPRESSED;
    if (kept & STATX_ATTR_IMMUTABLE) attributes |= ZRK_ATTR_IMMUTABLE;
    if (kept & STATX_ATTR_APPEND) attributes |= ZRK_ATTR_APPEND;
    return attributes;
}
