#pragma once
// The volumes of this machine: every block-device file system of
// /proc/self/mountinfo (local disks, removable and optical media) and every
// network file system, each item named with its mount point. Pseudo and
// memory file systems (proc, sysfs, tmpfs, overlay, squashfs, ...) and bind
// mounts of sub-trees are left out.
//
// Ownership: the list owns its volumes; a copy is deep. No lock.
#include "ZRK_List.h"
#include "volumes/ZRK_DiskVolume.h"

#include <cstddef>
#include <cstdint>
#include <string>

class ZRK_ConfigObj;

class ZRK_DiskVolumeList : public ZRK_List<ZRK_DiskVolume*>
{
  public:
    ZRK_DiskVolumeList() = default;
    ~ZRK_DiskVolumeList() override;
    ZRK_DiskVolumeList(const ZRK_DiskVolumeList& source);
    ZRK_DiskVolumeList& operator=(const ZRK_DiskVolumeList& source);

    int GetDiskVolume(const char* name, ZRK_DiskVolume** volume) const { return name ? GetItem(name, volume) : 0; }

    // Replaces the list with the volumes mounted now. 1 on success; 0 with
    // err when the mount table cannot be read.
    int Update(uint32_t* err = nullptr);
    // The same from a mount table text (the format of /proc/self/mountinfo);
    // used by Update and by tests.
    int UpdateFromMountInfo(const std::string& mountInfo, uint32_t* err = nullptr);
    void ClearAll();

    // "N Disks, Total: x, Free: y" over the local hard disks (type 1);
    // "No Disks" when there is none. Cut to size.
    void BuildStatusString(char* buffer, size_t size) const;

    // The volumes as children "DiskVolume" of obj, and back (the list is
    // replaced). 1 on success.
    int Serialize(ZRK_ConfigObj* obj) const;
    int Deserialize(ZRK_ConfigObj* obj);

  private:
    int CopyItemsOf(const ZRK_DiskVolumeList& source);
};
