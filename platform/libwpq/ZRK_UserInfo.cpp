/*
 * Stores an owner's name, cut to fit, through one setter.
 */
#include "ZRK_UserInfo.h"

#include "ZRK_String.h"

ZRK_UserInfo::ZRK_UserInfo(const char* name)
{
    SetUserName(name);
}

void ZRK_UserInfo::SetUserName(const char* name)
{
    ZRK_SetText(m_userName, name);
}
