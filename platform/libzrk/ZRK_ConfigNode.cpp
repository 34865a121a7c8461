#include "ZRK_ConfigNode.h"

#include "ZRK_ConfigIndex.h"
#include "ZRK_ConfigObj.h"
#include "ZRK_Field.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <new>
#include <vector>

namespace
{

using IndexRecord = ZRK_ConfigIndex::Record;

// A number of the image as the decimal text a field of that kind holds; only
// a number's record comes here.
ZRK_ConfigNode::Text NumberDigits(const IndexRecord& rec, ZRK_ConfigNode::NumberText* scratch)
{
    char* first = scratch->digits;
    char* last = first + sizeof scratch->digits;
    std::to_chars_result res{};
    switch (static_cast<ZRK_FieldKind>(rec.kind)) {
    case ZRK_FIELD_INT: res = std::to_chars(first, last, static_cast<int32_t>(rec.bits)); break;
    case ZRK_FIELD_U32: res = std::to_chars(first, last, static_cast<uint32_t>(rec.bits)); break;
    case ZRK_FIELD_U64: res = std::to_chars(first, last, rec.bits); break;
    case ZRK_FIELD_DOUBLE: {
        double d;
        memcpy(&d, &rec.bits, sizeof d);
        res = std::to_chars(first, last, d);
        break;
    }
    default: return {nullptr, 0};
    }
    return {first, static_cast<uint32_t>(res.ptr - first)};
}

bool RecordIsNumber(const IndexRecord& rec)
{
    return rec.kind != ZRK_FIELD_TEXT && rec.kind != ZRK_FIELD_OBJECT;
}

// The kind whose decimal text reads back as the same value of T: a record of
// that kind is read from its bits, any other through its text.
template <class T> constexpr ZRK_FieldKind kSameKind = ZRK_FIELD_TEXT;
template <> constexpr ZRK_FieldKind kSameKind<int> = ZRK_FIELD_INT;
template <> constexpr ZRK_FieldKind kSameKind<uint32_t> = ZRK_FIELD_U32;
template <> constexpr ZRK_FieldKind kSameKind<uint64_t> = ZRK_FIELD_U64;

int ParseNumberText(const char* text, uint32_t length, int* value)
{
    return ZRK_Field::ParseInt(text, length, value);
}
int ParseNumberText(const char* text, uint32_t length, uint32_t* value)
{
    return ZRK_Field::ParseU32(text, length, value);
}
int ParseNumberText(const char* text, uint32_t length, uint64_t* value)
{
    return ZRK_Field::ParseU64(text, length, value);
}

// The names a walk looks for. A name is tried first against the one after
// the last matched, as writers put a record's fields in their reader's
// order; the names are compared byte by byte where they are, not measured
// first: most differ in their first byte, and a walk asks for few.
class NameMatcher
{
  public:
    NameMatcher(const char* const* names, size_t count) : m_names(names), m_count(count) {}
    // The index of the name, or the count when it is none of them.
    size_t Match(const ZRK_ConfigNode::Text& name)
    {
        size_t i = m_next;
        for (size_t tried = 0; tried < m_count; ++tried, i = i + 1 == m_count ? 0 : i + 1) {
            if (!Same(m_names[i], name)) continue;
            m_next = i + 1 == m_count ? 0 : i + 1;
            return i;
        }
        return m_count;
    }

  private:
    // The whole name, no more and no less; an asked name ends at its NUL.
    // A name of the image holds no NUL (the parse refuses one), so strncmp
    // stops at the asked name's end or after the image's bytes, and an
    // asked name that matched that far is at least as long.
    static bool Same(const char* asked, const ZRK_ConfigNode::Text& name)
    {
        if (name.length == 0) return asked[0] == '\0';
        if (asked[0] != name.data[0]) return false;
        return strncmp(asked, name.data, name.length) == 0 && asked[name.length] == '\0';
    }

    const char* const* m_names;
    size_t m_count;
    size_t m_next = 0;
};

// One node of an index made into a field (an object without its children).
ZRK_Field* NewNodeField(const IndexRecord& rec)
{
    ZRK_Field* field =
        rec.kind == ZRK_FIELD_OBJECT ? new (std::nothrow) ZRK_ConfigObj(nullptr) : new (std::nothrow) ZRK_Field();
    return field;
}

} // namespace

bool ZRK_ConfigNode::IsObject() const
{
    if (m_field) return m_field->AsConfigObj() != nullptr;
    return m_index && m_index->At(m_record).kind == ZRK_FIELD_OBJECT;
}

ZRK_ConfigNode::Text ZRK_ConfigNode::GetName() const
{
    if (m_field) return {m_field->GetName(), m_field->GetName() ? m_field->GetNameSize() - 2 : 0};
    if (!m_index) return {nullptr, 0};
    const IndexRecord& rec = m_index->At(m_record);
    return {m_index->Name(rec), rec.nameLength};
}

