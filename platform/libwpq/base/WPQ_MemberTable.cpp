/*
 * Keeps a list of entries, each a field name, a kind and an untyped pointer to a member, and walks
 * it in the order of the builder calls to set defaults, write or read. The kind a builder call
 * stores later picks the cast back to the member's type. Names, members and default texts are held
 * by pointer, so they must outlive the table. Write and Read stop at the first failure, while
 * ApplyDefaults goes on to the end.
 */
#include "base/WPQ_MemberTable.h"

#include "ZRK_ConfigObj.h"
#include "ZRK_String.h"

#include <cstring>

WPQ_MemberTable& WPQ_MemberTable::U32(const char* name, uint32_t* member, uint32_t fallback)
{
    m_entries.push_back({name, KIND_U32, member, 0, fallback, nullptr});
    return *this;
}

WPQ_MemberTable& WPQ_MemberTable::Int(const char* name, int* member, int fallback)
{
    // Widening through int64_t keeps the sign in the unsigned slot: -1 is stored as
    // 0xFFFFFFFFFFFFFFFF, and ApplyDefaults casts it back to -1.
    m_entries.push_back({name, KIND_INT, member, 0, uint64_t(int64_t(fallback)), nullptr});
    return *this;
}

WPQ_MemberTable& WPQ_MemberTable::U16(const char* name, uint16_t* member, uint16_t fallback)
{
    m_entries.push_back({name, KIND_U16, member, 0, fallback, nullptr});
    return *this;
}

WPQ_MemberTable& WPQ_MemberTable::U64(const char* name, uint64_t* member, uint64_t fallback)
{
    m_entries.push_back({name, KIND_U64, member, 0, fallback, nullptr});
    return *this;
}

WPQ_MemberTable& WPQ_MemberTable::Text(const char* name, char* member, size_t size, const char* fallback)
{
    m_entries.push_back({name, KIND_TEXT, member, size, 0, fallback ? fallback : ""});
    return *this;
}

int WPQ_MemberTable::ApplyDefaults() const
{
    int ok = 1;
    for (const Entry& e : m_entries) {
        switch (e.kind) {
        case KIND_U32: *static_cast<uint32_t*>(e.member) = uint32_t(e.number); break;
        case KIND_INT: *static_cast<int*>(e.member) = int(int64_t(e.number)); break;
        case KIND_U16: *static_cast<uint16_t*>(e.member) = uint16_t(e.number); break;
        case KIND_U64: *static_cast<uint64_t*>(e.member) = e.number; break;
        case KIND_TEXT:
            // A text that does not fit only clears ok, so the members after it still get their
            // defaults.
            if (!ZRK_StrCpyWhole(static_cast<char*>(e.member), e.text, e.size)) ok = 0;
            break;
        }
    }
    return ok;
}

int WPQ_MemberTable::Write(ZRK_ConfigObj* obj) const
{
    if (!obj) return 0;
    for (const Entry& e : m_entries) {
        int ok = 0;
        switch (e.kind) {
        case KIND_U32: ok = obj->AddField(e.name, *static_cast<uint32_t*>(e.member), 0); break;
        case KIND_INT: ok = obj->AddField(e.name, *static_cast<int*>(e.member), 0); break;
        // Written as a 32-bit number because Read fetches it as one and then checks the range.
        case KIND_U16: ok = obj->AddField(e.name, static_cast<uint32_t>(*static_cast<uint16_t*>(e.member)), 0); break;
        case KIND_U64: ok = obj->AddField(e.name, *static_cast<uint64_t*>(e.member), 0); break;
        case KIND_TEXT: ok = obj->AddField(e.name, static_cast<const char*>(e.member), 0); break;
        }
        if (!ok) return 0;
    }
    return 1;
}

int WPQ_MemberTable::Read(const ZRK_ConfigObj* obj) const
{
    if (!obj) return 0;
    for (const Entry& e : m_entries) {
        ZRK_Field* field = nullptr;
        // Looking the field up first tells a missing one, which is skipped, from one that is
        // present but malformed, which fails below.
        if (!obj->GetFieldByName(e.name, &field)) continue;
        switch (e.kind) {
        case KIND_U32:
            if (!obj->GetField(e.name, static_cast<uint32_t*>(e.member))) return 0;
            break;
        case KIND_INT:
            if (!obj->GetField(e.name, static_cast<int*>(e.member))) return 0;
            break;
        case KIND_U16: {
            uint32_t v = 0;
            // Read into a wider variable so that 65536 is refused instead of wrapping to 0; the
            // member is untouched on failure.
            if (!obj->GetField(e.name, &v) || v > 0xFFFF) return 0;
            *static_cast<uint16_t*>(e.member) = static_cast<uint16_t>(v);
            break;
        }
        case KIND_U64:
            if (!obj->GetField(e.name, static_cast<uint64_t*>(e.member))) return 0;
            break;
        case KIND_TEXT: {
            const char* value = field->GetValue() ? field->GetValue() : "";
            // The copy stops at the first NUL: a value of length 5 with a NUL at index 2 would
            // lose its tail unnoticed. A null value, taken as "", passes only with length 0.
            if (field->GetValueLength() != strlen(value)) return 0; // an embedded NUL
            if (!ZRK_StrCpyWhole(static_cast<char*>(e.member), value, e.size)) return 0;
            break;
        }
        }
    }
    return 1;
}
