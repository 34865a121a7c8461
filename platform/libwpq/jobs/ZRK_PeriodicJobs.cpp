/*
 * Manages the jobs as list items that repeat each job's name and id, because lookups go by the
 * item and not by the job. Any change of a name or id must therefore reach both. New ids come from
 * the list's next-id counter, which is saved with the jobs so that a reload does not hand out the
 * id of a deleted job again. Changes read from a configuration object are first built in a
 * separate job or list and taken over once reading has succeeded.
 */
#include "jobs/ZRK_PeriodicJobs.h"

#include "ZRK_OwnedValues.h"
#include "ZRK_Report.h"
#include "base/WPQ_ConfigWalk.h"

// The base is default-constructed on purpose: copying it would copy the pointers, and two lists
// would then delete the same jobs. A constructor cannot return a failure, so m_valid records it.
ZRK_PeriodicJobs::ZRK_PeriodicJobs(const ZRK_PeriodicJobs& other) : ZRK_List<ZRK_PeriodicJob*>()
{
    if (!CopyJobsFrom(other)) m_valid = 0;
}

ZRK_PeriodicJobs& ZRK_PeriodicJobs::operator=(const ZRK_PeriodicJobs& other)
{
    if (this != &other) {
        // The old jobs go before the copy is made, so a failed copy does not bring them back;
        // m_valid is then 0.
        ClearAll();
        m_valid = CopyJobsFrom(other) ? 1 : 0;
    }
    return *this;
}

ZRK_PeriodicJobs::~ZRK_PeriodicJobs()
{
    DeleteJobs();
}

void ZRK_PeriodicJobs::DeleteJobs()
{
    ZRK_DeleteValues(*this);
}

int ZRK_PeriodicJobs::CopyJobsFrom(const ZRK_PeriodicJobs& other)
{
    return ZRK_CopyValues(other, *this, [this](ZRK_PeriodicJob* job) { return AdoptJob(job); });
}

// Takes ownership whatever the result, so the caller must not delete the job after a 0.
int ZRK_PeriodicJobs::AdoptJob(ZRK_PeriodicJob* job)
{
    if (!AddItemToTail(job, job->GetJobName(), job->GetJobId())) {
        delete job;
        return 0;
    }
    return 1;
}

int ZRK_PeriodicJobs::GetJobA(const char* name, ZRK_PeriodicJob** job)
{
    return name ? GetItem(name, job) : 0;
}

int ZRK_PeriodicJobs::GetJobA(uint32_t id, ZRK_PeriodicJob** job)
{
    return GetItem(id, job);
}

int ZRK_PeriodicJobs::IsJobExists(const char* name)
{
    return name && GetListItem(name) ? 1 : 0;
}

int ZRK_PeriodicJobs::AddJobA(const char* name, ZRK_PeriodicJob** job)
{
    if (!name || !name[0] || IsJobExists(name)) return 0;
    auto* created = new ZRK_PeriodicJob(name);
    uint32_t id = GetNextItemId();
    // The job needs its id before it is linked, so that job and item carry the same one.
    created->SetJobId(id);
    if (!AddItemToTail(created, created->GetJobName(), &id)) {
        delete created;
        return 0;
    }
    if (job) *job = created;
    return 1;
}

int ZRK_PeriodicJobs::AddJobA(const char* name, ZRK_ConfigObj* obj, ZRK_PeriodicJob** job)
{
    if (!name || !name[0] || !obj || IsJobExists(name)) return 0;
    // Read into a local job first, so an unreadable object fails before the list is touched.
    ZRK_PeriodicJob read(name);
    if (!read.Deserialize(obj)) return 0;
    ZRK_PeriodicJob* added = nullptr;
    if (!AddJobA(name, &added)) return 0;
    uint32_t id = added->GetJobId();
    // This also brings in the id and name stored in obj. The new id and the name of the item just
    // added at the tail are therefore put back, and the name argument wins over the stored
    // "JobName".
    added->SetContent(&read);
    added->SetJobId(id);
    added->SetJobName(GetTail()->GetName());
    if (job) *job = added;
    return 1;
}

