#pragma once
// The network services of the platform, as the programs call them: drive
// connections (WPQ_NetDriveTable), the free drive names, and the hosts and
// shares of the network (WPQ_SmbClient, ZRK_NetEnumManager).
//
// Results are 1 on success and 0 with err; nothing throws. Any thread.
#include <cstdint>

class ZRK_ConfigObj;

// Connects the share remoteName ("//host[:port]/share") under the drive name
// localName (null: none) with the account userName/password (null: the
// logins the process holds for the share).
int ZRK_ConnectNetworkDrive(const char* localName, const char* remoteName, const char* userName, const char* password,
                            uint32_t* err);
// Drops the connection named by its drive name or its share; force != 0
// unmounts a busy mount too.
int ZRK_DisconnectNetworkDrive(const char* resourceName, int force, uint32_t* err);
// Fills letters with the drives folder ("Folder") and the free drive names
// of "A" to "Z" (fields "Letter").
int ZRK_GetAvailableDiskLetters(ZRK_ConfigObj* letters, uint32_t* err);
// Searches the network for servers (as ZRK_NetEnumManager::EnumServers does)
// and adds one field "Host" per server found ("host" or "host:port").
int ZRK_EnumHosts(ZRK_ConfigObj* hosts, uint32_t* err);
// Lists the disk shares of host that this process can open: one child
// "Share" per share with the fields "RemoteName" ("//host/share"),
// "Comment", "TotalSpace" and "FreeSpace". flags: 0 (reserved). 0 with err
// when the host cannot be listed.
int ZRK_EnumNetworkDrives(const char* host, uint32_t flags, ZRK_ConfigObj* shares, uint32_t* err);
