#pragma once
// The network drives of this process: shares connected under a name, the
// Linux form of a drive letter.
//
// A drive name ("disk letter") is a free mount-point name in the folder the
// process manages, "drives" in its data folder (WPQ_Paths::GetDataDir): the
// 26 names "A" to "Z" are offered, and any name of letters, digits, '_', '-'
// and '.' (up to 63 bytes, not starting with '.') is taken; a trailing ':' is
// dropped ("E:" is "E"). A connection:
//   1. checks the share with the given account (or the logins the process
//      already holds, or none) by opening it through libsmbclient, so a wrong
//      password or an unreachable server fails at once, within the SMB
//      time-out;
//   2. with a drive name, where mounting is possible (WPQ_CifsMount), mounts
//      the share on <drives>/<name>;
//   3. otherwise, and where the mount fails, keeps the share as a
//      libsmbclient connection: its account stays in WPQ_SmbLogins for the
//      share, so classifications of "//host/share/..." walk it with that
//      account, and its name counts as taken. Nothing is then mounted on the
//      folder; paths under it are not the share.
// The account of a connection is kept for its share until it is dropped.
// Connections live as long as the process; a mount outlives it until it is
// dropped (a later process drops it by its name).
//
// Thread-safe: one lock around the table (SMB checks run outside it).
#include "ZRK_StdMutex.h"

#include <cstdint>
#include <string>
#include <vector>

class ZRK_ConfigObj;

class WPQ_NetDriveTable
{
  public:
    static WPQ_NetDriveTable& Instance();

    // localName null or empty: a connection without a drive name. remoteName
    // names a share ("//host[:port]/share"). user null: the logins already
    // held for the share (none: anonymous). 1 when connected; 0 with err
    // (ZRK_ERR_INVALID_ARG for a bad name or path, EBUSY for a name or share
    // in use, ZRK_ERR_LOGON_FAILED, ECONNREFUSED, ETIMEDOUT, ...).
    int Connect(const char* localName, const char* remoteName, const char* user, const char* password,
                uint32_t timeoutMs, uint32_t* err);
    // One connection per share: a share already connected gives EBUSY.
    // Drops the connection named by its drive name, or by its share when it
    // has none (or either way). force unmounts a busy mount too. A mount left
    // by an earlier process under that name is unmounted. 0 with
    // ZRK_ERR_NOT_FOUND when there is no such connection.
    int Disconnect(const char* resourceName, int force, uint32_t* err);
    // The folder that holds the mount points ("" when there is none).
    std::string GetDrivesFolder();
    // Fills letters with a field "Folder" (the drives folder) and one field
    // "Letter" per free name of "A" to "Z", in order. 0 with err when the
    // folder cannot be made.
    int GetAvailableLetters(ZRK_ConfigObj* letters, uint32_t* err);
    // 1 when the drive name is in use: by a connection or a mount.
    int IsNameInUse(const std::string& name);
    // The connections now: drive name ("" for none), share, mounted.
    struct Drive {
        std::string localName;
        std::string remoteName;
        bool mounted = false;
        bool ownLogin = false; // the connection gave the share its account
    };
    std::vector<Drive> GetDrives();
    // Drops every connection (unmounting its mounts); for the end of a process.
    void DisconnectAll();

  private:
    WPQ_NetDriveTable() = default;
    static int DriveName(const char* text, std::string* name);
    int FindDrive(const std::string& name, Drive* drive) ZRK_REQUIRES(m_lock);
    // Mounts the share on the drive's folder where mounting is possible;
    // where it is not, or the mount fails, *mounted stays false and the result
    // is 1 (the share stays a libsmbclient connection). 0 with err when the
    // folder cannot be made.
    int MountDrive(const std::string& name, const std::string& share, bool* mounted, uint32_t* err);

    ZRK_StdMutex m_lock;
    std::vector<Drive> m_drives ZRK_GUARDED_BY(m_lock);
};
