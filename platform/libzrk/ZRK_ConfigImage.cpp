#include "ZRK_ConfigImage.h"

#include "ZRK_ConfigImageEncoder.h"
#include "ZRK_ConfigObj.h"
#include "ZRK_Error.h"

#include <charconv>
#include <cstring>
#include <new>

namespace
{

constexpr uint32_t kNoText = ZRK_ConfigImageEncoder::kNoText;

// ---- reading --------------------------------------------------------------

class Reader
{
  public:
    Reader(const uint8_t* data, size_t size) : m_p(data), m_end(data + size) {}

    bool Has(size_t n) const { return static_cast<size_t>(m_end - m_p) >= n; }
    size_t Left() const { return static_cast<size_t>(m_end - m_p); }
    uint8_t U8() { return *m_p++; }
    uint16_t U16()
    {
        uint16_t v = static_cast<uint16_t>(m_p[0] | (m_p[1] << 8));
        m_p += 2;
        return v;
    }
    uint32_t U32()
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= static_cast<uint32_t>(m_p[i]) << (8 * i);
        m_p += 4;
        return v;
    }
    uint64_t U64()
    {
        uint64_t v = 0;
        for (int i = 0; i < 8; ++i)
            v |= static_cast<uint64_t>(m_p[i]) << (8 * i);
        m_p += 8;
        return v;
    }
    const char* Take(size_t n)
    {
        const char* at = reinterpret_cast<const char*>(m_p);
        m_p += n;
        return at;
    }

  private:
    const uint8_t* m_p;
    const uint8_t* m_end;
};

// A text as it lies in the image; data is null for "no text".
struct Span {
    const char* data;
    uint32_t length;
};

int ReadText(Reader& r, const ZRK_ConfigLimits& limits, Span* text, uint32_t* err)
{
    if (!r.Has(4)) return ZRK_SetErr(err, ZRK_ERR_TRUNCATED), 0;
    uint32_t length = r.U32();
    if (length == kNoText) {
        *text = {nullptr, 0};
        return 1;
    }
    if (length > limits.maxTextSize) return ZRK_SetErr(err, ZRK_ERR_TEXT_TOO_LONG), 0;
    if (!r.Has(length)) return ZRK_SetErr(err, ZRK_ERR_TRUNCATED), 0;
    *text = {r.Take(length), length};
    return 1;
}

} // namespace

// One record of the body, read into a new node. Kept as a class-level helper
// so it may use the fields' raw setters.
struct ZRK_ConfigImageRecord {
    static int Read(Reader& r, const ZRK_ConfigLimits& limits, ZRK_Field** node, uint32_t* childCount, uint32_t* err);
};

bool ZRK_ConfigImage::HasMagic(const uint8_t* data, size_t size)
{
    return data && size >= sizeof kMagic && memcmp(data, kMagic, sizeof kMagic) == 0;
}

int ZRK_ConfigImage::Write(const ZRK_ConfigObj& root, std::vector<uint8_t>& out, const ZRK_ConfigLimits& limits,
                           uint32_t* err)
{
    ZRK_ConfigImageEncoder encoder(out, limits);
    return encoder.Begin(err) && encoder.Write(ZRK_ConfigImageEncoder::RecordOf(root), 0, err) &&
           encoder.WriteChildren(root, 0, err) && encoder.Finish(err);
}

