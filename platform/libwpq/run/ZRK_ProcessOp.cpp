/*
 * Keeps the texts of one logged operation: date and time in fixed buffers inside the object, name
 * and description as heap copies made by CopyText. The copy constructor goes through assignment,
 * which uses the setters, so replacing and freeing the heap texts is handled in one place.
 */
#include "run/ZRK_ProcessOp.h"

#include "ZRK_Heap.h"
#include "ZRK_Report.h"
#include "ZRK_String.h"

#include <cstring>

namespace
{
// A heap copy of text (masked when asked), or null; reports a failed allocation.
char* CopyText(const char* text, int mask, int line)
{
    if (!text || !text[0]) return nullptr;
    size_t size = strlen(text) + 1;
    char* copy = static_cast<char*>(ZRK_HeapAlloc(size));
    if (!copy) {
        ZRK_GetReportFunction(__FILE__, line)(ZRK_LEVEL_ERROR, "Cannot alloc %lu bytes of memory",
                                              static_cast<unsigned long>(size));
        return nullptr;
    }
    for (size_t i = 0; i < size; ++i) {
        char c = text[i];
        copy[i] = (mask && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) ? 'X' : c;
    }
    return copy;
}
} // namespace

ZRK_ProcessOp::ZRK_ProcessOp(const ZRK_ProcessOp& other) : ZRK_Object(other)
{
    *this = other;
}

ZRK_ProcessOp& ZRK_ProcessOp::operator=(const ZRK_ProcessOp& other)
{
    // memcpy between overlapping buffers is undefined, so self-assignment must leave here.
    if (this == &other) return *this;
    memcpy(m_date, other.m_date, sizeof m_date);
    memcpy(m_time, other.m_time, sizeof m_time);
    // Mask 0, because a name that was masked when set is already stored masked.
    SetName(other.m_name, 0);
    SetDescription(other.m_description);
    return *this;
}

ZRK_ProcessOp::~ZRK_ProcessOp()
{
    ZRK_HeapFree(m_name);
    ZRK_HeapFree(m_description);
}

int ZRK_ProcessOp::SetDate(const char* date)
{
    // The terminator needs a byte too: 11 characters fit the 12-byte buffer, 12 are refused.
    if (date && strlen(date) >= sizeof m_date) return 0;
    return ZRK_SetText(m_date, date);
}

int ZRK_ProcessOp::SetTime(const char* time)
{
    if (time && strlen(time) >= sizeof m_time) return 0;
    return ZRK_SetText(m_time, time);
}

int ZRK_ProcessOp::SetName(const char* name, int mask)
{
    char* copy = CopyText(name, mask, __LINE__);
    // The copy is made before the old text is freed, so name may point into the current one. If
    // the allocation failed, the old name is gone as well.
    ZRK_HeapFree(m_name);
    m_name = copy;
    return copy || !name || !name[0];
}

int ZRK_ProcessOp::SetDescription(const char* text)
{
    char* copy = CopyText(text, 0, __LINE__);
    ZRK_HeapFree(m_description);
    m_description = copy;
    return copy || !text || !text[0];
}
