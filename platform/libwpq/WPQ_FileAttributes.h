#pragma once
// The one table of file attribute bits: the system's attribute codes and how
// a Linux file maps onto them. Scanners, rules and reports all go through it.
#include <cstddef>
#include <cstdint>
#include <sys/stat.h>

enum : uint32_t {
    WPQ_FILE_ATTRIBUTE_READONLY = 0x1,   // no owner write bit
    WPQ_FILE_ATTRIBUTE_HIDDEN = 0x2,     // name begins with "."
    WPQ_FILE_ATTRIBUTE_SYSTEM = 0x4,     // neither regular file nor directory
    WPQ_FILE_ATTRIBUTE_DIRECTORY = 0x10, // directory
    WPQ_FILE_ATTRIBUTE_ARCHIVE = 0x20,   // regular file
    WPQ_FILE_ATTRIBUTE_SPARSE = 0x200,   // allocated < size
    WPQ_FILE_ATTRIBUTE_REPARSE = 0x400,  // symbolic link
    WPQ_FILE_ATTRIBUTE_COMPRESSED = 0x800,
    WPQ_FILE_ATTRIBUTE_ALL = 0xE37,
};

// The attribute bits of an entry from its lstat mode, name and sizes;
// compressed is the file system's compression flag (FS_COMPR_FL), which the
// caller reads only when it needs it.
uint32_t WPQ_GetFileAttributes(mode_t mode, const char* name, uint64_t size, uint64_t allocated, int compressed);

// Display name of one attribute bit ("Read-only", "Hidden", ...), or null.
const char* WPQ_GetFileAttributeName(uint32_t bit);
// The bit of an attribute name (exact display name), or 0xFFFFFFFF.
uint32_t WPQ_GetFileAttrubute(const char* name);
// The names of the bits set, joined with ", ", into buffer; 1 when it fit.
int WPQ_BuildAttributesText(uint32_t attributes, char* buffer, size_t size);
