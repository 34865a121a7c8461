#pragma once
// The server's share connector: connects the shares of its share list that
// are marked for automatic connection, and drops them again when the server
// stops its services.
//
// ConnectNetworkShares hands the list's logins to the process
// (WPQ_SmbLogins::SetShareList: a classification of "//host/share/..." of a
// listed share with a login of its own uses it, connected or not), notes what
// each auto-connect share asks for (drive name when its assign flag is set,
// its own login when its custom-login flag is set, else the server's logins)
// and connects them one by one on a worker thread, so that an unreachable
// server delays nothing but its own share. The results are the connector's:
// a share is kStatusConnecting, kStatusConnected or kStatusFailed (with the
// error code) here, and ApplyStatus writes them into a share list whenever
// its holder wants them shown (the list itself is never touched by the
// worker). StopAll stops the worker and drops the connections it made.
//
// Threads: call from the owner's thread; ApplyStatus and GetShareStatus from
// any thread.
#include "ZRK_StdMutex.h"
#include "ZRK_ThreadObj.h"

#include <cstdint>
#include <string>
#include <vector>

class ZRK_NetShareList;

class ZRK_NetShareCtrl : public ZRK_ThreadObj
{
  public:
    enum : uint32_t {
        kStatusFailed = 0,
        kStatusConnected = 1,
        kStatusIdle = 10,
        kStatusConnecting = 11,
    };

    ZRK_NetShareCtrl() = default;
    ~ZRK_NetShareCtrl() override;

    // flags: 0 (reserved). 1 when the worker started (or there was nothing
    // to connect); 0 when it is running already or cannot start.
    int ConnectNetworkShares(ZRK_NetShareList* list, uint32_t flags);
    int StopAll();
    // The connector's status of a share (kStatusIdle for one it did not
    // connect) and its error code.
    uint32_t GetShareStatus(const char* shareName, uint32_t* err);
    // Writes the connector's status of every share of list that it knows.
    void ApplyStatus(ZRK_NetShareList* list);

    uint32_t ThreadFunc() override;

  private:
    struct Job {
        std::string shareName;
        std::string driveName;
        bool ownLogin = false;
        std::string user;
        std::string password;
        uint32_t status = kStatusConnecting;
        uint32_t err = 0;
        bool connected = false; // made by this connector, to drop at the end
    };
    void WipeJobs() ZRK_REQUIRES(m_lock);

    ZRK_StdMutex m_lock;
    std::vector<Job> m_jobs ZRK_GUARDED_BY(m_lock);
};
