#pragma once
// The memory a field table's fields take in an object of its class, as the
// cache lines a prefetch asks for (WPQ_Prefetch.h). A list that images a
// thousand commands asks for the next command's fields while it images one;
// finding each field through its table's accessor took an indirect call a
// field, a tenth of the image. The places are found once, from one object,
// and asked for by offset. A table names members of its own class, so every
// object of the class has them at the same offsets; were one to differ, a
// prefetch would only miss.
#include "base/WPQ_FieldTable.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class WPQ_FieldLines
{
  public:
    WPQ_FieldLines(const WPQ_FieldDesc* fields, size_t count, const void* obj);

    // Starts loading every line of obj that holds a field (a text's first
    // WPQ_TEXT_AHEAD_SIZE bytes), each line once.
    void Prefetch(const void* obj) const;

  private:
    std::vector<uint32_t> m_offsets; // sorted; at most one per 16 bytes
};
