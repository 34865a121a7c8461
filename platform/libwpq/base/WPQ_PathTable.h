#pragma once
// A table of records by path: the index a walk keeps of its folders.
//
// Lookups take the path as it comes (a string_view into the scanner's
// buffer), without a copy; a new path is copied once. The records and their
// path texts live in chunks that go all at once (Clear, the destructor), so
// a table of a million folders is freed in a few calls, and the index is one
// array of slots (open addressing, at most half full).
//
// Records never move: a pointer to a value stays valid until Clear. No lock:
// the owner serialises every call. Not copyable.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

template <class V> class WPQ_PathTable
{
  public:
    WPQ_PathTable() = default;
    WPQ_PathTable(const WPQ_PathTable&) = delete;
    WPQ_PathTable& operator=(const WPQ_PathTable&) = delete;

    // The value of path, or null.
    V* Find(std::string_view path)
    {
        if (m_slots.empty()) return nullptr;
        const size_t hash = Hash(path);
        for (size_t i = hash & Mask();; i = (i + 1) & Mask()) {
            const Slot& slot = m_slots[i];
            if (!slot.record) return nullptr;
            if (slot.hash == hash && slot.record->path == path) return &slot.record->value;
        }
    }

    // The value of path; a new path gets a value-initialised one and *added
    // is set (it may be null). Throws std::bad_alloc as new does; the table
    // is then unchanged.
    V* FindOrAdd(std::string_view path, bool* added = nullptr)
    {
        if (added) *added = false;
        if ((m_count + 1) * 2 > m_slots.size()) Grow();
        const size_t hash = Hash(path);
        size_t i = hash & Mask();
        for (; m_slots[i].record; i = (i + 1) & Mask())
            if (m_slots[i].hash == hash && m_slots[i].record->path == path) return &m_slots[i].record->value;
        std::string_view copy = CopyText(path);
        m_records.push_back(Record{copy, V{}});
        m_slots[i] = Slot{hash, &m_records.back()};
        ++m_count;
        if (added) *added = true;
        return &m_records.back().value;
    }

    size_t Size() const { return m_count; }

    // Calls fn(path, value) for every record, in the order they were added.
    template <class Fn> void ForEach(Fn&& fn)
    {
        for (Record& record : m_records)
            fn(record.path, record.value);
    }

    // Drops every record (and every pointer to one).
    void Clear()
    {
        m_slots.clear();
        m_slots.shrink_to_fit();
        m_records.clear();
        m_texts.clear();
        m_textUsed = m_textSize = 0;
        m_count = 0;
    }

  private:
    struct Record {
        std::string_view path;
        V value;
    };
    struct Slot {
        size_t hash = 0;
        Record* record = nullptr;
    };
    enum : size_t { kTextChunk = 64 * 1024, kFirstSlots = 1024 };

    static size_t Hash(std::string_view path) { return std::hash<std::string_view>()(path); }
    size_t Mask() const { return m_slots.size() - 1; }

    void Grow()
    {
        std::vector<Slot> bigger(m_slots.empty() ? size_t(kFirstSlots) : m_slots.size() * 2);
        const size_t mask = bigger.size() - 1;
        for (const Slot& slot : m_slots) {
            if (!slot.record) continue;
            size_t i = slot.hash & mask;
            while (bigger[i].record)
                i = (i + 1) & mask;
            bigger[i] = slot;
        }
        m_slots.swap(bigger);
    }

    std::string_view CopyText(std::string_view text)
    {
        if (m_textUsed + text.size() > m_textSize) {
            const size_t size = text.size() > kTextChunk ? text.size() : size_t(kTextChunk);
            m_texts.push_back(std::make_unique<char[]>(size));
            m_textUsed = 0;
            m_textSize = size;
        }
        char* at = m_texts.back().get() + m_textUsed;
        if (!text.empty()) memcpy(at, text.data(), text.size());
        m_textUsed += text.size();
        return std::string_view(at, text.size());
    }

    std::vector<Slot> m_slots;
    std::deque<Record> m_records;
    std::vector<std::unique_ptr<char[]>> m_texts;
    size_t m_textUsed = 0;
    size_t m_textSize = 0;
    size_t m_count = 0;
};
