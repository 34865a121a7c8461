/*
 * Holds the settings of one sound and moves them to and from a configuration object, refusing
 * texts that do not fit their arrays.
 */
#include "config/ZRK_Sound.h"

#include "ZRK_ConfigObj.h"
#include "base/WPQ_ConfigWalk.h"

#include <cstring>

namespace
{
int Fits(const char* text, size_t size)
{
    // Strictly less, to leave room for the ending zero: 259 bytes fit an array of 260. Null passes
    // here and goes on to the setter.
    return !text || strlen(text) < size;
}

} // namespace

ZRK_Sound::ZRK_Sound(uint32_t type, int enabled, const char* fileName, const char* description)
    : m_type(type), m_enabled(enabled)
{
    if (!SetFileName(fileName) || !SetDescription(description)) m_valid = 0;
}

int ZRK_Sound::SetFileName(const char* fileName)
{
    return Fits(fileName, sizeof m_fileName) && ZRK_SetPath(m_fileName, fileName);
}

int ZRK_Sound::SetDescription(const char* description)
{
    return Fits(description, sizeof m_description) && ZRK_SetText(m_description, description);
}

int ZRK_Sound::Serialize(ZRK_ConfigObj* object) const
{
    return object && object->AddField("Type", m_type, 0) && object->AddField("Enabled", m_enabled, 0) &&
           object->AddField("FileName", m_fileName, 0) && object->AddField("Description", m_description, 0);
}

int ZRK_Sound::Deserialize(ZRK_ConfigObj* object)
{
    if (!object) return 0;
    // Loads into a copy, so that a bad description cannot leave the sound with a new file name and
    // the old description.
    ZRK_Sound read(*this);
    if (!WPQ_GetOptionalText(object, "FileName", read.m_fileName, sizeof read.m_fileName) ||
        !WPQ_GetOptionalText(object, "Description", read.m_description, sizeof read.m_description))
        return 0;
    object->GetField("Type", &read.m_type);
    object->GetField("Enabled", &read.m_enabled);
    *this = read;
    return 1;
}
