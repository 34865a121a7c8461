#pragma once
// The page group of the periodic jobs pages ("periodic_jobs",
// "get_jobs_status", "add_job", "edit_job", "enable_job", "disable_job",
// "enable_all_jobs", "disable_all_jobs", "delete_job", "delete_all_jobs").
#include "web/ZRK_ClsWebSrvPages.h"

class ZRK_PeriodicJob;
struct tagZRK_HTTP_WEB_DATA;

class ZRK_ClsWebSrvJobs : protected ZRK_ClsWebSrvPages
{
  public:
    using ZRK_ClsWebSrvPages::ZRK_ClsWebSrvPages;

    // MayRunCommand for every command the job starts (configuration lock held).
    int MayRunJob(tagZRK_HTTP_WEB_DATA* context, ZRK_PeriodicJob* job) ZRK_REQUIRES(m_controller->GetConfigLock());

    int ShowPeriodicJobs(tagZRK_HTTP_WEB_DATA* context);
    int GetJobsStatusXml(tagZRK_HTTP_WEB_DATA* context);
    int AddJob(tagZRK_HTTP_WEB_DATA* context);
    int EditJob(tagZRK_HTTP_WEB_DATA* context);
    int EnableJob(tagZRK_HTTP_WEB_DATA* context);
    int DisableJob(tagZRK_HTTP_WEB_DATA* context);
    int EnableAllJobs(tagZRK_HTTP_WEB_DATA* context);
    int DisableAllJobs(tagZRK_HTTP_WEB_DATA* context);
    int DeleteJob(tagZRK_HTTP_WEB_DATA* context);
    int DeleteAllJobs(tagZRK_HTTP_WEB_DATA* context);

  private:
    // The job form; the job of "jid" (the caller holds the configuration
    // lock; null after answering format with the id).
    int ShowJobForm(tagZRK_HTTP_WEB_DATA* context, ZRK_PeriodicJob* job, int adding);
    int UpdateJob(tagZRK_HTTP_WEB_DATA* context, ZRK_PeriodicJob* job) ZRK_REQUIRES(m_controller->GetConfigLock());
    // Enables the job and starts its schedule afresh; 0 after answering the
    // error page when the schedule cannot start (the job stays disabled).
    int EnableJobSchedule(tagZRK_HTTP_WEB_DATA* context, ZRK_PeriodicJob* job)
        ZRK_REQUIRES(m_controller->GetConfigLock());
    ZRK_PeriodicJob* FindJobParam(tagZRK_HTTP_WEB_DATA* context, const char* format)
        ZRK_REQUIRES(m_controller->GetConfigLock());
};
