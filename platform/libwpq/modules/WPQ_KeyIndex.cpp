/*
 * Maps short text keys to class pointers by linear probing. Add appends the key's bytes and an
 * entry, then Place puts the hash and the entry's number into a free slot. Find follows the same
 * path from the hash and stops at an empty slot, so the table must keep one.
 */
#include "modules/WPQ_KeyIndex.h"

#include <cstring>

uint32_t WPQ_KeyIndex::Hash(std::string_view key)
{
    // FNV-1a: keys are a few bytes long, where it beats the block hashes.
    uint32_t h = 2166136261u;
    for (unsigned char c : key)
        h = (h ^ c) * 16777619u;
    return h;
}

void WPQ_KeyIndex::Add(std::string_view key, ZRK_ClsClass* value)
{
    if (Find(key)) return;
    // Growing before the table is more than half full keeps empty slots, without which the loops
    // in Find and Place might not end. With 64 slots, the 33rd key doubles it.
    if ((m_entries.size() + 1) * 2 > m_slots.size()) Grow();
    m_entries.push_back({uint32_t(m_text.size()), uint32_t(key.size()), value});
    m_text.append(key);
    Place(Hash(key), uint32_t(m_entries.size()));
}

ZRK_ClsClass* WPQ_KeyIndex::Find(std::string_view key) const
{
    if (m_slots.empty()) return nullptr;
    const uint32_t hash = Hash(key);
    const size_t mask = m_slots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = m_slots[i];
        if (!slot.entry) return nullptr;
        if (slot.hash != hash) continue;
        const Entry& e = m_entries[slot.entry - 1];
        if (e.length == key.size() && memcmp(m_text.data() + e.offset, key.data(), key.size()) == 0) return e.value;
    }
}

void WPQ_KeyIndex::Clear()
{
    m_slots.clear();
    m_entries.clear();
    m_text.clear();
}

void WPQ_KeyIndex::Grow()
{
    std::vector<Slot> old(m_slots.empty() ? 64 : m_slots.size() * 2);
    m_slots.swap(old);
    for (const Slot& slot : old)
        if (slot.entry) Place(slot.hash, slot.entry);
}

void WPQ_KeyIndex::Place(uint32_t hash, uint32_t entry)
{
    const size_t mask = m_slots.size() - 1;
    size_t i = hash & mask;
    while (m_slots[i].entry)
        i = (i + 1) & mask;
    m_slots[i] = {hash, entry};
}