bool ZRK_ConfigNode::HasName(const char* name) const
{
    return name && HasName(name, static_cast<uint32_t>(strlen(name)));
}

bool ZRK_ConfigNode::HasName(const char* name, uint32_t length) const
{
    Text own = GetName();
    return own.data && own.length == length && memcmp(own.data, name, length) == 0;
}

ZRK_ConfigNode::Text ZRK_ConfigNode::GetValue(NumberText* scratch) const
{
    Text text{nullptr, 0};
    if (m_field) {
        text = {m_field->GetValue(), m_field->GetValueLength()};
    } else if (m_index) {
        const IndexRecord& rec = m_index->At(m_record);
        text = RecordIsNumber(rec) ? NumberDigits(rec, scratch) : Text{m_index->Value(rec), rec.value.length};
    }
    if (!text.data) text = {"", 0};
    return text;
}

bool ZRK_ConfigNode::GetBits(uint32_t kind, uint64_t* bits) const
{
    if (!m_index) return false;
    const IndexRecord& rec = m_index->At(m_record);
    if (rec.kind != kind || !RecordIsNumber(rec)) return false;
    *bits = rec.bits;
    return true;
}

uint32_t ZRK_ConfigNode::ChildCount() const
{
    if (m_field) {
        const ZRK_ConfigObj* object = m_field->AsConfigObj();
        return object ? object->GetFieldList()->Count() : 0;
    }
    return IsObject() ? m_index->At(m_record).childCount : 0;
}

ZRK_ConfigNode ZRK_ConfigNode::FirstChild() const
{
    if (m_field) {
        const ZRK_ConfigObj* object = m_field->AsConfigObj();
        return object && object->GetFieldList()->GetHead() ? ZRK_ConfigNode(object->GetFieldList()->GetHead())
                                                           : ZRK_ConfigNode();
    }
    if (!m_index || m_index->At(m_record).childCount == 0) return {};
    return {m_index, m_record + 1};
}

ZRK_ConfigNode ZRK_ConfigNode::Next() const
{
    if (m_field) return m_field->GetNext() ? ZRK_ConfigNode(m_field->GetNext()) : ZRK_ConfigNode();
    if (!m_index) return {};
    uint32_t next = m_index->At(m_record).next;
    return next == ZRK_ConfigIndex::kNone ? ZRK_ConfigNode() : ZRK_ConfigNode(m_index, next);
}

ZRK_ConfigNode ZRK_ConfigNode::Find(const char* name) const
{
    if (!name) return {};
    if (m_index) {
        const uint32_t length = static_cast<uint32_t>(strlen(name));
        // The walk every lookup of a record makes: along the siblings' links,
        // the lengths first.
        if (m_index->At(m_record).childCount == 0) return {};
        for (uint32_t at = m_record + 1; at != ZRK_ConfigIndex::kNone; at = m_index->At(at).next) {
            const IndexRecord& rec = m_index->At(at);
            const char* own = m_index->Name(rec);
            if (own && rec.nameLength == length && (length == 0 || own[0] == name[0]) && memcmp(own, name, length) == 0)
                return {m_index, at};
        }
        return {};
    }
    const ZRK_ConfigObj* object = m_field ? m_field->AsConfigObj() : nullptr;
    if (!object) return {};
    // The objects' own walk, as ZRK_ConfigObj's lookups make it.
    for (const ZRK_Field* child = object->GetFieldList()->GetHead(); child; child = child->GetNext())
        if (child->HasName(name)) return ZRK_ConfigNode(child);
    return {};
}

ZRK_ConfigNode ZRK_ConfigNode::GetConfigObj(const char* name) const
{
    return Find(name).AsObject();
}

void ZRK_ConfigNode::FindEach(const char* const* names, size_t count, ZRK_ConfigNode* found) const
{
    for (size_t i = 0; i < count; ++i)
        found[i] = {};
    NameMatcher matcher(names, count);
    size_t missing = count;
    auto take = [&](const Text& name, ZRK_ConfigNode child) {
        const size_t i = matcher.Match(name);
        if (i == count || found[i]) return;
        found[i] = child;
        --missing;
    };
    if (m_index) {
        if (m_index->At(m_record).childCount == 0) return;
        for (uint32_t at = m_record + 1; missing && at != ZRK_ConfigIndex::kNone; at = m_index->At(at).next) {
            const IndexRecord& rec = m_index->At(at);
            if (rec.name != ZRK_ConfigIndex::kNone)
                take({m_index->Name(rec), rec.nameLength}, ZRK_ConfigNode(m_index, at));
        }
        return;
    }
    for (ZRK_ConfigNode child = FirstChild(); missing && child; child = child.Next()) {
        const Text name = child.GetName();
        if (name.data) take(name, child);
    }
}

