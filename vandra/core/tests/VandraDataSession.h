/*
 * Lets the base class record a request first, then uses its result to decide whether the store is
 * touched. Requests that carry an object end in Keep and requests that answer one end in Answer;
 * both reach the same map of owned copies under m_storeLock. Keys are fixed per kind of object, so
 * a name or id in a request is recorded but does not choose the slot. A test calls Put before the
 * client asks, and Copy or NameOf once the client's own request has returned.
 */
#pragma once
// A recording session that keeps the objects clients send and answers with
// real data objects: each object request reads or writes one slot of a store
// by key, so a test puts a serialised data object in and reads what a client
// sent back out.
#include "VandraTestSession.h"

#include <memory>

namespace vdrtest
{

// Both directions share a slot where the key is the same: an object sent with SetCommandObj is
// what the next GetCommandObj answers, whatever names the two calls carry. Lists are slots of
// their own and are not built from single objects, so sending a "Job" does not fill "Jobs"; a test
// puts that list itself.
class DataSession : public TestSession
{
  public:
    // The base destructor's lock orders only the recorded calls. The store has its own lock, so
    // passing through it here puts a test thread's last Put or Copy before the map is destroyed.
    // The guard ends with this body, before the members go.
    ~DataSession() override { std::lock_guard<std::mutex> guard(m_storeLock); }
    // A copy of object goes into the slot key.
    void Put(const std::string& key, const ZRK_ConfigObj& object)
    {
        std::lock_guard<std::mutex> guard(m_storeLock);
        // Assignment frees the object the slot held before, so a key keeps the latest object only.
        m_store[key] = std::make_unique<ZRK_ConfigObj>(object);
    }
    // A copy of the slot's object (the caller's), or null.
    ZRK_ConfigObj* Copy(const std::string& key)
    {
        std::lock_guard<std::mutex> guard(m_storeLock);
        auto it = m_store.find(key);
        // The copy is made while the lock is held: a Put on another thread may free the slot's
        // object as soon as the lock is released.
        return it == m_store.end() ? nullptr : new ZRK_ConfigObj(*it->second);
    }
    // An empty slot gives an empty name instead of failing, so a test can poll or compare without
    // checking first.
    std::string NameOf(const std::string& key)
    {
        std::lock_guard<std::mutex> guard(m_storeLock);
        auto it = m_store.find(key);
        return it == m_store.end() ? "" : it->second->GetName();
    }

    // Atomic because the test thread sets these while the connection's thread reads them; a change
    // takes effect from the next answer on.
    std::atomic<uint32_t> directoryStatus{1};
    std::atomic<uint32_t> lastReportId{0xFFFFFFFF};
    // The server path GetReportFileName answers.
    void SetReportFile(const std::string& path)
    {
        // A string cannot be atomic, so the path shares the store's lock with GetReportFileName.
        std::lock_guard<std::mutex> guard(m_storeLock);
        m_reportFile = path;
    }

