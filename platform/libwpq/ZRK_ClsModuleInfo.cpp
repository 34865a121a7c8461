/*
 * Names a module's platform and mode for display and checks its description before use. The name
 * functions map unknown numbers to "ALL" and "MANUAL".
 */
#include "ZRK_ClsModuleInfo.h"

#include "WPQ_ModuleFile.h"

const char* ZRK_ClsModuleInfo::GetPlatformName(uint32_t platform)
{
    switch (platform) {
    case 1: return "WINDOWS";
    case 2: return "UNIX";
    default: return "ALL";
    }
}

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

// Returns 0 at the first broken rule: an empty name, or a mode, platform or required version above
// its limit.
int ZRK_ClsModuleInfo::Validate()
{
    if (m_moduleName[0] == '\0') return 0;
    if (m_mode > ZRK_CLS_MODE_AUTO_ADATE) return 0;
    if (m_platform > 2) return 0;
    // A module made for a newer platform may use what this build lacks.
    if (m_absQuilVersion > WPQ_ModuleFile::VersionNumber(WPQ_ModuleFile::PlatformVersion())) return 0;
    return 1;
}
