#pragma once
// A list of texts with their running total length, for building replies piece
// by piece.
//
// Ownership: the list owns its texts (heap copies) and frees them with their
// items. Copies are deep. Not thread-safe.
#include "ZRK_List.h"

#include <cstdint>

class ZRK_StringList : public ZRK_List<char*>
{
  public:
    ZRK_StringList() = default;
    ZRK_StringList(const ZRK_StringList& other);
    ZRK_StringList& operator=(const ZRK_StringList& other);
    ~ZRK_StringList() override;

    // Total length of the texts added, without terminators.
    uint32_t GetDataLength() const { return m_dataLength; }

    // Appends a copy of the text (null counts as empty); 0 when no memory.
    int AddString(const char* text);
    // Appends the printf-style formatted text; 0 when it cannot be formatted.
    int AddStringEx(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Deletes every text; the data length becomes 0.
    int ClearAll();

  private:
    void FreeTexts();
    int Append(char* text, uint32_t length);

    uint32_t m_dataLength = 0;
};
