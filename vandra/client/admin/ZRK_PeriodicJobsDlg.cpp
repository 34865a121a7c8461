/*
 * Shows the server's periodic jobs as rows and sends the user's changes back as separate requests.
 * FillJobList builds the rows, and the timer then updates them in place through Poll and
 * ShowJobStates; both ways share ShowState, ShowActiveCount and m_refreshFailed, which remembers
 * whether the last read of the list failed. A row keeps the job's id and text but no job object,
 * so an edit reads the job afresh, changes that copy in EditInEditor and sends it whole. A
 * successful add, edit or delete ends in FillJobList.
 */
#include "admin/ZRK_PeriodicJobsDlg.h"

#include "ZRK_Report.h"
#include "ZRK_String.h"
#include "admin/ZRK_JobsView.h"
#include "admin/ZRK_PeriodicJobDlg.h"
#include "base/WPQ_DialogKit.h"
#include "base/WPQ_Prompter.h"
#include "base/WPQ_Style.h"
#include "dialogs/ZRK_EntryDlg.h"
#include "jobs/ZRK_PeriodicJobs.h"
#include "protocol/ZRK_VandraInterface.h"
#include "session/ZRK_ClnDialogPoll.h"
#include "session/ZRK_ClnSession.h"
#include "widgets/ZRK_StatusLabel.h"
#include "widgets/ZRK_ToolButton.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QSizeGrip>
#include <QVBoxLayout>

ZRK_PeriodicJobsDlg::ZRK_PeriodicJobsDlg(QWidget* parent, ZRK_ClsConfigUser* user, ZRK_ClnSession* session)
    : ZRK_ClnRequestDlg(parent, session), m_user(user)
{
    setModal(true);
    setSizeGripEnabled(true);
    setWindowTitle("Schedule Periodic File Classification Operations");
    auto* layout = new QVBoxLayout(this);

    m_status = AddStatusLine(layout, ZRK_StatusLabel::kFilter, "No Periodic Jobs Configured");
    m_list = new ZRK_JobsView(this);
    // ShowState and ShowJobStates write to columns 2 and 3 by number, so a change of the order
    // here must be made there too.
    m_list->SetColumns({{"", 22}, {"Periodic Job Name", 240}, {"Status", 80}, {"Next Start", 80}});
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, &ZRK_PeriodicJobsDlg::ItemClicked);
    AddList(layout, m_list);
    const EditButtons buttons = AddEditButtons(layout, "Hide");
    connect(buttons.add, &QToolButton::clicked, this, &ZRK_PeriodicJobsDlg::AddJob);
    connect(buttons.edit, &QToolButton::clicked, this, &ZRK_PeriodicJobsDlg::EditJob);
    connect(buttons.remove, &QToolButton::clicked, this, &ZRK_PeriodicJobsDlg::DeleteJob);
    connect(buttons.close, &QToolButton::clicked, this, &QDialog::reject);

    setMinimumSize(500, 260);
    // Wide enough to show a next start whole.
    resize(660, 260);
}

// The rows must come first: the refresh started here only updates rows that exist.
int ZRK_PeriodicJobsDlg::FillDialog()
{
    if (!FillJobList()) return 0;
    return StartPolling(kRefreshMs);
}

int ZRK_PeriodicJobsDlg::ReadJobs(ZRK_PeriodicJobs* jobs, const char* logLine, int quietRepeat)
{
    // m_refreshFailed still holds the result of the read before this one. With quietRepeat set,
    // three failures in a row log a line for the first and pass null for the other two; a success
    // makes the next failure log again.
    const int ok = SendPoll("reading the periodic jobs", quietRepeat && m_refreshFailed ? nullptr : logLine,
                            [jobs](ZRK_VandraInterface* server) { return server->GetPeriodicJobs(jobs); });
    m_refreshFailed = ok ? 0 : 1;
    return ok;
}

void ZRK_PeriodicJobsDlg::ShowState(QTreeWidgetItem* row, ZRK_PeriodicJob* job)
{
    row->setText(2, job->IsEnabled() ? "Active" : "Inactive");
    char text[ZRK_NAME_SIZE] = "";
    job->BuildStatusString(text, sizeof text);
    row->setText(3, QString::fromUtf8(text));
}

