#include "base/WPQ_FieldTable.h"

#include "ZRK_ConfigObj.h"

#include <pugixml.hpp>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
void* Addr(const WPQ_FieldDesc& f, const void* obj)
{
    return f.addr(const_cast<void*>(obj));
}

int ParseNumber(const char* text, WPQ_FieldKind kind, uint64_t* out)
{
    if (!text || !*text) return 0;
    char* end = nullptr;
    errno = 0;
    if (kind == WPQ_FIELD_INT) {
        long long v = strtoll(text, &end, 10);
        if (errno || *end || v < INT32_MIN || v > INT32_MAX) return 0;
        *out = static_cast<uint64_t>(v);
        return 1;
    }
    if (text[0] == '-') return 0;
    unsigned long long v = strtoull(text, &end, 10);
    if (errno || *end || (kind == WPQ_FIELD_U32 && v > UINT32_MAX)) return 0;
    *out = v;
    return 1;
}

void Store(const WPQ_FieldDesc& f, void* obj, uint64_t value)
{
    switch (f.kind) {
    case WPQ_FIELD_U32: *static_cast<uint32_t*>(Addr(f, obj)) = static_cast<uint32_t>(value); break;
    case WPQ_FIELD_INT: *static_cast<int*>(Addr(f, obj)) = static_cast<int>(static_cast<int64_t>(value)); break;
    case WPQ_FIELD_U64: *static_cast<uint64_t*>(Addr(f, obj)) = value; break;
    case WPQ_FIELD_TEXT: break;
    }
}

// Reads every field into a staging area first, so that a bad field leaves the object as it was.
struct Staged {
    bool present = false;
    uint64_t number = 0;
    std::string text;
};
} // namespace

int WPQ_WriteFields(const WPQ_FieldDesc* fields, size_t count, const void* obj, ZRK_ConfigObj* object)
{
    if (!object) return 0;
    for (size_t i = 0; i < count; ++i) {
        const WPQ_FieldDesc& f = fields[i];
        void* p = Addr(f, obj);
        int ok = 0;
        switch (f.kind) {
        case WPQ_FIELD_U32: ok = object->AddField(f.key, *static_cast<uint32_t*>(p), 0); break;
        case WPQ_FIELD_INT: ok = object->AddField(f.key, *static_cast<int*>(p), 0); break;
        case WPQ_FIELD_U64: ok = object->AddField(f.key, *static_cast<uint64_t*>(p), 0); break;
        case WPQ_FIELD_TEXT: ok = object->AddField(f.key, static_cast<const char*>(p), 0); break;
        }
        if (!ok) return 0;
    }
    return 1;
}

int WPQ_ReadFields(const WPQ_FieldDesc* fields, size_t count, void* obj, const ZRK_ConfigObj* object)
{
    if (!object) return 0;
    std::vector<Staged> staged(count);
    for (size_t i = 0; i < count; ++i) {
        const WPQ_FieldDesc& f = fields[i];
        const char* data = nullptr;
        uint32_t length = 0;
        if (!object->GetFieldData(f.key, &data, &length)) continue;
        staged[i].present = true;
        if (f.kind == WPQ_FIELD_TEXT) {
            if (length >= f.size || memchr(data, '\0', length)) return 0;
            staged[i].text.assign(data, length);
        } else if (!ParseNumber(std::string(data, length).c_str(), f.kind, &staged[i].number)) {
            return 0;
        }
    }
    for (size_t i = 0; i < count; ++i) {
        if (!staged[i].present) continue;
        if (fields[i].kind == WPQ_FIELD_TEXT)
            memcpy(Addr(fields[i], obj), staged[i].text.c_str(), staged[i].text.size() + 1);
        else
            Store(fields[i], obj, staged[i].number);
    }
    return 1;
}

int WPQ_ExportFields(const WPQ_FieldDesc* fields, size_t count, const void* obj, pugi::xml_node& element)
{
    for (size_t i = 0; i < count; ++i) {
        const WPQ_FieldDesc& f = fields[i];
        void* p = Addr(f, obj);
        pugi::xml_attribute a = element.append_attribute(f.key);
        if (!a) return 0;
        switch (f.kind) {
        case WPQ_FIELD_U32: a = *static_cast<uint32_t*>(p); break;
        case WPQ_FIELD_INT: a = *static_cast<int*>(p); break;
        case WPQ_FIELD_U64: a = static_cast<unsigned long long>(*static_cast<uint64_t*>(p)); break;
        case WPQ_FIELD_TEXT: a = static_cast<const char*>(p); break;
        }
    }
    return 1;
}

int WPQ_ImportFields(const WPQ_FieldDesc* fields, size_t count, void* obj, const pugi::xml_node& element)
{
    std::vector<Staged> staged(count);
    for (size_t i = 0; i < count; ++i) {
        const WPQ_FieldDesc& f = fields[i];
        pugi::xml_attribute a = element.attribute(f.key);
        if (!a) continue;
        staged[i].present = true;
        if (f.kind == WPQ_FIELD_TEXT) {
            if (strlen(a.value()) >= f.size) return 0;
            staged[i].text = a.value();
        } else if (!ParseNumber(a.value(), f.kind, &staged[i].number)) {
            return 0;
        }
    }
    for (size_t i = 0; i < count; ++i) {
        if (!staged[i].present) continue;
        if (fields[i].kind == WPQ_FIELD_TEXT)
            memcpy(Addr(fields[i], obj), staged[i].text.c_str(), staged[i].text.size() + 1);
        else
            Store(fields[i], obj, staged[i].number);
    }
    return 1;
}
