#include "base/WPQ_FieldTable.h"

#include "ZRK_ConfigObj.h"
#include "ZRK_ConfigTreeSink.h"
#include "ZRK_StaticTexts.h"
#include "base/WPQ_StackArray.h"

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

// Reads every attribute into a staging area first, so that a bad one leaves
// the object as it was.
struct Staged {
    bool present = false;
    uint64_t number = 0;
    std::string text;
};

// The first child of each key's name (an empty node when there is none), in
// one walk over the children.
void FirstOfEach(const WPQ_FieldDesc* fields, size_t count, ZRK_ConfigNode object, ZRK_ConfigNode* found)
{
    WPQ_StackArray<const char*> keys(count);
    WPQ_TableKeys(fields, count, keys.Data());
    object.FindEach(keys.Data(), count, found);
}

// The number a field holds for a key of that kind: straight from an image's
// bits when the kinds agree, else parsed from its text as it always was.
int ReadNumber(ZRK_ConfigNode node, WPQ_FieldKind kind, uint64_t* out)
{
    static constexpr ZRK_FieldKind kStored[] = {ZRK_FIELD_U32, ZRK_FIELD_INT, ZRK_FIELD_U64, ZRK_FIELD_TEXT};
    if (kind != WPQ_FIELD_TEXT && node.GetBits(kStored[kind], out)) {
        if (kind == WPQ_FIELD_INT) *out = static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(*out)));
        return 1;
    }
    // The parse wants a terminated text, as a field's value is; a value is
    // read up to its first NUL.
    if (const ZRK_Field* field = node.GetField())
        return ParseNumber(field->GetValue() ? field->GetValue() : "", kind, out);
    ZRK_ConfigNode::NumberText scratch;
    ZRK_ConfigNode::Text text = node.GetValue(&scratch);
    std::string terminated(text.data, text.length);
    return ParseNumber(terminated.c_str(), kind, out);
}
} // namespace

int WPQ_WriteFields(const WPQ_FieldDesc* fields, size_t count, const void* obj, ZRK_ConfigObj* object)
{
    if (!object) return 0;
    ZRK_ConfigTreeSink sink(object);
    return WPQ_WriteFields(fields, count, obj, sink);
}

int WPQ_WriteFields(const WPQ_FieldDesc* fields, size_t count, const void* obj, ZRK_ConfigSink& sink)
{
    // This library's names (its field tables' keys and the names its
    // classes write) lie in its read-only segments: an image encoder that
    // knows them by address need not compare their bytes again.
    static const bool trusted = (ZRK_StaticTexts::Trust("WPQ_WriteFields"), true);
    (void)trusted;
    for (size_t i = 0; i < count; ++i) {
        const WPQ_FieldDesc& f = fields[i];
        void* p = Addr(f, obj);
        int ok = 0;
        switch (f.kind) {
        case WPQ_FIELD_U32: ok = sink.AddField(f.key, *static_cast<uint32_t*>(p)); break;
        case WPQ_FIELD_INT: ok = sink.AddField(f.key, *static_cast<int*>(p)); break;
        case WPQ_FIELD_U64: ok = sink.AddField(f.key, *static_cast<uint64_t*>(p)); break;
        case WPQ_FIELD_TEXT: ok = sink.AddField(f.key, static_cast<const char*>(p)); break;
        }
        if (!ok) return 0;
    }
    return 1;
}

int WPQ_ReadFields(const WPQ_FieldDesc* fields, size_t count, void* obj, const ZRK_ConfigObj* object)
{
    return object && WPQ_ReadFields(fields, count, obj, ZRK_ConfigNode(object));
}

int WPQ_ReadFields(const WPQ_FieldDesc* fields, size_t count, void* obj, ZRK_ConfigNode object)
{
    if (!object) return 0;
    WPQ_StackArray<ZRK_ConfigNode> found(count);
    FirstOfEach(fields, count, object, found.Data());
    return WPQ_ReadFoundFields(fields, count, obj, found.Data());
}

void WPQ_TableKeys(const WPQ_FieldDesc* fields, size_t count, const char** keys)
{
    for (size_t i = 0; i < count; ++i)
        keys[i] = fields[i].key;
}

int WPQ_ReadFoundFields(const WPQ_FieldDesc* fields, size_t count, void* obj, const ZRK_ConfigNode* found)
{
    // Every field is checked before any is stored: a number is read once, a
    // text checked where it lies and remembered there (a number read as a
    // text field is spelled into digits that live until it is stored).
    WPQ_StackArray<uint64_t> numbers(count);
    WPQ_StackArray<ZRK_ConfigNode::Text> texts(count);
    WPQ_StackArray<ZRK_ConfigNode::NumberText> digits(count);
    for (size_t i = 0; i < count; ++i) {
        const WPQ_FieldDesc& f = fields[i];
        if (!found[i]) continue;
        if (f.kind != WPQ_FIELD_TEXT) {
            if (!ReadNumber(found[i], f.kind, &numbers[i])) return 0;
            continue;
        }
        const ZRK_ConfigNode::Text text = texts[i] = found[i].GetValue(&digits[i]);
        if (text.length >= f.size || memchr(text.data, '\0', text.length)) return 0;
    }
    for (size_t i = 0; i < count; ++i) {
        if (!found[i]) continue;
        if (fields[i].kind != WPQ_FIELD_TEXT) {
            Store(fields[i], obj, numbers[i]);
            continue;
        }
        char* to = static_cast<char*>(Addr(fields[i], obj));
        memcpy(to, texts[i].data, texts[i].length);
        to[texts[i].length] = '\0';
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
