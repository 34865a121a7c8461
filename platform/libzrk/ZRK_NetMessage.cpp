/*
 * Turns a control message into its wire bytes and back, and copies and resets such messages.
 * Encode writes the image first and a trailer after it, so Decode works from the end: the last
 * nine bytes tell where the name starts, and what precedes the name is the image. The public
 * Decode forms all lead to the private one, which resets the message through Init and then fills
 * either m_data or m_inPlace; GetDataNode picks between these two.
 */
#include "ZRK_NetMessage.h"

#include "ZRK_Error.h"
#include "ZRK_String.h"

#include <cstring>
#include <utility>

namespace
{

// The fixed part only; the name's own bytes come on top.
constexpr size_t kTrailer = 1 + 4 + 4; // name length, flags, code

ZRK_ConfigLimits LimitsFor(size_t maxSize)
{
    ZRK_ConfigLimits limits;
    // A caller can only tighten the image's default size limit; a larger maxSize leaves it as it
    // is.
    if (maxSize < limits.maxImageSize) limits.maxImageSize = maxSize;
    return limits;
}

} // namespace

ZRK_NetMessage::ZRK_NetMessage()
{
    m_valid = m_data.IsValidObject() ? 1 : 0;
}

ZRK_NetMessage::ZRK_NetMessage(ZRK_NetMessage& source)
    : ZRK_Object(source), m_controlCode(source.m_controlCode), m_controlFlags(source.m_controlFlags),
      m_data(source.m_data), m_image(source.m_image), m_readInPlace(source.m_readInPlace), m_inPlace(source.m_inPlace)
{
    memcpy(m_name, source.m_name, sizeof m_name);
    if (!m_data.IsValidObject()) m_valid = 0;
}

ZRK_NetMessage& ZRK_NetMessage::operator=(ZRK_NetMessage& source)
{
    if (this == &source) return *this;
    ZRK_Object::operator=(source);
    m_controlCode = source.m_controlCode;
    m_controlFlags = source.m_controlFlags;
    memcpy(m_name, source.m_name, sizeof m_name);
    m_data = source.m_data;
    m_image = source.m_image;
    m_readInPlace = source.m_readInPlace;
    m_inPlace = source.m_inPlace;
    return *this;
}

int ZRK_NetMessage::Init(const char* name)
{
    m_data.Clear();
    m_image.reset();
    m_readInPlace = false;
    m_listener = nullptr;
    m_inPlace.reset();
    m_controlCode = 0;
    m_controlFlags = 0;
    return SetCommandName(name);
}

int ZRK_NetMessage::SetCommandName(const char* name)
{
    char copy[ZRK_COMMAND_NAME_SIZE];
    // Copied to a local buffer first, so a name that does not fit leaves m_name untouched. Null
    // counts as the empty name.
    if (!ZRK_StrCpyWhole(copy, name ? name : "", sizeof copy)) return 0;
    memcpy(m_name, copy, sizeof m_name);
    return 1;
}

uint16_t ZRK_NetMessage::ReplyImageVersion() const
{
    return m_controlFlags & ZRK_NET_FLAG_READS_COMPACT ? ZRK_ConfigImage::kCompactVersion : ZRK_ConfigImage::kVersion;
}

int ZRK_NetMessage::Encode(std::vector<uint8_t>* out, uint32_t* err, size_t maxSize, uint16_t imageVersion)
{
    size_t nameLength = strlen(m_name);
    // Checked before the subtraction below, which is unsigned and would wrap to a huge limit. With
    // maxSize 100 and the name "OK", 100 - 9 - 2 leaves 89 bytes for the image.
    if (maxSize < kTrailer + nameLength) {
        ZRK_SetErr(err, ZRK_ERR_TOO_LARGE);
        return 0;
    }
    const size_t imageMax = maxSize - kTrailer - nameLength;
    // A ready image goes out as it is, so imageVersion has no effect on it.
    if (m_image) {
        if (m_image->size() > imageMax) {
            ZRK_SetErr(err, ZRK_ERR_TOO_LARGE);
            return 0;
        }
        out->assign(m_image->begin(), m_image->end());
    } else if (!ZRK_ConfigImage::Write(m_data, *out, LimitsFor(imageMax), err, imageVersion)) {
        return 0;
    }
    out->insert(out->end(), m_name, m_name + nameLength);
    out->push_back(static_cast<uint8_t>(nameLength));
    // Lowest byte first: flags of 1 become 01 00 00 00.
    for (int i = 0; i < 4; ++i)
        out->push_back(static_cast<uint8_t>(m_controlFlags >> (8 * i)));
    for (int i = 0; i < 4; ++i)
        out->push_back(static_cast<uint8_t>(m_controlCode >> (8 * i)));
    return 1;
}

