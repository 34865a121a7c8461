#pragma once
// Binds field names of a serialised object to members of one object at run
// time (WPQ_FieldTable describes a class statically; this one also takes
// 16-bit ports and is built per object), so
// that one table serves both directions and no field is written under one
// name and read under another.
//
// Each entry may carry the member's default (0 or "" when not given):
// ApplyDefaults sets every member to it, so that one table initialises,
// names and serialises a set of settings.
//
// Texts that do not fit their buffer are refused when read back (Read
// returns 0), never cut: a cut path names another file, a cut name another
// thing. Fields missing from the object keep the member's value.
#include <cstddef>
#include <cstdint>
#include <vector>

class ZRK_ConfigObj;

class WPQ_MemberTable
{
  public:
    WPQ_MemberTable& U32(const char* name, uint32_t* member, uint32_t fallback = 0);
    WPQ_MemberTable& Int(const char* name, int* member, int fallback = 0);
    WPQ_MemberTable& U16(const char* name, uint16_t* member, uint16_t fallback = 0);
    WPQ_MemberTable& U64(const char* name, uint64_t* member, uint64_t fallback = 0);
    WPQ_MemberTable& Text(const char* name, char* member, size_t size, const char* fallback = "");
    template <size_t N> WPQ_MemberTable& Text(const char* name, char (&member)[N], const char* fallback = "")
    {
        return Text(name, member, N, fallback);
    }

    // Sets every member to its default. 0 when a default text does not fit
    // its member (a fault of the table).
    int ApplyDefaults() const;

    // 1 when every field was added.
    int Write(ZRK_ConfigObj* obj) const;
    // 1 when every present field was read; 0 at the first text that does not
    // fit or number that is malformed (members read before it keep their
    // new values, so callers read into a scratch object).
    int Read(const ZRK_ConfigObj* obj) const;

  private:
    enum Kind { KIND_U32, KIND_INT, KIND_U16, KIND_U64, KIND_TEXT };
    struct Entry {
        const char* name;
        Kind kind;
        void* member;
        size_t size;
        uint64_t number;  // the default of a number
        const char* text; // the default of a text
    };
    std::vector<Entry> m_entries;
};
