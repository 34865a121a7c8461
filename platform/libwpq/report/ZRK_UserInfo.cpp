/*
 * Moves one owner's name, id and totals to and from the fields of a config object; writing stops
 * at the first field that fails, while reading ignores GetField's results and fails only for a
 * null object.
 */
#include "report/ZRK_UserInfo.h"

#include "ZRK_ConfigObj.h"

ZRK_UserInfo::ZRK_UserInfo(const char* name)
{
    ZRK_SetText(m_userName, name);
}

int ZRK_UserInfo::Serialize(ZRK_ConfigObj* object) const
{
    return object && object->AddField("UserName", m_userName, 0) && object->AddField("UserId", m_userId, 0) &&
           object->AddField("TotalFiles", m_totalFiles, 0) && object->AddField("TotalSpace", m_totalSpace, 0);
}

int ZRK_UserInfo::Deserialize(ZRK_ConfigObj* object)
{
    if (!object) return 0;
    object->GetField("UserName", m_userName, sizeof m_userName);
    object->GetField("UserId", &m_userId);
    object->GetField("TotalFiles", &m_totalFiles);
    object->GetField("TotalSpace", &m_totalSpace);
    return 1;
}
