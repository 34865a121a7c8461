// The periodic jobs dialog and its job editor. Against a real server: a job
// made in the editor is the server's job read back, enable, disable and
// delete act on the server, and the rows follow what other clients do. The
// editor alone: its schedule fields (a 24-hour time shown with AM/PM, the
// controls each unit enables, the ranges) and its command list, where a
// replaced command is never lost.
#include "ClnAdminTestKit.h"
#include "admin/ZRK_JobCommandsView.h"
#include "admin/ZRK_JobsView.h"
#include "admin/ZRK_PeriodicJobDlg.h"
#include "admin/ZRK_PeriodicJobsDlg.h"
#include "base/WPQ_DialogKit.h"
#include "dialogs/ZRK_CommandSelectDlg.h"
#include "jobs/ZRK_PeriodicJobs.h"
#include "widgets/ZRK_StatusLabel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <QTimeEdit>
#include <QToolButton>

namespace
{

// Chooses the command called name in the next command selection dialog.
void ChooseCommand(const QString& name)
{
    clnadmin::WhenShown<ZRK_CommandSelectDlg>([name](ZRK_CommandSelectDlg* select) {
        QTreeWidget* list = select->GetCommandList();
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(1) == name) {
                list->setCurrentItem(list->topLevelItem(i));
                list->topLevelItem(i)->setSelected(true);
            }
        select->GetSelectButton()->click();
    });
}

QStringList Rows(QTreeWidget* list, int column)
{
    QStringList rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        rows << list->topLevelItem(i)->text(column);
    return rows;
}

void SelectRow(QTreeWidget* list, const QString& name)
{
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(1) == name) {
            list->setCurrentItem(list->topLevelItem(i));
            list->topLevelItem(i)->setSelected(true);
        }
}

std::vector<uint32_t> CommandsOf(ZRK_PeriodicJob* job)
{
    std::vector<uint32_t> ids;
    for (auto* item = job->GetScheduledCommands()->GetHead(); item; item = item->GetNext())
        ids.push_back(item->GetValue());
    return ids;
}

// The server's job of that name, read anew (null when there is none).
std::unique_ptr<ZRK_PeriodicJob> ServerJob(const vandratest::VandrasServer& server, const char* name)
{
    ZRK_PeriodicJobs jobs;
    auto admin = clntest::Admin(server);
    ZRK_PeriodicJob* job = nullptr;
    if (!admin || !admin->GetPeriodicJobs(&jobs) || !jobs.GetJobA(name, &job) || !job) return nullptr;
    return std::make_unique<ZRK_PeriodicJob>(*job);
}

class ClnJobsScreens : public clnadmin::WindowTest
{
  protected:
    void SetUp() override
    {
        StartWith({"Alpha", "Beta", "Gamma"});
        for (const char* name : {"Alpha", "Beta", "Gamma"}) {
            ZRK_ClsCommand command;
            ASSERT_TRUE(m_admin->GetCommand(name, &command));
            m_ids.push_back(command.GetId());
        }
    }

    std::vector<uint32_t> m_ids;
};

} // namespace

