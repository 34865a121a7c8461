/*
 * Builds the list of disk volumes from the mount table, and saves, loads and sums it up. Update
 * reads the table as text; UpdateFromMountInfo parses it, lets TypeOf pick out the mounts that
 * count as volumes, and fills each one from the mount entry, the udev label links and statvfs. A
 * volume allocated here belongs to the list once AddItemToTail succeeds; until then the code here
 * has to delete it. ClearAll frees the volumes, so pointers taken from the list end with the next
 * update, load or assignment.
 */
#include "volumes/ZRK_DiskVolumeList.h"

#include "ZRK_ConfigObj.h"
#include "ZRK_Error.h"
#include "ZRK_OwnedValues.h"
#include "base/WPQ_MountTable.h"

#include <cerrno>
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <new>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <vector>

namespace
{

bool IsNetworkFs(const std::string& fs)
{
    static const char* const names[] = {"cifs",       "smb3",  "smbfs", "nfs",         "nfs4",
                                        "ncpfs",      "afs",   "ceph",  "glusterfs",   "fuse.glusterfs",
                                        "fuse.sshfs", "sshfs", "davfs", "fuse.davfs2", "9p"};
    for (const char* n : names)
        if (fs == n) return true;
    return false;
}

// File systems on block devices that are images of other media, not disks.
bool IsImageFs(const std::string& fs)
{
    return fs == "squashfs" || fs == "erofs";
}

bool IsOpticalFs(const std::string& fs)
{
    return fs == "iso9660" || fs == "udf";
}

std::string FirstLine(const std::string& path)
{
    std::ifstream in(path);
    std::string text;
    std::getline(in, text);
    return text;
}

// Removable media are marked on the whole disk; a partition asks its parent.
bool IsRemovable(unsigned major, unsigned minor)
{
    char base[64];
    // For a partition such as 8:1 the sysfs entry is a link into the parent disk's directory, so
    // "/.." from there reaches the disk. A whole disk has its own flag and needs no second look.
    snprintf(base, sizeof(base), "/sys/dev/block/%u:%u", major, minor);
    std::string flag = FirstLine(std::string(base) + "/removable");
    if (flag.empty()) flag = FirstLine(std::string(base) + "/../removable");
    return flag == "1";
}

// The label of a device, from the links udev keeps in /dev/disk/by-label.
std::string LabelOf(const std::string& device)
{
    char deviceReal[PATH_MAX];
    // Both sides are resolved before comparing, so a device named through a link, as under
    // /dev/mapper, still matches the label link to its real node.
    if (!realpath(device.c_str(), deviceReal)) return std::string();
    const std::string folder = "/dev/disk/by-label";
    DIR* dir = opendir(folder.c_str());
    if (!dir) return std::string();
    std::string label;
    while (dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        char target[PATH_MAX];
        if (realpath((folder + "/" + entry->d_name).c_str(), target) && strcmp(target, deviceReal) == 0) {
            label = WPQ_MountTable::Unescape(entry->d_name); // udev escapes as \xNN; keep it readable enough
            break;
        }
    }
    closedir(dir);
    return label;
}

const char* DescriptionOf(uint32_t type)
{
    switch (type) {
    case ZRK_VOLUME_FIXED: return "Local Disk";
    case ZRK_VOLUME_REMOVABLE: return "Removable Disk";
    case ZRK_VOLUME_REMOTE: return "Network Drive";
    case ZRK_VOLUME_OPTICAL: return "CD/DVD Drive";
    default: return "Unknown Volume";
    }
}

void FormatSize(uint64_t bytes, char* buffer, size_t size)
{
    static const char* const units[] = {"Bytes", "KB", "MB", "GB", "TB", "PB", "EB"};
    if (bytes < 1024) {
        snprintf(buffer, size, "%" PRIu64 " Bytes", bytes);
        return;
    }
    double value = static_cast<double>(bytes);
    int unit = 0;
    // The limit of 6 is the index of "EB", the last unit. 1536 gives 1.50 KB; 1048576 is divided
    // twice and gives 1.00 MB.
    while (value >= 1024.0 && unit < 6) {
        value /= 1024.0;
        ++unit;
    }
    snprintf(buffer, size, "%.2f %s", value, units[unit]);
}

// The type of one mount, or ZRK_VOLUME_UNKNOWN when it is not a volume.
uint32_t TypeOf(const std::string& fs, const std::string& source, unsigned major, unsigned minor)
{
    if (IsNetworkFs(fs)) return ZRK_VOLUME_REMOTE;
    // Network sources were dealt with above because they need not start with "/dev/". Mounts such
    // as proc or tmpfs name no device node and end here.
    if (source.compare(0, 5, "/dev/") != 0 || IsImageFs(fs)) return ZRK_VOLUME_UNKNOWN;
    // Btrfs and some others report an anonymous device number; the source
    // node tells then.
    struct stat st;
    bool isBlock = major != 0 || (stat(source.c_str(), &st) == 0 && S_ISBLK(st.st_mode));
    if (!isBlock) return ZRK_VOLUME_UNKNOWN;
    // Comes before the removable test because the kernel marks optical drives as removable too.
    if (IsOpticalFs(fs)) return ZRK_VOLUME_OPTICAL;
    // Without a real major number there is no sysfs entry to ask, so such a device counts as
    // fixed.
    return major != 0 && IsRemovable(major, minor) ? ZRK_VOLUME_REMOVABLE : ZRK_VOLUME_FIXED;
}

} // namespace

