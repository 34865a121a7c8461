/*
 * Holds the product settings and moves them between memory and their file. Init must name the file
 * before LoadConfig or SaveConfig can work; the constructor has by then filled in the defaults.
 * One table built by Describe serves both directions: Serialize writes through it after BeginSave
 * has stamped the object, and Deserialize reads through it into a copy, so a malformed file leaves
 * the settings as they were.
 */
#include "config/WPQ_Config.h"

#include "ZRK_ConfigObj.h"
#include "ZRK_Error.h"
#include "ZRK_Report.h"
#include "ZRK_Time.h"
#include "base/WPQ_MemberTable.h"
#include "base/WPQ_Paths.h"
#include "base/WPQ_ProductVersion.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace
{

// A configuration name becomes part of a file name: a plain name only.
bool IsPlainName(const char* name)
{
    if (!name || !name[0] || strcmp(name, ".") == 0 || strcmp(name, "..") == 0) return false;
    return strchr(name, '/') == nullptr;
}

} // namespace

WPQ_Config::WPQ_Config(uint32_t productType) : m_productType(productType)
{
    InitDefaults();
}

void WPQ_Config::InitDefaults()
{
    m_commandMode = 0;
    m_saveTime = 0;
    // Despite its name, this call with a text sets the field.
    GetSavedProductVersion(WPQ_GetProductVersion());
    char dir[ZRK_PATH_SIZE];
    // Emptied first, so a folder that cannot be found stays empty instead of keeping an earlier
    // value.
    m_rootDir[0] = m_httpdDir[0] = m_pluginsDir[0] = '\0';
    if (WPQ_Paths::GetInstallRoot(dir, sizeof(dir))) SetRootDir(dir);
    if (WPQ_Paths::GetWebFilesDir(dir, sizeof(dir))) SetHttpdDir(dir);
    if (WPQ_Paths::GetModulesDir(dir, sizeof(dir))) SetPluginsDir(dir);
    SetWebServerName("");
    SetWebDirectory("");
    m_webPortNumber = 443;
    SetUpdateServerName("");
    SetUpdateResourceName("");
    m_updatePortNumber = 443;
    SetOnlineHelpUrl("");
    SetReleaseNotesUrl("");
    SetProductPageUrl("");
    m_controlPort = WPQ_DEFAULT_CONTROL_PORT;
    m_webAccessPort = WPQ_DEFAULT_WEB_PORT;
    SetOemProductName("");
    SetOemProductUrl("");
    SetOemVendorName("");
    SetOemVendorUrl("");
    m_oemFlag = 0;
    SetInstallDate("");
}

int WPQ_Config::Init(const char* name)
{
    // A name that is too long is refused here, since ZRK_SetText below would cut it and m_name
    // would no longer agree with the file.
    if (!IsPlainName(name) || strlen(name) >= sizeof(m_name) - 16) return 0;
    char dir[ZRK_PATH_SIZE];
    if (!WPQ_Paths::GetConfigDir(dir, sizeof(dir))) return 0;
    char file[ZRK_PATH_SIZE];
    if (!ZRK_Format(file, sizeof(file), "%s/%s_product.qzc", dir, name)) return 0;
    SetConfigFileName(file);
    if (!m_configFileName[0]) return 0; // the path does not fit the field
    ZRK_SetText(m_name, name);
    return 1;
}

void WPQ_Config::Describe(WPQ_MemberTable& t)
{
    // The table refers to the members themselves, so it must not outlive the object. The names are
    // the keys in the file: a renamed one no longer finds its stored value.
    t.U32("ProductType", &m_productType)
        .Int("CommandMode", &m_commandMode)
        .U64("SaveTime", &m_saveTime)
        .Text("SavedProductVersion", m_savedProductVersion)
        .Text("RootDir", m_rootDir)
        .Text("HttpdDir", m_httpdDir)
        .Text("PluginsDir", m_pluginsDir)
        .Text("WebServerName", m_webServerName)
        .Text("WebDirectory", m_webDirectory)
        .U16("WebPortNumber", &m_webPortNumber)
        .Text("UpdateServerName", m_updateServerName)
        .Text("UpdateResourceName", m_updateResourceName)
        .U16("UpdatePortNumber", &m_updatePortNumber)
        .Text("OnlineHelpUrl", m_onlineHelpUrl)
        .Text("ReleaseNotesUrl", m_releaseNotesUrl)
        .Text("ProductPageUrl", m_productPageUrl)
        .U16("ControlPort", &m_controlPort)
        .U16("WebAccessPort", &m_webAccessPort)
        .Text("OemProductName", m_oemProductName)
        .Text("OemProductUrl", m_oemProductUrl)
        .Text("OemVendorName", m_oemVendorName)
        .Text("OemVendorUrl", m_oemVendorUrl)
        .Int("OemBuild", &m_oemFlag)
        .Text("InstallDate", m_installDate);
}

int WPQ_Config::Serialize(ZRK_ConfigObj* obj)
{
    WPQ_MemberTable table;
    Describe(table);
    return table.Write(obj);
}

int WPQ_Config::Deserialize(ZRK_ConfigObj* obj)
{
    WPQ_Config scratch(*this);
    WPQ_MemberTable table;
    scratch.Describe(table);
    if (!obj || !table.Read(obj)) return 0;
    // The file and name stay those of this program.
    ZRK_StrnCpy(scratch.m_configFileName, m_configFileName, sizeof(scratch.m_configFileName));
    ZRK_StrnCpy(scratch.m_name, m_name, sizeof(scratch.m_name));
    *this = scratch;
    return 1;
}

int WPQ_Config::LoadConfig(uint32_t* err)
{
    if (!m_configFileName[0]) {
        if (err) *err = ZRK_ERR_INVALID_ARG;
        return 0;
    }
    struct stat st;
    // Only a file that does not exist counts as a first start. After another stat error the load
    // below is tried instead, so the defaults are not written over a file that merely could not be
    // reached.
    if (stat(m_configFileName, &st) != 0 && errno == ENOENT) {
        // The first start of the installation.
        InitDefaults();
        // Set after InitDefaults, which empties the date.
        ZRK_GetDateStringEx(m_installDate, sizeof(m_installDate), "-");
        return SaveConfig(err);
    }
    ZRK_ConfigObj obj("ProductConfig");
    uint32_t code = 0;
    if (!obj.Load(m_configFileName, nullptr, &code) || !Deserialize(&obj)) {
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "WPQ_Config::LoadConfig: cannot read %s - %s",
                                                  m_configFileName,
                                                  ZRK_GetErrorDescr(code ? code : ZRK_ERR_BAD_FORMAT));
        // code is still 0 when the image was loaded but Deserialize refused its content.
        if (err) *err = code ? code : ZRK_ERR_BAD_FORMAT;
        return 0;
    }
    return 1;
}

int WPQ_Config::SaveConfig(uint32_t* err)
{
    uint64_t saved = 0;
    if (!BeginSave(&saved, err)) return 0;
    ZRK_ConfigObj obj("ProductConfig");
    if (!Serialize(&obj) || !obj.Save(m_configFileName, nullptr, err)) {
        // Nothing was saved, so the earlier save time is put back.
        m_saveTime = saved;
        return 0;
    }
    return 1;
}