int ZRK_ConfigImageRecord::Read(Reader& r, const ZRK_ConfigLimits& limits, ZRK_Field** node, uint32_t* childCount,
                                uint32_t* err)
{
    if (!r.Has(1)) return ZRK_SetErr(err, ZRK_ERR_TRUNCATED), 0;
    uint8_t kind = r.U8();
    if (kind > ZRK_FIELD_OBJECT) return ZRK_SetErr(err, ZRK_ERR_BAD_FORMAT), 0;
    Span name;
    if (!ReadText(r, limits, &name, err)) return 0;
    if (name.data && memchr(name.data, 0, name.length)) return ZRK_SetErr(err, ZRK_ERR_BAD_FORMAT), 0;

    Span value{nullptr, 0};
    char number[40];
    *childCount = 0;
    switch (static_cast<ZRK_FieldKind>(kind)) {
    case ZRK_FIELD_TEXT:
        if (!ReadText(r, limits, &value, err)) return 0;
        break;
    case ZRK_FIELD_INT:
    case ZRK_FIELD_U32: {
        if (!r.Has(4)) return ZRK_SetErr(err, ZRK_ERR_TRUNCATED), 0;
        uint32_t bits = r.U32();
        auto res = kind == ZRK_FIELD_INT ? std::to_chars(number, number + sizeof number, static_cast<int32_t>(bits))
                                         : std::to_chars(number, number + sizeof number, bits);
        value = {number, static_cast<uint32_t>(res.ptr - number)};
        break;
    }
    case ZRK_FIELD_U64:
    case ZRK_FIELD_DOUBLE: {
        if (!r.Has(8)) return ZRK_SetErr(err, ZRK_ERR_TRUNCATED), 0;
        uint64_t bits = r.U64();
        std::to_chars_result res;
        if (kind == ZRK_FIELD_U64) {
            res = std::to_chars(number, number + sizeof number, bits);
        } else {
            double d;
            memcpy(&d, &bits, sizeof d);
            res = std::to_chars(number, number + sizeof number, d);
        }
        value = {number, static_cast<uint32_t>(res.ptr - number)};
        break;
    }
    case ZRK_FIELD_OBJECT:
        if (!ReadText(r, limits, &value, err)) return 0;
        if (!r.Has(4)) return ZRK_SetErr(err, ZRK_ERR_TRUNCATED), 0;
        *childCount = r.U32();
        break;
    }

    ZRK_Field* field =
        kind == ZRK_FIELD_OBJECT ? new (std::nothrow) ZRK_ConfigObj(nullptr) : new (std::nothrow) ZRK_Field();
    if (!field) return ZRK_SetErr(err, ZRK_ERR_NO_MEMORY), 0;
    bool ok = !name.data || field->StoreName(name.data, name.length);
    ok = ok && (!value.data || field->StoreValue(value.data, value.length, static_cast<ZRK_FieldKind>(kind)));
    if (!ok) {
        delete field;
        return ZRK_SetErr(err, ZRK_ERR_NO_MEMORY), 0;
    }
    *node = field;
    return 1;
}

int ZRK_ConfigImage::GetImageSize(const uint8_t* data, size_t size, const ZRK_ConfigLimits& limits, uint64_t* total,
                                  uint32_t* err)
{
    if (!data || !total) return ZRK_SetErr(err, ZRK_ERR_INVALID_ARG), 0;
    size_t magicPart = size < sizeof kMagic ? size : sizeof kMagic;
    if (memcmp(data, kMagic, magicPart) != 0) return ZRK_SetErr(err, ZRK_ERR_BAD_FORMAT), 0;
    if (size < kHeaderSize) return ZRK_SetErr(err, ZRK_ERR_TRUNCATED), 0;
    Reader header(data, kHeaderSize);
    header.Take(sizeof kMagic);
    if (header.U16() != kVersion) return ZRK_SetErr(err, ZRK_ERR_BAD_VERSION), 0;
    if (header.U16() != 0) return ZRK_SetErr(err, ZRK_ERR_BAD_FORMAT), 0;
    uint64_t body = header.U64();
    if (limits.maxImageSize < kHeaderSize || body > limits.maxImageSize - kHeaderSize) {
        return ZRK_SetErr(err, ZRK_ERR_TOO_LARGE), 0;
    }
    *total = kHeaderSize + body;
    return 1;
}

