/*
 * Maps a log format code to a file suffix and stores the three option numbers as named fields of a
 * configuration object.
 */
#include "commands/ZRK_LogOptions.h"

#include "ZRK_ConfigObj.h"

const char* ZRK_LogOptions::GetFileExtension() const
{
    switch (m_format) {
    case 0: return "html";
    case 2: return "csv";
    case 5: return "xml";
    case 6: return "pdf";
    default: return "txt";
    }
}

int ZRK_LogOptions::Serialize(ZRK_ConfigObj* object) const
{
    return object && object->AddField("Mode", m_mode, 0) && object->AddField("Format", m_format, 0) &&
           object->AddField("History", m_history, 0);
}

int ZRK_LogOptions::Deserialize(ZRK_ConfigObj* object)
{
    if (!object) return 0;
    // The results are not checked, so an absent field does not fail the read.
    object->GetField("Mode", &m_mode);
    object->GetField("Format", &m_format);
    object->GetField("History", &m_history);
    return 1;
}
