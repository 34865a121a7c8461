/*
 * Prepares a save: checks the file name, makes its folder, then stamps time and release.
 */
#include "config/WPQ_ConfigFile.h"

#include "ZRK_Error.h"
#include "ZRK_Time.h"
#include "base/WPQ_Paths.h"
#include "base/WPQ_ProductVersion.h"

#include <string>

int WPQ_ConfigFile::BeginSave(uint64_t* previous, uint32_t* err)
{
    if (!m_configFileName[0]) {
        if (err) *err = ZRK_ERR_INVALID_ARG;
        return 0;
    }
    std::string dir(m_configFileName);
    // "/a/b.qzc" gives "/a"; a name without a slash, or directly under the root, gives an empty
    // text and no folder is made.
    dir.erase(dir.rfind('/') == std::string::npos ? 0 : dir.rfind('/'));
    unsigned int mkErr = 0;
    if (!dir.empty() && !WPQ_Paths::MakeDirs(dir.c_str(), &mkErr)) {
        if (err) *err = mkErr;
        return 0;
    }
    *previous = m_saveTime;
    m_saveTime = ZRK_GetAbsTime();
    GetSavedProductVersion(WPQ_GetProductVersion());
    return 1;
}
