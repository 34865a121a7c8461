/*
 * Translates a Linux file's mode, name and sizes into attribute bits, and bits into display names
 * and back. The name lookups and the text builder walk one constant table, so they agree on
 * spelling, and its row order is the order of names in the text.
 */
#include "WPQ_FileAttributes.h"

#include "ZRK_String.h"

#include <cstdio>
#include <cstring>

namespace
{
struct AttributeName {
    uint32_t bit;
    const char* name;
};
const AttributeName kNames[] = {
    {WPQ_FILE_ATTRIBUTE_READONLY, "Read-only"},    {WPQ_FILE_ATTRIBUTE_HIDDEN, "Hidden"},
    {WPQ_FILE_ATTRIBUTE_SYSTEM, "System"},         {WPQ_FILE_ATTRIBUTE_DIRECTORY, "Directory"},
    {WPQ_FILE_ATTRIBUTE_ARCHIVE, "Archive"},       {WPQ_FILE_ATTRIBUTE_SPARSE, "Sparse"},
    {WPQ_FILE_ATTRIBUTE_REPARSE, "Reparse Point"}, {WPQ_FILE_ATTRIBUTE_COMPRESSED, "Compressed"},
};
} // namespace

uint32_t WPQ_GetFileAttributes(mode_t mode, const char* name, uint64_t size, uint64_t allocated, int compressed)
{
    uint32_t bits = 0;
    if (!(mode & S_IWUSR)) bits |= WPQ_FILE_ATTRIBUTE_READONLY;
    if (name && name[0] == '.') bits |= WPQ_FILE_ATTRIBUTE_HIDDEN;
    // A symbolic link is neither directory nor regular file, so it gets SYSTEM here and REPARSE
    // below: 0x404 in all when the owner may write.
    if (S_ISDIR(mode))
        bits |= WPQ_FILE_ATTRIBUTE_DIRECTORY;
    else if (S_ISREG(mode))
        bits |= WPQ_FILE_ATTRIBUTE_ARCHIVE;
    else
        bits |= WPQ_FILE_ATTRIBUTE_SYSTEM;
    if (S_ISLNK(mode)) bits |= WPQ_FILE_ATTRIBUTE_REPARSE;
    if (S_ISREG(mode) && allocated < size) bits |= WPQ_FILE_ATTRIBUTE_SPARSE;
    if (compressed) bits |= WPQ_FILE_ATTRIBUTE_COMPRESSED;
    return bits;
}

const char* WPQ_GetFileAttributeName(uint32_t bit)
{
    for (const AttributeName& a : kNames)
        if (a.bit == bit) return a.name;
    return nullptr;
}

uint32_t WPQ_GetFileAttrubute(const char* name)
{
    if (!name) return 0xFFFFFFFF;
    for (const AttributeName& a : kNames)
        if (strcmp(a.name, name) == 0) return a.bit;
    return 0xFFFFFFFF;
}

int WPQ_BuildAttributesText(uint32_t attributes, char* buffer, size_t size)
{
    if (!buffer || size == 0) return 0;
    buffer[0] = '\0';
    size_t used = 0;
    for (const AttributeName& a : kNames) {
        if (!(attributes & a.bit)) continue;
        // For 0x3 this writes 9 characters, then 8 with the separator: "Read-only, Hidden" needs
        // an 18-byte buffer.
        int n = snprintf(buffer + used, size - used, "%s%s", used ? ", " : "", a.name);
        // snprintf returns the untruncated length, so n equal to the space left already means a
        // lost character.
        if (n < 0 || static_cast<size_t>(n) >= size - used) return 0;
        used += static_cast<size_t>(n);
    }
    return 1;
}
