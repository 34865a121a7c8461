/*
 * Keeps the process's table of connected SMB shares and ties each entry to a login and, where
 * possible, a mount. Connect reserves an entry first, then opens the share and mounts it with
 * m_lock released, and takes the lock again to record the result or remove the entry. Disconnect
 * copies the entry out, undoes mount and login unlocked, and erases it last. Since the table can
 * change between the locked steps, entries are found again by share name, which is unique in the
 * table.
 */
#include "net/WPQ_NetDriveTable.h"

#include "ZRK_ConfigObj.h"
#include "ZRK_Error.h"
#include "ZRK_Report.h"
#include "ZRK_String.h"
#include "base/WPQ_NetworkPath.h"
#include "base/WPQ_Paths.h"
#include "net/WPQ_CifsMount.h"
#include "net/WPQ_SmbClient.h"
#include "net/WPQ_SmbLogins.h"

#include <cerrno>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

bool SameShare(const std::string& a, const std::string& b)
{
    // Shares compare without regard to case, so "//NAS/Docs" and "//nas/docs" are one connection;
    // drive names compare exactly, as the directory names they become.
    return strcasecmp(a.c_str(), b.c_str()) == 0;
}

} // namespace

WPQ_NetDriveTable& WPQ_NetDriveTable::Instance()
{
    static WPQ_NetDriveTable table;
    return table;
}

int WPQ_NetDriveTable::DriveName(const char* text, std::string* name)
{
    std::string n = text ? text : "";
    // Only one colon is dropped: "E:" gives "E", while "E::" leaves "E:" and fails the character
    // check below.
    if (!n.empty() && n.back() == ':') n.pop_back();
    // Refusing a leading dot rules out "." and "..", and '/' is not in the accepted set, so a name
    // is always a direct child of the drives folder.
    if (n.empty() || n.size() > 63 || n[0] == '.') return 0;
    for (char c : n) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
                  c == '.';
        if (!ok) return 0;
    }
    *name = n;
    return 1;
}

std::string WPQ_NetDriveTable::GetDrivesFolder()
{
    char data[ZRK_PATH_SIZE];
    if (!WPQ_Paths::GetDataDir(data, sizeof data)) return std::string();
    return std::string(data) + "/drives";
}

int WPQ_NetDriveTable::FindDrive(const std::string& name, Drive* drive)
{
    std::string local;
    bool isName = DriveName(name.c_str(), &local);
    WPQ_NetworkPath path;
    // Text that is no share path leaves share empty, and the loop skips empty keys; otherwise
    // entries without a drive name could match by accident.
    std::string share = path.Parse(name.c_str()) ? path.ShareName() : std::string();
    for (const Drive& d : m_drives)
        if ((isName && !d.localName.empty() && d.localName == local) ||
            (!share.empty() && SameShare(d.remoteName, share))) {
            *drive = d;
            return 1;
        }
    return 0;
}

int WPQ_NetDriveTable::IsNameInUse(const std::string& name)
{
    {
        // The lock covers only the table scan and is taken here, so callers must not hold m_lock;
        // the mount check after it also catches mounts left by an earlier process.
        ZRK_StdLock lock(m_lock);
        for (const Drive& d : m_drives)
            if (d.localName == name) return 1;
    }
    std::string folder = GetDrivesFolder();
    return !folder.empty() && WPQ_CifsMount::IsMountPoint((folder + "/" + name).c_str());
}

int WPQ_NetDriveTable::MountDrive(const std::string& name, const std::string& share, bool* mounted, uint32_t* err)
{
    *mounted = false;
    // Still a success: Connect has already opened the share, so the entry simply stays unmounted.
    if (!WPQ_CifsMount::IsAvailable()) return 1;
    auto report = ZRK_GetReportFunction(__FILE__, __LINE__);
    std::string folder = GetDrivesFolder();
    unsigned int made = 0;
    if (folder.empty() || !WPQ_Paths::MakeDirs(folder.c_str(), &made)) {
        *err = made ? made : ZRK_ERR_NOT_FOUND;
        return 0;
    }
    std::string point = folder + "/" + name;
    // A directory left from earlier use is accepted; Connect has already refused the name if
    // something was mounted there.
    if (mkdir(point.c_str(), 0755) != 0 && errno != EEXIST) {
        *err = ZRK_ErrorFromErrno();
        return 0;
    }
    WPQ_NetworkPath path;
    path.Parse(share.c_str());
    WPQ_SmbLogin login;
    // Connect stores the caller's account before this runs, so the mount can log on with the same
    // account as the check did.
    bool haveLogin = WPQ_SmbLogins::Instance().Find(path, &login);
    std::string message;
    uint32_t mountErr = 0;
    if (WPQ_CifsMount::Mount(path, point.c_str(), haveLogin ? &login : nullptr, &message, &mountErr)) {
        *mounted = true;
        return 1;
    }
    // Removes the mount point again; rmdir deletes only an empty directory, so one with content
    // stays.
    rmdir(point.c_str());
    // The share answered a moment ago: only the mount is not possible here.
    report(ZRK_LEVEL_WARNING,
           "WPQ_NetDriveTable::Connect: %s is kept as a network connection, not mounted on %s (%s%s%s)", share.c_str(),
           point.c_str(), ZRK_GetErrorDescr(mountErr), message.empty() ? "" : ": ", message.c_str());
    return 1;
}

