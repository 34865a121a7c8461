#pragma once
// The server's periodic jobs: a list of jobs, each item named by its job's name
// and carrying the job id as item id.
//
// Ownership: the list owns its jobs and deletes them with their items. Copies
// are deep (every job is copied). Not thread-safe: the owner of the user
// configuration serialises access.
#include "ZRK_ConfigObj.h"
#include "ZRK_List.h"
#include "jobs/ZRK_PeriodicJob.h"

#include <cstdint>

class ZRK_PeriodicJobs : public ZRK_List<ZRK_PeriodicJob*>
{
  public:
    ZRK_PeriodicJobs() = default;
    ZRK_PeriodicJobs(const ZRK_PeriodicJobs& other);
    ZRK_PeriodicJobs& operator=(const ZRK_PeriodicJobs& other);
    ~ZRK_PeriodicJobs() override;

    // Lookups take the first match from the head; 0 leaves the output untouched.
    int GetJobA(const char* name, ZRK_PeriodicJob** job);
    int GetJobA(uint32_t id, ZRK_PeriodicJob** job);
    int IsJobExists(const char* name);

    // Adds a new job of that name with the next job id. 0 for a null or empty
    // name and for a name already in the list (names identify jobs).
    int AddJobA(const char* name, ZRK_PeriodicJob** job);
    // Adds a job read from obj under that name with the next job id. Nothing
    // is added when obj cannot be read: no half-made job is left in the list.
    int AddJobA(const char* name, ZRK_ConfigObj* obj, ZRK_PeriodicJob** job);
    // Replaces the content of job id with obj, keeping its id; a new name is
    // taken over by the list item too. 0 (job unchanged) when obj cannot be
    // read or its name belongs to another job.
    int SetJob(uint32_t id, ZRK_ConfigObj* obj);
    // Deletes the job of that id; 0 when there is none.
    int DeleteJob(uint32_t id);
    // Deletes every job; job ids start again from 0.
    int ClearAll();
    // 1 with the name of the first job that schedules the command, else 0.
    int IsCommandScheduled(uint32_t commandId, char* jobName, uint32_t size);

    int Serialize(ZRK_ConfigObj* obj);
    // All or nothing: a job that cannot be read fails the whole call and the
    // list keeps its jobs; on success the list holds exactly the read jobs.
    int Deserialize(ZRK_ConfigObj* obj);

  private:
    void DeleteJobs();
    int CopyJobsFrom(const ZRK_PeriodicJobs& other);
    // Links a job under its name and id; deletes it and returns 0 on failure.
    int AdoptJob(ZRK_PeriodicJob* job);
};