    // Received objects.
    int SetProductConfig(ZRK_ConfigObj* o) override { return Keep(TestSession::SetProductConfig(o), o, "Config"); }
    int SetUserConfig(ZRK_ConfigObj* o, uint32_t f) override
    {
        // The flag f shows up in the recorded call only; the stored object is the same for any
        // value.
        return Keep(TestSession::SetUserConfig(o, f), o, "UserConfig");
    }
    int SetCustomRulesObj(ZRK_ConfigObj* o) override { return Keep(TestSession::SetCustomRulesObj(o), o, "Rules"); }
    int SetCommandObj(const char* n, ZRK_ConfigObj* o) override
    {
        return Keep(TestSession::SetCommandObj(n, o), o, "Command");
    }
    int AddReportObj(uint32_t m, ZRK_ConfigObj* o, uint32_t* s, uint32_t* id) override
    {
        // The outputs s and id keep what the base wrote from their argument positions, 1002 and
        // 1003; no id is tied to the stored report.
        return Keep(TestSession::AddReportObj(m, o, s, id), o, "Report");
    }
    int SetNetShareList(ZRK_ConfigObj* o) override { return Keep(TestSession::SetNetShareList(o), o, "Shares"); }
    int AddPeriodicJobObj(const char* n, ZRK_ConfigObj* o) override
    {
        return Keep(TestSession::AddPeriodicJobObj(n, o), o, "Job");
    }
    int SetPeriodicJobObj(uint32_t id, ZRK_ConfigObj* o) override
    {
        // The id picks no slot: setting job 1 and then job 2 leaves the object of job 2 under
        // "Job".
        return Keep(TestSession::SetPeriodicJobObj(id, o), o, "Job");
    }
    int AddBatchCommandObj(const char* n, ZRK_ConfigObj* o) override
    {
        return Keep(TestSession::AddBatchCommandObj(n, o), o, "Batch");
    }
    int SetBatchCommandObj(const char* n, ZRK_ConfigObj* o) override
    {
        return Keep(TestSession::SetBatchCommandObj(n, o), o, "Batch");
    }
    int AddSpaceMonitorObj(ZRK_ConfigObj* o) override { return Keep(TestSession::AddSpaceMonitorObj(o), o, "Monitor"); }
    int SetSpaceMonitorObj(uint32_t id, ZRK_ConfigObj* o) override
    {
        return Keep(TestSession::SetSpaceMonitorObj(id, o), o, "Monitor");
    }

