/*
 * Writes one volume to a ZRK_ConfigObj as named fields and reads it back. Both directions have to
 * use the same names: a field renamed on one side only would be lost on loading.
 */
#include "volumes/ZRK_DiskVolume.h"

#include "ZRK_ConfigObj.h"

int ZRK_DiskVolume::Serialize(ZRK_ConfigObj* obj) const
{
    if (!obj) return 0;
    // The chain stops at the first field that cannot be added; those before it stay in obj, so
    // after a 0 obj is incomplete.
    int ok = obj->AddField("Type", m_type, 0) && obj->AddField("Status", m_status, 0) &&
             obj->AddField("ReadOnly", m_readOnly, 0) && obj->AddField("Label", m_label, 0) &&
             obj->AddField("Path", m_path, 0) && obj->AddField("FileSystem", m_fileSystem, 0) &&
             obj->AddField("Description", m_description, 0) && obj->AddField("RemoteName", m_remoteName, 0) &&
             obj->AddField("SerialNumber", m_serialNumber, 0) && obj->AddField("MaxNameLength", m_maxNameLength, 0) &&
             obj->AddField("TotalDiskSpace", m_totalDiskSpace, 0) && obj->AddField("FreeDiskSpace", m_freeDiskSpace, 0);
    return ok ? 1 : 0;
}

int ZRK_DiskVolume::Deserialize(ZRK_ConfigObj* obj)
{
    // The path is the one required field and is read first, so a refusal leaves the other members
    // as they were.
    if (!obj || !obj->GetField("Path", m_path, sizeof(m_path)) || !m_path[0]) return 0;
    obj->GetField("Type", &m_type);
    obj->GetField("Status", &m_status);
    obj->GetField("ReadOnly", &m_readOnly);
    obj->GetField("Label", m_label, sizeof(m_label));
    obj->GetField("FileSystem", m_fileSystem, sizeof(m_fileSystem));
    obj->GetField("Description", m_description, sizeof(m_description));
    obj->GetField("RemoteName", m_remoteName, sizeof(m_remoteName));
    obj->GetField("SerialNumber", &m_serialNumber);
    obj->GetField("MaxNameLength", &m_maxNameLength);
    obj->GetField("TotalDiskSpace", &m_totalDiskSpace);
    obj->GetField("FreeDiskSpace", &m_freeDiskSpace);
    return 1;
}
