#pragma once
// One mounted volume of this machine as the server shows it: its mount
// point (the path), kind, label, file system and sizes.
//
// Type codes: ZRK_VOLUME_* below; 1 is a local hard disk (the "all hard
// disks" of a classification), 4 a network share. Status is 0 when the
// figures could be read, else the error code of the failed query.
// Text setters cut names at 259 characters; the path is refused (left empty)
// when it does not fit, never cut. Copies are whole. No lock.
#include "ZRK_Object.h"
#include "ZRK_String.h"

#include <cstdint>

class ZRK_ConfigObj;

enum : uint32_t {
    ZRK_VOLUME_UNKNOWN = 0,
    ZRK_VOLUME_FIXED = 1,     // local block-device file system
    ZRK_VOLUME_REMOVABLE = 2, // local block device the kernel marks removable
    ZRK_VOLUME_REMOTE = 4,    // network file system (SMB, NFS, SSHFS, ...)
    ZRK_VOLUME_OPTICAL = 5,   // CD, DVD or Blu-ray file system
};

class ZRK_DiskVolume : public ZRK_Object
{
  public:
    ZRK_DiskVolume() = default;

    // The volume as fields of obj, and back (missing fields keep defaults;
    // 0 when the path is missing or does not fit).
    int Serialize(ZRK_ConfigObj* obj) const;
    int Deserialize(ZRK_ConfigObj* obj);

    uint32_t GetType() const { return m_type; }
    void SetType(uint32_t v) { m_type = v; }
    uint32_t GetStatus() const { return m_status; }
    void SetStatus(uint32_t v) { m_status = v; }
    int GetReadOnly() const { return m_readOnly; }
    void SetReadOnly(int v) { m_readOnly = v; }
    const char* GetLabel() const { return m_label; }
    void SetLabel(const char* t) { ZRK_SetText(m_label, t); }
    const char* GetPath() const { return m_path; }
    void SetPath(const char* t) { ZRK_SetPath(m_path, t); }
    const char* GetFileSystem() const { return m_fileSystem; }
    void SetFileSystem(const char* t) { ZRK_SetText(m_fileSystem, t); }
    const char* GetDescription() const { return m_description; }
    void SetDescription(const char* t) { ZRK_SetText(m_description, t); }
    const char* GetRemoteName() const { return m_remoteName; }
    void SetRemoteName(const char* t) { ZRK_SetText(m_remoteName, t); }
    uint32_t GetSerialNumber() const { return m_serialNumber; }
    void SetSerialNumber(uint32_t v) { m_serialNumber = v; }
    uint32_t GetMaxNameLength() const { return m_maxNameLength; }
    void SetMaxNameLength(uint32_t v) { m_maxNameLength = v; }
    uint64_t GetTotalDiskSpace() const { return m_totalDiskSpace; }
    void SetTotalDiskSpace(uint64_t v) { m_totalDiskSpace = v; }
    uint64_t GetFreeDiskSpace() const { return m_freeDiskSpace; }
    void SetFreeDiskSpace(uint64_t v) { m_freeDiskSpace = v; }

  private:
    uint32_t m_type = ZRK_VOLUME_UNKNOWN;
    uint32_t m_status = 0;
    int m_readOnly = 0;
    char m_label[ZRK_NAME_SIZE] = "";
    char m_path[ZRK_NAME_SIZE] = "";
    char m_fileSystem[ZRK_NAME_SIZE] = "";
    char m_description[ZRK_NAME_SIZE] = "";
    char m_remoteName[ZRK_NAME_SIZE] = "";
    uint32_t m_serialNumber = 0;
    uint32_t m_maxNameLength = 0;
    uint64_t m_totalDiskSpace = 0;
    uint64_t m_freeDiskSpace = 0;
};
