#pragma once
// Helpers shared by the configuration-tree tests: a sample tree with every
// kind of field, a deep comparison and image patching that keeps the checksum.
#include "ZRK_ConfigImage.h"
#include "ZRK_ConfigObj.h"

#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

namespace cfgtest
{

inline std::string AllBytes()
{
    std::string bytes;
    for (int i = 0; i < 256; ++i)
        bytes.push_back(static_cast<char>(i));
    return bytes;
}

// Every field kind, empty and missing texts, all 256 byte values, duplicates,
// a nameless child, nested objects with and without values.
inline void FillSample(ZRK_ConfigObj& root)
{
    root.AddField("Text", "hello", 0);
    root.AddField("Empty", "", 0);
    root.AddField("Missing", static_cast<const char*>(nullptr), 0);
    std::string bytes = AllBytes();
    root.AddFieldData("Bytes", bytes.data(), static_cast<uint32_t>(bytes.size()), 0);
    root.AddField("IntMin", INT32_MIN, 0);
    root.AddField("IntNeg", -42, 0);
    root.AddField("U32Max", UINT32_MAX, 0);
    root.AddField("U64Max", UINT64_MAX, 0);
    root.AddField("Double", 0.1, 0);
    root.AddField("DoubleBig", -1.5e300, 0);
    root.AddField("Dup", "first", 0);
    root.AddField("Dup", "second", 0);
    root.AddField(new ZRK_Field()); // a child without a name
    ZRK_ConfigObj* child = root.AddConfigObj("Child");
    child->SetValue("object value");
    child->AddField("Inner", 7u, 0);
    ZRK_ConfigObj* grand = child->AddConfigObj("");
    grand->AddField("Deep", "x", 0);
    root.AddConfigObj("EmptyChild");
}

// "" when a and b hold the same names, values, kinds and children in the
// same order; else where they first differ.
inline std::string Diff(const ZRK_Field& a, const ZRK_Field& b, const std::string& path = "/")
{
    auto text = [](const char* p, uint32_t n) { return p ? std::string(p, n) : std::string("<null>"); };
    if (text(a.GetName(), a.GetName() ? a.GetNameSize() - 2 : 0) !=
        text(b.GetName(), b.GetName() ? b.GetNameSize() - 2 : 0))
        return path + ": name";
    if (a.GetKind() != b.GetKind()) return path + ": kind";
    if (text(a.GetValue(), a.GetValueLength()) != text(b.GetValue(), b.GetValueLength())) return path + ": value";
    const ZRK_ConfigObj* ao = a.AsConfigObj();
    const ZRK_ConfigObj* bo = b.AsConfigObj();
    if (!ao || !bo) return (ao || bo) ? path + ": object" : "";
    if (ao->GetFieldCount() != bo->GetFieldCount()) return path + ": count";
    const ZRK_Field* x = ao->GetFieldList()->GetHead();
    const ZRK_Field* y = bo->GetFieldList()->GetHead();
    for (int i = 0; x && y; x = x->GetNext(), y = y->GetNext(), ++i) {
        std::string d = Diff(*x, *y, path + std::to_string(i) + "/");
        if (!d.empty()) return d;
        if (x->GetParent() != ao || y->GetParent() != bo) return path + std::to_string(i) + ": parent";
    }
    return "";
}

// Diff of the children and values only: a loaded object keeps its own name.
inline std::string DiffContents(const ZRK_ConfigObj& a, const ZRK_ConfigObj& b)
{
    ZRK_ConfigObj x(a);
    ZRK_ConfigObj y(b);
    x.SetName("");
    y.SetName("");
    return Diff(x, y);
}

inline void FixChecksum(std::vector<uint8_t>& image)
{
    if (image.size() < ZRK_ConfigImage::kHeaderSize) return;
    uint32_t crc = static_cast<uint32_t>(
        crc32_z(0, image.data() + ZRK_ConfigImage::kHeaderSize, image.size() - ZRK_ConfigImage::kHeaderSize));
    for (int i = 0; i < 4; ++i)
        image[20 + i] = static_cast<uint8_t>(crc >> (8 * i));
}

inline std::vector<uint8_t> ImageOf(const ZRK_ConfigObj& root, const ZRK_ConfigLimits& limits = ZRK_ConfigLimits(),
                                    uint16_t version = ZRK_ConfigImage::kVersion)
{
    std::vector<uint8_t> image;
    uint32_t err = 0;
    ZRK_ConfigImage::Write(root, image, limits, &err, version);
    return image;
}

// Both versions of the image, for tests that hold for each.
constexpr uint16_t kImageVersions[] = {ZRK_ConfigImage::kVersion, ZRK_ConfigImage::kCompactVersion};

// A chain of objects below root whose deepest node (a field) lies at depth
// (root = 0); depth >= 1.
inline void MakeChain(ZRK_ConfigObj& root, uint32_t depth)
{
    ZRK_ConfigObj* at = &root;
    for (uint32_t i = 1; i < depth; ++i)
        at = at->AddConfigObj("L");
    at->AddField("Leaf", 1, 0);
}

} // namespace cfgtest