void ZRK_PeriodicJobsDlg::ShowActiveCount(uint32_t active)
{
    if (active == 0) {
        m_status->SetStatusString(ZRK_StatusLabel::kFilter, "No Active Periodic Jobs");
        return;
    }
    char text[ZRK_NAME_SIZE];
    ZRK_Format(text, sizeof text, "%ld Active Periodic Job%s", long(active), active == 1 ? "" : "s");
    m_status->SetStatusString(ZRK_StatusLabel::kBusy, text);
}

// Builds new rows, which drops the selection, unlike a refresh. The job objects end with this
// method; the rows hold copies of the text and the id.
int ZRK_PeriodicJobsDlg::FillJobList()
{
    m_list->clear();
    ZRK_PeriodicJobs jobs;
    if (!ReadJobs(&jobs, "ZRK_PeriodicJobsDlg::FillJobList: Cannot get periodic job list", 0)) return 0;
    uint32_t active = 0;
    for (auto* item = jobs.GetHead(); item; item = item->GetNext()) {
        ZRK_PeriodicJob* job = item->GetValue();
        if (!job) continue;
        auto* row = new QTreeWidgetItem(m_list);
        row->setIcon(0, WPQ_Style::Icon("time_16px.png"));
        row->setData(0, Qt::UserRole, job->GetJobId());
        row->setText(1, QString::fromUtf8(job->GetJobName()));
        ShowState(row, job);
        if (job->IsEnabled()) ++active;
    }
    ShowActiveCount(active);
    return 1;
}

int ZRK_PeriodicJobsDlg::UpdateJobList()
{
    ZRK_PeriodicJobs jobs;
    if (!ReadJobs(&jobs, "ZRK_PeriodicJobsDlg::UpdateJobList: Cannot get periodic job list", 1)) return 0;
    ShowJobStates(&jobs);
    return 1;
}

void ZRK_PeriodicJobsDlg::Poll()
{
    // Shared because Poll returns before the answer arrives: the request and the handler both hold
    // the list, so it exists until the last of them is gone.
    auto jobs = std::make_shared<ZRK_PeriodicJobs>();
    m_poll->Start([jobs](ZRK_VandraInterface* server) { return server->GetPeriodicJobs(jobs.get()); },
                  [this, jobs](int ok, int) {
                      if (ok) {
                          m_refreshFailed = 0;
                          ShowJobStates(jobs.get());
                          return;
                      }
                      // A refusal is told once while it repeats.
                      if (!m_refreshFailed)
                          ZRK_GetReportFunction(__FILE__, __LINE__)(
                              ZRK_LEVEL_ERROR, "%s",
                              "ZRK_PeriodicJobsDlg::UpdateJobList: Cannot get periodic job list");
                      // Set after the test above; set before it, the first failure would go
                      // unlogged.
                      m_refreshFailed = 1;
                  });
}

// Goes by the rows and not by the jobs, so a job without a row is left out of the count as well.
// With three rows, one of them gone from the server and two enabled, the status line says 2.
void ZRK_PeriodicJobsDlg::ShowJobStates(ZRK_PeriodicJobs* jobs)
{
    uint32_t active = 0;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = m_list->topLevelItem(i);
        ZRK_PeriodicJob* job = nullptr;
        if (!jobs->GetJobA(row->data(0, Qt::UserRole).toUInt(), &job) || !job) {
            row->setText(2, "Deleted");
            row->setText(3, "NA");
            continue;
        }
        ShowState(row, job);
        if (job->IsEnabled()) ++active;
    }
    ShowActiveCount(active);
}

// Needs a row that is both current and selected, since Qt can make one current without selecting
// it. On 0 the id is left untouched.
int ZRK_PeriodicJobsDlg::GetCurrentJob(uint32_t* id) const
{
    QTreeWidgetItem* row = m_list->currentItem();
    if (!row || !row->isSelected()) return 0;
    *id = row->data(0, Qt::UserRole).toUInt();
    return 1;
}

// The editor must be filled before exec and read by UpdateJob before it is destroyed. Its command
// list edits job directly, so on 0 job may already be changed; the callers pass a local copy and
// return without sending it.
int ZRK_PeriodicJobsDlg::EditInEditor(ZRK_PeriodicJob* job, const char* title)
{
    ZRK_PeriodicJobDlg editor(this, m_user, job, title);
    if (!editor.FillDialog() || editor.exec() != 1 || !editor.UpdateJob()) return 0;
    // A schedule that gives no next start cannot run: the job goes to the
    // server disabled.
    if (!job->Reset()) job->SetEnabled(0);
    return 1;
}

