/*
 * Keeps heap copies of texts in a list of plain pointers and adds up their lengths. Both add calls
 * make the copy first and hand it to Append, which frees it if the list cannot take it. FreeTexts
 * releases the texts before the items, since clearing first would lose the pointers.
 */
#include "base/ZRK_StringList.h"

#include "ZRK_Heap.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

ZRK_StringList::ZRK_StringList(const ZRK_StringList& other) : ZRK_List<char*>()
{
    *this = other;
}

ZRK_StringList& ZRK_StringList::operator=(const ZRK_StringList& other)
{
    if (this == &other) return *this;
    ClearAll();
    // A text that cannot be added sets this to 0 while copying goes on, so a list marked invalid
    // may lack some of the texts.
    m_valid = 1;
    for (Item* item = other.GetHead(); item; item = item->GetNext())
        if (!AddString(item->GetValue())) m_valid = 0;
    return *this;
}

ZRK_StringList::~ZRK_StringList()
{
    FreeTexts();
}

void ZRK_StringList::FreeTexts()
{
    for (Item* item = GetHead(); item; item = item->GetNext())
        ZRK_HeapFree(item->GetValue());
    Clear();
    m_dataLength = 0;
}

int ZRK_StringList::ClearAll()
{
    FreeTexts();
    return 1;
}

int ZRK_StringList::Append(char* text, uint32_t length)
{
    if (!AddItemToTail(text)) {
        ZRK_HeapFree(text);
        return 0;
    }
    m_dataLength += length;
    return 1;
}

int ZRK_StringList::AddString(const char* text)
{
    char* copy = ZRK_HeapStrDup(text ? text : "");
    if (!copy) return 0;
    return Append(copy, static_cast<uint32_t>(strlen(copy)));
}

int ZRK_StringList::AddStringEx(const char* format, ...)
{
    if (!format) return 0;
    va_list args;
    va_start(args, format);
    va_list copy;
    // vsnprintf uses up its argument list, so the measuring pass gets a copy and args stays fresh
    // for the writing pass.
    va_copy(copy, args);
    int n = vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    char* text = n < 0 ? nullptr : static_cast<char*>(ZRK_HeapAlloc(static_cast<size_t>(n) + 1));
    if (text) vsnprintf(text, static_cast<size_t>(n) + 1, format, args);
    va_end(args);
    if (!text) return 0;
    return Append(text, static_cast<uint32_t>(n));
}
