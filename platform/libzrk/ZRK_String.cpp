/*
 * Copies, formats, compares and splits NUL-terminated byte texts within the sizes the callers
 * give. The copy functions differ in what they leave when the text is too long: a cut text or an
 * empty one. The three token functions share NextToken and differ only in their separator test and
 * in whether leading separators are skipped.
 */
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
    // The scan stops at size bytes, so a long src is not read to its end. With size 4, "abc" gives
    // n = 3 and is copied with its terminator, while "abcd" gives n = 4 and is cut to "abc".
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
    // vsnprintf returns the length the whole text would have had, so a result equal to size
    // already means that the last byte was cut.
    return n >= 0 && static_cast<size_t>(n) < size ? 1 : 0;
}

int zrk_compare_items(const void* a, const void* b)
{
    // A sort entry is { item pointer, name pointer }.
    const char* nameA = static_cast<const char* const*>(a)[1];
    const char* nameB = static_cast<const char* const*>(b)[1];
    // Gives -1 when only a lacks a name, 1 when only b does, and 0 when both do.
    if (!nameA || !nameB) return (nameA != nullptr) - (nameB != nullptr);
    return strcmp(nameA, nameB);
}

int ZRK_StrCopyToUpper(const char* src, char* dst, size_t size)
{
    int whole = ZRK_StrnCpy(dst, src, size);
    if (dst && size) ZRK_StrToUpper(dst);
    return whole;
}

char* ZRK_StrToUpper(char* text)
{
    for (char* p = text; p && *p; ++p)
        if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
    return text;
}

namespace
{

// Copies text[begin, end) into token, cut to fit.
void CopyToken(const char* text, size_t begin, size_t end, char* token, size_t size)
{
    if (!token || size == 0) return;
    size_t n = end - begin;
    if (n >= size) n = size - 1;
    memcpy(token, text + begin, n);
    token[n] = '\0';
}

// The shared walk: skip leading separators (when asked), then take the run of
// non-separators and step over the one separator that ended it.
template <typename IsSep>
int NextToken(const char* text, uint32_t* pos, char* token, size_t size, bool skipLeading, IsSep isSep)
{
    if (token && size) token[0] = '\0';
    if (!text || !pos) return 0;
    size_t length = strlen(text);
    size_t i = *pos;
    if (skipLeading)
        while (i < length && isSep(text[i]))
            ++i;
    // Also catches a position beyond the end, which is set back to the length.
    if (i >= length) {
        *pos = static_cast<uint32_t>(length);
        return 0;
    }
    size_t begin = i;
    while (i < length && !isSep(text[i]))
        ++i;
    CopyToken(text, begin, i, token, size);
    *pos = static_cast<uint32_t>(i < length ? i + 1 : length);
    return 1;
}

} // namespace

int ZRK_GetToken1(const char* text, uint32_t* pos, char* token, size_t size)
{
    return NextToken(text, pos, token, size, true, [](char c) { return c == ' ' || c == '\t'; });
}

int ZRK_GetToken2(const char* text, uint32_t* pos, char* token, size_t size, char separator)
{
    // Leading separators stay, as each one ends a token. In "a;;b" the position goes from 0 to 2,
    // 3 and 4, and the second token starts and ends at 2, so it is empty.
    return NextToken(text, pos, token, size, false, [separator](char c) { return c == separator; });
}

int ZRK_GetToken3(const char* text, uint32_t* pos, char* token, size_t size, const char* separators)
{
    // Without separators the whole rest of the text is one token.
    const char* seps = separators ? separators : "";
    return NextToken(text, pos, token, size, true, [seps](char c) { return c != '\0' && strchr(seps, c) != nullptr; });
}
