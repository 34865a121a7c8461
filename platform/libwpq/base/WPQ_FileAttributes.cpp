/*
 * Translates between attribute bits and display names through one table, searched by bit or by
 * name and walked in its order to build the joined text. A renamed entry therefore changes all
 * three functions together.
 */
#include "base/WPQ_FileAttributes.h"

#include "ZRK_String.h"

#include <cstdio>
#include <cstring>

namespace
{
struct AttributeName {
    uint32_t bit;
    const char* name;
};
// In the order of the bits; what the user reads, the stored bits unchanged.
const AttributeName kNames[] = {
    {ZRK_ATTR_READONLY, "Read-only"},    {ZRK_ATTR_HIDDEN, "Hidden"},          {ZRK_ATTR_SYSTEM, "Special File"},
    {ZRK_ATTR_DIRECTORY, "Directory"},   {ZRK_ATTR_ARCHIVE, "Regular File"},   {ZRK_ATTR_SPARSE, "Sparse"},
    {ZRK_ATTR_REPARSE, "Symbolic Link"}, {ZRK_ATTR_COMPRESSED, "Compressed"},  {ZRK_ATTR_EXECUTABLE, "Executable"},
    {ZRK_ATTR_SETID, "Set-ID"},          {ZRK_ATTR_HARDLINKED, "Hard-Linked"}, {ZRK_ATTR_IMMUTABLE, "Immutable"},
    {ZRK_ATTR_APPEND, "Append-Only"},
};
} // namespace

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
    // When no bit of the table is set, the text stays empty and the result is still 1.
    buffer[0] = '\0';
    size_t used = 0;
    for (const AttributeName& a : kNames) {
        if (!(attributes & a.bit)) continue;
        int n = snprintf(buffer + used, size - used, "%s%s", used ? ", " : "", a.name);
        // snprintf returns the length it wanted without the NUL, so a value equal to the space
        // left already means a cut text; buffer then keeps that cut text.
        if (n < 0 || static_cast<size_t>(n) >= size - used) return 0;
        used += static_cast<size_t>(n);
    }
    return 1;
}
