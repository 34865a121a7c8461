/*
 * Turns the auto-connect entries of a share list into jobs, connects them in order on the worker
 * thread and disconnects them in StopAll. The job table m_jobs is the state shared between the
 * threads: the worker copies a job out under m_lock, connects without the lock and writes the
 * result back. Status queries read the same table, so they can answer while a connection attempt
 * is pending.
 */
#include "net/ZRK_NetShareCtrl.h"

#include "ZRK_Error.h"
#include "ZRK_Report.h"
#include "net/WPQ_SmbLogins.h"
#include "net/ZRK_NetDrives.h"
#include "volumes/ZRK_NetShareList.h"

#include <openssl/crypto.h>
#include <strings.h>

ZRK_NetShareCtrl::~ZRK_NetShareCtrl()
{
    StopAll();
}

void ZRK_NetShareCtrl::WipeJobs()
{
    // Passwords are overwritten before clear(), which by itself would only release their memory.
    // The empty check keeps index 0 valid.
    for (Job& job : m_jobs)
        if (!job.password.empty()) OPENSSL_cleanse(&job.password[0], job.password.size());
    m_jobs.clear();
}

int ZRK_NetShareCtrl::ConnectNetworkShares(ZRK_NetShareList* list, uint32_t flags)
{
    // Refused before anything changes: the worker walks m_jobs by index, and a refill would put
    // other shares under its positions.
    if (GetStatus() == ZRK_THREAD_RUNNING) {
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR,
                                                  "ZRK_NetShareCtrl::ConnectNetworkShares: already running.");
        return 0;
    }
    WPQ_SmbLogins::Instance().SetShareList(list);
    {
        ZRK_StdLock lock(m_lock);
        WipeJobs();
        // A null list yields no jobs and counts as success.
        for (auto* item = list ? list->GetHead() : nullptr; item; item = item->GetNext()) {
            const ZRK_NetShareInfo* share = item->GetValue();
            if (!share || !share->GetAutoConnect()) continue;
            Job job;
            job.shareName = share->GetShareName();
            if (share->GetAssignDriveLetter()) job.driveName = share->GetDriveLetter();
            job.ownLogin = share->GetUseCustomLogin() != 0;
            if (job.ownLogin) {
                job.user = share->GetUserName();
                job.password = share->GetPassword();
            }
            m_jobs.push_back(std::move(job));
        }
        if (m_jobs.empty()) return 1;
    }
    uint32_t err = 0;
    // Started after the block above has released m_lock, which the worker needs for its first job.
    if (Lock(&err)) return 1;
    ZRK_GetReportFunction(__FILE__, __LINE__)(
        ZRK_LEVEL_ERROR, "ZRK_NetShareCtrl::ConnectNetworkShares: cannot start the connector (ERR:%u)", unsigned(err));
    return 0;
}

uint32_t ZRK_NetShareCtrl::ThreadFunc()
{
    auto report = ZRK_GetReportFunction(__FILE__, __LINE__);
    for (size_t i = 0;; ++i) {
        // A stop request is seen between shares; this loop does not interrupt a connection attempt
        // under way.
        if (GetStopEvent()->Wait(0) == ZRK_WAIT_OK) break;
        Job job;
        {
            ZRK_StdLock lock(m_lock);
            if (i >= m_jobs.size()) break;
            job = m_jobs[i];
        }
        uint32_t err = 0;
        // Null stands for what the share did not ask for: no drive name, or no login of its own.
        int ok = ZRK_ConnectNetworkDrive(job.driveName.empty() ? nullptr : job.driveName.c_str(), job.shareName.c_str(),
                                         job.ownLogin ? job.user.c_str() : nullptr,
                                         job.ownLogin ? job.password.c_str() : nullptr, &err);
        if (!job.password.empty()) OPENSSL_cleanse(&job.password[0], job.password.size());
        if (ok)
            report(ZRK_LEVEL_INFO, "Network share connected - %s", job.shareName.c_str());
        else
            report(ZRK_LEVEL_ERROR, "Cannot connect network share - %s (%s)", job.shareName.c_str(),
                   ZRK_GetErrorDescr(err));
        ZRK_StdLock lock(m_lock);
        // The lock was released during the attempt, so the index is checked again in case the
        // table has been emptied.
        if (i < m_jobs.size()) {
            m_jobs[i].status = ok ? kStatusConnected : kStatusFailed;
            m_jobs[i].err = ok ? 0 : err;
            m_jobs[i].connected = ok != 0;
        }
    }
    return 0;
}

// The worker is stopped first, so that its results are in before the connected jobs are collected.
// Disconnecting then works on copies, without holding m_lock. A second call finds no jobs and
// disconnects nothing.
int ZRK_NetShareCtrl::StopAll()
{
    if (GetStatus() == ZRK_THREAD_RUNNING) Unlock("ZRK_NetShareCtrl::StopAll");
    std::vector<Job> made;
    {
        ZRK_StdLock lock(m_lock);
        for (const Job& job : m_jobs)
            if (job.connected) made.push_back(job);
        WipeJobs();
    }
    for (const Job& job : made) {
        uint32_t err = 0;
        // A connection is dropped by the name it was made under: a job for "//nas/data" on drive
        // "Z:" by "Z:", one without a drive by "//nas/data".
        const std::string& name = job.driveName.empty() ? job.shareName : job.driveName;
        // A connection that is already gone is no failure; other errors are only reported, and the
        // loop goes on.
        if (!ZRK_DisconnectNetworkDrive(name.c_str(), 1, &err) && err != ZRK_ERR_NOT_FOUND)
            ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_WARNING, "Cannot disconnect network share - %s (%s)",
                                                      job.shareName.c_str(), ZRK_GetErrorDescr(err));
    }
    return 1;
}

uint32_t ZRK_NetShareCtrl::GetShareStatus(const char* shareName, uint32_t* err)
{
    ZRK_StdLock lock(m_lock);
    // Names match regardless of case, and the first of several jobs with one name answers.
    for (const Job& job : m_jobs)
        if (shareName && strcasecmp(job.shareName.c_str(), shareName) == 0) {
            if (err) *err = job.err;
            return job.status;
        }
    if (err) *err = 0;
    return kStatusIdle;
}

void ZRK_NetShareCtrl::ApplyStatus(ZRK_NetShareList* list)
{
    // Locks once per share, so the worker may move on between two entries. A share without a job
    // is set to kStatusIdle.
    for (auto* item = list ? list->GetHead() : nullptr; item; item = item->GetNext())
        if (item->GetValue()) item->GetValue()->SetStatus(GetShareStatus(item->GetValue()->GetShareName(), nullptr));
}
