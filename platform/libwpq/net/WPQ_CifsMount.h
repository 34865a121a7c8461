#pragma once
// Mounting a share on a folder with the kernel's SMB client, where this
// process may mount: root with mount.cifs installed (package cifs-utils). The
// account goes to mount.cifs in a credentials file of mode 0600 in the
// process's private temporary folder, removed as soon as mount.cifs ends; the
// program runs with an argument vector, never through a shell. Elsewhere
// (another account, no mount.cifs, a container or kernel without the SMB file
// system) IsAvailable() is 0 or Mount fails, and callers keep the share as a
// libsmbclient connection instead.
//
// Stateless; any thread.
#include <cstdint>
#include <string>

class WPQ_NetworkPath;
struct WPQ_SmbLogin;

class WPQ_CifsMount
{
  public:
    // 1 when this process could try a mount (root and mount.cifs found).
    static int IsAvailable();
    // Mounts share (a network path naming a share) on the existing empty
    // folder mountPoint; login null mounts as guest. 0 with err
    // (ZRK_ERR_CHILD_FAILED when mount.cifs refused; its message is in
    // *message when not null).
    static int Mount(const WPQ_NetworkPath& share, const char* mountPoint, const WPQ_SmbLogin* login,
                     std::string* message, uint32_t* err);
    // Unmounts the folder; force also detaches a mount that is busy. 0 with err.
    static int Unmount(const char* mountPoint, int force, uint32_t* err);
    // 1 when path is the root of a mounted file system.
    static int IsMountPoint(const char* path);
};
