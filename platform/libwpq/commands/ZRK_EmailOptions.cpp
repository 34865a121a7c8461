/*
 * Stores, copies and loads the options of a notification mail. The overloads that take a
 * ZRK_ConfigObj wrap it and pass it to those for a sink or a node, so both routes share one set of
 * field names.
 */
#include "commands/ZRK_EmailOptions.h"

#include "ZRK_ConfigObj.h"
#include "ZRK_ConfigTreeSink.h"
#include "base/WPQ_ConfigWalk.h"
#include "base/WPQ_Prefetch.h"

#include <cstring>

ZRK_EmailOptions::ZRK_EmailOptions(uint32_t format, uint32_t supportedFlags, uint32_t supportedFormats)
    : m_format(format), m_supportedFlags(supportedFlags), m_supportedFormats(supportedFormats)
{
    m_subject[0] = '\0';
}

int ZRK_EmailOptions::SetSubject(const char* subject)
{
    // With the 260-byte buffer, 259 bytes pass and 260 are refused, as the terminator needs the
    // last.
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
    // Stops at the first field the sink refuses; those before it have been given to the sink by
    // then.
    return sink.AddField("Subject", m_subject) && sink.AddField("Format", m_format) &&
           sink.AddField("Flags", m_flags) && sink.AddField("SupportedFlags", m_supportedFlags) &&
           sink.AddField("SupportedFormats", m_supportedFormats);
}

void ZRK_EmailOptions::PrefetchImage() const
{
    WPQ_PrefetchText(m_subject);
    // The first and last of four adjacent numbers, which may straddle two cache lines.
    WPQ_Prefetch(&m_format);
    WPQ_Prefetch(&m_supportedFormats);
}

int ZRK_EmailOptions::Deserialize(ZRK_ConfigObj* object)
{
    return object && Deserialize(ZRK_ConfigNode(object));
}

int ZRK_EmailOptions::Deserialize(ZRK_ConfigNode object)
{
    // The enum's constants index both kNames and found, so the two orders must agree.
    if (!object) return 0;
    // The fields, in the order Serialize writes them, found in one walk.
    enum { kSubject, kFormat, kFlags, kSupportedFlags, kSupportedFormats, kCount };
    static const char* const kNames[kCount] = {"Subject", "Format", "Flags", "SupportedFlags", "SupportedFormats"};
    ZRK_ConfigNode found[kCount];
    object.FindEach(kNames, kCount, found);
    ZRK_ConfigNode::NumberText scratch;
    ZRK_ConfigNode::Text subject;
    // The only check that can fail after the walk comes before any member is changed, so a refused
    // subject leaves the options as they were.
    if (!WPQ_CheckOptionalText(found[kSubject], sizeof m_subject, &subject, &scratch)) return 0;
    WPQ_TakeOptionalText(subject, m_subject);
    found[kFormat].GetNumber(&m_format);
    found[kFlags].GetNumber(&m_flags);
    found[kSupportedFlags].GetNumber(&m_supportedFlags);
    found[kSupportedFormats].GetNumber(&m_supportedFormats);
    return 1;
}