void ZRK_PeriodicJobsDlg::ItemClicked(QTreeWidgetItem*, int)
{
    EditJob();
}

// The name is asked for and checked first, then the editor runs on a local job, and only a saved
// job goes to the server. Leaving at one of these steps sends no job.
void ZRK_PeriodicJobsDlg::AddJob()
{
    ZRK_PeriodicJob job("Periodic Job");
    char name[ZRK_NAME_SIZE] = "";
    if (!ZRK_EntryDlg::AskText(this, "Add Periodic Job", "Periodic Job Name:", "", name, sizeof name)) return;
    uint32_t exists = 0;
    // Send returns with the answer, so its lambda may hold name and exists by reference, which the
    // queued request in Poll could not do with a local list.
    if (!Send("asking whether the name is in use", "Cannot communicate with Vandra Server",
              [&](ZRK_VandraInterface* server) { return server->IsPeriodicJobExists(name, &exists); }))
        return;
    if (exists == 1) {
        WPQ_Prompter::Information(this, "The specified periodic name already exists.");
        return;
    }
    job.SetJobName(name);
    if (!EditInEditor(&job, "Add Periodic Job")) return;
    if (!Send("adding the periodic job", "ZRK_PeriodicJobsDlg::AddJob: Cannot add periodic job",
              [&](ZRK_VandraInterface* server) { return server->AddPeriodicJob(name, &job); }))
        return;
    FillJobList();
}

// The id is taken once at the start and stays the target of the read and the later write, even if
// the selection changes in between.
void ZRK_PeriodicJobsDlg::EditJob()
{
    uint32_t id = 0;
    if (!GetCurrentJob(&id)) return;
    ZRK_PeriodicJob job("Periodic Job");
    char line[ZRK_NAME_SIZE];
    ZRK_Format(line, sizeof line, "ZRK_PeriodicJobsDlg::EditJob: Cannot get periodic job - %ld", long(id));
    if (!Send("reading the periodic job", line,
              [&](ZRK_VandraInterface* server) { return server->GetPeriodicJob(id, &job); }))
        return;
    char title[ZRK_NAME_SIZE];
    ZRK_StrnCpy(title, job.GetJobName(), sizeof title);
    if (!EditInEditor(&job, title)) return;
    ZRK_Format(line, sizeof line, "ZRK_PeriodicJobsDlg::EditJob: Cannot update periodic job - %ld", long(id));
    if (!Send("saving the periodic job", line,
              [&](ZRK_VandraInterface* server) { return server->SetPeriodicJob(id, &job); }))
        return;
    FillJobList();
}

void ZRK_PeriodicJobsDlg::DeleteJob()
{
    // Only the current row counts, whatever else is selected.
    uint32_t id = 0;
    if (!GetCurrentJob(&id)) return;
    char line[ZRK_NAME_SIZE];
    ZRK_Format(line, sizeof line, "Cannot delete periodic job - %ld", long(id));
    if (!Send("deleting the periodic job", line,
              [id](ZRK_VandraInterface* server) { return server->DeletePeriodicJob(id); }))
        return;
    FillJobList();
}

// One request for the whole server: it also removes jobs that another client added and that have
// no row yet.
void ZRK_PeriodicJobsDlg::DeleteAllJobs()
{
    if (!Send("deleting every periodic job", "Cannot delete periodic jobs",
              [](ZRK_VandraInterface* server) { return server->DeleteAllPeriodicJobs(); }))
        return;
    FillJobList();
}

void ZRK_PeriodicJobsDlg::ContextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    menu.addAction(WPQ_Style::Icon("options_16px.png"), "Edit Periodic Job ...", this, &ZRK_PeriodicJobsDlg::EditJob);
    menu.addSeparator();
    menu.addAction(WPQ_Style::Icon("close_16px.png"), "Delete Periodic Job", this, &ZRK_PeriodicJobsDlg::DeleteJob);
    menu.addAction("Delete All Periodic Jobs", this, &ZRK_PeriodicJobsDlg::DeleteAllJobs);
    menu.exec(event->globalPos());
}