TEST_F(ClnJobsScreens, AJobMadeInTheEditorIsTheServersJob)
{
    ZRK_PeriodicJobsDlg dialog(m_window.get(), m_window->GetSession()->GetServerUserConfig(), m_window->GetSession());
    ASSERT_EQ(dialog.FillDialog(), 1);
    EXPECT_EQ(dialog.GetStatusLabel()->GetText(), "No Active Periodic Jobs");
    EXPECT_EQ(dialog.GetStatusLabel()->GetKind(), 3u);

    // "Days at 07:05" with two commands, started in parallel.
    clntest::AnswerEntry("Nightly");
    clnadmin::WhenShown<ZRK_PeriodicJobDlg>([](ZRK_PeriodicJobDlg* editor) {
        WPQ_DialogKit::SelectCode(editor->GetUnitsBox(), 3);
        EXPECT_TRUE(editor->GetTimeEdit()->isEnabled());
        EXPECT_FALSE(editor->GetDayBox()->isEnabled());
        editor->GetCountBox()->setValue(1);
        editor->GetTimeEdit()->setTime(QTime(7, 5));
        EXPECT_EQ(editor->GetTimeEdit()->text(), "07:05 AM");
        editor->GetEnableBox()->setChecked(true);
        editor->GetStartModeBox()->setCurrentIndex(1);
        ChooseCommand("Alpha");
        editor->AddCommand();
        ChooseCommand("Beta");
        editor->AddCommand();
        EXPECT_EQ(Rows(editor->GetCommandList(), 1), QStringList({"Alpha", "Beta"}));
        guitest::Shoot(editor, "vandrac_periodic_job_editor");
        editor->GetSaveButton()->click();
    });
    dialog.AddJob();
    std::unique_ptr<ZRK_PeriodicJob> job = ServerJob(*m_server, "Nightly");
    ASSERT_TRUE(job);
    EXPECT_EQ(job->GetTimeUnits(), 3u);
    EXPECT_EQ(job->GetTimeValue(), 1u);
    EXPECT_STREQ(job->GetTimeOfDay(), "07:05");
    EXPECT_EQ(job->GetStartMode(), 1u);
    EXPECT_EQ(job->IsEnabled(), 1);
    EXPECT_EQ(CommandsOf(job.get()), std::vector<uint32_t>({m_ids[0], m_ids[1]}));
    EXPECT_EQ(Rows(dialog.GetList(), 1), QStringList({"Nightly"}));
    EXPECT_EQ(Rows(dialog.GetList(), 2), QStringList({"Active"}));
    EXPECT_EQ(dialog.GetStatusLabel()->GetText(), "1 Active Periodic Job");
    EXPECT_EQ(dialog.GetStatusLabel()->GetKind(), 4u);

    // A name in use is refused before the editor opens.
    {
        guitest::PromptRecorder prompts;
        clntest::AnswerEntry("Nightly");
        dialog.AddJob();
        EXPECT_EQ(prompts.Texts(), QStringList({"The specified periodic name already exists."}));
    }

    // Disabled and enabled again through the editor, on the server.
    for (bool enable : {false, true}) {
        SelectRow(dialog.GetList(), "Nightly");
        clnadmin::WhenShown<ZRK_PeriodicJobDlg>([enable](ZRK_PeriodicJobDlg* editor) {
            EXPECT_EQ(editor->windowTitle(), "Nightly");
            EXPECT_EQ(editor->GetTimeEdit()->text(), "07:05 AM");
            editor->GetEnableBox()->setChecked(enable);
            editor->GetSaveButton()->click();
        });
        dialog.EditJob();
        job = ServerJob(*m_server, "Nightly");
        ASSERT_TRUE(job);
        EXPECT_EQ(job->IsEnabled(), enable ? 1 : 0);
        EXPECT_EQ(CommandsOf(job.get()), std::vector<uint32_t>({m_ids[0], m_ids[1]}));
        EXPECT_EQ(Rows(dialog.GetList(), 2), QStringList({enable ? "Active" : "Inactive"}));
    }

    // Another client's job shows at the next rebuild; a job it deletes shows
    // "Deleted" at the next refresh.
    {
        auto& admin = m_admin;
        ZRK_PeriodicJob other("Weekly");
        other.AddCommand(m_ids[2]);
        ASSERT_TRUE(admin->AddPeriodicJob("Weekly", &other));
        ASSERT_TRUE(guitest::WaitFor([&] { return !dialog.GetList()->topLevelItem(0)->text(3).isEmpty(); }));
        EXPECT_EQ(Rows(dialog.GetList(), 1), QStringList({"Nightly"}));
        ASSERT_EQ(dialog.FillJobList(), 1);
        EXPECT_EQ(Rows(dialog.GetList(), 1), QStringList({"Nightly", "Weekly"}));
        guitest::Shoot(&dialog, "vandrac_periodic_jobs");
        ASSERT_TRUE(admin->DeletePeriodicJob(dialog.GetList()->topLevelItem(1)->data(0, Qt::UserRole).toUInt()));
        ASSERT_TRUE(guitest::WaitFor([&] { return dialog.GetList()->topLevelItem(1)->text(2) == "Deleted"; }));
        EXPECT_EQ(dialog.GetList()->topLevelItem(1)->text(3), "NA");
    }

    // Delete acts on the current row only, on the server.
    SelectRow(dialog.GetList(), "Nightly");
    dialog.DeleteJob();
    EXPECT_FALSE(ServerJob(*m_server, "Nightly"));
    EXPECT_EQ(dialog.GetList()->topLevelItemCount(), 0);
    EXPECT_EQ(dialog.GetStatusLabel()->GetText(), "No Active Periodic Jobs");
}

