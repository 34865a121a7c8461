#pragma once
// Options of one kind of notification mail: subject, report format, flags,
// and which flags and formats the kind supports (bit n for format n).
#include "ZRK_Object.h"
#include "ZRK_String.h"

#include <cstdint>

class ZRK_ConfigObj;
class ZRK_ConfigNode;
class ZRK_ConfigSink;

class ZRK_EmailOptions : public ZRK_Object
{
  public:
    // format: the report format code; supportedFlags, supportedFormats: the
    // bit sets the kind of mail offers. Subject empty, flags 0.
    ZRK_EmailOptions(uint32_t format = 0, uint32_t supportedFlags = 0, uint32_t supportedFormats = 0);
    ZRK_EmailOptions(const ZRK_EmailOptions&) = default;
    ZRK_EmailOptions& operator=(const ZRK_EmailOptions&) = default;
    ~ZRK_EmailOptions() override = default;

    const char* GetSubject() const { return m_subject; }
    // 0 (unchanged) when the text does not fit 259 bytes.
    int SetSubject(const char* subject);
    uint32_t GetFormat() const { return m_format; }
    void SetFormat(uint32_t format) { m_format = format; }
    uint32_t GetFlags() const { return m_flags; }
    void SetFlags(uint32_t flags) { m_flags = flags; }
    uint32_t GetSupportedFlags() const { return m_supportedFlags; }
    void SetSupportedFlags(uint32_t flags) { m_supportedFlags = flags; }
    uint32_t GetSupportedFormats() const { return m_supportedFormats; }
    void SetSupportedFormats(uint32_t formats) { m_supportedFormats = formats; }
    // The format's bit (format modulo 32) when supported, else 0.
    int IsFormatSupported(uint32_t format) const
    {
        return static_cast<int>(m_supportedFormats & (1u << (format % 32)));
    }
    int SetContent(const ZRK_EmailOptions* other);

    int Serialize(ZRK_ConfigObj* object) const;
    int Serialize(ZRK_ConfigSink& sink) const;
    // Starts loading what Serialize reads (WPQ_Prefetch).
    void PrefetchImage() const;
    int Deserialize(ZRK_ConfigObj* object);
    int Deserialize(ZRK_ConfigNode object);

  private:
    char m_subject[ZRK_NAME_SIZE]; // terminated by the constructor (see WPQ_Command::Shared)
    uint32_t m_format;
    uint32_t m_flags = 0;
    uint32_t m_supportedFlags;
    uint32_t m_supportedFormats;
};