    // Objects answered.
    int GetProductConfig(ZRK_ConfigObj** o) override { return Answer(TestSession::GetProductConfig(o), o, "Config"); }
    int GetUserConfig(ZRK_ConfigObj** o) override { return Answer(TestSession::GetUserConfig(o), o, "UserConfig"); }
    int GetCustomRulesObj(ZRK_ConfigObj** o) override { return Answer(TestSession::GetCustomRulesObj(o), o, "Rules"); }
    int GetDiskVolumeList(ZRK_ConfigObj** o) override
    {
        return Answer(TestSession::GetDiskVolumeList(o), o, "Volumes");
    }
    int GetDirectory(const char* p, const char* f, uint32_t fl, uint32_t l, uint32_t u, uint32_t* s,
                     ZRK_ConfigObj** o) override
    {
        // The base has already written 1005 (1000 plus argument position 5) into *s, so the chosen
        // status must be stored after this call to survive. It is stored for a failed request too.
        int ok = Answer(TestSession::GetDirectory(p, f, fl, l, u, s, o), o, "Directory");
        *s = directoryStatus.load();
        return ok;
    }
    int GetDebugLog(uint32_t last, uint32_t count, uint32_t* id, ZRK_ConfigObj** o) override
    {
        return Answer(TestSession::GetDebugLog(last, count, id, o), o, "DebugLog");
    }
    int GetCommandObj(const char* n, ZRK_ConfigObj** o) override
    {
        return Answer(TestSession::GetCommandObj(n, o), o, "Command");
    }
    int GetCommandResultsObj(const char* n, ZRK_ConfigObj** o) override
    {
        return Answer(TestSession::GetCommandResultsObj(n, o), o, "Results");
    }
    int GetCommandErrorsObj(const char* n, ZRK_ConfigObj** o) override
    {
        return Answer(TestSession::GetCommandErrorsObj(n, o), o, "Errors");
    }
    int GetReportObj(uint32_t m, uint32_t id, ZRK_ConfigObj** o) override
    {
        return Answer(TestSession::GetReportObj(m, id, o), o, "Report");
    }
    int GetReportIndexObj(uint32_t m, ZRK_ConfigObj** o) override
    {
        return Answer(TestSession::GetReportIndexObj(m, o), o, "Index");
    }
    int GetReportInfoObj(uint32_t id, ZRK_ConfigObj** o) override
    {
        return Answer(TestSession::GetReportInfoObj(id, o), o, "Info");
    }
    int GetReportViewObj(uint32_t id, ZRK_ConfigObj** o) override
    {
        return Answer(TestSession::GetReportViewObj(id, o), o, "View");
    }
    int GetPeriodicJobsObj(ZRK_ConfigObj** o) override { return Answer(TestSession::GetPeriodicJobsObj(o), o, "Jobs"); }
    int GetPeriodicJobObj(uint32_t id, ZRK_ConfigObj** o) override
    {
        return Answer(TestSession::GetPeriodicJobObj(id, o), o, "Job");
    }
    int GetNetShareList(ZRK_ConfigObj** o) override { return Answer(TestSession::GetNetShareList(o), o, "Shares"); }
    int GetBatchCommandObj(const char* n, ZRK_ConfigObj** o) override
    {
        return Answer(TestSession::GetBatchCommandObj(n, o), o, "Batch");
    }
    int StartBatchCommand(const char* n, ZRK_ConfigObj** o) override
    {
        // Starting a batch and asking for its tasks read the same "Tasks" slot, so both give the
        // same list unless the test puts another in between.
        return Answer(TestSession::StartBatchCommand(n, o), o, "Tasks");
    }
    int GetBatchCommandTasks(const char* n, ZRK_ConfigObj** o) override
    {
        return Answer(TestSession::GetBatchCommandTasks(n, o), o, "Tasks");
    }
    int GetSpaceMonitorListObj(ZRK_ConfigObj** o) override
    {
        return Answer(TestSession::GetSpaceMonitorListObj(o), o, "Monitors");
    }
    int GetSpaceMonitorObj(uint32_t id, ZRK_ConfigObj** o) override
    {
        return Answer(TestSession::GetSpaceMonitorObj(id, o), o, "Monitor");
    }
    int GetUserListObj(ZRK_ConfigObj** o) override { return Answer(TestSession::GetUserListObj(o), o, "Users"); }
    int GetCommandList(ZRK_ConfigObj** o) override { return Answer(TestSession::GetCommandList(o), o, "CommandList"); }
    int GetCommandInfoList(ZRK_ConfigObj** o) override
    {
        return Answer(TestSession::GetCommandInfoList(o), o, "CommandInfo");
    }
    int GetCommandStatusEx(const char* n, uint32_t* s, uint32_t* task, uint32_t* report, uint32_t* files,
                           uint32_t* errors) override
    {
        // Of the five outputs only the report id is replaced; the others keep their position
        // values, for example 1001 in *s and 1004 in *files.
        int ok = TestSession::GetCommandStatusEx(n, s, task, report, files, errors);
        *report = lastReportId.load();
        return ok;
    }
    int GetReportFileName(uint32_t id, char* name) override
    {
        int ok = TestSession::GetReportFileName(id, name);
        // Locked only after the base call has returned: that call runs onCall, and a hook that
        // calls Put or SetReportFile would deadlock if this thread already held the lock.
        std::lock_guard<std::mutex> guard(m_storeLock);
        // Replaces the "out1" the base wrote. The buffer must hold ZRK_NAME_SIZE bytes, and a
        // longer path is cut to fit.
        snprintf(name, ZRK_NAME_SIZE, "%s", m_reportFile.c_str());
        return ok;
    }

  private:
    // Stores a copy only for a call that succeeds, so a test that sets result to 0 finds the slot
    // as it was. The call is recorded before the object is kept; waiting for the record alone does
    // not prove that the slot is filled.
    int Keep(int ok, ZRK_ConfigObj* received, const char* key)
    {
        if (ok) Put(key, *received);
        return ok;
    }
    // The recorded call's placeholder object gives way to the slot's object;
    // an empty slot fails the request.
    int Answer(int ok, ZRK_ConfigObj** out, const char* key)
    {
        // With a result of 0 the slot is not read, even if it holds an object.
        if (!ok) return 0;
        // The base allocated this object with new in its Visit overload and nobody else holds it,
        // so it is freed before the pointer is overwritten.
        delete *out;
        *out = Copy(key);
        // Turns a successful result into 0 when the slot was empty, so a forgotten Put shows up as
        // a failed request and not as a null object with a success code.
        return *out != nullptr;
    }

    // Guards m_store and m_reportFile. Put and Copy take it themselves, so Keep and Answer must
    // not hold it when they call them.
    std::mutex m_storeLock;
    std::map<std::string, std::unique_ptr<ZRK_ConfigObj>> m_store;
    std::string m_reportFile;
};

} // namespace vdrtest
