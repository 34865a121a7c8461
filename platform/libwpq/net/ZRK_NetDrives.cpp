/*
 * Wraps the drive table and the network enumeration in plain functions that return 1 or 0. The
 * connect, disconnect and free letter calls pass straight to WPQ_NetDriveTable. The two searches
 * each run a ZRK_NetEnumManager of their own with one worker, wait for it to end and copy what it
 * found into the caller's object.
 */
#include "net/ZRK_NetDrives.h"

#include "ZRK_ConfigObj.h"
#include "ZRK_Error.h"
#include "ZRK_Report.h"
#include "net/WPQ_NetDriveTable.h"
#include "net/WPQ_SmbClient.h"
#include "net/ZRK_NetEnumManager.h"

#include <chrono>
#include <thread>

int ZRK_ConnectNetworkDrive(const char* localName, const char* remoteName, const char* userName, const char* password,
                            uint32_t* err)
{
    uint32_t e = 0;
    int ok = WPQ_NetDriveTable::Instance().Connect(localName, remoteName, userName, password,
                                                   WPQ_SmbClient::kDefaultTimeoutMs, &e);
    // err is written only on failure, so the caller's value survives a success.
    if (!ok && err) *err = e;
    return ok;
}

int ZRK_DisconnectNetworkDrive(const char* resourceName, int force, uint32_t* err)
{
    uint32_t e = 0;
    int ok = WPQ_NetDriveTable::Instance().Disconnect(resourceName, force, &e);
    if (!ok && err) *err = e;
    return ok;
}

int ZRK_GetAvailableDiskLetters(ZRK_ConfigObj* letters, uint32_t* err)
{
    uint32_t e = 0;
    int ok = WPQ_NetDriveTable::Instance().GetAvailableLetters(letters, &e);
    if (!ok && err) *err = e;
    return ok;
}

int ZRK_EnumHosts(ZRK_ConfigObj* hosts, uint32_t* err)
{
    ZRK_NetEnumManager manager;
    // The order of the tests matters: EnumServers queues the task without which StartProcess
    // refuses to start.
    if (!hosts || !manager.IsValidObject() || !manager.EnumServers() ||
        !manager.StartProcess(ZRK_NetEnumManager::kModeNoSpace, 1, "Searching Servers and NAS Storage Devices ...")) {
        if (err) *err = hosts ? ZRK_ERR_INTERNAL : ZRK_ERR_INVALID_ARG;
        return 0;
    }
    while (manager.IsRunning())
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The workers are ended before the server list is walked, so the walk takes no lock.
    manager.StopAll();
    for (auto* item = manager.GetServerList()->GetHead(); item; item = item->GetNext())
        if (!hosts->AddField("Host", item->GetValue()->GetHostName(), 0)) {
            if (err) *err = ZRK_ERR_NO_MEMORY;
            return 0;
        }
    return 1;
}

int ZRK_EnumNetworkDrives(const char* host, uint32_t flags, ZRK_ConfigObj* shares, uint32_t* err)
{
    ZRK_NetEnumManager manager;
    // The caller learns why a share is left out: warnings are reported too.
    manager.SetErrorReportLevel(ZRK_LEVEL_WARNING);
    if (!shares || !manager.IsValidObject() || !manager.EnumShares(host) ||
        !manager.StartProcess(ZRK_NetEnumManager::kModeSpace, 1, "Searching Network Shares ...")) {
        if (err) *err = ZRK_ERR_INVALID_ARG;
        return 0;
    }
    while (manager.IsRunning())
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    manager.StopAll();
    ZRK_NetEnumServer* server = nullptr;
    auto* head = manager.GetServerList()->GetHead();
    if (head) server = head->GetValue();
    // A host with some unreadable shares still counts as listed; only a failed one passes on its
    // own error code. No server at all means that not even its entry could be added.
    if (!server || server->GetStatus() == ZRK_NetEnumServer::kStatusFailed) {
        if (err) *err = server ? server->GetErrorCode() : ZRK_ERR_NOT_FOUND;
        return 0;
    }
    for (auto* item = server->GetShareList()->GetHead(); item; item = item->GetNext()) {
        const ZRK_NetEnumShare* share = item->GetValue();
        // kModeSpace made the manager query the space of each disk share, so this drops the ones
        // that could not be opened.
        if (!share->IsAccessible()) continue;
        ZRK_ConfigObj* child = shares->AddConfigObj("Share");
        if (!child || !child->AddField("RemoteName", share->GetNetworkPath(), 0) ||
            !child->AddField("Comment", share->GetComment(), 0) ||
            !child->AddField("TotalSpace", share->GetTotalDiskSpace(), 0) ||
            !child->AddField("FreeSpace", share->GetFreeDiskSpace(), 0)) {
            // Children added before the failure stay in shares, so a result of 0 does not mean an
            // untouched object.
            if (err) *err = ZRK_ERR_NO_MEMORY;
            return 0;
        }
    }
    return 1;
}