TEST_F(ClnJobsScreens, DeleteAllAndTheWindowsOwnAction)
{
    auto& admin = m_admin;
    for (const char* name : {"One", "Two"}) {
        ZRK_PeriodicJob job(name);
        job.AddCommand(m_ids[0]);
        ASSERT_TRUE(admin->AddPeriodicJob(name, &job));
    }
    // The window's action opens the dialog; the window's poll goes on.
    clnadmin::WhenShown<ZRK_PeriodicJobsDlg>([this](ZRK_PeriodicJobsDlg* dialog) {
        EXPECT_FALSE(m_window->GetSession()->IsLent());
        EXPECT_EQ(Rows(dialog->GetList(), 1), QStringList({"One", "Two"}));
        EXPECT_EQ(dialog->GetStatusLabel()->GetText(), "2 Active Periodic Jobs");
        EXPECT_TRUE(dialog->IsPolling());
        dialog->DeleteAllJobs();
        EXPECT_EQ(dialog->GetList()->topLevelItemCount(), 0);
        dialog->reject();
    });
    m_window->SchedulePeriodicJobs();
    EXPECT_FALSE(m_window->GetSession()->IsLent());
    ZRK_PeriodicJobs jobs;
    ASSERT_TRUE(admin->GetPeriodicJobs(&jobs));
    EXPECT_EQ(jobs.Count(), 0u);
}

namespace
{

// The editor over a local job, with three commands in the configuration.
class ClnJobEditor : public ::testing::Test
{
  protected:
    ClnJobEditor()
    {
        for (const char* name : {"Alpha", "Beta", "Gamma"})
            m_ids.push_back(vandratest::AddCommand(&m_user, name, "/tmp"));
    }
    WPQ_Config m_config{WPQ_PRODUCT_SERVER};
    ZRK_ClsConfigUser m_user{&m_config, nullptr};
    std::vector<uint32_t> m_ids;
};

// An editor whose adds of one command fail, as an add the job cannot take.
class FailingEditor : public ZRK_PeriodicJobDlg
{
  public:
    FailingEditor(ZRK_ClsConfigUser* user, ZRK_PeriodicJob* job, uint32_t refused)
        : ZRK_PeriodicJobDlg(nullptr, user, job, "Job"), m_refused(refused)
    {
    }

  protected:
    int ScheduleCommand(uint32_t id) override { return id == m_refused ? 0 : ZRK_PeriodicJobDlg::ScheduleCommand(id); }

  private:
    uint32_t m_refused;
};

} // namespace

