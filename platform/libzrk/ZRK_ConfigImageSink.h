#pragma once
// A sink that writes the binary image (ZRK_ConfigImage.h) of the tree its
// calls describe, without building the tree: the same bytes that
// ZRK_ConfigImage::Write gives for the tree a ZRK_ConfigTreeSink would have
// built, under the same limits and with the same error codes. Numbers are
// written by their bits, as the image carries them.
//
// A limit passed fails the sink for good: that call and every later one give
// 0, and Finish gives the error. A refused call (a null field name) writes
// nothing and leaves the sink usable, as it leaves a tree unchanged.
#include "ZRK_ConfigImage.h"
#include "ZRK_ConfigImageEncoder.h"
#include "ZRK_ConfigSink.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class ZRK_ConfigImageSink : public ZRK_ConfigSink
{
  public:
    // Starts the image of a root object named rootName (null: no name) and
    // without a value into out, which is replaced (its capacity reused), in
    // that version of the image.
    ZRK_ConfigImageSink(std::vector<uint8_t>& out, const char* rootName,
                        const ZRK_ConfigLimits& limits = ZRK_ConfigLimits(),
                        uint16_t version = ZRK_ConfigImage::kVersion);

    // A part of whole (NewPart).
    explicit ZRK_ConfigImageSink(const ZRK_ConfigImageSink& whole);

    using ZRK_ConfigSink::AddField;
    int BeginObject(const char* name) override;
    int EndObject() override;
    int AddField(const char* name, const char* text) override;
    int AddFieldData(const char* name, const char* data, uint32_t length) override;
    int AddField(const char* name, int value) override;
    int AddField(const char* name, uint32_t value) override;
    int AddField(const char* name, uint64_t value) override;
    int AddField(const char* name, double value) override;
    int AddObjectCopy(const char* name, const ZRK_ConfigObj& source) override;
    // Parts of the compact image name their records from the name table as
    // it stands, and fail on a name it lacks: write the records that bring
    // new names first.
    std::unique_ptr<ZRK_ConfigSink> NewPart() const override;
    int JoinPart(ZRK_ConfigSink& part) override;
    // The image grows once by all the parts' records: grown part by part,
    // it was copied as often as its room doubled.
    void ExpectParts(const ZRK_ConfigSink* const* parts, size_t count) override;

    // Completes the image, whose objects must all be closed but the root.
    // 1 with the image in out; 0 with err and out empty otherwise
    // (ZRK_ERR_INTERNAL for an object left open, or for a part).
    int Finish(uint32_t* err);

  private:
    struct Open {
        size_t countAt;    // where the object's child count goes
        uint32_t children; // its records so far
    };
    // Appends a record to the object open last; a new object is opened.
    int Put(const ZRK_ConfigRecord& record);
    int Number(const char* name, ZRK_FieldKind kind, uint64_t bits);
    int Fail(uint32_t err);

    // The depth of a record is the objects open above it: a part's first
    // open object stands for its whole's, at whole's depth.
    uint32_t Depth() const { return m_depthBase + static_cast<uint32_t>(m_open.size()); }

    std::vector<uint8_t> m_partBytes; // a part's records
    ZRK_ConfigImageEncoder m_encoder;
    uint32_t m_depthBase = 0;
    bool m_part = false; // joined, never finished
    std::vector<Open> m_open;
    uint32_t m_err = 0; // non-zero once failed
};
