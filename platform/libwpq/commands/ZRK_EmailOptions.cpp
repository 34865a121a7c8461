#include "commands/ZRK_EmailOptions.h"

#include "ZRK_ConfigObj.h"
#include "ZRK_ConfigTreeSink.h"
#include "base/WPQ_ConfigWalk.h"

#include <cstring>

ZRK_EmailOptions::ZRK_EmailOptions(uint32_t format, uint32_t supportedFlags, uint32_t supportedFormats)
    : m_format(format), m_supportedFlags(supportedFlags), m_supportedFormats(supportedFormats)
{
    m_subject[0] = '\0';
}

int ZRK_EmailOptions::SetSubject(const char* subject)
{
    if (subject && strlen(subject) >= sizeof m_subject) return 0;
    return ZRK_SetText(m_subject, subject);
}

int ZRK_EmailOptions::SetContent(const ZRK_EmailOptions* other)
{
    if (!other) return 0;
    *this = *other;
    return 1;
}

int ZRK_EmailOptions::Serialize(ZRK_ConfigObj* object) const
{
    ZRK_ConfigTreeSink sink(object);
    return object && Serialize(sink);
}

int ZRK_EmailOptions::Serialize(ZRK_ConfigSink& sink) const
{
    return sink.AddField("Subject", m_subject) && sink.AddField("Format", m_format) &&
           sink.AddField("Flags", m_flags) && sink.AddField("SupportedFlags", m_supportedFlags) &&
           sink.AddField("SupportedFormats", m_supportedFormats);
}

int ZRK_EmailOptions::Deserialize(ZRK_ConfigObj* object)
{
    return object && Deserialize(ZRK_ConfigNode(object));
}

int ZRK_EmailOptions::Deserialize(ZRK_ConfigNode object)
{
    if (!object) return 0;
    if (!WPQ_GetOptionalText(object, "Subject", m_subject, sizeof m_subject)) return 0;
    object.GetField("Format", &m_format);
    object.GetField("Flags", &m_flags);
    object.GetField("SupportedFlags", &m_supportedFlags);
    object.GetField("SupportedFormats", &m_supportedFormats);
    return 1;
}