int ZRK_PeriodicJobs::SetJob(uint32_t id, ZRK_ConfigObj* obj)
{
    Item* item = GetListItem(id);
    if (!item || !obj) return 0;
    // Starts from the present job, so optional fields missing from obj keep their values.
    ZRK_PeriodicJob read(*item->GetValue());
    if (!read.Deserialize(obj) || !read.GetJobName()[0]) return 0;
    // Three cases: the name belongs to this item and stays, it belongs to another job and is
    // refused, or it is new and the item is renamed. Renaming is the last step that can fail, so
    // it comes before the job's content changes.
    Item* named = GetListItem(read.GetJobName());
    if (named && named != item) return 0;
    if (!named && !item->SetName(read.GetJobName())) return 0;
    read.SetJobId(id);
    item->GetValue()->SetContent(&read);
    return 1;
}

int ZRK_PeriodicJobs::DeleteJob(uint32_t id)
{
    ZRK_PeriodicJob* job = nullptr;
    if (!DeleteItem(id, &job)) return 0;
    delete job;
    return 1;
}

int ZRK_PeriodicJobs::ClearAll()
{
    DeleteJobs();
    return 1;
}

// jobName may be null when the caller wants just the answer; it is left untouched when no job has
// the command.
int ZRK_PeriodicJobs::IsCommandScheduled(uint32_t commandId, char* jobName, uint32_t size)
{
    for (Item* item = GetHead(); item; item = item->GetNext()) {
        if (item->GetValue()->IsCommandScheduled(commandId)) {
            if (jobName && size) ZRK_StrnCpy(jobName, item->GetValue()->GetJobName(), size);
            return 1;
        }
    }
    return 0;
}

int ZRK_PeriodicJobs::Serialize(ZRK_ConfigObj* obj)
{
    if (!obj) return 0;
    if (!obj->AddField("NextJobId", GetNextItemId(), 0)) return 0;
    for (Item* item = GetHead(); item; item = item->GetNext()) {
        ZRK_ConfigObj* child = obj->AddConfigObj("PeriodicJob");
        if (!child || !item->GetValue()->Serialize(child)) return 0;
    }
    return 1;
}

int ZRK_PeriodicJobs::Deserialize(ZRK_ConfigObj* obj)
{
    if (!obj) return 0;
    // Jobs are read into a list of their own and swapped in only when every
    // one was read, so a bad object never leaves a half-made job behind.
    ZRK_PeriodicJobs read;
    uint32_t nextId = 0;
    int ok = WPQ_ForEachChildObj(obj, "PeriodicJob", [&](ZRK_ConfigObj* child) {
        auto* job = new ZRK_PeriodicJob();
        // Names and ids must be unique among the jobs read, since both are lookup keys.
        if (!job->Deserialize(child) || !job->GetJobName()[0] || job->GetJobId() == ZRK_NO_ID ||
            read.IsJobExists(job->GetJobName()) || read.GetListItem(job->GetJobId())) {
            ZRK_GetReportFunction(__FILE__, __LINE__)(
                ZRK_LEVEL_ERROR, "ZRK_PeriodicJobs::Deserialize: invalid periodic job - %s", job->GetJobName());
            delete job;
            return 0;
        }
        // Keeps the counter above the ids read: ids 2 and 7 give 8. A saved "NextJobId" of 12 then
        // wins, while a saved 5 is ignored.
        if (job->GetJobId() >= nextId) nextId = job->GetJobId() + 1;
        return read.AdoptJob(job);
    });
    if (!ok) return 0;
    uint32_t savedNext = 0;
    if (obj->GetField("NextJobId", &savedNext) && savedNext > nextId) nextId = savedNext;
    // The old jobs are deleted only now, after the last step that can return 0.
    DeleteJobs();
    // Move the jobs over item by item: the items of "read" are re-linked here.
    while (Item* item = read.GetHead()) {
        // An item is unlinked from one list before it joins the other. When the loop ends "read"
        // is empty, so its destructor deletes none of the moved jobs.
        read.RemoveListItem(item);
        AppendListItem(item);
    }
    SetNextItemId(nextId);
    return 1;
}