ZRK_DiskVolumeList::~ZRK_DiskVolumeList()
{
    ClearAll();
}

ZRK_DiskVolumeList::ZRK_DiskVolumeList(const ZRK_DiskVolumeList& source) : ZRK_List<ZRK_DiskVolume*>()
{
    // A constructor cannot return a failure, so m_valid carries it.
    if (!CopyItemsOf(source)) m_valid = 0;
}

ZRK_DiskVolumeList& ZRK_DiskVolumeList::operator=(const ZRK_DiskVolumeList& source)
{
    if (this != &source && !CopyItemsOf(source)) m_valid = 0;
    return *this;
}

int ZRK_DiskVolumeList::CopyItemsOf(const ZRK_DiskVolumeList& source)
{
    ClearAll();
    return ZRK_CopyValues(source, *this);
}

void ZRK_DiskVolumeList::ClearAll()
{
    ZRK_DeleteValues(*this);
}

int ZRK_DiskVolumeList::Update(uint32_t* err)
{
    std::string text;
    // The table is read before the list is cleared, so a read failure leaves the old volumes in
    // place.
    return WPQ_MountTable::ReadText(&text, err) && UpdateFromMountInfo(text, err);
}

int ZRK_DiskVolumeList::UpdateFromMountInfo(const std::string& mountInfo, uint32_t* err)
{
    ClearAll();
    // Ids run from 1 and are used up only by mounts that get as far as the list, so skipped mounts
    // leave no gaps.
    uint32_t id = 1;
    for (const WPQ_Mount& mount : WPQ_MountTable::ParseText(mountInfo)) {
        const std::string& fs = mount.fsType;
        const std::string& source = mount.source;
        const std::string& mountPoint = mount.mountPoint;
        const std::string& options = mount.options;
        // A bind mount of a sub-tree shows a part of a volume listed elsewhere.
        if (mount.root != "/") continue;
        uint32_t type = TypeOf(fs, source, mount.major, mount.minor);
        if (type == ZRK_VOLUME_UNKNOWN) continue;

        ZRK_DiskVolume* volume = new (std::nothrow) ZRK_DiskVolume();
        if (!volume) {
            if (err) *err = ZRK_ERR_NO_MEMORY;
            return 0;
        }
        volume->SetPath(mountPoint.c_str());
        if (volume->GetPath()[0] == '\0') { // a mount point beyond 259 bytes cannot be named here
            delete volume;
            continue;
        }
        volume->SetType(type);
        volume->SetFileSystem(fs.c_str());
        volume->SetDescription(DescriptionOf(type));
        volume->SetRemoteName(source.c_str());
        // Only the first option is looked at: "ro" and "ro,noatime" match, while
        // "rw,errors=remount-ro" does not.
        volume->SetReadOnly((options == "ro" || options.compare(0, 3, "ro,") == 0) ? 1 : 0);
        if (type != ZRK_VOLUME_REMOTE) volume->SetLabel(LabelOf(source).c_str());
        struct statvfs vfs;
        if (statvfs(mountPoint.c_str(), &vfs) == 0) {
            // Blocks are counted in units of f_frsize, so 262144 blocks of 4096 bytes are 1 GiB;
            // the cast makes the product 64 bits wide. f_bavail leaves out the blocks reserved for
            // root.
            volume->SetTotalDiskSpace(static_cast<uint64_t>(vfs.f_blocks) * vfs.f_frsize);
            volume->SetFreeDiskSpace(static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize);
            volume->SetSerialNumber(static_cast<uint32_t>(vfs.f_fsid));
            volume->SetMaxNameLength(static_cast<uint32_t>(vfs.f_namemax));
            if (vfs.f_flag & ST_RDONLY) volume->SetReadOnly(1);
        } else {
            // A mount that cannot be queried stays in the list, with zero sizes and the error
            // code.
            volume->SetStatus(ZRK_ErrorFromErrno(errno));
        }
        if (!AddItemToTail(volume, volume->GetPath(), id++)) {
            delete volume;
            if (err) *err = ZRK_ERR_NO_MEMORY;
            return 0;
        }
    }
    return 1;
}

