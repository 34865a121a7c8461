/*
 * Moves a report user to and from a config object. Both directions use the same eight keys, so a
 * key changed in one must be changed in the other.
 */
#include "reports/ZRK_ClsReportUser.h"

#include "ZRK_ConfigObj.h"

ZRK_ClsReportUser::ZRK_ClsReportUser(const char* name)
{
    ZRK_SetText(m_userName, name);
    // The display name starts equal to the user name; changing it later leaves the user name, the
    // view's lookup key, alone.
    ZRK_SetText(m_displayName, name);
}

int ZRK_ClsReportUser::Serialize(ZRK_ConfigObj* obj) const
{
    obj->AddField("UserId", m_userId, 0);
    obj->AddField("UserName", m_userName, 0);
    obj->AddField("DisplayName", m_displayName, 0);
    obj->AddField("Selected", m_selected, 0);
    obj->AddField("TotalFiles", m_totalFiles, 0);
    obj->AddField("TotalSpace", m_totalSpace, 0);
    obj->AddField("SelectedFiles", m_selectedFiles, 0);
    obj->AddField("SelectedSpace", m_selectedSpace, 0);
    return 1;
}

int ZRK_ClsReportUser::Deserialize(ZRK_ConfigObj* obj)
{
    obj->GetField("UserId", &m_userId);
    obj->GetField("UserName", m_userName, sizeof m_userName);
    obj->GetField("DisplayName", m_displayName, sizeof m_displayName);
    obj->GetField("Selected", &m_selected);
    obj->GetField("TotalFiles", &m_totalFiles);
    obj->GetField("TotalSpace", &m_totalSpace);
    obj->GetField("SelectedFiles", &m_selectedFiles);
    obj->GetField("SelectedSpace", &m_selectedSpace);
    return 1;
}
