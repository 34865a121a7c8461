/*
 * Keeps a status text behind a lock, with Set as the one place that writes it after construction
 * and CopyTo as the one place that reads it.
 */
#include "ZRK_StatusText.h"

#include "ZRK_String.h"

#include <cstdarg>
#include <cstdio>

ZRK_StatusText::ZRK_StatusText(const char* text)
{
    Set(text);
}

ZRK_StatusText::ZRK_StatusText(const ZRK_StatusText& other)
{
    // Goes through a local copy so that the two locks are never held together; two threads
    // assigning a pair of objects to each other cannot deadlock.
    char text[kSize];
    other.CopyTo(text, sizeof text);
    Set(text);
}

ZRK_StatusText& ZRK_StatusText::operator=(const ZRK_StatusText& other)
{
    if (this != &other) {
        char text[kSize];
        other.CopyTo(text, sizeof text);
        Set(text);
    }
    return *this;
}

void ZRK_StatusText::Set(const char* text)
{
    ZRK_StdLock lock(m_lock);
    ZRK_StrnCpy(m_text, text ? text : "", sizeof m_text);
}

void ZRK_StatusText::Format(const char* format, ...)
{
    // Formatted outside the lock: the text may take arguments that are slow
    // to turn into text, and readers must not wait for them.
    char text[kSize];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    Set(text);
}

const char* ZRK_StatusText::Get() const
{
    thread_local char copies[8][kSize];
    thread_local unsigned next = 0;
    // The counter may wrap freely, since its range is a multiple of 8.
    char* copy = copies[next++ % 8];
    CopyTo(copy, kSize);
    return copy;
}

int ZRK_StatusText::CopyTo(char* buffer, size_t size) const
{
    ZRK_StdLock lock(m_lock);
    return ZRK_StrnCpy(buffer, m_text, size);
}
