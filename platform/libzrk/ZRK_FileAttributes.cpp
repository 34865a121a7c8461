#include "ZRK_FileAttributes.h"

#include <cstring>
#include <linux/fs.h>
#include <sys/ioctl.h>

uint32_t ZRK_GetFileAttributes(const struct stat& st, const char* path, int fd)
{
    uint32_t attributes = 0;
    if (!(st.st_mode & S_IWUSR)) attributes |= ZRK_ATTR_READONLY;
    const char* name = path ? strrchr(path, '/') : nullptr;
    name = name ? name + 1 : path;
    if (name && name[0] == '.' && strcmp(name, ".") != 0 && strcmp(name, "..") != 0) attributes |= ZRK_ATTR_HIDDEN;
    if (S_ISDIR(st.st_mode))
        attributes |= ZRK_ATTR_DIRECTORY;
    else if (S_ISREG(st.st_mode))
        attributes |= ZRK_ATTR_ARCHIVE;
    else
        attributes |= ZRK_ATTR_SYSTEM;
    if (S_ISLNK(st.st_mode)) attributes |= ZRK_ATTR_REPARSE;
    if (S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_blocks) * 512 < static_cast<uint64_t>(st.st_size))
        attributes |= ZRK_ATTR_SPARSE;
    int flags = 0;
    // Not every file system answers; a refusal just means "not compressed".
    if (fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_COMPR_FL)) attributes |= ZRK_ATTR_COMPRESSED;
    return attributes;
}