int WPQ_NetDriveTable::Connect(const char* localName, const char* remoteName, const char* user, const char* password,
                               uint32_t timeoutMs, uint32_t* err)
{
    std::string name;
    WPQ_NetworkPath path;
    // Only whole shares connect: "//nas/docs" passes, "//nas/docs/sub" is refused because its
    // Path() is not empty. A null or empty localName skips the name check and leaves name empty.
    if ((localName && *localName && !DriveName(localName, &name)) || !path.Parse(remoteName) || path.Share().empty() ||
        !path.Path().empty()) {
        *err = ZRK_ERR_INVALID_ARG;
        return 0;
    }
    const std::string share = path.ShareName();
    const bool ownLogin = user != nullptr;
    // The entry is reserved first, so that a second connection of the same
    // share or name made meanwhile is refused.
    if (!name.empty() && IsNameInUse(name)) {
        *err = EBUSY;
        return 0;
    }
    {
        ZRK_StdLock lock(m_lock);
        Drive existing;
        // The search and the push_back below share one hold of the lock, so two simultaneous calls
        // cannot both reserve the same share or name.
        if (FindDrive(share, &existing) || (!name.empty() && FindDrive(name, &existing))) {
            *err = EBUSY;
            return 0;
        }
        m_drives.push_back({name, share, false, ownLogin});
    }
    // Must come before OpenDir, whose authentication callback looks the account up in
    // WPQ_SmbLogins.
    if (ownLogin) WPQ_SmbLogins::Instance().SetConnection(share.c_str(), user, password);
    bool mounted = false;
    int ok;
    {
        WPQ_SmbClient client(timeoutMs);
        ok = client.OpenDir(path, err);
    }
    if (ok && !name.empty()) ok = MountDrive(name, share, &mounted, err);
    ZRK_StdLock lock(m_lock);
    for (auto it = m_drives.begin(); it != m_drives.end(); ++it) {
        if (!SameShare(it->remoteName, share)) continue;
        if (ok) {
            it->mounted = mounted;
        } else {
            // The erase invalidates the iterator, so the loop must end right after it; the login
            // goes too, but only if this call supplied it.
            m_drives.erase(it);
            if (ownLogin) WPQ_SmbLogins::Instance().RemoveConnection(share.c_str());
        }
        break;
    }
    return ok;
}

int WPQ_NetDriveTable::Disconnect(const char* resourceName, int force, uint32_t* err)
{
    const std::string resource = resourceName ? resourceName : "";
    Drive drive;
    bool found;
    {
        ZRK_StdLock lock(m_lock);
        found = FindDrive(resource, &drive);
    }
    std::string name;
    std::string folder = GetDrivesFolder();
    if (!found) {
        // A mount an earlier process left under that name.
        if (DriveName(resource.c_str(), &name) && !folder.empty() &&
            WPQ_CifsMount::IsMountPoint((folder + "/" + name).c_str())) {
            // When unmounting fails the directory is kept, and err carries the reason.
            if (!WPQ_CifsMount::Unmount((folder + "/" + name).c_str(), force, err)) return 0;
            rmdir((folder + "/" + name).c_str());
            return 1;
        }
        *err = ZRK_ERR_NOT_FOUND;
        return 0;
    }
    if (drive.mounted) {
        std::string point = folder + "/" + drive.localName;
        // Returning here leaves entry and login in place, so the drive stays listed and can be
        // disconnected again, for instance with force.
        if (!WPQ_CifsMount::Unmount(point.c_str(), force, err)) return 0;
        rmdir(point.c_str());
    }
    if (drive.ownLogin) WPQ_SmbLogins::Instance().RemoveConnection(drive.remoteName.c_str());
    ZRK_StdLock lock(m_lock);
    for (auto it = m_drives.begin(); it != m_drives.end(); ++it)
        if (SameShare(it->remoteName, drive.remoteName)) {
            m_drives.erase(it);
            break;
        }
    return 1;
}

int WPQ_NetDriveTable::GetAvailableLetters(ZRK_ConfigObj* letters, uint32_t* err)
{
    std::string folder = GetDrivesFolder();
    unsigned int made = 0;
    if (!letters || folder.empty() || !WPQ_Paths::MakeDirs(folder.c_str(), &made)) {
        *err = !letters ? ZRK_ERR_INVALID_ARG : (made ? made : ZRK_ERR_NOT_FOUND);
        return 0;
    }
    if (!letters->AddField("Folder", folder.c_str(), 0)) {
        *err = ZRK_ERR_NO_MEMORY;
        return 0;
    }
    for (char c = 'A'; c <= 'Z'; ++c) {
        std::string name(1, c);
        // Asked once per letter without holding the lock, so the list is a snapshot: Connect
        // checks again and may still answer EBUSY.
        if (IsNameInUse(name)) continue;
        if (!letters->AddField("Letter", name.c_str(), 0)) {
            *err = ZRK_ERR_NO_MEMORY;
            return 0;
        }
    }
    return 1;
}

std::vector<WPQ_NetDriveTable::Drive> WPQ_NetDriveTable::GetDrives()
{
    ZRK_StdLock lock(m_lock);
    return m_drives;
}

void WPQ_NetDriveTable::DisconnectAll()
{
    // Iterates over the copy GetDrives returns, because Disconnect erases from m_drives. A drive
    // that fails to unmount keeps its entry and does not stop the others.
    for (const Drive& d : GetDrives()) {
        uint32_t err = 0;
        Disconnect(d.localName.empty() ? d.remoteName.c_str() : d.localName.c_str(), 1, &err);
    }
}