int ZRK_ConfigImage::Read(const uint8_t* data, size_t size, ZRK_ConfigObj& target, const ZRK_ConfigLimits& limits,
                          uint32_t* err)
{
    if (!data && size) return ZRK_SetErr(err, ZRK_ERR_INVALID_ARG), 0;
    if (size > limits.maxImageSize) return ZRK_SetErr(err, ZRK_ERR_TOO_LARGE), 0;
    size_t magicPart = size < sizeof kMagic ? size : sizeof kMagic;
    if (magicPart && memcmp(data, kMagic, magicPart) != 0) return ZRK_SetErr(err, ZRK_ERR_BAD_FORMAT), 0;
    if (size < kHeaderSize) return ZRK_SetErr(err, ZRK_ERR_TRUNCATED), 0;

    Reader header(data, kHeaderSize);
    header.Take(sizeof kMagic);
    if (header.U16() != kVersion) return ZRK_SetErr(err, ZRK_ERR_BAD_VERSION), 0;
    if (header.U16() != 0) return ZRK_SetErr(err, ZRK_ERR_BAD_FORMAT), 0;
    uint64_t bodyLength = header.U64();
    uint32_t nodeCount = header.U32();
    uint32_t checksum = header.U32();
    if (bodyLength > size - kHeaderSize) return ZRK_SetErr(err, ZRK_ERR_TRUNCATED), 0;
    if (bodyLength < size - kHeaderSize) return ZRK_SetErr(err, ZRK_ERR_BAD_FORMAT), 0;
    if (nodeCount == 0) return ZRK_SetErr(err, ZRK_ERR_BAD_FORMAT), 0;
    if (nodeCount > limits.maxFieldCount) return ZRK_SetErr(err, ZRK_ERR_TOO_MANY), 0;
    if (ZRK_ConfigImageEncoder::Crc(data + kHeaderSize, bodyLength) != checksum)
        return ZRK_SetErr(err, ZRK_ERR_CHECKSUM), 0;

    Reader r(data + kHeaderSize, bodyLength);
    ZRK_Field* node = nullptr;
    uint32_t children = 0;
    if (!ZRK_ConfigImageRecord::Read(r, limits, &node, &children, err)) return 0;
    ZRK_ConfigObj* root = node->AsConfigObj();
    if (!root) {
        delete node;
        return ZRK_SetErr(err, ZRK_ERR_BAD_FORMAT), 0;
    }
    ZRK_ConfigObj tree(nullptr);
    tree.TakeContents(*root);
    delete root;

    struct Level {
        ZRK_ConfigObj* object;
        uint32_t remaining;
    };
    std::vector<Level> open;
    uint32_t count = 1;
    // Children promised so far, all levels together. They must fit the
    // header's count, so a forged count is refused before any work is done.
    uint32_t promised = 0;
    auto openLevel = [&](ZRK_ConfigObj* object, uint32_t children) {
        if (children > nodeCount - 1 - promised) return ZRK_SetErr(err, ZRK_ERR_BAD_FORMAT), 0;
        promised += children;
        if (children) open.push_back({object, children});
        return 1;
    };
    if (!openLevel(&tree, children)) return 0;
    while (!open.empty()) {
        Level& level = open.back();
        if (level.remaining == 0) {
            open.pop_back();
            continue;
        }
        --level.remaining;
        ZRK_ConfigObj* parent = level.object;
        if (open.size() > limits.maxDepth) return ZRK_SetErr(err, ZRK_ERR_TOO_DEEP), 0;
        if (!ZRK_ConfigImageRecord::Read(r, limits, &node, &children, err)) return 0;
        ++count;
        parent->GetFieldList()->AddItemToTail(node);
        node->SetParent(parent);
        if (!openLevel(node->AsConfigObj(), children)) return 0;
    }
    if (count != nodeCount || r.Left() != 0) return ZRK_SetErr(err, ZRK_ERR_BAD_FORMAT), 0;
    target.TakeContents(tree);
    return 1;
}
