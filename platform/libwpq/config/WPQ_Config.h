#pragma once
// The product configuration: the product-wide settings every program loads
// first (folders of the installation, servers and addresses, the two ports,
// the vendor texts of reports, the marks of an OEM build and the date of the
// installation).
//
// File: "<name>_product.qzc" in the configuration folder (WPQ_Paths), a
// configuration-object image written atomically. A missing file is a first
// start: the defaults stand and are saved.
// Text setters cut at 259 characters (folders are refused instead, left
// empty). Copies are whole. No lock: one object per program, changed by one
// thread at a time.
#include "ZRK_String.h"
#include "config/WPQ_ConfigFile.h"

#include <cstdint>

class ZRK_ConfigObj;
class WPQ_MemberTable;

enum : uint32_t {
    WPQ_PRODUCT_VANDRA = 1,
    WPQ_DEFAULT_CONTROL_PORT = 9191,
    WPQ_DEFAULT_WEB_PORT = 9192,
};

class WPQ_Config : public WPQ_ConfigFile
{
  public:
    explicit WPQ_Config(uint32_t productType = WPQ_PRODUCT_VANDRA);
    WPQ_Config(const WPQ_Config&) = default;
    WPQ_Config& operator=(const WPQ_Config&) = default;

    // Names the configuration ("vandrag" unless a program is told another
    // name); the name must be a plain file name. 1 on success.
    int Init(const char* name);
    // Reads the named configuration; a missing file keeps the defaults and
    // writes them. 0 when the file cannot be read or is damaged.
    int LoadConfig(uint32_t* err = nullptr);
    int SaveConfig(uint32_t* err = nullptr);
    void InitDefaults();
    int Serialize(ZRK_ConfigObj* obj);
    // 0 (nothing changed) on a malformed object.
    int Deserialize(ZRK_ConfigObj* obj);

    const char* GetProductName() const { return "Vandra"; }
    const char* GetProductUrl() const { return m_oemProductUrl[0] ? m_oemProductUrl : m_productPageUrl; }
    const char* GetReportVendorInfo() const { return m_oemVendorName[0] ? m_oemVendorName : "Vandra"; }
    const char* GetReportFilePrefix() const { return "vandra"; }
    const char* GetName() const { return m_name; }

    uint32_t GetProductType() const { return m_productType; }
    void SetProductType(uint32_t v) { m_productType = v; }
    int GetCommandMode() const { return m_commandMode; }
    void SetCommandMode(int v) { m_commandMode = v; }
    // The file, its save time and release: WPQ_ConfigFile.
    const char* GetRootDir() const { return m_rootDir; }
    void SetRootDir(const char* t) { ZRK_SetPath(m_rootDir, t); }
    const char* GetHttpdDir() const { return m_httpdDir; }
    void SetHttpdDir(const char* t) { ZRK_SetPath(m_httpdDir, t); }
    const char* GetPluginsDir() const { return m_pluginsDir; }
    void SetPluginsDir(const char* t) { ZRK_SetPath(m_pluginsDir, t); }
    const char* GetWebServerName() const { return m_webServerName; }
    void SetWebServerName(const char* t) { ZRK_SetText(m_webServerName, t); }
    const char* GetWebDirectory() const { return m_webDirectory; }
    void SetWebDirectory(const char* t) { ZRK_SetText(m_webDirectory, t); }
    uint16_t GetWebPortNumber() const { return m_webPortNumber; }
    void SetWebPortNumber(uint16_t v) { m_webPortNumber = v; }
    const char* GetUpdateServerName() const { return m_updateServerName; }
    void SetUpdateServerName(const char* t) { ZRK_SetText(m_updateServerName, t); }
    const char* GetUpdateResourceName() const { return m_updateResourceName; }
    void SetUpdateResourceName(const char* t) { ZRK_SetText(m_updateResourceName, t); }
    uint16_t GetUpdatePortNumber() const { return m_updatePortNumber; }
    void SetUpdatePortNumber(uint16_t v) { m_updatePortNumber = v; }
    const char* GetOnlineHelpUrl() const { return m_onlineHelpUrl; }
    void SetOnlineHelpUrl(const char* t) { ZRK_SetText(m_onlineHelpUrl, t); }
    const char* GetReleaseNotesUrl() const { return m_releaseNotesUrl; }
    void SetReleaseNotesUrl(const char* t) { ZRK_SetText(m_releaseNotesUrl, t); }
    const char* GetProductPageUrl() const { return m_productPageUrl; }
    void SetProductPageUrl(const char* t) { ZRK_SetText(m_productPageUrl, t); }
    uint16_t GetControlPort() const { return m_controlPort; }
    void SetControlPort(uint16_t v) { m_controlPort = v; }
    uint16_t GetWebAccessPort() const { return m_webAccessPort; }
    void SetWebAccessPort(uint16_t v) { m_webAccessPort = v; }
    const char* GetOemProductName() const { return m_oemProductName; }
    void SetOemProductName(const char* t) { ZRK_SetText(m_oemProductName, t); }
    const char* GetOemProductUrl() const { return m_oemProductUrl; }
    void SetOemProductUrl(const char* t) { ZRK_SetText(m_oemProductUrl, t); }
    const char* GetOemVendorName() const { return m_oemVendorName; }
    void SetOemVendorName(const char* t) { ZRK_SetText(m_oemVendorName, t); }
    const char* GetOemVendorUrl() const { return m_oemVendorUrl; }
    void SetOemVendorUrl(const char* t) { ZRK_SetText(m_oemVendorUrl, t); }
    // 1 in a build that carries a vendor's own name ("OemBuild", set by the
    // vendor's package): only then are the OEM texts shown and editable.
    int GetOemFlag() const { return m_oemFlag; }
    void SetOemFlag(int v) { m_oemFlag = v; }
    // The local date ("YYYY-MM-DD") of the first start, when the file was
    // made; empty for a file of an earlier version that did not keep it.
    const char* GetInstallDate() const { return m_installDate; }
    void SetInstallDate(const char* t) { ZRK_SetText(m_installDate, t); }

  private:
    void Describe(WPQ_MemberTable& table);

    uint32_t m_productType;
    int m_commandMode = 0;
    char m_rootDir[ZRK_NAME_SIZE] = "";
    char m_httpdDir[ZRK_NAME_SIZE] = "";
    char m_pluginsDir[ZRK_NAME_SIZE] = "";
    char m_webServerName[ZRK_NAME_SIZE] = "";
    char m_webDirectory[ZRK_NAME_SIZE] = "";
    uint16_t m_webPortNumber = 443;
    char m_updateServerName[ZRK_NAME_SIZE] = "";
    char m_updateResourceName[ZRK_NAME_SIZE] = "";
    uint16_t m_updatePortNumber = 443;
    char m_onlineHelpUrl[ZRK_NAME_SIZE] = "";
    char m_releaseNotesUrl[ZRK_NAME_SIZE] = "";
    char m_productPageUrl[ZRK_NAME_SIZE] = "";
    uint16_t m_controlPort = WPQ_DEFAULT_CONTROL_PORT;
    uint16_t m_webAccessPort = WPQ_DEFAULT_WEB_PORT;
    char m_oemProductName[ZRK_NAME_SIZE] = "";
    char m_oemProductUrl[ZRK_NAME_SIZE] = "";
    char m_oemVendorName[ZRK_NAME_SIZE] = "";
    char m_oemVendorUrl[ZRK_NAME_SIZE] = "";
    int m_oemFlag = 0;
    char m_installDate[ZRK_DATE_SIZE] = "";
    char m_name[ZRK_NAME_SIZE] = "";
};