void ZRK_DiskVolumeList::BuildStatusString(char* buffer, size_t size) const
{
    if (!buffer || size == 0) return;
    uint32_t disks = 0;
    uint64_t total = 0, free = 0;
    for (auto* item = GetHead(); item; item = item->GetNext()) {
        const ZRK_DiskVolume* v = item->GetValue();
        if (v->GetType() != ZRK_VOLUME_FIXED) continue;
        ++disks;
        total += v->GetTotalDiskSpace();
        free += v->GetFreeDiskSpace();
    }
    if (disks == 0) {
        ZRK_StrnCpy(buffer, "No Disks", size);
        return;
    }
    char totalText[64], freeText[64];
    FormatSize(total, totalText, sizeof(totalText));
    FormatSize(free, freeText, sizeof(freeText));
    // One disk of 1073741824 bytes with half of it free gives "1 Disk, Total: 1.00 GB, Free:
    // 512.00 MB".
    ZRK_Format(buffer, size, "%" PRIu32 " Disk%s, Total: %s, Free: %s", disks, disks == 1 ? "" : "s", totalText,
               freeText);
}

int ZRK_DiskVolumeList::Serialize(ZRK_ConfigObj* obj) const
{
    if (!obj) return 0;
    for (auto* item = GetHead(); item; item = item->GetNext()) {
        ZRK_ConfigObj* child = obj->AddConfigObj("DiskVolume");
        if (!child || !item->GetValue()->Serialize(child)) return 0;
    }
    return 1;
}

int ZRK_DiskVolumeList::Deserialize(ZRK_ConfigObj* obj)
{
    if (!obj) return 0;
    ClearAll();
    uint32_t id = 1;
    for (uint32_t i = 0; i < obj->GetFieldCount(); ++i) {
        ZRK_Field* field = nullptr;
        obj->GetFieldByIndex(i, &field);
        ZRK_ConfigObj* child = field->AsConfigObj();
        if (!child || !field->GetName() || strcmp(field->GetName(), "DiskVolume") != 0) continue;
        ZRK_DiskVolume* volume = new (std::nothrow) ZRK_DiskVolume();
        // One bad child empties the whole list, so a caller never gets a part of the volumes. The
        // failed volume is not in the list yet, hence its own delete, which does nothing for a
        // null pointer.
        if (!volume || !volume->Deserialize(child) || !AddItemToTail(volume, volume->GetPath(), id++)) {
            delete volume;
            ClearAll();
            return 0;
        }
    }
    return 1;
}
