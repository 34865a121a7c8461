#pragma once
// The periodic jobs of the connected server ("Schedule Periodic File
// Classification Operations"): one row per job with its state and next
// start, refreshed every second; Add, Edit, Delete and, from the context
// menu, Delete All. Column 0 holds the job id under Qt::UserRole: it names
// the job in every request.
//
// A refresh rewrites the state and next start of the rows it finds and
// marks the others "Deleted"; it adds no row (a job another client added
// shows at the next rebuild, after an add, edit or delete here). While the
// server does not answer a refresh, the status line says so and the dialog
// waits for it (ZRK_ClnRequestDlg); a refused one is logged once and tried
// again at the next tick.
//
// Use: construct on the caller's stack, FillDialog (0: the list could not be
// read; do not exec), exec, destroy. Requests go through the session's
// connection (see ZRK_ClnRequestDlg); the server's user configuration (its
// classification commands) is borrowed for the job editor. GUI thread only.
#include "admin/ZRK_ClnRequestDlg.h"

#include <cstdint>

class QContextMenuEvent;
class QTreeWidgetItem;
class ZRK_ClsConfigUser;
class ZRK_JobsView;
class ZRK_PeriodicJob;
class ZRK_PeriodicJobs;
class ZRK_StatusLabel;

class ZRK_PeriodicJobsDlg : public ZRK_ClnRequestDlg
{
    Q_OBJECT

  public:
    static constexpr int kRefreshMs = 1000;

    ZRK_PeriodicJobsDlg(QWidget* parent, ZRK_ClsConfigUser* user, ZRK_ClnSession* session);

    // FillJobList, then the refresh timer. 1, or 0 (no timer) when the list
    // could not be read.
    int FillDialog();
    // Rebuilds the rows from the server. 1, or 0 when the jobs could not be
    // read (the list is then empty).
    int FillJobList();
    // Refreshes the rows in place. 1, or 0 when the jobs could not be read.
    int UpdateJobList();
    void ContextMenuEvent(QContextMenuEvent* event);

    ZRK_JobsView* GetList() const { return m_list; }
    ZRK_StatusLabel* GetStatusLabel() const { return m_status; }

  public slots:
    void ItemClicked(QTreeWidgetItem* item, int column);
    void AddJob();
    void EditJob();
    void DeleteJob();
    void DeleteAllJobs();

  protected:
    // The timer's refresh, queued (UpdateJobList's rows when it answers).
    void Poll() override;

  private:
    // The rows' states from jobs, and the count of the active ones.
    void ShowJobStates(ZRK_PeriodicJobs* jobs);
    // The server's jobs into jobs; failure logged with logLine (once while
    // failures repeat when quietRepeat is set). 1 on success.
    int ReadJobs(ZRK_PeriodicJobs* jobs, const char* logLine, int quietRepeat);
    // Runs the job editor over job with title; then Reset (0 disables the
    // job). 1 when saved by the user.
    int EditInEditor(ZRK_PeriodicJob* job, const char* title);
    void ShowState(QTreeWidgetItem* row, ZRK_PeriodicJob* job);
    void ShowActiveCount(uint32_t active);
    // The job id of the current row when it is selected.
    int GetCurrentJob(uint32_t* id) const;

    ZRK_ClsConfigUser* m_user;
    ZRK_StatusLabel* m_status;
    ZRK_JobsView* m_list;
    // 1 after a refresh failed, until one succeeds (its failure is told once).
    int m_refreshFailed = 0;
};