TEST_F(ClnJobEditor, FieldsShowAndStoreTheSchedule)
{
    struct Case {
        uint32_t units, value, day;
        const char* time;
        const char* shown;
        bool timeOn, dayOn;
        uint32_t storedUnits, storedValue;
        const char* storedTime;
    };
    const Case cases[] = {
        {3, 1, 2, "07:05", "07:05 AM", true, false, 3, 1, "07:05"},
        {4, 2, 6, "19:30", "07:30 PM", true, true, 4, 2, "19:30"},
        {1, 0, 2, "00:00", "12:00 AM", false, false, 1, 1, "00:00"}, // 0 shows and saves 1
        {2, 250, 2, "8", "08:00 AM", false, false, 2, 100, "08:00"}, // 250: 100; no minutes: 0
        {9, 5, 2, "12:45", "12:45 PM", false, false, 0, 5, "12:45"}, // no such unit: none current, 0 stored
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        ZRK_PeriodicJob job("Job");
        job.SetTimeUnits(c.units);
        job.SetTimeValue(c.value);
        job.SetDayOfWeek(c.day);
        job.SetTimeOfDay(c.time);
        ZRK_PeriodicJobDlg editor(nullptr, &m_user, &job, "Job");
        ASSERT_EQ(editor.FillDialog(), 1);
        EXPECT_EQ(editor.GetTimeEdit()->text(), c.shown);
        if (c.units <= 4) {
            EXPECT_EQ(editor.GetTimeEdit()->isEnabled(), c.timeOn);
            EXPECT_EQ(editor.GetDayBox()->isEnabled(), c.dayOn);
        } else {
            EXPECT_EQ(editor.GetUnitsBox()->currentIndex(), -1);
        }
        ASSERT_EQ(editor.UpdateJob(), 1);
        EXPECT_EQ(job.GetTimeUnits(), c.storedUnits);
        EXPECT_EQ(job.GetTimeValue(), c.storedValue);
        EXPECT_STREQ(job.GetTimeOfDay(), c.storedTime);
        EXPECT_EQ(job.GetDayOfWeek(), c.day);
    }
}

TEST_F(ClnJobEditor, CommandsAreAddedReplacedAndNeverLost)
{
    ZRK_PeriodicJob job("Job");
    job.AddCommand(m_ids[0]);
    job.AddCommand(m_ids[2]);
    job.AddCommand(4242); // a command the configuration no longer knows: kept, not shown
    ZRK_PeriodicJobDlg editor(nullptr, &m_user, &job, "Job");
    ASSERT_EQ(editor.FillDialog(), 1);
    EXPECT_EQ(Rows(editor.GetCommandList(), 1), QStringList({"Alpha", "Gamma"}));

    // A command already scheduled is not added twice.
    ChooseCommand("Gamma");
    editor.AddCommand();
    EXPECT_EQ(CommandsOf(&job), std::vector<uint32_t>({m_ids[0], m_ids[2], 4242}));
    // Alpha replaced by Beta moves to the end; Gamma replaced by that Beta
    // leaves only Beta.
    SelectRow(editor.GetCommandList(), "Alpha");
    ChooseCommand("Beta");
    editor.EditCommand();
    EXPECT_EQ(CommandsOf(&job), std::vector<uint32_t>({m_ids[2], 4242, m_ids[1]}));
    SelectRow(editor.GetCommandList(), "Gamma");
    ChooseCommand("Beta");
    editor.EditCommand();
    EXPECT_EQ(CommandsOf(&job), std::vector<uint32_t>({4242, m_ids[1]}));
    EXPECT_EQ(Rows(editor.GetCommandList(), 1), QStringList({"Beta"}));

    // Save needs a command.
    editor.DeleteAllCommands();
    EXPECT_EQ(job.GetScheduledCommands()->Count(), 0u);
    guitest::PromptRecorder prompts;
    editor.Accept();
    EXPECT_EQ(prompts.Texts(), QStringList({"Add at least one command to execute."}));
    EXPECT_EQ(editor.result(), 0);
}

TEST_F(ClnJobEditor, AReplacementThatCannotBeAddedKeepsTheOldCommand)
{
    // The new command is added before the old one goes: when the job cannot
    // take it, the job keeps what it had (it used to lose the old command).
    ZRK_PeriodicJob job("Job");
    job.AddCommand(m_ids[0]);
    FailingEditor editor(&m_user, &job, m_ids[1]);
    ASSERT_EQ(editor.FillDialog(), 1);
    SelectRow(editor.GetCommandList(), "Alpha");
    ChooseCommand("Beta");
    editor.EditCommand();
    EXPECT_EQ(CommandsOf(&job), std::vector<uint32_t>({m_ids[0]}));
    EXPECT_EQ(Rows(editor.GetCommandList(), 1), QStringList({"Alpha"}));
}
