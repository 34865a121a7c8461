#pragma once
// The name tables of a classification module (lower-case extension or file
// name -> class): an open-addressing table with the keys' text side by side,
// built once when the module is loaded and then looked up once per file of a
// run. A node-based map costs a pointer chase and a division per lookup; here
// a lookup is one hash of the few bytes of the key and, mostly, one slot.
//
// The first value added for a key wins. Values are not owned.
// Threads: Add and Clear need the only access; Find may run on many threads
// at once when nothing adds.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class ZRK_ClsClass;

class WPQ_KeyIndex
{
  public:
    // Adds key -> value unless the key is there already. Throws std::bad_alloc.
    void Add(std::string_view key, ZRK_ClsClass* value);
    // The value of key, or null.
    ZRK_ClsClass* Find(std::string_view key) const;
    void Clear();

  private:
    struct Slot {
        uint32_t hash = 0;
        uint32_t entry = 0; // index into m_entries plus one; 0: empty
    };
    struct Entry {
        uint32_t offset, length; // the key's text in m_text
        ZRK_ClsClass* value;
    };
    static uint32_t Hash(std::string_view key);
    void Grow();
    void Place(uint32_t hash, uint32_t entry);

    std::vector<Slot> m_slots; // a power of two in size, at most half full
    std::vector<Entry> m_entries;
    std::string m_text;
};