int ZRK_NetMessage::Decode(const uint8_t* data, size_t size, uint32_t* err, size_t maxSize)
{
    // Here maxSize limits the image alone, whereas in Encode it covers the name and trailer too.
    return Decode(data, size, err, LimitsFor(maxSize));
}

ZRK_ConfigNode ZRK_NetMessage::GetDataNode() const
{
    return m_inPlace ? m_inPlace->index.Root() : ZRK_ConfigNode(&m_data);
}

int ZRK_NetMessage::Decode(std::vector<uint8_t>&& data, uint32_t* err, size_t maxSize)
{
    return Decode(data.data(), data.size(), &data, err, LimitsFor(maxSize));
}

int ZRK_NetMessage::Decode(const uint8_t* data, size_t size, uint32_t* err, const ZRK_ConfigLimits& limits)
{
    return Decode(data, size, nullptr, err, limits);
}

int ZRK_NetMessage::Decode(const uint8_t* data, size_t size, std::vector<uint8_t>* owned, uint32_t* err,
                           const ZRK_ConfigLimits& limits)
{
    const bool inPlace = m_readInPlace;
    // Init clears the listener and the in-place setting, so both are saved first. Only the setting
    // is put back, which limits a listener to one Decode.
    ZRK_ConfigIndexListener* const listener = std::exchange(m_listener, nullptr);
    Init("");
    m_readInPlace = inPlace;
    if (size < kTrailer) {
        ZRK_SetErr(err, ZRK_ERR_TRUNCATED);
        return 0;
    }
    // For 20 bytes, t is at offset 11; a name length of 2 puts the name at 9 and leaves a 9-byte
    // image.
    const uint8_t* t = data + size - kTrailer;
    size_t nameLength = t[0];
    uint32_t flags = 0, code = 0;
    for (int i = 0; i < 4; ++i)
        flags |= uint32_t(t[1 + i]) << (8 * i);
    for (int i = 0; i < 4; ++i)
        code |= uint32_t(t[5 + i]) << (8 * i);
    // Keeps room for the closing zero in m_name, and keeps the name's start and imageSize from
    // running below zero.
    if (nameLength >= ZRK_COMMAND_NAME_SIZE || size < kTrailer + nameLength) {
        ZRK_SetErr(err, ZRK_ERR_BAD_FORMAT);
        return 0;
    }
    char name[ZRK_COMMAND_NAME_SIZE];
    memcpy(name, t - nameLength, nameLength);
    // A zero inside the name would cut it short for every string reader, so it could pass for
    // another request's name.
    if (memchr(name, 0, nameLength)) {
        ZRK_SetErr(err, ZRK_ERR_BAD_FORMAT);
        return 0;
    }
    size_t imageSize = size - kTrailer - nameLength;
    if (inPlace) {
        auto read = std::make_shared<InPlace>();
        // Bytes given up are kept, the trailer cut off: half a megabyte of
        // command list is not copied again.
        if (owned) {
            // From here data and t must not be used; the name, flags and code were copied out
            // before.
            read->bytes = std::move(*owned);
            read->bytes.resize(imageSize);
        } else {
            read->bytes.assign(data, data + imageSize);
        }
        // Parses the kept bytes rather than data, so index and bytes share one lifetime. On
        // failure both are freed and m_inPlace stays empty.
        if (!read->index.Parse(read->bytes.data(), read->bytes.size(), limits, err, listener)) return 0;
        m_inPlace = std::move(read);
    } else if (!m_data.LoadFromBuffer(data, imageSize, err, limits)) {
        return 0;
    }
    // Set only once the image is accepted, so a failed Decode leaves the empty name and zero code
    // and flags from Init.
    memcpy(m_name, name, nameLength);
    m_name[nameLength] = 0;
    m_controlFlags = flags;
    m_controlCode = code;
    return 1;
}