void ZRK_ConfigNode::PrefetchSubtree() const
{
    if (!m_index) return;
    // A subtree's records lie together, up to its next sibling's; a subtree
    // that is the last child is asked for up to a bound.
    constexpr uint32_t kMostAhead = 512;
    constexpr size_t kCacheLine = 64;
    const uint32_t next = m_index->At(m_record).next;
    const uint32_t end = std::min(next != ZRK_ConfigIndex::kNone ? next : m_index->Count(), m_record + kMostAhead);
    const char* at = reinterpret_cast<const char*>(&m_index->At(m_record));
    const char* stop = reinterpret_cast<const char*>(&m_index->At(end - 1)) + sizeof(IndexRecord);
    for (; at < stop; at += kCacheLine)
        __builtin_prefetch(at);
}

template <class T> int ZRK_ConfigNode::ReadNumber(T* value) const
{
    if (!*this || !value) return 0;
    uint64_t bits = 0;
    if (GetBits(kSameKind<T>, &bits)) {
        *value = static_cast<T>(bits);
        return 1;
    }
    NumberText scratch;
    Text text = GetValue(&scratch);
    return ParseNumberText(text.data, text.length, value);
}

int ZRK_ConfigNode::GetField(const char* name, int* value) const
{
    return Find(name).ReadNumber(value);
}

int ZRK_ConfigNode::GetField(const char* name, uint32_t* value) const
{
    return Find(name).ReadNumber(value);
}

int ZRK_ConfigNode::GetField(const char* name, uint64_t* value) const
{
    return Find(name).ReadNumber(value);
}

int ZRK_ConfigNode::GetNumber(int* value) const
{
    return ReadNumber(value);
}

int ZRK_ConfigNode::GetNumber(uint32_t* value) const
{
    return ReadNumber(value);
}

int ZRK_ConfigNode::GetNumber(uint64_t* value) const
{
    return ReadNumber(value);
}

int ZRK_ConfigNode::GetTextField(const char* name, char* buffer, uint32_t size) const
{
    if (!buffer || size == 0) return 0;
    ZRK_ConfigNode found = Find(name);
    if (!found) return 0;
    NumberText scratch;
    Text text = found.GetValue(&scratch);
    // A NUL inside would end the text early: as much a cut as a long one.
    if (text.length >= size || memchr(text.data, '\0', text.length)) {
        buffer[0] = '\0';
        return 0;
    }
    memcpy(buffer, text.data, text.length);
    buffer[text.length] = '\0';
    return 1;
}

int ZRK_ConfigNode::GetFieldData(const char* name, const char** data, uint32_t* length, NumberText* scratch) const
{
    ZRK_ConfigNode found = Find(name);
    if (!found || !data || !length) return 0;
    Text text = found.GetValue(scratch);
    *data = text.data;
    *length = text.length;
    return 1;
}

int ZRK_ConfigNode::CopyTo(ZRK_ConfigObj* target) const
{
    if (!target || !IsObject()) return 0;
    if (m_field) return target->CopyFrom(m_field->AsConfigObj());
    // The subtree's records follow the node in tree order: each is appended
    // to the innermost object that still has children to come.
    const IndexRecord& top = m_index->At(m_record);
    ZRK_ConfigObj tree(nullptr);
    const char* topValue = m_index->Value(top);
    if (topValue && !tree.StoreValue(topValue, top.value.length, ZRK_FIELD_OBJECT)) return 0;
    struct Level {
        ZRK_ConfigObj* object;
        uint32_t remaining;
    };
    std::vector<Level> open;
    if (top.childCount) open.push_back({&tree, top.childCount});
    uint32_t at = m_record;
    while (!open.empty()) {
        if (open.back().remaining == 0) {
            open.pop_back();
            continue;
        }
        --open.back().remaining;
        const IndexRecord& rec = m_index->At(++at);
        ZRK_Field* field = NewNodeField(rec);
        if (!field) return 0;
        ZRK_ConfigObj* parent = open.back().object;
        parent->GetFieldList()->AddItemToTail(field);
        field->SetParent(parent);
        NumberText scratch;
        ZRK_ConfigNode node(m_index, at);
        Text value = node.GetValue(&scratch);
        bool hasValue = RecordIsNumber(rec) || m_index->Value(rec);
        const char* name = m_index->Name(rec);
        if ((name && !field->StoreName(name, rec.nameLength)) ||
            (hasValue && !field->StoreValue(value.data, value.length, static_cast<ZRK_FieldKind>(rec.kind))))
            return 0;
        if (rec.kind == ZRK_FIELD_OBJECT && rec.childCount) open.push_back({field->AsConfigObj(), rec.childCount});
    }
    target->TakeContents(tree);
    return 1;
}
