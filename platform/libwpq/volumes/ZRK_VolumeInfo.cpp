/*
 * Turns the mount table into plain records for callers, and describes the file system that holds
 * one path. Both services build a fresh ZRK_DiskVolumeList on each call, so no state is kept
 * between calls. The path service joins two sources: statvfs gives the sizes and flags, and
 * VolumeOf picks the listed volume for the names.
 */
#include "volumes/ZRK_VolumeInfo.h"

#include "ZRK_ConfigObj.h"
#include "ZRK_FileSys.h"
#include "ZRK_Format.h"
#include "ZRK_OwnedValues.h"
#include "volumes/ZRK_DiskVolumeList.h"

#include <cstring>
#include <string>
#include <sys/statvfs.h>

int ZRK_GetDiskVolumeList(ZRK_List<tagZRK_DISK_VOLUME*>* list)
{
    if (!list) return 0;
    ZRK_DiskVolumeList volumes;
    if (!volumes.Update()) return 0;
    for (auto* item = volumes.GetHead(); item; item = item->GetNext()) {
        const ZRK_DiskVolume* volume = item->GetValue();
        auto* record = new tagZRK_DISK_VOLUME{};
        record->type = volume->GetType();
        ZRK_SetPath(record->rootPath, volume->GetPath());
        ZRK_SetText(record->label, volume->GetLabel());
        ZRK_SetText(record->fileSystem, volume->GetFileSystem());
        record->totalSpace = volume->GetTotalDiskSpace();
        record->freeSpace = volume->GetFreeDiskSpace();
        list->AddItemToTail(record);
    }
    return 1;
}

void ZRK_FreeDiskVolumeList(ZRK_List<tagZRK_DISK_VOLUME*>* list)
{
    if (!list) return;
    ZRK_DeleteValues(*list);
}

namespace
{

// The listed volume whose mount point is the longest prefix of path.
const ZRK_DiskVolume* VolumeOf(const ZRK_DiskVolumeList& volumes, const std::string& path)
{
    const ZRK_DiskVolume* best = nullptr;
    size_t bestLength = 0;
    for (auto* item = volumes.GetHead(); item; item = item->GetNext()) {
        const ZRK_DiskVolume* volume = item->GetValue();
        std::string root = volume->GetPath();
        // A root counts only at a component border: for "/home2/a" the root "/home" matches as
        // text, but the next character is '2', not '/'. "/" needs its own test because it already
        // ends with the slash.
        bool inside =
            path == root || root == "/" ||
            (path.compare(0, root.size(), root) == 0 && path.size() > root.size() && path[root.size()] == '/');
        // Two matching roots of equal length are the same mount point; with >= the later table
        // entry wins.
        if (inside && root.size() >= bestLength) best = volume, bestLength = root.size();
    }
    return best;
}

void AddSize(ZRK_ConfigObj* info, const char* name, uint64_t bytes)
{
    char text[ZRK_NAME_SIZE];
    ZRK_FormatSize(bytes, text, sizeof text);
    info->AddField(name, text, 0);
}

} // namespace

int ZRK_GetFileSystemInfo(const char* path, ZRK_ConfigObj* info)
{
    if (!path || !*path || !info) return 0;
    char normal[ZRK_PATH_SIZE];
    struct statvfs vfs;
    if (!ZRK_NormalizePath(path, normal, sizeof normal, 1) || statvfs(normal, &vfs) != 0) return 0;
    ZRK_DiskVolumeList volumes;
    volumes.Update();
    const ZRK_DiskVolume* volume = VolumeOf(volumes, normal);
    uint64_t total = uint64_t(vfs.f_blocks) * vfs.f_frsize;
    uint64_t available = uint64_t(vfs.f_bavail) * vfs.f_frsize;
    // f_bfree includes blocks reserved for privileged users, f_bavail does not. With 100 blocks,
    // 10 free and 5 available, Free shows 5 and Used 90, so the two need not add up to Total.
    uint64_t free = uint64_t(vfs.f_bfree) * vfs.f_frsize;
    info->AddField("Path", normal, 0);
    info->AddField("Mount Point", volume ? volume->GetPath() : "", 0);
    info->AddField("File System", volume ? volume->GetFileSystem() : "", 0);
    info->AddField("Label", volume ? volume->GetLabel() : "", 0);
    AddSize(info, "Total Space", total);
    AddSize(info, "Free Space", available);
    AddSize(info, "Used Space", total - free);
    info->AddField("Read Only", (vfs.f_flag & ST_RDONLY) ? "Yes" : "No", 0);
    info->AddField("Max Name Length", uint32_t(vfs.f_namemax), 0);
    return 1;
}
