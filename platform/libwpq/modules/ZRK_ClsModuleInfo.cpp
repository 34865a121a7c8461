/*
 * Holds the description of a module apart from its classes: fills it, saves it, restores it and
 * checks it. SetFromHeader takes the values from a parsed module file, while Serialize and
 * Deserialize pass them through a config object under the same field names. Neither way in checks
 * the ranges of mode, platform or version, so Validate has to be called afterwards.
 */
#include "modules/ZRK_ClsModuleInfo.h"

#include "ZRK_ConfigObj.h"
#include "modules/WPQ_ModuleFile.h"

// An out-of-range number also reads "ALL", so the text cannot reveal a bad value; Validate does
// that.
const char* ZRK_ClsModuleInfo::GetPlatformName(uint32_t platform)
{
    switch (platform) {
    case 1: return "WINDOWS";
    case 2: return "UNIX";
    default: return "ALL";
    }
}

// Numbers above 5 read "MANUAL" just as 0 does.
const char* ZRK_ClsModuleInfo::GetModeName(uint32_t mode)
{
    switch (mode) {
    case 1: return "AUTO-EXTENSION";
    case 2: return "AUTO-USER";
    case 3: return "AUTO-CDATE";
    case 4: return "AUTO-MDATE";
    case 5: return "AUTO-ADATE";
    default: return "MANUAL";
    }
}

int ZRK_ClsModuleInfo::Validate()
{
    if (m_moduleName[0] == '\0') return 0;
    // The fields are unsigned, so an upper bound is enough. ZRK_ClsModule::Validate runs this
    // check before it switches on the mode.
    if (m_mode > ZRK_CLS_MODE_AUTO_ADATE) return 0;
    if (m_platform > 2) return 0;
    // A module made for a newer platform may use what this build lacks.
    if (m_absQuilVersion > WPQ_ModuleFile::VersionNumber(WPQ_ModuleFile::PlatformVersion())) return 0;
    return 1;
}

int ZRK_ClsModuleInfo::Serialize(ZRK_ConfigObj* obj) const
{
    if (!obj) return 0;
    // The chain stops at the first field that cannot be added, so after a 0 the object may hold
    // only the earlier fields. A name changed here must be changed in Deserialize too.
    int ok = obj->AddField("Name", m_moduleName, 0) && obj->AddField("Id", m_moduleId, 0) &&
             obj->AddField("Mode", m_mode, 0) && obj->AddField("Platform", m_platform, 0) &&
             obj->AddField("MinVersionType", m_minVersionType, 0) && obj->AddField("MatchCount", m_matchCount, 0) &&
             obj->AddField("AbsModuleVersion", m_absModuleVersion, 0) &&
             obj->AddField("AbsQuilVersion", m_absQuilVersion, 0) && obj->AddField("Version", m_moduleVersion, 0) &&
             obj->AddField("QuilVersion", m_quilVersion, 0) && obj->AddField("Date", m_moduleDate, 0) &&
             obj->AddField("Time", m_moduleTime, 0) && obj->AddField("Status", m_moduleStatus, 0) &&
             obj->AddField("Author", m_moduleAuthor, 0) && obj->AddField("Icon", m_iconName, 0) &&
             obj->AddField("File", m_fileName, 0) && obj->AddField("Protected", m_protected, 0);
    return ok ? 1 : 0;
}

int ZRK_ClsModuleInfo::Deserialize(ZRK_ConfigObj* obj)
{
    // The name is the one required field. The results of the reads below are not looked at, so a
    // missing field there does not make the call fail.
    if (!obj || !obj->GetField("Name", m_moduleName, sizeof(m_moduleName)) || !m_moduleName[0]) return 0;
    obj->GetField("Id", &m_moduleId);
    obj->GetField("Mode", &m_mode);
    obj->GetField("Platform", &m_platform);
    obj->GetField("MinVersionType", &m_minVersionType);
    obj->GetField("MatchCount", &m_matchCount);
    obj->GetField("AbsModuleVersion", &m_absModuleVersion);
    obj->GetField("AbsQuilVersion", &m_absQuilVersion);
    obj->GetField("Version", m_moduleVersion, sizeof(m_moduleVersion));
    obj->GetField("QuilVersion", m_quilVersion, sizeof(m_quilVersion));
    obj->GetField("Date", m_moduleDate, sizeof(m_moduleDate));
    obj->GetField("Time", m_moduleTime, sizeof(m_moduleTime));
    obj->GetField("Status", m_moduleStatus, sizeof(m_moduleStatus));
    obj->GetField("Author", m_moduleAuthor, sizeof(m_moduleAuthor));
    obj->GetField("Icon", m_iconName, sizeof(m_iconName));
    obj->GetField("File", m_fileName, sizeof(m_fileName));
    obj->GetField("Protected", &m_protected);
    return 1;
}

void ZRK_ClsModuleInfo::SetFromHeader(const WPQ_ModuleFile::Header& h, const char* file)
{
    SetModuleName(h.name.c_str());
    SetModuleVersion(h.version.c_str());
    SetQuilVersion(h.platformVersion.c_str());
    // The numeric versions come from the same texts as the strings above, so each pair agrees;
    // Validate compares the number, not the text.
    SetAbsModuleVersion(WPQ_ModuleFile::VersionNumber(h.version.c_str()));
    SetAbsQuilVersion(WPQ_ModuleFile::VersionNumber(h.platformVersion.c_str()));
    SetModuleDate(h.date.c_str());
    SetModuleTime(h.time.c_str());
    SetModuleStatus(h.status.c_str());
    SetModuleAuthor(h.author.c_str());
    SetIconName(h.icon.c_str());
    SetFileName(file);
    SetPlatform(h.platform);
    SetMode(h.mode);
    SetProtected(h.isProtected);
    SetMinVersionType(h.minVersionType);
    SetModuleId(h.id);
}
