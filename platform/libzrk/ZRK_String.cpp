#include "ZRK_String.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

int ZRK_StrnCpy(char* dst, const char* src, size_t size)
{
    if (!dst || size == 0) return 0;
    if (!src) {
        dst[0] = '\0';
        return 1;
    }
    size_t n = strnlen(src, size);
    if (n < size) {
        memcpy(dst, src, n + 1);
        return 1;
    }
    memcpy(dst, src, size - 1);
    dst[size - 1] = '\0';
    return 0;
}

int ZRK_StrCpyWhole(char* dst, const char* src, size_t size)
{
    if (!dst || size == 0) return 0;
    if (!src) {
        dst[0] = '\0';
        return 1;
    }
    size_t n = strnlen(src, size);
    if (n >= size) {
        dst[0] = '\0';
        return 0;
    }
    memcpy(dst, src, n + 1);
    return 1;
}

int ZRK_Format(char* dst, size_t size, const char* format, ...)
{
    if (!dst || size == 0) return 0;
    va_list args;
    va_start(args, format);
    int n = vsnprintf(dst, size, format, args);
    va_end(args);
    return n >= 0 && static_cast<size_t>(n) < size ? 1 : 0;
}

int zrk_compare_items(const void* a, const void* b)
{
    // A sort entry is { item pointer, name pointer }.
    const char* nameA = static_cast<const char* const*>(a)[1];
    const char* nameB = static_cast<const char* const*>(b)[1];
    if (!nameA || !nameB) return (nameA != nullptr) - (nameB != nullptr);
    return strcmp(nameA, nameB);
}
