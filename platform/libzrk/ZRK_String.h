#pragma once
// Bounded text copies into the fixed buffers of the system (260 for names,
// titles and short paths, 64 for dates and times, 4096 for full paths).
// Every write into a fixed buffer goes through one of these.
#include <cstddef>
#include <cstdint>

enum : uint32_t {
    ZRK_NAME_SIZE = 260,
    ZRK_DATE_SIZE = 64,
    ZRK_PATH_SIZE = 4096,
};

// Copies src into dst of size bytes, cutting it to size - 1 bytes when it is
// longer; dst is always NUL-terminated (nothing is written when size is 0).
// A null src gives an empty text. Returns 1 when the whole text fit, 0 when it
// was cut or size is 0. Use it for names and titles, where a cut text is
// acceptable.
int ZRK_StrnCpy(char* dst, const char* src, size_t size);

// Copies src into dst only when it fits whole with its terminator; otherwise
// dst becomes an empty text and 0 is returned. Use it for paths: a cut path
// can name another file.
int ZRK_StrCpyWhole(char* dst, const char* src, size_t size);

// The same for a fixed array member: ZRK_SetText(m_name, text).
template <size_t N> inline int ZRK_SetText(char (&field)[N], const char* src)
{
    return ZRK_StrnCpy(field, src, N);
}
template <size_t N> inline int ZRK_SetPath(char (&field)[N], const char* src)
{
    return ZRK_StrCpyWhole(field, src, N);
}

// snprintf into a fixed buffer; returns 1 when the whole text fit, 0 when it
// was cut (the buffer then holds the cut, NUL-terminated text).
int ZRK_Format(char* dst, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));

// Upper-case copies: only the bytes a to z change (names are bytes, not
// always UTF-8; other letters stay as they are). ZRK_StrCopyToUpper copies
// src into dst of size bytes like ZRK_StrnCpy; ZRK_StrToUpper works in place
// and returns text.
int ZRK_StrCopyToUpper(const char* src, char* dst, size_t size);
char* ZRK_StrToUpper(char* text);

// Token scanning from a running position *pos (a byte offset into text that
// each call advances). Each writes the next token into token (size bytes; a
// longer token is cut to fit, its rest skipped) and returns 1, or 0 with an
// empty token when text has no further token.
// ZRK_GetToken1: the next word between blanks and tabs.
int ZRK_GetToken1(const char* text, uint32_t* pos, char* token, size_t size);
// ZRK_GetToken2: the text up to the next separator character (or the end);
// empty tokens between separators count ("a;;b" gives "a", "", "b"; a
// trailing separator ends the text).
int ZRK_GetToken2(const char* text, uint32_t* pos, char* token, size_t size, char separator);
// ZRK_GetToken3: the next non-empty run of characters none of which is in
// separators ("a, b;c" with ";, " gives "a", "b", "c").
int ZRK_GetToken3(const char* text, uint32_t* pos, char* token, size_t size, const char* separators);

// Orders two sort entries of a named list by their names (byte order;
// entries without a name come first). The entry layout is the list's:
// an item pointer followed by the item's name pointer.
int zrk_compare_items(const void* a, const void* b);
