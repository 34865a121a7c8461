#pragma once
// One message of the control protocol: a name of at most 63 characters (the
// request's name, or "OK" / "ERR" in a reply), a control code and flags, and
// a field object whose direct children are the message's fields.
//
// Ownership: the message owns its field object and everything linked into it.
// A copy is deep (own field tree), so a copy and its source may both be
// destroyed. No lock: one thread at a time.
#include "ZRK_ConfigIndex.h"
#include "ZRK_ConfigNode.h"
#include "ZRK_ConfigObj.h"
#include "ZRK_Object.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

constexpr size_t ZRK_COMMAND_NAME_SIZE = 64;
// The bytes of a wire form beyond its field object's image, at most: the
// name, its length, the flags and the code.
constexpr size_t ZRK_NET_MESSAGE_TRAILER_MAX = (ZRK_COMMAND_NAME_SIZE - 1) + 1 + 4 + 4;
// A refused request's reply ("ERR") carries the reason the server's handler
// reported, when it reported one, as a text field of this name.
constexpr const char* ZRK_NET_ERROR_TEXT_FIELD = "ErrorText";
// A control flag of a request: its sender reads a reply's fields in the
// compact image (ZRK_ConfigImage.h). A peer that does not know the flag
// ignores it and answers in the first form, which every peer reads.
constexpr uint32_t ZRK_NET_FLAG_READS_COMPACT = 0x1u;

class ZRK_NetMessage : public ZRK_Object
{
  public:
    ZRK_NetMessage();
    ZRK_NetMessage(ZRK_NetMessage& source);
    ZRK_NetMessage& operator=(ZRK_NetMessage& source);
    ~ZRK_NetMessage() override = default;

    // Names the message and empties its field object; called before every
    // exchange so that nothing of an earlier one is carried over.
    int Init(const char* name);

    const char* GetCommandName() const { return m_name; }
    // Copies the name; a name longer than 63 characters is refused (0, the
    // old name stays): a cut name could name another request.
    int SetCommandName(const char* name);
    ZRK_ConfigObj* GetData() { return &m_data; }
    // A reply whose fields are already imaged, alike for many connections:
    // Encode sends these bytes in place of the field object's image (the
    // field object stays empty and unread); Init drops them. The bytes are
    // shared, never changed.
    void SetDataImage(std::shared_ptr<const std::vector<uint8_t>> image) { m_image = std::move(image); }
    // A message whose field object is read in place: Decode checks the
    // image as ever but makes no objects; the fields are read through
    // GetDataNode (GetData stays empty). For large replies that the caller
    // reads straight into its own data. Init turns it off again. A listener
    // is told of the image's objects as Decode parses them (the next Decode
    // only: a copy of the message has none).
    void SetReadInPlace(int inPlace, ZRK_ConfigIndexListener* listener = nullptr)
    {
        m_readInPlace = inPlace != 0;
        m_listener = m_readInPlace ? listener : nullptr;
    }
    // The field object: as read in place, or the objects of GetData.
    ZRK_ConfigNode GetDataNode() const;

    uint32_t GetControlCode() const { return m_controlCode; }
    void SetControlCode(uint32_t code) { m_controlCode = code; }
    uint32_t GetControlFlags() const { return m_controlFlags; }
    void SetControlFlags(uint32_t flags) { m_controlFlags = flags; }
    // The image version of a reply to this request: compact when the request
    // announced that its sender reads it (ZRK_NET_FLAG_READS_COMPACT).
    uint16_t ReplyImageVersion() const;

    // Wire form: the binary image of the field object, then the name bytes,
    // the name length u8, the control flags u32 and the control code u32
    // (little-endian; the trailer lets a large image be written in place).
    // Encode replaces out, the field object imaged in that version (bytes
    // given by SetDataImage go as they are); 0 with err when the tree cannot
    // be imaged within maxSize bytes.
    int Encode(std::vector<uint8_t>* out, uint32_t* err, size_t maxSize,
               uint16_t imageVersion = ZRK_ConfigImage::kVersion);
    // Replaces name, code, flags and fields with those of a wire form; 0 with
    // err (ZRK_ERR_TRUNCATED, ZRK_ERR_BAD_FORMAT, the image's own errors) when
    // the bytes are not a whole message, and the message is then empty.
    int Decode(const uint8_t* data, size_t size, uint32_t* err, size_t maxSize);
    // The same within the limits of the field object's image (size, depth,
    // field count, text size).
    int Decode(const uint8_t* data, size_t size, uint32_t* err, const ZRK_ConfigLimits& limits);
    // The same of bytes the caller gives up (data is left unspecified): a
    // message read in place keeps them rather than a copy.
    int Decode(std::vector<uint8_t>&& data, uint32_t* err, size_t maxSize);

  private:
    // owned, when given, holds data, which may be taken.
    int Decode(const uint8_t* data, size_t size, std::vector<uint8_t>* owned, uint32_t* err,
               const ZRK_ConfigLimits& limits);
    uint32_t m_controlCode = 0;
    uint32_t m_controlFlags = 0;
    char m_name[ZRK_COMMAND_NAME_SIZE] = "";
    // An image read in place and its records; copies of the message share it.
    struct InPlace {
        std::vector<uint8_t> bytes;
        ZRK_ConfigIndex index;
    };

    ZRK_ConfigObj m_data;
    std::shared_ptr<const std::vector<uint8_t>> m_image;
    bool m_readInPlace = false;
    ZRK_ConfigIndexListener* m_listener = nullptr;
    std::shared_ptr<const InPlace> m_inPlace;
};
