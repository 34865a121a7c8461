#include "base/WPQ_FieldLines.h"

#include "base/WPQ_Prefetch.h"

#include <algorithm>

namespace
{
// An object's alignment (operator new's): two offsets in one piece of this
// size lie in the same line of every object.
constexpr uint32_t kPiece = 16;
} // namespace

WPQ_FieldLines::WPQ_FieldLines(const WPQ_FieldDesc* fields, size_t count, const void* obj)
{
    const char* base = static_cast<const char*>(obj);
    for (size_t i = 0; i < count; ++i) {
        const char* field = static_cast<const char*>(fields[i].addr(const_cast<void*>(obj)));
        const uint32_t at = static_cast<uint32_t>(field - base);
        m_offsets.push_back(at / kPiece * kPiece);
        if (fields[i].kind == WPQ_FIELD_TEXT) m_offsets.push_back((at + WPQ_TEXT_AHEAD_SIZE - 1) / kPiece * kPiece);
    }
    std::sort(m_offsets.begin(), m_offsets.end());
    m_offsets.erase(std::unique(m_offsets.begin(), m_offsets.end()), m_offsets.end());
}

void WPQ_FieldLines::Prefetch(const void* obj) const
{
    const char* base = static_cast<const char*>(obj);
    uintptr_t asked = 0; // the last line asked for
    for (uint32_t at : m_offsets) {
        const uintptr_t line = reinterpret_cast<uintptr_t>(base + at) & ~uintptr_t(WPQ_CACHE_LINE_SIZE - 1);
        if (line == asked) continue;
        __builtin_prefetch(base + at);
        asked = line;
    }
}
