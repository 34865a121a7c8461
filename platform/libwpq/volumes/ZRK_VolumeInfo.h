#pragma once
// The volume services the programs call by their platform names: the list of
// volumes as plain records, and the properties of the file system that holds
// a path. Both are made from ZRK_DiskVolumeList, the one reader of the mount
// table.
#include "ZRK_List.h"
#include "ZRK_String.h"

#include <cstdint>

class ZRK_ConfigObj;

// One volume: its type first (ZRK_VOLUME_* of ZRK_DiskVolume.h), then its
// root path (the mount point).
struct tagZRK_DISK_VOLUME {
    uint32_t type;
    char rootPath[ZRK_PATH_SIZE];
    char label[ZRK_NAME_SIZE];
    char fileSystem[ZRK_NAME_SIZE];
    uint64_t totalSpace;
    uint64_t freeSpace;
};

// Appends one heap record per mounted volume to list, in mount-table order.
// The caller owns the records and frees them with ZRK_FreeDiskVolumeList.
// 1 on success; 0 (nothing added) when the mount table cannot be read.
int ZRK_GetDiskVolumeList(ZRK_List<tagZRK_DISK_VOLUME*>* list);
void ZRK_FreeDiskVolumeList(ZRK_List<tagZRK_DISK_VOLUME*>* list);

// Fills info with display fields of the file system that holds path:
// "Path", "Mount Point", "File System", "Label", "Total Space", "Free Space",
// "Used Space", "Read Only" and "Max Name Length" (sizes as display texts).
// 1 on success; 0 when path cannot be examined.
int ZRK_GetFileSystemInfo(const char* path, ZRK_ConfigObj* info);
