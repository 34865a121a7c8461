#pragma once
// The description of one classification module: who made it, for which
// platform and version, how it classifies (its mode) and where it came from.
// Module lists carry these; a loaded module (ZRK_ClsModule) is one too.
//
// Text setters cut at the field's 259 characters; getters return the field.
// Copies are whole (every field is a value). No lock.
#include "ZRK_Object.h"
#include "ZRK_String.h"
#include "modules/WPQ_ModuleFile.h"

#include <cstdint>

class ZRK_ConfigObj;

enum : uint32_t {
    ZRK_CLS_MODE_MANUAL = 0,
    ZRK_CLS_MODE_AUTO_EXTENSION = 1,
    ZRK_CLS_MODE_AUTO_USER = 2,
    ZRK_CLS_MODE_AUTO_CDATE = 3,
    ZRK_CLS_MODE_AUTO_MDATE = 4,
    ZRK_CLS_MODE_AUTO_ADATE = 5,
};

class ZRK_ClsModuleInfo : public ZRK_Object
{
  public:
    ZRK_ClsModuleInfo() = default;
    ZRK_ClsModuleInfo(const ZRK_ClsModuleInfo&) = default;
    ZRK_ClsModuleInfo& operator=(const ZRK_ClsModuleInfo&) = default;

    // 1 when the description is usable: a name, a known mode and platform,
    // and a platform version (when given) not newer than this build's.
    virtual int Validate();

    // Takes the description from a parsed module file read from file.
    void SetFromHeader(const WPQ_ModuleFile::Header& header, const char* file);
    // Copies the description part of another module (no groups or classes).
    void SetInfo(const ZRK_ClsModuleInfo& source) { ZRK_ClsModuleInfo::operator=(source); }

    // The description as fields of obj, and back. Deserialize takes missing
    // fields as their defaults and returns 0 only when the name is missing.
    int Serialize(ZRK_ConfigObj* obj) const;
    int Deserialize(ZRK_ConfigObj* obj);

    static const char* GetPlatformName(uint32_t platform);
    static const char* GetModeName(uint32_t mode);
    const char* GetPlatformName() const { return GetPlatformName(m_platform); }
    const char* GetModeName() const { return GetModeName(m_mode); }
    // 1 for the modes whose classes are made inside one master group.
    int IsMasterGroupRequired() const { return m_mode == 1 || m_mode == 2 ? 1 : 0; }

    uint32_t GetMinVersionType() const { return m_minVersionType; }
    void SetMinVersionType(uint32_t v) { m_minVersionType = v; }
    uint32_t GetMatchCount() const { return m_matchCount; }
    void SetMatchCount(uint32_t v) { m_matchCount = v; }
    uint32_t GetAbsModuleVersion() const { return m_absModuleVersion; }
    void SetAbsModuleVersion(uint32_t v) { m_absModuleVersion = v; }
    uint32_t GetAbsQuilVersion() const { return m_absQuilVersion; }
    void SetAbsQuilVersion(uint32_t v) { m_absQuilVersion = v; }
    uint32_t GetPlatform() const { return m_platform; }
    void SetPlatform(uint32_t v) { m_platform = v; }
    const char* GetModuleName() const { return m_moduleName; }
    void SetModuleName(const char* t) { ZRK_SetText(m_moduleName, t); }
    const char* GetModuleVersion() const { return m_moduleVersion; }
    void SetModuleVersion(const char* t) { ZRK_SetText(m_moduleVersion, t); }
    const char* GetQuilVersion() const { return m_quilVersion; }
    void SetQuilVersion(const char* t) { ZRK_SetText(m_quilVersion, t); }
    const char* GetModuleDate() const { return m_moduleDate; }
    void SetModuleDate(const char* t) { ZRK_SetText(m_moduleDate, t); }
    const char* GetModuleTime() const { return m_moduleTime; }
    void SetModuleTime(const char* t) { ZRK_SetText(m_moduleTime, t); }
    const char* GetModuleStatus() const { return m_moduleStatus; }
    void SetModuleStatus(const char* t) { ZRK_SetText(m_moduleStatus, t); }
    const char* GetModuleAuthor() const { return m_moduleAuthor; }
    void SetModuleAuthor(const char* t) { ZRK_SetText(m_moduleAuthor, t); }
    const char* GetIconName() const { return m_iconName; }
    void SetIconName(const char* t) { ZRK_SetText(m_iconName, t); }
    const char* GetFileName() const { return m_fileName; }
    // A path that does not fit is refused (the field becomes empty), never cut.
    void SetFileName(const char* t) { ZRK_SetPath(m_fileName, t); }
    int IsProtected() const { return m_protected; }
    void SetProtected(int v) { m_protected = v; }
    uint32_t GetMode() const { return m_mode; }
    void SetMode(uint32_t v) { m_mode = v; }
    uint32_t GetModuleId() const { return m_moduleId; }
    void SetModuleId(uint32_t v) { m_moduleId = v; }

  private:
    uint32_t m_minVersionType = 0;
    uint32_t m_matchCount = 0;
    uint32_t m_absModuleVersion = 0;
    uint32_t m_absQuilVersion = 0;
    uint32_t m_platform = 0;
    char m_moduleName[ZRK_NAME_SIZE] = "";
    char m_moduleVersion[ZRK_NAME_SIZE] = "";
    char m_quilVersion[ZRK_NAME_SIZE] = "";
    char m_moduleDate[ZRK_NAME_SIZE] = "";
    char m_moduleTime[ZRK_NAME_SIZE] = "";
    char m_moduleStatus[ZRK_NAME_SIZE] = "";
    char m_moduleAuthor[ZRK_NAME_SIZE] = "";
    char m_iconName[ZRK_NAME_SIZE] = "";
    char m_fileName[ZRK_NAME_SIZE] = "";
    int m_protected = 0;
    uint32_t m_mode = 0;
    uint32_t m_moduleId = 0xFFFFFFFF;
};
