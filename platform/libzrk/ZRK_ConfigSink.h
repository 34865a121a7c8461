#pragma once
// Where a data class writes its serialised form: the same calls build a
// configuration tree (ZRK_ConfigTreeSink) or the tree's binary image without
// the tree (ZRK_ConfigImageSink), so the structure of each class is written
// in one place. Fields and objects are children of the object open at the
// time, in the order they are added; the sink starts with its root open.
//
// The field calls make the same fields as ZRK_ConfigObj's typed AddField
// overloads (without the duplicate-name check): the number's type picks the
// field's kind (int INT, uint32_t U32, uint64_t U64, double DOUBLE), a null
// text is a text field without a value, and a null field name is refused
// (0, nothing written). An object's name may be null. Every call gives 1 on
// success and 0 on failure.
#include <cstdint>
#include <memory>

class ZRK_ConfigObj;

class ZRK_ConfigSink
{
  public:
    virtual ~ZRK_ConfigSink() = default;

    // Opens a child object; what follows up to its EndObject is its content.
    virtual int BeginObject(const char* name) = 0;
    // Closes the object opened last; the root cannot be closed.
    virtual int EndObject() = 0;

    virtual int AddField(const char* name, const char* text) = 0;
    // A text of length bytes that may hold any byte; data may be null only
    // when length is 0 (the empty text).
    virtual int AddFieldData(const char* name, const char* data, uint32_t length) = 0;
    virtual int AddField(const char* name, int value) = 0;
    virtual int AddField(const char* name, uint32_t value) = 0;
    virtual int AddField(const char* name, uint64_t value) = 0;
    virtual int AddField(const char* name, double value) = 0;
    int AddField(const char* name, unsigned long long value) { return AddField(name, static_cast<uint64_t>(value)); }

    // A child object named name with a copy of source's value and subtree.
    virtual int AddObjectCopy(const char* name, const ZRK_ConfigObj& source) = 0;

    // Parts written apart: a sink that offers them gives a part of the
    // object open now (null when it offers none), which takes the same calls
    // on another thread while this sink takes none; JoinPart then adds the
    // part's children to the open object, after what it holds, as if they
    // had been written here: 1; 0 with nothing changed when the part failed
    // or cannot be joined, whose children must then be written here.
    virtual std::unique_ptr<ZRK_ConfigSink> NewPart() const { return nullptr; }
    virtual int JoinPart(ZRK_ConfigSink&) { return 0; }
    // Told of the parts written before any is joined: a sink may make room
    // for them all at once.
    virtual void ExpectParts(const ZRK_ConfigSink* const* /*parts*/, size_t /*count*/) {}
};
